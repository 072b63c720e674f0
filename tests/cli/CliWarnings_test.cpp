// yusuan-cli calc prints the calculation's warnings on standard error, one "警告：" line each,
// and leaves the report on standard output as it is.
#include "tests/cli_runner.h"

#include <gtest/gtest.h>

TEST(CliWarnings, GoToStandardErrorBesideAnUnchangedReport)
{
    // Three cases break a formula's P or t range, give an impossible ψ, or fall below the
    // open-ditch minimum velocity; the fourth stays within every range, so its stderr must be
    // empty.
    const struct {
        QStringList args;
        QString err;
        const char *inReport;
    } cases[] = {
        {{"calc", "--province", "重庆", "--city", "沙坪坝", "--formula", "1", "--P", "20", "--psi", "1.5"},
         "警告：重现期 P=20 年超出公式适用范围 1≤P≤10 年\n"
         "警告：综合径流系数 ψ=1.5 大于 1（径流量不会多于降雨量）\n",
         "综合径流系数 ψ = 1.5\r\n"},
        {{"calc", "--province", "湖北", "--city", "武汉", "--P", "1", "--t", "3", "--psi", "0.9"},
         "警告：重现期 P=1 年超出公式适用范围 2≤P≤100 年\n"
         "警告：降雨历时 t=3 分钟超出公式适用范围 5≤t≤1440 分钟\n",
         "重现期 P = 1年"},
        {{"calc", "--mode", "3", "--province", "北京", "--city", "北京", "--pipe", "矩形明沟", "--F", "20"},
         "警告：明沟流速 v=0.18 m/s 低于明渠最小设计流速 0.4 m/s（GB 50014-2021 第5.2.7条）\n",
         "流速 = 0.18 m/s"},
        {{"calc", "--province", "湖北", "--city", "武汉", "--P", "5", "--t", "5", "--psi", "0.9"},
         "",
         "重现期 P = 5年"},
    };
    // Warnings never change the exit code: stderr must equal the listed lines exactly, each ending
    // in "\n". Stdout must still be the report, with its "\r\n" line ends and no 警告 anywhere.
    for (const auto &c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, 0) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_EQ(r.err, c.err) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.out.contains("\r\n计算过程：\r\n")) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.inReport))) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains("警告")) << r.out.toStdString();
    }
}

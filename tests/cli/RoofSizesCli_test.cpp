// `yusuan-cli calc` of multi-hopper roofs: runs compared by size class, never a smaller pipe
// downstream without the report and a warning saying so.
#include "tests/cli_runner.h"

#include <gtest/gtest.h>

TEST(RoofSizesCli, RunsAreComparedByClassAndNeverShrinkDownstreamUnsaid)
{
    const struct {
        const char *name;
        QStringList args;
        QStringList report; // lines of the riser and discharge pipe blocks, in order
        const char *warning;
    } cases[] = {
        // welded DN300 hung (309.9 mm inside) needs the riser D325×7 (311 mm): the same class, so the
        // discharge pipe is DN300, not the DN250 the flow alone needs
        {"welded steel",
         {"--pipe", "焊接钢管", "--F", "1050", "--suspended-slope", "5", "--slope", "10"},
         {"[立管计算]", "  管径 = D325×7 ", "  按悬吊管管径取（按流量为D219×6；立管管径不应小于悬吊管管径，GB 50015）",
          "[排出管计算(充满度1.0)]", "  管径 = DN300 ",
          "  按立管管径取（按流量为DN250；排出管管径不应小于立管管径，GB 50015）"},
         ""},
        // dn630 hung, and no riser above dn315: the discharge pipe is held to the suspended pipe
        {"riser table tops out",
         {"--pipe", "HDPE双壁波纹管(外径系列)", "--F", "3800", "--suspended-slope", "1.5", "--slope", "10"},
         {"[立管计算]", "  最小管径 = dn315 ",
          "  × 立管规格中没有不小于悬吊管dn630的管径（立管管径不应小于悬吊管管径，GB 50015）",
          "[排出管计算(充满度1.0)]", "  管径 = dn630 ",
          "  按悬吊管管径取（按流量为dn500；排出管管径不应小于立管管径，立管管径不应小于悬吊管管径，GB 50015）"},
         "警告：立管规格中没有不小于悬吊管dn630的管径，立管dn315比悬吊管小（立管管径不应小于悬吊管管径，GB 50015）\n"},
    };
    for (const auto &c : cases) {
        const CliRun r = cli(QStringList{"calc", "--mode", "2", "--province", "北京", "--city", "北京", "--P", "10",
                                         "--t", "5", "--psi", "0.9"} +
                             c.args);
        EXPECT_EQ(r.code, 0) << c.name << "\n" << r.err.toStdString();
        const QStringList lines = r.out.split(QStringLiteral("\r\n"));
        qsizetype at = lines.indexOf(c.report.first());
        ASSERT_GE(at, 0) << c.name << "\n" << r.out.toStdString();
        for (const QString &expected : c.report) {
            ASSERT_LT(at, lines.size()) << c.name;
            EXPECT_TRUE(lines[at].startsWith(expected)) << c.name << ": " << lines[at].toStdString();
            ++at;
            if (at < lines.size() && lines[at].isEmpty())
                ++at;
        }
        EXPECT_EQ(r.err, QString::fromUtf8(c.warning)) << c.name;
    }
}

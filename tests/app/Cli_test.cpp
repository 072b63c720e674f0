// The command-line companion as a script would use it.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QStringList>
#include <gtest/gtest.h>

namespace {
// code stays -1 when the program does not finish, so a hang fails the exit-code checks.
struct CliRun {
    int code = -1;
    QString out, err;
};

CliRun cli(const QStringList &args)
{
    QProcess p;
    // YUSUAN_CLI names the program under test.
    p.start(QStringLiteral(YUSUAN_CLI), args);
    CliRun r;
    // Waits up to 60 seconds. On a timeout, or a process that never started, the empty run is
    // returned.
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitCode();
    // Both streams are decoded as UTF-8 to match the Chinese text the tests compare.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
} // namespace

TEST(Cli, ListsInBoxOrder)
{
    const CliRun provinces = cli({"provinces"});
    ASSERT_EQ(provinces.code, 0) << provinces.err.toStdString();
    // Names come one per line with "\n" ends, in the same order as the window's boxes.
    EXPECT_EQ(provinces.out, "北京\n重庆\n广东\n湖北\n江苏\n上海\n");
    EXPECT_TRUE(provinces.err.isEmpty()) << provinces.err.toStdString();
    const CliRun cities = cli({"cities", "重庆"});
    ASSERT_EQ(cities.code, 0);
    EXPECT_TRUE(cities.out.startsWith("巴南\n北碚\n璧山\n"));
    const CliRun formulas = cli({"formulas", "北京", "北京"});
    ASSERT_EQ(formulas.code, 0);
    EXPECT_EQ(formulas.out, "[北京-北京] 共包括1个公式\n公式一 总公式(设计手册第二版)\n");
    const CliRun strategy = cli({"formulas", "广东", "深圳西部流域"});
    // A strategy city's listing carries the auto-select mark on its heading line and ends with the
    // placeholder entry.
    EXPECT_TRUE(strategy.out.startsWith("[广东-深圳西部流域] 共包括11个公式 [按P-t自动选择]\n公式一 "));
    EXPECT_TRUE(strategy.out.endsWith("\n临时\n"));
    EXPECT_EQ(cli({"initials", "呼和浩特"}).out, "HHHT\n");
    const CliRun pipes = cli({"pipes"});
    // The fourth line of the pipe list is checked by its position, and no 明沟 entry may appear in
    // the list.
    EXPECT_EQ(pipes.out.split('\n', Qt::SkipEmptyParts).value(3), "PVC-U排水管");
    EXPECT_FALSE(pipes.out.contains("明沟"));
}

TEST(Cli, RefusesUnknownNamesAndCommands)
{
    const struct { QStringList args; const char *message; } cases[] = {
        {{"cities", "火星"}, "unknown province: 火星"},
        {{"formulas", "北京", "天津"}, "unknown city: 天津"},
        {{"frobnicate"}, "unknown command: frobnicate"},
        {{"calc", "--mode", "4", "--province", "北京", "--city", "北京"}, "--mode must be 1, 2 or 3"},
        {{"calc", "--province", "北京", "--city", "北京", "--pipe", "金管"}, "unknown pipe material: 金管"},
        {{"calc", "--province", "北京", "--city", "北京", "--formula", "3"}, "unknown formula index: 3"},
    };
    // Every refusal must exit non-zero, name the problem on stderr and print nothing on stdout.
    for (const auto &c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_NE(r.code, 0) << c.message;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST(Cli, CalcPrintsTheReportAsTheWindowShowsIt)
{
    const CliRun r = cli({"calc", "--mode", "1", "--province", "北京", "--city", "北京", "--P", "5", "--t", "5",
                       "--F", "500", "--psi", "0.65"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The calc report keeps the window's CRLF line ends, unlike the listing commands.
    EXPECT_TRUE(r.out.startsWith("计算过程：\r\n暴雨强度公式：\r\n      q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\r\n"));
    EXPECT_TRUE(r.out.contains("      暴雨强度 q = 506.133(L/S.ha) = 182(mm/H)\r\n"));
    // 0.65 × 506.133 × 500 / 10000 is 16.449, shown rounded to 16.45 L/s.
    EXPECT_TRUE(r.out.contains("      = 1*0.65*506.133*500/10000 = 16.45(L/s)\r\n"));
    EXPECT_TRUE(r.out.contains("[立管计算]\r\n  最小管径 = dn125"));
    const CliRun ditch = cli({"calc", "--mode", "3", "--province", "北京", "--city", "北京", "--pipe", "矩形明沟",
                           "--F", "5000", "--psi", "0.65", "--P", "2", "--t", "10"});
    ASSERT_EQ(ditch.code, 0) << ditch.err.toStdString();
    EXPECT_TRUE(ditch.out.contains("[明沟计算]\r\n    明沟水深 = "));
    // a refused input prints its balloon text, and no report
    const CliRun bad = cli({"calc", "--province", "北京", "--city", "北京", "--F", "0"});
    // Zero is refused for F, and the message names the box in brackets.
    EXPECT_NE(bad.code, 0);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_EQ(bad.err.trimmed(), "出错：[汇水面积F]数值有误，请检查！");
}

TEST(Cli, IntensityInThreeUnits)
{
    const CliRun r = cli({"intensity", "--province", "北京", "--city", "北京", "--P", "5", "--t", "5"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // Exactly three lines, each holding one number. The third is the second times 60: 3.037 × 60 ≈
    // 182.2.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_NEAR(lines[0].toDouble(), 506.13, 0.005);
    EXPECT_NEAR(lines[1].toDouble(), 3.037, 0.0005);
    EXPECT_NEAR(lines[2].toDouble(), 182.2, 0.05);
    // no formula fits beyond the published durations of a strategy city
    const CliRun none = cli({"intensity", "--province", "广东", "--city", "深圳西部流域", "--P", "2", "--t", "200"});
    EXPECT_NE(none.code, 0);
    EXPECT_TRUE(none.err.contains("没有找到合适的公式")) << none.err.toStdString();
}

TEST(Cli, ADamagedCustomFileStopsEveryCommandWithItsLine)
{
    QTemporaryDir folder;
    QFile f(folder.filePath(QStringLiteral("自定义暴雨强度公式.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("50001|\xBA\xD3\xB1\xB1|\xCA\xAF\xBC\xD2\xD7\xAF|4369|2001\r\n"); // 河北|石家庄 in GBK, five fields
    f.close();
    for (const QStringList &command : {QStringList{"provinces"}, QStringList{"cities", "北京"},
                                       QStringList{"calc", "--province", "北京", "--city", "北京"}}) {
        // --program-folder points at the temporary folder, so the damaged custom file there is
        // read before any command runs. Every command must then stop with exit code 3 and no
        // output, naming the file and its line on stderr.
        const CliRun r = cli(QStringList{"--program-folder", folder.path()} + command);
        EXPECT_EQ(r.code, 3) << command.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains("自定义暴雨强度公式.txt")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("第1行：字段不足（应有9个，只有5个）")) << r.err.toStdString();
    }
}

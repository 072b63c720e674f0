// The calculation report as a checker reads it: its type, units and input names, per mode.
#include "tests/cli_runner.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One calc run per case: its args follow the fixed Beijing prefix, and present and absent are
// matched by substring against standard output, together with kEveryReport and kOldSpellings, so a
// case lists only what belongs to its own mode.
struct ReportCase {
    const char *name;
    QStringList args;    // after "calc --province 北京 --city 北京"
    QStringList present; // texts the report holds
    QStringList absent;  // texts it must not hold
};

// Units and names every sized report writes the same way.
const QStringList kEveryReport = {"其中：",        "汇水面积 F = ", " m²",       "综合径流系数 ψ = ",
                                  " L/(s·hm²) = ", " mm/min = ",    " mm/h\r\n", "(L/(s·hm²))\r\n",
                                  " L/s\r\n"};
// Spellings the report no longer uses.
const QStringList kOldSpellings = {"L/S.ha", "L/s.ha", "mm/H", "m2", "K*", "(L/s)", "(m/s)", "(m)", "单雨水管(沟)"};

} // namespace

// Each mode must exit 0 and print its own type line, units and input names, and none of the old
// spellings. Because matching is by substring, a trailing "\r\n" pins a text to a line's end: "
// mm/h\r\n" fails if anything is printed after that unit.
TEST(ReportWording, EachModeNamesItsTypeUnitsAndInputs)
{
    // The absent lists catch another mode's blocks showing up: the outdoor pipe case must not
    // print "流量校正系数", "排出管" or "[立管计算]", which the roof cases require.
    const ReportCase cases[] = {
        {"roof single",
         {"--mode", "1", "--F", "500", "--psi", "0.9"},
         {"计算类型：屋面单斗重力流\r\n计算过程：\r\n", "流量校正系数 k = 1", "排出管坡度 = 10‰",
          "管道材质 = PVC-U排水管", "总雨水流量 Q = k·ψ·q·F/10000", "= 1×0.9×506.133×500/10000 = 22.78 L/s",
          "506.133 L/(s·hm²) = 3.03680 mm/min = 182.208 mm/h", "单根管道流量 = Q/n", "[立管计算]", " m/s\r\n"},
         {"悬吊管", "沟渠", "室外估算"}},
        {"roof multi",
         {"--mode", "2", "--F", "500"},
         {"计算类型：屋面多斗重力流\r\n", "流量校正系数 k = 1", "排出管坡度 = 10‰", "悬吊管坡度 = 10‰",
          "[悬吊管计算(充满度0.8)]", "k·ψ·q·F"},
         {"沟渠", "室外估算"}},
        {"outdoor pipe",
         {"--mode", "3", "--F", "5000"},
         {"计算类型：室外估算（管道）\r\n", "管道坡度 = 5‰", "管道数量 n = 1", "总雨水流量 Q = ψ·q·F/10000",
          "[管道计算(充满度1.0)]", " m/s\r\n"},
         {"流量校正系数", "k·", "1×0.65", "排出管", "[立管计算]", "沟渠"}},
        {"rectangular open ditch",
         {"--mode", "3", "--pipe", "矩形明沟", "--F", "5000"},
         {"计算类型：室外估算（明沟）\r\n", "沟渠类型 = 矩形明沟", "沟渠坡度 = 5‰", "沟渠底宽 = 0.4 m",
          "沟渠粗糙系数 = 0.013", "沟渠数量 n = 1", "单条沟渠流量 = Q/n", "明沟水深 = ", " m ", "[明沟计算]"},
         {"管道材质", "沟渠宽度", "流量校正系数", "边坡系数", "按内径计算", "单根管道"}},
        {"trapezoidal closed ditch",
         {"--mode", "3", "--pipe", "梯形暗沟", "--F", "5000"},
         {"计算类型：室外估算（暗沟）\r\n", "沟渠类型 = 梯形暗沟", "沟渠底宽 = 0.4 m", "边坡系数 m = 2",
          "暗沟深度 = ", "[暗沟计算(充满度1.0)]"},
         {"管道材质", "流量校正系数"}},
    };
    // ASSERT_EQ inside the loop ends the whole test at the first case that exits nonzero, so the
    // cases after it go unchecked.
    for (const ReportCase &c : cases) {
        const CliRun r = cli(QStringList{"calc", "--province", "北京", "--city", "北京"} + c.args);
        ASSERT_EQ(r.code, 0) << c.name << "\n" << r.err.toStdString();
        for (const QString &text : kEveryReport + c.present)
            EXPECT_TRUE(r.out.contains(text)) << c.name << ": lacks " << text.toStdString() << "\n"
                                              << r.out.toStdString();
        // Both absent sets are applied to every case, so a spelling in kOldSpellings must never be
        // a substring of a present text. For example, "m2" would clash with a present "m²" only if
        // the report wrote it without the superscript.
        for (const QString &text : kOldSpellings + c.absent)
            EXPECT_FALSE(r.out.contains(text)) << c.name << ": holds " << text.toStdString() << "\n"
                                               << r.out.toStdString();
    }
}

// The same --k 1.5 is handled one of two ways by mode. Mode 3 exits 0 but warns on stderr that it
// is ignored. Mode 1 prints it silently and uses it as the first factor of the flow product.
TEST(ReportWording, KIsNamedAsIgnoredWhereTheModeTakesNone)
{
    const CliRun outdoor = cli({"calc", "--mode", "3", "--province", "北京", "--city", "北京", "--k", "1.5"});
    ASSERT_EQ(outdoor.code, 0) << outdoor.err.toStdString();
    EXPECT_TRUE(outdoor.err.contains("室外估算不使用流量校正系数 k，已忽略 --k")) << outdoor.err.toStdString();
    // Checking "= 1.5×" as well as "k = " catches k entering the formula even when its own line is
    // gone.
    EXPECT_FALSE(outdoor.out.contains("k = ") || outdoor.out.contains("= 1.5×")) << outdoor.out.toStdString();

    const CliRun roof = cli({"calc", "--mode", "1", "--province", "北京", "--city", "北京", "--k", "1.5"});
    ASSERT_EQ(roof.code, 0);
    // The warning depends on the mode: a roof mode that uses k must leave stderr empty.
    EXPECT_TRUE(roof.err.isEmpty()) << roof.err.toStdString();
    EXPECT_TRUE(roof.out.contains("流量校正系数 k = 1.5"));
    EXPECT_TRUE(roof.out.contains("= 1.5×1×"));
}

// The heading lines sit between the type line and "计算过程：". Designer and date share one line, four
// spaces apart. startsWith also requires the type line to be the very first output.
TEST(ReportWording, ProjectHeadingFollowsTheTypeLine)
{
    const CliRun r = cli({"calc", "--province", "北京", "--city", "北京", "--project", "某办公楼", "--designer", "张三",
                          "--date", "2026-12-01"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(
        "计算类型：屋面单斗重力流\r\n工程名称：某办公楼\r\n设计：张三    日期：2026-12-01\r\n计算过程：\r\n"))
        << r.out.toStdString();
    // without one, nothing stands between the type and the calculation
    EXPECT_TRUE(cli({"calc", "--province", "北京", "--city", "北京"})
                    .out.startsWith("计算类型：屋面单斗重力流\r\n计算过程：\r\n"));
}

// A custom formula file in the program folder is named in the report by file name and line number,
// with the comment line counted. So the record written second is "第2行".
TEST(ReportWording, CustomFormulaNamesItselfAndItsLine)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile f(folder.filePath(QStringLiteral("自定义暴雨强度公式.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // a comment first: the line number counts it; 河北|石家庄 in GBK
    f.write("// comment\r\n50001|\xBA\xD3\xB1\xB1|\xCA\xAF\xBC\xD2\xD7\xAF|4369|2001|0.811||8|0.711\r\n");
    f.close();
    // --program-folder comes before the calc subcommand, so it is a global option that points the
    // run at the temporary folder.
    const CliRun r = cli({"--program-folder", folder.path(), "calc", "--province", "河北", "--city", "石家庄"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The six leading spaces and the closing CRLF make this match only the indented source line.
    EXPECT_TRUE(r.out.contains("      公式出处：自定义公式（自定义暴雨强度公式.txt 第2行）\r\n"))
        << r.out.toStdString();
}

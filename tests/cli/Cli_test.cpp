// The command-line companion as a script would use it.
#include "tests/cli_runner.h"

#include "common/TextFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {
// A command line, its exit code, and a text each stream must hold (an empty text: the stream stays empty).
struct CliCase {
    QStringList args;
    int code;
    const char *out, *err;
};

// Runs the command once and checks the exit code, then checks each stream against its expected
// text.
void expectOutcome(const CliCase &c)
{
    const std::string line = c.args.join(' ').toStdString();
    const CliRun r = cli(c.args);
    EXPECT_EQ(r.code, c.code) << line << "\n" << r.err.toStdString();
    // Pairing each captured stream with its wanted text lets one check serve both; `*want` is
    // false only for an empty C string.
    for (const auto &[stream, want] : {std::pair{&r.out, c.out}, std::pair{&r.err, c.err}}) {
        if (*want)
            EXPECT_TRUE(stream->contains(QString::fromUtf8(want))) << line << "\n" << stream->toStdString();
        else
            EXPECT_TRUE(stream->isEmpty()) << line << "\n" << stream->toStdString();
    }
}
// A custom formula file whose city of 北京 is named BJ, like the initials of 北京.
bool writeCityBJ(const QTemporaryDir &folder)
{
    // The file is written under the name the program reads custom formulas from. The result is
    // false if the file cannot be opened or nothing is written, and callers assert on it.
    QFile f(folder.filePath(QStringLiteral("自定义暴雨强度公式.txt")));
    // This is one nine-field formula line with id 50001 and a CRLF ending; the province goes in as
    // raw GBK bytes, the way the file is read.
    return f.open(QIODevice::WriteOnly) &&
           f.write("50001|\xB1\xB1\xBE\xA9|BJ|4369|2001|0.811||8|0.711\r\n") > 0; // 北京|BJ in GBK
}
} // namespace

TEST(Cli, ListsInBoxOrder)
{
    const CliRun provinces = cli({"provinces"});
    ASSERT_EQ(provinces.code, 0) << provinces.err.toStdString();
    // Each listing prints one name per line with "\n" ends, and a successful listing leaves stderr
    // empty.
    EXPECT_EQ(provinces.out, "北京\n重庆\n广东\n湖北\n江苏\n上海\n");
    EXPECT_TRUE(provinces.err.isEmpty()) << provinces.err.toStdString();
    const CliRun cities = cli({"cities", "重庆"});
    ASSERT_EQ(cities.code, 0);
    EXPECT_TRUE(cities.out.startsWith("巴南\n北碚\n璧山\n"));
    const CliRun formulas = cli({"formulas", "北京", "北京"});
    ASSERT_EQ(formulas.code, 0);
    EXPECT_EQ(formulas.out, "[北京-北京] 共包括1个公式\n公式一 总公式(设计手册第二版)\n");
    const CliRun strategy = cli({"formulas", "广东", "深圳西部流域"});
    // A city with a selection strategy says so in its header and counts 11 formulas; its listing
    // ends with the entry 临时.
    EXPECT_TRUE(strategy.out.startsWith("[广东-深圳西部流域] 共包括11个公式 [按P-t自动选择]\n公式一 "));
    EXPECT_TRUE(strategy.out.endsWith("\n临时\n"));
    EXPECT_EQ(cli({"initials", "呼和浩特"}).out, "HHHT\n");
    const CliRun pipes = cli({"pipes"});
    // Index 3 is the fourth non-empty line; open ditches are left out of the pipe list.
    EXPECT_EQ(pipes.out.split('\n', Qt::SkipEmptyParts).value(3), "PVC-U排水管");
    EXPECT_FALSE(pipes.out.contains("明沟"));
}

TEST(Cli, RefusesUnknownNamesAndCommands)
{
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"cities", "火星"}, "没有省/直辖市“火星”"},
        {{"formulas", "北京", "天津"}, "北京没有市/地“天津”"},
        {{"frobnicate"}, "未知命令：frobnicate"},
        {{"calc", "--mode", "4", "--province", "北京", "--city", "北京"}, "--mode 只能是 1、2 或 3"},
        {{"calc", "--province", "北京", "--city", "北京", "--pipe", "金管"}, "没有管材“金管”"},
        {{"calc", "--province", "北京", "--city", "北京", "--formula", "3"}, "没有序号为“3”的公式"},
        {{"curve", "--province", "广东", "--city", "深圳西部流域", "--formula", "20"}, "可写 0 至 11"},
    };
    // Every refusal exits non-zero with the message on stderr and nothing on stdout. For the curve
    // case the message gives the allowed formula numbers, 0 to 11, for a city that lists 11
    // formulas.
    for (const auto &c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_NE(r.code, 0) << c.message;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// What a user types when unsure, and the usual slips.
TEST(Cli, HelpAndCommandLineMistakes)
{
    // Help goes to stdout with exit 0, and mistakes go to stderr with exit 2; these two texts are
    // searched for in both.
    const char *usage = "用法：yusuan-cli [--program-folder 目录] 命令";
    const char *calcHelp = "用法：yusuan-cli calc --province 省 --city 市";
    // With no arguments at all, the usage goes to stderr with code 2, and an unknown command is
    // followed by the usage. A --program-folder naming a missing folder does not stop help or
    // --version. A single-dash option is refused with a hint.
    const CliCase cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"help"}, 0, usage, ""},
        {{"help", "help"}, 0, usage, ""},
        {{"calc", "--help"}, 0, calcHelp, ""},
        {{"help", "calc"}, 0, calcHelp, ""},
        {{"calc", "-h"}, 0, calcHelp, ""},
        {{"--program-folder", "/nonexistent", "curve", "--help"}, 0, "用法：yusuan-cli curve", ""},
        // asking for help wins over mistakes elsewhere on the line
        {{"calc", "--province", "火星", "--bogus", "1", "--help"}, 0, calcHelp, ""},
        {{"calc", "--F", "--help"}, 0, calcHelp, ""},
        {{"help", "frobnicate"}, 2, "", "未知命令：frobnicate"},
        {{"frobnicate", "--help"}, 2, "", "未知命令：frobnicate"},
        {{"help", "calc", "extra"}, 2, "", "多余的参数：extra"},
        // the version of the build, as the package and the manual page state it
        {{"--version"}, 0, "yusuan-cli " YUSUAN_VERSION "\n", ""},
        {{"--program-folder", "/nonexistent", "--version"}, 0, "yusuan-cli " YUSUAN_VERSION "\n", ""},
        {{"calc", "--province", "北京", "--city", "北京", "--plain"}, 2, "", "calc 没有选项 --plain"},
        {{}, 2, "", usage},
        {{"frobnicate"}, 2, "", "未知命令：frobnicate\n用法："},
        {{"calc", "--province", "北京", "--city", "北京", "--F"}, 2, "", "选项 --F 缺少取值"},
        // the next option is no value: --province here has none
        {{"calc", "--province", "--city", "北京"}, 2, "", "选项 --province 缺少取值"},
        {{"cities"}, 2, "", "cities 缺少名称；用法：yusuan-cli cities 省"},
        {{"curve", "--province", "北京", "--city", "北京", "extra"}, 2, "", "多余的参数：extra"},
        {{"intensity", "--province", "北京", "--city", "北京", "--F", "500"}, 2, "", "intensity 没有选项 --F"},
        {{"calc", "--province", "北京", "--city", "北京", "--t", "abc"}, 2, "", "--t 只能写数字和一个小数点"},
        {{"calc", "--province", "北京", "--city", "北京", "-P", "5"}, 2, "", "未知选项：-P（选项以 -- 开头）"},
        {{"pipe-tool", "--pipe", "PVC-U排水管", "--flow", "10"}, 2, "", "--slope 与 --size 须给出其中一个"},
        {{"ditch-tool", "--kind", "矩形明沟", "--width", "0.4", "--n", "0.013", "--slope", "0.005", "--depth", "0.2",
          "--unit", "l/s"},
         2,
         "",
         "没有流量单位“l/s”"},
    };
    for (const CliCase &c : cases)
        expectOutcome(c);
}

// Every command explains itself the same way by either spelling, is listed in the usage, and the
// examples its help shows run as shown.
TEST(Cli, EveryCommandHasHelpWithWorkingExamples)
{
    // The usage lists every command on its own line, indented by two spaces, which is what the
    // check below looks for.
    const QString usage = cli({"help"}).out;
    // Examples run with this folder as their working directory, so the files they write land here
    // and are removed with it.
    QTemporaryDir work; // examples may write files
    ASSERT_TRUE(work.isValid());
    for (const char *name : {"provinces", "cities", "formulas", "initials", "pipes", "calc", "intensity", "curve",
                             "sweep", "pipe-tool", "ditch-tool", "detail"}) {
        const QString command = QString::fromUtf8(name);
        EXPECT_TRUE(usage.contains("\n  " + command + ' ')) << name;
        const CliRun help = cli({"help", command});
        ASSERT_EQ(help.code, 0) << name;
        EXPECT_TRUE(help.out.startsWith("用法：yusuan-cli " + command)) << help.out.toStdString();
        // "help name" and "name --help" must print the same text.
        EXPECT_EQ(cli({command, "--help"}).out, help.out) << name;
        // Every help text needs an examples section, including the two commands whose examples are
        // not run.
        const qsizetype examples = help.out.indexOf("\n示例：\n");
        ASSERT_GE(examples, 0) << name;
        // the whole-catalogue sweep is slow and the detail example names a file of the user's
        if (command == "sweep" || command == "detail")
            continue;
        // Everything after the "示例：" heading is taken as an example, one per line, and mid(1)
        // drops the heading itself. Every later line must therefore begin with the program name.
        for (const QString &example : help.out.mid(examples).split('\n', Qt::SkipEmptyParts).mid(1)) {
            // Splitting on single spaces means an argument that holds a space would be split in
            // two here.
            QStringList args = example.split(' ', Qt::SkipEmptyParts);
            ASSERT_EQ(args.value(0), "yusuan-cli") << example.toStdString();
            args.removeFirst();
            QProcess p;
            p.setWorkingDirectory(work.path());
            // This runs the built program at YUSUAN_CLI directly rather than through cli(), and
            // requires exit 0 and some stdout within 60 seconds.
            p.start(QStringLiteral(YUSUAN_CLI), args);
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_EQ(p.exitCode(), 0) << example.toStdString() << "\n" << p.readAllStandardError().toStdString();
            EXPECT_FALSE(p.readAllStandardOutput().isEmpty()) << example.toStdString();
        }
    }
}

// Provinces and cities by pinyin initials, as typed into the window's search boxes.
TEST(Cli, ProvincesAndCitiesByInitials)
{
    // Initials match in either case. A match by initials exits 0 with a note on stderr naming the
    // choice, while an ambiguous one exits 2 and lists every candidate.
    const CliCase cases[] = {
        {{"cities", "gd"}, 0, "广州从化区\n", "“gd”按拼音首字母选用：广东"},
        {{"formulas", "BJ", "bj"}, 0, "[北京-北京] 共包括1个公式", "“bj”按拼音首字母选用：北京"},
        {{"formulas", "gd", "gzhdq"}, 0, "[广东-广州花都区]", "“gzhdq”按拼音首字母选用：广州花都区"},
        // a full name is taken as it is and needs no note
        {{"formulas", "广东", "广州花都区"}, 0, "[广东-广州花都区]", ""},
        // two cities with the same initials, and initials that begin several names
        {{"formulas", "重庆", "qj"}, 2, "", "拼音首字母“qj”对应重庆的多个市/地：綦江、黔江，请写全名"},
        {{"intensity", "--province", "gd", "--city", "gz"},
         2,
         "",
         "广州从化区、广州番禺区、广州花都区、广州黄埔区、广州增城区、广州中心城区"},
        {{"cities", "xz"}, 2, "", "没有省/直辖市“xz”"},
        // Chinese text that is no name is not read as initials: a slip must not pick another place
        {{"cities", "广"}, 2, "", "没有省/直辖市“广”"},
        {{"detail", QStringLiteral(YUSUAN_SOURCE_DIR "/tests/golden/detail/line.txt"), "--province", "cq", "--city",
          "yy"},
         2,
         "",
         "酉阳、云阳"},
    };
    for (const CliCase &c : cases)
        expectOutcome(c);

    // every command taking a place computes with initials exactly what it computes with names
    const QString line = QStringLiteral(YUSUAN_SOURCE_DIR "/tests/golden/detail/line.txt");
    const struct {
        QStringList byName, byInitials;
    } same[] = {
        {{"calc", "--mode", "3", "--province", "北京", "--city", "北京", "--F", "5000"},
         {"calc", "--mode", "3", "--province", "bj", "--city", "BJ", "--F", "5000"}},
        {{"intensity", "--province", "重庆", "--city", "沙坪坝", "--P", "3", "--t", "10"},
         {"intensity", "--province", "cq", "--city", "spb", "--P", "3", "--t", "10"}},
        {{"curve", "--province", "广东", "--city", "深圳西部流域", "--P", "1,50", "--t", "5-10"},
         {"curve", "--province", "gd", "--city", "szxb", "--P", "1,50", "--t", "5-10"}},
        {{"detail", line, "--initial", "--province", "重庆", "--city", "沙坪坝"},
         {"detail", line, "--initial", "--province", "cq", "--city", "spb"}},
    };
    // Only stdout is compared, since the initials form also prints its choice note on stderr.
    for (const auto &s : same) {
        const CliRun name = cli(s.byName), initials = cli(s.byInitials);
        ASSERT_EQ(name.code, 0) << s.byName.join(' ').toStdString() << "\n" << name.err.toStdString();
        EXPECT_EQ(initials.code, 0) << s.byInitials.join(' ').toStdString();
        EXPECT_EQ(initials.out, name.out) << s.byInitials.join(' ').toStdString();
    }
}

// A city of the custom file named like initials: its name wins; the initials themselves are ambiguous.
TEST(Cli, AnExactNameWinsOverInitials)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writeCityBJ(folder));
    const QStringList program = {"--program-folder", folder.path()};
    // BJ is the custom city's exact name, so it is chosen at once and nothing is said on stderr.
    const CliRun exact = cli(program + QStringList{"formulas", "北京", "BJ"});
    EXPECT_EQ(exact.code, 0) << exact.err.toStdString();
    EXPECT_TRUE(exact.out.startsWith("[北京-BJ] 共包括1个公式\n")) << exact.out.toStdString();
    EXPECT_TRUE(exact.err.isEmpty()) << exact.err.toStdString();
    // Lower-case bj is not that exact name, so it is read as initials, which fit both 北京 and BJ,
    // and the command is refused with code 2.
    const CliRun initials = cli(program + QStringList{"formulas", "北京", "bj"});
    EXPECT_EQ(initials.code, 2);
    EXPECT_TRUE(initials.err.contains("对应北京的多个市/地：北京、BJ")) << initials.err.toStdString();
    EXPECT_TRUE(initials.out.isEmpty());
}

TEST(Cli, CalcPrintsTheReportAsTheWindowShowsIt)
{
    // Mode 1 with P=5, t=5, F=500 and ψ=0.65 gives q=506.133 L/(s·hm²). At 166.67 L/(s·hm²) per
    // mm/min that is 3.0368 mm/min, and times 60 it is 182.208 mm/h. Every report line ends in
    // "\r\n".
    const CliRun r = cli({"calc", "--mode", "1", "--province", "北京", "--city", "北京", "--P", "5", "--t", "5", "--F",
                          "500", "--psi", "0.65"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("计算类型：屋面单斗重力流\r\n计算过程：\r\n暴雨强度公式：\r\n"
                                 "      q=2001(1+0.811lgP)/(t+8)^0.711 (L/(s·hm²))\r\n"));
    EXPECT_TRUE(r.out.contains("      暴雨强度 q = 506.133 L/(s·hm²) = 3.03680 mm/min = 182.208 mm/h\r\n"));
    // The flow is ψ·q·F/10000: 0.65 × 506.133 = 328.99, and times 500/10000 that is 16.45 L/s.
    EXPECT_TRUE(r.out.contains("      = 1×0.65×506.133×500/10000 = 16.45 L/s\r\n"));
    EXPECT_TRUE(r.out.contains("[立管计算]\r\n  最小管径 = dn125"));
    const CliRun ditch = cli({"calc", "--mode", "3", "--province", "北京", "--city", "北京", "--pipe", "矩形明沟",
                              "--F", "5000", "--psi", "0.65", "--P", "2", "--t", "10"});
    ASSERT_EQ(ditch.code, 0) << ditch.err.toStdString();
    EXPECT_TRUE(ditch.out.contains("[明沟计算]\r\n    明沟水深 = "));
    // a refused input prints its balloon text, and no report
    const CliRun bad = cli({"calc", "--province", "北京", "--city", "北京", "--F", "0"});
    EXPECT_NE(bad.code, 0);
    EXPECT_TRUE(bad.out.isEmpty());
    // The refusal is a single line once its line end is trimmed.
    EXPECT_EQ(bad.err.trimmed(), "出错：[汇水面积F]数值有误，请检查！");
}

TEST(Cli, IntensityInThreeUnits)
{
    const QStringList command = {"intensity", "--province", "北京", "--city", "北京", "--P", "5", "--t", "5"};
    // The same query runs labelled and with --plain, and the plain form must print the bare
    // numbers in the order of the labelled lines.
    const CliRun labelled = cli(command);
    const CliRun plain = cli(command + QStringList{"--plain"});
    ASSERT_EQ(labelled.code, 0) << labelled.err.toStdString();
    ASSERT_EQ(plain.code, 0) << plain.err.toStdString();
    const QStringList lines = labelled.out.split('\n', Qt::SkipEmptyParts);
    const QStringList numbers = plain.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    ASSERT_EQ(numbers.size(), 3);
    const struct {
        const char *label, *unit;
        double value, tolerance;
    } rows[] = {{"q = ", " L/s·ha", 506.13, 0.005}, {"i = ", " mm/min", 3.037, 0.0005}, {"i = ", " mm/h", 182.2, 0.05}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(numbers[k].toDouble(), rows[k].value, rows[k].tolerance);
        // the same number between its name and its unit
        EXPECT_EQ(lines[k], QString::fromUtf8(rows[k].label) + numbers[k] + QString::fromUtf8(rows[k].unit));
    }
    // no formula fits beyond the published durations of a strategy city
    const CliRun none = cli({"intensity", "--province", "广东", "--city", "深圳西部流域", "--P", "2", "--t", "200"});
    EXPECT_NE(none.code, 0);
    EXPECT_TRUE(none.err.contains("没有找到合适的公式")) << none.err.toStdString();
}

// As the window: the bad line and the bad section are skipped and said once on stderr, the rest of
// both files is used, and each command does its work and exits 0.
TEST(Cli, ADamagedCustomFileIsSkippedAndEveryCommandGoesOn)
{
    QTemporaryDir folder;
    QFile formulas(folder.filePath(QStringLiteral("自定义暴雨强度公式.txt")));
    ASSERT_TRUE(formulas.open(QIODevice::WriteOnly));
    // 河北|石家庄 in GBK: five fields, then a whole line
    formulas.write("50001|\xBA\xD3\xB1\xB1|\xCA\xAF\xBC\xD2\xD7\xAF|4369|2001\r\n"
                   "50002|\xBA\xD3\xB1\xB1|\xCA\xAF\xBC\xD2\xD7\xAF|4369|2001|0.811||8|0.711\r\n");
    formulas.close();
    QFile pipes(folder.filePath(QStringLiteral("自定义管道.ini")));
    ASSERT_TRUE(pipes.open(QIODevice::WriteOnly));
    // GoodPipe gives two sizes in both lists. BadPipe has a non-numeric size and only one inner
    // size for two outer ones; it is the section expected to be dropped.
    pipes.write("[GoodPipe]\r\nDiamter=100|150\r\nInnerDiamter=100|150\r\nPrefix=D\r\nCrudeRadio=0.011\r\nPipeType="
                "\xB8\xD6\xB9\xDC\r\n"
                "[BadPipe]\r\nDiamter=100|abc\r\nInnerDiamter=100\r\nPrefix=D\r\nCrudeRadio=0.011\r\nPipeType="
                "\xB8\xD6\xB9\xDC\r\n");
    pipes.close();
    const struct {
        QStringList command;
        const char *out;
    } cases[] = {
        {{"provinces"}, "河北"},
        {{"cities", "北京"}, "北京"},
        {{"pipes"}, "GoodPipe"},
        {{"intensity", "--province", "河北", "--city", "石家庄", "--P", "3", "--t", "10"}, "q = "},
        {{"calc", "--province", "北京", "--city", "北京"}, "计算"},
        {{"curve", "--province", "河北", "--city", "石家庄", "--P", "1", "--t", "5"}, "t(min)"},
    };
    // Each command runs in its own process. Each one must name the short line and the bad section
    // exactly once on stderr, exit 0, and still use the good entries, such as 河北 from the second
    // line.
    for (const auto &c : cases) {
        const std::string line = c.command.join(' ').toStdString();
        const CliRun r = cli(QStringList{"--program-folder", folder.path()} + c.command);
        EXPECT_EQ(r.code, 0) << line << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.out))) << line << "\n" << r.out.toStdString();
        EXPECT_FALSE(r.out.contains("BadPipe")) << line;
        EXPECT_EQ(r.err.count("第1行：字段不足（应有9个，只有5个）"), 1) << line << "\n" << r.err.toStdString();
        EXPECT_EQ(r.err.count("[BadPipe]"), 1) << line << "\n" << r.err.toStdString();
    }
}

TEST(Cli, TheInitialsNoteIsPrintedOnce)
{
    // "bj" chooses 北京 as the province and 北京 as the city: the same choice, said once
    for (const QStringList &command :
         {QStringList{"calc", "--province", "bj", "--city", "bj"},
          QStringList{"intensity", "--province", "bj", "--city", "bj"},
          QStringList{"curve", "--province", "bj", "--city", "bj", "--P", "1", "--t", "5"}}) {
        const CliRun r = cli(command);
        EXPECT_EQ(r.code, 0) << command.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_EQ(r.err.count("“bj”按拼音首字母选用：北京"), 1) << command.join(' ').toStdString() << "\n"
                                                                << r.err.toStdString();
    }
}

// Extreme numbers end in a refusal that names what is wrong, never in INF, NAN or a result of 0.00;
// a data file is checked as it is read.
TEST(Cli, NumberEdgesAreRefusedByEveryCommand)
{
    QTemporaryDir dir;
    auto dataFile = [&dir](const char *name, const QString &row2) {
        const QString text =
            QStringLiteral("室外详细计算文件，版本号1.20，\r\n省=北京\r\n市=北京\r\n重现期=3\r\n地面集水时间t1=10\r\n"
                           "默认管道材质=钢筋混凝土管\r\n按内径计算=-1\r\n默认坡度=3\r\n管段数=2\r\n"
                           "1=120|1|0|3|0|0|0|0.9|0|0|0|0|钢筋混凝土管|0|0|0|0||0|0|0|0|0|0\r\n2=") +
            row2 + QStringLiteral("\r\n");
        QFile f(dir.filePath(QString::fromUtf8(name)));
        f.open(QIODevice::WriteOnly);
        f.write(toGbk(text));
        return f.fileName();
    };
    const QString negative =
        dataFile("negative.txt", "-120|1|0|3|0|0|0|0.5|0|0|0|0|钢筋混凝土管|0|0|0|0||0|0|2.5|0|0|0");
    // Segment lengths 120 and 80 give the partial table's total of 200.00 m before the 1e308 entry
    // of the second row stops the run.
    const QString huge = dataFile("huge.txt", "80|1e308|0|3|0|0|0|0.5|0|0|0|0|钢筋混凝土管|0|0|0|0||0|0|2.5|0|0|0");
    const QString sloped = dataFile("sloped.txt", "60|1|0|3|0|0|0|0.5|0|0|5|0|矩形明沟|0.013|0.8|0|1.5||0|0|3|0|0|0");
    const QStringList ditch = {"ditch-tool", "--kind", "矩形明沟", "--width", "0.4",
                               "--n",        "0.013",  "--slope",  "0.005"};
    // Returns a copy of args with the option's value replaced if the option is present, or with
    // option and value appended if not. It takes args by value, so the base list is left as it
    // was.
    auto with = [](QStringList args, const QString &option, const QString &value) {
        const qsizetype at = args.indexOf(option);
        if (at < 0)
            args << option << value;
        else
            args[at + 1] = value;
        return args;
    };
    const char *checkDitch = "，请检查沟宽、粗糙系数、水力坡降与水深，取消计算";
    // Code 3 marks a calculation refused for its numbers, and code 2 an argument rejected before
    // any calculation. The ditch refusals print on stdout, and the argument refusals on stderr.
    const CliCase cases[] = {
        {with(with(ditch, "--width", "1e308"), "--depth", "0.2"), 3, "流量超出计算范围", ""},
        {with(with(ditch, "--n", "1e308"), "--depth", "0.2"), 3, checkDitch, ""},
        {with(with(ditch, "--slope", "1e-300"), "--depth", "0.2"), 3, "流量不足0.01 L/s", ""},
        {with(with(with(ditch, "--width", "1e308"), "--depth", "1e308"), "--n", "1e-300"), 3, "流量超出计算范围", ""},
        {with(with(ditch, "--flow", "1e308"), "--unit", "m3/s"), 3, "流量超出计算范围，请检查流量与单位", ""},
        {{"curve", "--province", "北京", "--city", "北京", "--P", "-1"}, 2, "", "--P 中的重现期应大于0：-1"},
        {{"curve", "--province", "北京", "--city", "北京", "--P", "1,0"}, 2, "", "--P 中的重现期应大于0：0"},
        {{"curve", "--province", "北京", "--city", "北京", "--t", "0-5"}, 2, "", "--t 中的降雨历时应大于0：0"},
        {{"detail", negative}, 3, "", "数据文件第11行（管段“2-3”）有误：管段长度“-120”应大于0"},
        // the table as far as it was calculated
        {{"detail", huge, "--initial"},
         3,
         "管(沟)总长度：200.00 m",
         "出错：管段\"2-3\"的设计流量超出计算范围，计算中止"},
        {{"detail", sloped, "--initial"},
         3,
         "",
         "数据文件第11行（管段“2-3”）有误：边坡系数“1.5”应为0（矩形沟没有边坡）"},
    };
    for (const CliCase &c : cases) {
        expectOutcome(c);
        // Each case runs a second time so its stdout can be searched for INF, NAN and a zero flow,
        // whatever text the case expected.
        const CliRun r = cli(c.args);
        for (const char *never : {"INF", "NAN", "nan", "inf", "：0.00 L/s"})
            EXPECT_FALSE(r.out.contains(QString::fromUtf8(never))) << c.args.join(' ').toStdString();
    }
}

// No size large enough is no result, whichever command computes it.
TEST(Cli, NoSizeLargeEnoughExitsThree)
{
    // This area is beyond the largest pipe size: code 3, the report on stdout with a × mark, and
    // the reason on stderr. The roof mode fails on its downpipe, and F=5000 in mode 3 is the
    // passing control.
    const CliRun estimate = cli({"calc", "--mode", "3", "--province", "北京", "--city", "北京", "--F", "200000000"});
    EXPECT_EQ(estimate.code, 3);
    EXPECT_TRUE(estimate.out.contains("× 雨水流量超出该管材最大管径排水能力")) << estimate.out.toStdString();
    EXPECT_TRUE(estimate.err.contains("雨水流量超出管道的最大管径排水能力，没有合适的管径"))
        << estimate.err.toStdString();
    const CliRun roof = cli({"calc", "--mode", "1", "--province", "北京", "--city", "北京", "--F", "100000"});
    EXPECT_EQ(roof.code, 3);
    EXPECT_TRUE(roof.err.contains("立管")) << roof.err.toStdString();
    EXPECT_EQ(cli({"calc", "--mode", "3", "--province", "北京", "--city", "北京", "--F", "5000"}).code, 0);
}

TEST(Cli, AScriptRunsEachCommandAsIfAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writeCityBJ(folder));
    // the script's --program-folder holds a city BJ; a line that names its own folder does not see it
    const QStringList program = {"--program-folder", folder.path()};
    const struct {
        const char *line;
        QStringList words;
    } commands[] = {
        {"provinces", {"provinces"}},
        {"formulas 北京 BJ", {"formulas", "北京", "BJ"}},
        {"calc --province 北京 --city '北京' --F 0", {"calc", "--province", "北京", "--city", "北京", "--F", "0"}},
        {"no-such-command", {"no-such-command"}},
        {"formulas 北京 BJ --program-folder /nonexistent",
         {"formulas", "北京", "BJ", "--program-folder", "/nonexistent"}},
        {"intensity --province \"北京\" --city bj --P 5 --t 5",
         {"intensity", "--province", "北京", "--city", "bj", "--P", "5", "--t", "5"}},
    };
    // The script opens with a comment and a blank line, and every command line ends in "\r\n";
    // since the outputs must match exactly, the first two produce nothing and CRLF is accepted.
    QByteArray script = "# a comment, then a blank line\n\n";
    QString wantOut, wantErr;
    int worst = 0;
    for (const auto &c : commands) {
        script += QByteArray(c.line) + "\r\n";
        // Each command first runs alone, with the script's --program-folder placed before its
        // words, to build the expected output.
        const CliRun alone = cli(program + c.words);
        const QString mark = QStringLiteral("\x1e$ ") + QString::fromUtf8(c.line) + QLatin1Char('\n');
        // In script output each command is introduced by a \x1e "$ " line echoing it. On stdout it
        // is followed by a \x1e "[exit N]" line with its own code, while stderr gets only the echo
        // line and the text.
        wantOut += mark + alone.out + QStringLiteral("\x1e[exit %1]\n").arg(alone.code);
        wantErr += mark + alone.err;
        // The script's exit code must be the highest code among its commands.
        worst = std::max(worst, alone.code);
    }
    ASSERT_EQ(worst, 3); // the commands include failures, in the middle of the script
    const CliRun r = cliScript(script, program);
    EXPECT_EQ(r.out, wantOut);
    EXPECT_EQ(r.err, wantErr);
    EXPECT_EQ(r.code, worst);
    // Without --program-folder, a script of two successful commands exits 0.
    EXPECT_EQ(cliScript("provinces\ncities 北京\n").code, 0);
}

TEST(Cli, ScriptLinesAndFilesThatCannotRun)
{
    // An unclosed quote and a nested --script each exit 2. A script file that cannot be read exits
    // 3 with a message naming the missing folder.
    const CliRun unclosed = cliScript("cities '北京\n");
    EXPECT_EQ(unclosed.code, 2);
    EXPECT_TRUE(unclosed.err.contains("引号 ' 没有结束")) << unclosed.err.toStdString();
    const CliRun nested = cliScript("--script other.txt\n");
    EXPECT_EQ(nested.code, 2);
    EXPECT_TRUE(nested.err.contains("不能再写 --script")) << nested.err.toStdString();
    const CliRun missing = cli({"--script", "/nonexistent/script.txt"});
    EXPECT_EQ(missing.code, 3);
    EXPECT_TRUE(missing.err.contains("无法读取脚本 /nonexistent/script.txt：文件夹“/nonexistent”不存在"))
        << missing.err.toStdString();
    // --script given together with a command on the same command line is refused with code 2.
    EXPECT_EQ(cli({"provinces", "--script", "-"}).code, 2);
}

// `yusuan-cli formulas-import` and `fit --save`: formulas from files into the custom formula file
// of the program folder, bad rows named on stderr, nothing written on a dry run or a refusal.
#include "tests/cli_runner.h"
#include "tests/formula_table_fixture.h"
#include "tests/test_support.h"

#include "common/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder with a "program" subfolder, which is passed as
// --program-folder so the custom formula file is written only there.
class ImportCli : public ::testing::Test {
protected:
    void SetUp() override { QDir(dir.path()).mkpath(QStringLiteral("program")); }
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    CliRun run(QStringList args)
    {
        // The program folder option comes before the command, so every run reads and writes the
        // same custom formula file.
        return cli(QStringList{QStringLiteral("--program-folder"), dir.filePath(QStringLiteral("program"))} + args);
    }
    QStringList savedLines() const
    {
        QStringList lines;
        // The tests read an empty list as meaning that nothing has been saved yet.
        readTextLines(dir.filePath(QStringLiteral("program/自定义暴雨强度公式.txt")), lines);
        return lines;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ImportCli, AGbkTableOfTenWithTwoBadRowsSavesEightAndNamesTheTwo)
{
    // GBK has no "²": a spreadsheet saving the table in it writes "hm2"
    const QString table =
        write(QStringLiteral("公式表.csv"),
              gbkBytes(tenFormulaTable(QLatin1Char(',')).replace(QStringLiteral("²"), QStringLiteral("2"))));

    // The dry run still reports each of the eight good rows as savable, yet it exits 3 because two
    // rows are bad.
    const CliRun dry = run({"formulas-import", table, "--dry-run"});
    EXPECT_EQ(dry.code, 3);
    EXPECT_EQ(dry.out.count(QStringLiteral("可保存 样表省")), 8) << dry.out.toStdString();
    EXPECT_TRUE(savedLines().isEmpty()) << "a dry run writes nothing";

    const CliRun r = run({"formulas-import", table});
    EXPECT_EQ(r.code, 3);
    const QStringList errors = r.err.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(errors.size(), 2) << r.err.toStdString();
    // Row numbers count the header as row 1. "2O01" holds a letter O, so it is not a number.
    EXPECT_EQ(errors[0], QStringLiteral("第 5 行“A1”列：“2O01”不是数值"));
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("第 9 行：公式在重现期P="))) << errors[1].toStdString();
    // Saved formulas are numbered from 50001 upward.
    EXPECT_TRUE(r.out.contains(QStringLiteral("第 2 行 已保存为 50001 样表省 一 中心城区 q(5,10)=")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("8 个公式已保存到"))) << r.out.toStdString();
    EXPECT_EQ(savedLines().size(), 8);

    // Listing by province and city shows that the saved lines can be read back by the formulas
    // command.
    const CliRun listed = run({"formulas", "样表省", "四"});
    EXPECT_EQ(listed.out, QStringLiteral("[样表省-四] 共包括1个公式\n公式一 北区\n")) << listed.err.toStdString();
}

TEST_F(ImportCli, RefusesTablesItCannotRead)
{
    // The first table lacks the required columns, which are named in the message. Three NUL bytes
    // cannot be read as text at all.
    const struct {
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"a,b\n1,2\n", "表头缺少列：省、市、标题、单位、A1、C、n"},
        {QByteArray("\0\0\0", 3), "无法读取公式表"},
    };
    for (const auto &c : cases) {
        const CliRun r = run({"formulas-import", write(QStringLiteral("t.csv"), c.bytes)});
        EXPECT_EQ(r.code, 3);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    // A missing file argument is a usage error, exit 2, unlike the unreadable tables above, which
    // exit 3.
    EXPECT_EQ(run({"formulas-import"}).code, 2);
    EXPECT_TRUE(savedLines().isEmpty());
}

TEST_F(ImportCli, FitSaveAddsTheFittedFormulaWithTheTableRangeAsItsCondition)
{
    const QByteArray csv =
        beijingIntensityTable({1, 2, 5, 10, 20, 50}, {5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180}, QLatin1Char(','))
            .toUtf8();
    const QString table = write(QStringLiteral("强度表.csv"), csv);
    // Each refusal happens while the arguments are read and exits 2. A "|" is refused because the
    // saved line uses "|" to separate its fields.
    const struct {
        QStringList args;
        const char *message;
    } refused[] = {
        {{"fit", table, "--save", "--province", "某省"}, "--save 需要 --province 省 与 --city 市"},
        {{"fit", table, "--save", "--province", "某省", "--city", "某市", "--single-p"}, "不能与 --single-p 同用"},
        {{"fit", table, "--save", "--province", "某|省", "--city", "某市"}, "--province 不能含有“|”"},
    };
    for (const auto &c : refused) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.message;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    EXPECT_TRUE(savedLines().isEmpty());

    const CliRun r = run({"fit", table, "--save", "--province", "某省", "--city", "某市"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("已保存为自定义公式 50001：某省 某市 拟合公式(P=1~50年,t=5~180min)，条件 P≥1|P≤50|T≥5|T≤180")))
        << r.out.toStdString();
    const QStringList lines = savedLines();
    ASSERT_EQ(lines.size(), 1);
    // The condition is the table's own range, P 1 to 50 and t 5 to 180. It is quoted because it
    // contains the field separator "|".
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("50001|某省|某市|4369|2001|0.811||8|0.711|拟合公式(P=1~50年,t=5~"
                                                   "180min)|\"P≥1|P≤50|T≥5|T≤180\"|拟合（强度表.csv；")))
        << lines[0].toStdString();
}

TEST_F(ImportCli, FormulasThatOverflowOrNeverApplyAreNotSaved)
{
    // Only the last row is valid: P≥5|P≤5 allows the single value P=5. The other rows overflow the
    // intensity check or allow no P or t at all.
    const QString table =
        write(QStringLiteral("极端.csv"), QStringLiteral("省,市,标题,单位,A1,C,b,n,条件\n"
                                                         "样表省,大,全市,mm/min,1e306,0.811,8,0.711,\n"
                                                         "样表省,空,全市,mm/min,12,0.8,8,0.7,P≥10|P≤5\n"
                                                         "样表省,负,全市,mm/min,12,0.8,8,0.7,T<0\n"
                                                         "样表省,好,全市,mm/min,12,0.8,8,0.7,P≥5|P≤5\n")
                                              .toUtf8());
    const CliRun r = run({"formulas-import", table});
    EXPECT_EQ(r.code, 3);
    const QStringList errors = r.err.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(errors.size(), 3) << r.err.toStdString();
    // The overflow is found by evaluating the formula at P=1, t=1, where 1e306 far exceeds 100
    // mm/min.
    EXPECT_EQ(errors[0], QStringLiteral("第 2 行：重现期P=1年、降雨历时t=1分钟时暴雨强度超过 100 mm/min"
                                        "（约为一分钟降雨世界纪录的三倍），请检查参数与单位"));
    EXPECT_EQ(errors[1], QStringLiteral("第 3 行：条件“P≥10|P≤5”中P的范围为空，公式永远不会被选用"));
    EXPECT_EQ(errors[2], QStringLiteral("第 4 行：条件“T<0”中t的范围为空，公式永远不会被选用"));
    const QStringList lines = savedLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("50001|样表省|好|"))) << lines[0].toStdString();
}

TEST_F(ImportCli, AnImportTheFormulaFileCouldNotBeReadBackFromIsRefusedBeforeWriting)
{
    // twelve formulas with 100 000-character titles, 2.4 MB in GBK: the second import would take
    // the file past the 4 MB its reader accepts
    QString text = QStringLiteral("省,市,标题,单位,A1,C,b,n\n");
    // 12 titles of 100 000 two-byte GBK characters come to about 2.4 MB, so a second copy would
    // reach about 4.8 MB, past the 4 MB the reader accepts.
    for (int k = 0; k < 12; ++k)
        text +=
            QStringLiteral("样表省,长%1,%2,L/(s·hm²),2001,0.811,8,0.711\n").arg(k).arg(QString(100000, QChar(0x957F)));
    const QString table = write(QStringLiteral("长标题.csv"), text.toUtf8());
    const CliRun first = run({"formulas-import", table});
    ASSERT_EQ(first.code, 0) << first.err.left(300).toStdString();
    // The file's bytes after the first import, kept for comparison once the second import is
    // refused.
    const QByteArray before = [this] {
        QFile f(dir.filePath(QStringLiteral("program/自定义暴雨强度公式.txt")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    const CliRun second = run({"formulas-import", table});
    EXPECT_EQ(second.code, 3);
    EXPECT_TRUE(second.err.contains(QStringLiteral("将超过4 MB，读取时会被拒绝，没有写入")))
        << second.err.toStdString();
    EXPECT_FALSE(second.out.contains(QStringLiteral("已保存"))) << second.out.left(300).toStdString();
    QFile f(dir.filePath(QStringLiteral("program/自定义暴雨强度公式.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The refused import must leave the file byte for byte as it was.
    EXPECT_EQ(f.readAll(), before);
    // the formulas saved first are still listed
    const CliRun listed = run({"formulas", "样表省", "长0"});
    EXPECT_EQ(listed.code, 0) << listed.err.left(300).toStdString();
    EXPECT_TRUE(listed.out.startsWith(QStringLiteral("[样表省-长0] 共包括1个公式")))
        << listed.out.left(300).toStdString();
}

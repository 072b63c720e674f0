// The pipe parameter editor's content: loading a material, the checks that keep a saved section
// usable for sizing, and the custom pipe file it writes.
#include "tests/drainage/DrainageFixture.h"

#include "common/CalcError.h"
#include "drainage/Hydraulics.h"
#include "drainage/PipeMaterialDraft.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Builds a draft that pipeDraftProblem accepts, as the baseline check below confirms: nominal
// sizes rise strictly (63 < 90 < 125) and every field holds a number or a listed class. Each
// refusal case spoils one field of it, so any message can only come from that field.
PipeMaterialDraft goodDraft(const QString &name)
{
    PipeMaterialDraft d;
    d.name = name;
    d.prefix = QStringLiteral("De");
    d.roughness = QStringLiteral("0.011");
    d.pipeClass = QStringLiteral("塑料管");
    // Each row is {nominal, inner}. The saved file shows this: the first members become the
    // Diamter list and the second members become InnerDiamter.
    d.rows = {{"63", "58"}, {"90", "83"}, {"125", "115.2"}};
    return d;
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one. Tests that must tell them apart check QFile::exists as well.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

using PipeEditorTest = DrainageFixture;

// joinPipeList joins items with '|'. An item holding a blank, a tab, a '|' or a double quote is
// wrapped in double quotes, with inner quotes doubled, so say "hi" becomes "say ""hi""". An empty
// item stays empty ({"", "75"} gives "|75"), and an empty list gives empty text.
TEST(PipeListText, ItemsThatNeedItAreQuoted)
{
    const struct {
        QStringList items;
        const char *text;
    } cases[] = {
        {{"50", "75", "110"}, "50|75|110"},
        {{}, ""},
        {{"", "75"}, "|75"},
        {{"1 0"}, "\"1 0\""},
        {{"a|b", "c"}, "\"a|b\"|c"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"tab\there"}, "\"tab\there\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(joinPipeList(c.items).toStdString(), c.text);
}

// Each case spoils one field of a good draft, and the refusal must name the 1-based row and the
// column label. Blank-only text counts as empty. "0" and "1,5" are refused as values. A nominal
// equal to the row above (63 after 63) is refused just as a smaller one (80 after 90) is. A name
// or class that clashes with the ditch styles or is missing from the class list is refused. So are
// characters the file encoding cannot hold.
TEST(PipeDraftCheck, RefusalsNameTheRowAndColumn)
{
    // A plain function pointer is enough because every spoiling lambda has no captures and so
    // converts to it.
    struct Case {
        void (*spoil)(PipeMaterialDraft &);
        const char *mentions;
    };
    const Case cases[] = {
        {[](PipeMaterialDraft &d) { d.rows.clear(); }, "管径表为空"},
        {[](PipeMaterialDraft &d) { d.rows[1].inner = QStringLiteral("abc"); }, "第2行“计算内径(mm)”的值“abc”"},
        {[](PipeMaterialDraft &d) { d.rows[0].nominal = QStringLiteral("  "); }, "第1行“管径(mm)”为空"},
        {[](PipeMaterialDraft &d) { d.rows[2].inner.clear(); }, "第3行“计算内径(mm)”为空"},
        {[](PipeMaterialDraft &d) { d.rows[2].nominal = QStringLiteral("0"); }, "第3行“管径(mm)”的值“0”"},
        {[](PipeMaterialDraft &d) { d.rows[1].nominal = QStringLiteral("1,5"); }, "第2行“管径(mm)”的值“1,5”"},
        {[](PipeMaterialDraft &d) { d.rows[2].nominal = QStringLiteral("80"); }, "第3行“管径(mm)”80不大于第2行的90"},
        {[](PipeMaterialDraft &d) { d.rows[1].nominal = QStringLiteral("63"); }, "第2行“管径(mm)”63不大于第1行的63"},
        {[](PipeMaterialDraft &d) { d.roughness = QStringLiteral("130"); }, "“粗糙系数n”的值“130”"},
        {[](PipeMaterialDraft &d) { d.roughness.clear(); }, "“粗糙系数n”"},
        {[](PipeMaterialDraft &d) { d.roughness = QStringLiteral("0"); }, "“粗糙系数n”的值“0”"},
        {[](PipeMaterialDraft &d) { d.name = QStringLiteral("  "); }, "名称为空"},
        {[](PipeMaterialDraft &d) { d.name = QStringLiteral("梯形暗沟"); }, "沟渠样式"},
        {[](PipeMaterialDraft &d) { d.pipeClass = QStringLiteral("混凝土管"); }, "管道类别"},
        {[](PipeMaterialDraft &d) { d.name = QStringLiteral("管\U0001F600"); }, "无法保存的字符"},
        {[](PipeMaterialDraft &d) { d.prefix = QStringLiteral("\u00D8"); }, "无法保存的字符"},
    };
    // Proves the unspoiled draft passes, so each refusal below is caused by its own spoil alone.
    EXPECT_TRUE(pipeDraftProblem(goodDraft(QStringLiteral("新管"))).isEmpty());
    for (const Case &c : cases) {
        // A fresh draft for every case keeps spoils from piling up across cases.
        PipeMaterialDraft d = goodDraft(QStringLiteral("新管"));
        c.spoil(d);
        EXPECT_TRUE(pipeDraftProblem(d).contains(QString::fromUtf8(c.mentions))) << pipeDraftProblem(d).toStdString();
    }
    // Columns of unequal length, as a damaged section loads them.
    EXPECT_TRUE(pipeSizeListProblem({"100", "150"}, {"96"}).contains(QStringLiteral("第2行缺少“计算内径(mm)”")));
    // pipeSizeListProblem takes the two columns as separate lists. The first row past the shorter
    // list is reported, under the name of the column that ran short.
    EXPECT_TRUE(pipeSizeListProblem({"100"}, {"96", "140"}).contains(QStringLiteral("第2行缺少“管径(mm)”")));
}

// A save writes the section header and then Diamter, InnerDiamter, Prefix, CrudeRadio and PipeType
// in that order, one per CRLF line, encoded as GBK. The catalogue then reads the new material
// back, and a sizing search can pick from it.
TEST_F(PipeEditorTest, SaveWritesTheSectionAsGbkLinesAndSizingUsesIt)
{
    // The file must not exist beforehand, so the save has to create it.
    ASSERT_FALSE(QFile::exists(customFile));
    PipeMaterialDraft d = goodDraft(QStringLiteral("新管"));
    d.rows[0].nominal = QStringLiteral(" 63 "); // blanks around a typed number are not kept
    savePipeMaterialDraft(customFile, d);
    EXPECT_EQ(fileBytes(customFile),
              gbkBytes(QStringLiteral("[新管]\r\nDiamter=63|90|125\r\nInnerDiamter=58|83|115.2\r\n"
                                      "Prefix=De\r\nCrudeRadio=0.011\r\nPipeType=塑料管\r\n")));

    const PipeMaterial m = pipes->readMaterial(QStringLiteral("新管"));
    EXPECT_EQ(m.diameters, QStringList({"63", "90", "125"}));
    EXPECT_EQ(m.innerDiameters, QStringList({"58", "83", "115.2"}));
    EXPECT_DOUBLE_EQ(m.roughness, 0.011);
    // The new material is appended after the names that were already there.
    EXPECT_TRUE(pipes->materialNames().endsWith(QStringLiteral("新管")));
    const PipeSizeResult sized = findMinDiameter(*pipes, QStringLiteral("新管"), true, 0.001, 1.0, 10);
    ASSERT_TRUE(sized.ok);
    EXPECT_EQ(sized.prefix, "De");
    // With these arguments the smallest listed size, 63, already suffices, and it carries the
    // saved prefix.
    EXPECT_EQ(sized.nominal, 63);
}

// Saving over an existing name rewrites that section in place and leaves the sections around it
// untouched.
TEST_F(PipeEditorTest, SaveReplacesItsOwnSectionAndKeepsTheOthers)
{
    WriteCustom({{"甲",
                  {{"Diamter", "100"},
                   {"InnerDiamter", "96"},
                   {"Prefix", "DN"},
                   {"CrudeRadio", "0.013"},
                   {"PipeType", "铸铁管"}}},
                 {"PVC管",
                  {{"Diamter", "50"},
                   {"InnerDiamter", "46"},
                   {"Prefix", "dn"},
                   {"CrudeRadio", "0.009"},
                   {"PipeType", "塑料管"}}},
                 {"乙",
                  {{"Diamter", "200"},
                   {"InnerDiamter", "190"},
                   {"Prefix", "d"},
                   {"CrudeRadio", "0.014"},
                   {"PipeType", "钢管"}}}});
    savePipeMaterialDraft(customFile, goodDraft(QStringLiteral("PVC管")));
    IniFile ini(customFile);
    ini.load();
    // PVC管 keeps its middle position instead of being moved to the end.
    EXPECT_EQ(ini.sections(), QStringList({"甲", "PVC管", "乙"}));
    EXPECT_EQ(ini.readString(QStringLiteral("PVC管"), QStringLiteral("Diamter"), QString()), "63|90|125");
    EXPECT_EQ(ini.readString(QStringLiteral("PVC管"), QStringLiteral("Prefix"), QString()), "De");
    EXPECT_EQ(ini.readString(QStringLiteral("甲"), QStringLiteral("Diamter"), QString()), "100");
    EXPECT_EQ(ini.readString(QStringLiteral("乙"), QStringLiteral("CrudeRadio"), QString()), "0.014");
}

// A refused save throws CalcError whose message names the bad cell and ends with "未保存". It writes
// nothing: no file is created when none existed, and an existing file keeps its exact bytes.
TEST_F(PipeEditorTest, RefusedSaveWritesNothing)
{
    PipeMaterialDraft bad = goodDraft(QStringLiteral("新管"));
    bad.rows[1].inner = QStringLiteral("abc");
    try {
        savePipeMaterialDraft(customFile, bad);
        FAIL() << "saved a grid with a letter in it";
    } catch (const CalcError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("第2行“计算内径(mm)”"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("未保存")));
    }
    EXPECT_FALSE(QFile::exists(customFile));

    WriteCustom({{"pvc管", {{"Diamter", "50"}, {"InnerDiamter", "46"}, {"CrudeRadio", "0.009"}}}});
    const QByteArray before = fileBytes(customFile);
    // The same bad draft is refused again with a file present, before anything is written.
    EXPECT_THROW(savePipeMaterialDraft(customFile, bad), CalcError);
    // the file keeps sections apart by name without letter case; lookups are exact
    EXPECT_THROW(savePipeMaterialDraft(customFile, goodDraft(QStringLiteral("PVC管"))), CalcError);
    // Byte equality shows that neither refused save touched the existing file.
    EXPECT_EQ(fileBytes(customFile), before);
}

TEST_F(PipeEditorTest, AFileThatCannotBeReadIsNotOverwritten)
{
    // a folder in the file's place cannot be read; saving over it would lose whatever it is
    ASSERT_TRUE(QDir().mkpath(customFile));
    EXPECT_THROW(savePipeMaterialDraft(customFile, goodDraft(QStringLiteral("新管"))), CalcError);
    // The folder is still there after the refused save.
    EXPECT_TRUE(QFileInfo(customFile).isDir());
}

// Loading takes the custom section when one exists and otherwise the catalogue row. Loaded rows
// are not checked: the catalogue's DN100 comes back with inner 103. A class missing from the list
// falls back to the first class. An unknown material loads as empty rows, prefix and roughness
// with that same first class.
TEST_F(PipeEditorTest, LoadTakesTheCustomSectionThenTheCatalogueRow)
{
    const PipeMaterialDraft row = loadPipeMaterialDraft(*pipes, QStringLiteral("铸铁管A"));
    EXPECT_EQ(row.prefix, "DN");
    EXPECT_EQ(row.roughness, "0.013");
    EXPECT_EQ(row.pipeClass, "铸铁管");
    ASSERT_EQ(row.rows.size(), 3);
    EXPECT_EQ(row.rows[1].nominal, "100");
    EXPECT_EQ(row.rows[1].inner, "103");

    // The custom section has three nominals but only two inner diameters, plus a class outside the
    // list.
    WriteCustom({{"铸铁管A",
                  {{"Diamter", "100|150|200"},
                   {"InnerDiamter", "96|140"},
                   {"Prefix", "d"},
                   {"CrudeRadio", "0.014"},
                   {"PipeType", "混凝土"}}}});
    const PipeMaterialDraft custom = loadPipeMaterialDraft(*pipes, QStringLiteral("铸铁管A"));
    EXPECT_EQ(custom.prefix, "d");
    EXPECT_EQ(custom.roughness, "0.014");
    EXPECT_EQ(custom.pipeClass, "塑料管"); // a class the list does not hold shows the first
    ASSERT_EQ(custom.rows.size(), 3);      // the row without an inner diameter shows, to be mended
    EXPECT_EQ(custom.rows[2].nominal, "200");
    EXPECT_EQ(custom.rows[2].inner, "");

    const PipeMaterialDraft nowhere = loadPipeMaterialDraft(*pipes, QStringLiteral("没有的管材"));
    EXPECT_TRUE(nowhere.rows.isEmpty());
    EXPECT_TRUE(nowhere.prefix.isEmpty());
    EXPECT_TRUE(nowhere.roughness.isEmpty());
    EXPECT_EQ(nowhere.pipeClass, "塑料管");
}

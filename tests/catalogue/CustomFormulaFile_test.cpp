// Editing the custom formula file: ids, the hidden-formula line, comments and blank lines kept,
// and the file written back in the encoding it came in.
#include "catalogue/CustomFormulaFile.h"
#include "tests/file_bytes.h"
#include "common/CalcError.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Turns UTF-8 literals into a QStringList, so the Chinese test lines compare as QString.
QStringList lines(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

} // namespace

TEST(CustomFormulaFile, NextIdIsTheSmallestFreeFrom50001)
{
    // Empty input gives 50001, and the first gap is taken. Comments, blank lines, ids below 50001
    // and damaged lines are ignored, and ids are read with blanks trimmed. An id that appears only
    // in a "0|" line stays free, so 50003 is returned in the fourth case.
    const struct {
        QStringList lines;
        int expected;
    } cases[] = {
        {{}, 50001},
        {lines({"50001|省|市|4369|1|1||1|1", "50003|省|市|4369|1|1||1|1"}), 50002},
        {lines({"// 50001 is only a comment", "", "12|省|市|4369|1|1||1|1"}), 50001},
        {lines({" 50001 |省|市|4369|1|1||1|1", "50002|省|市|4369|1|1||1|1", "0|50003"}), 50003},
        {lines({"abc|damaged", "50001|省|市|4369|1|1||1|1"}), 50002},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nextCustomFormulaId(c.lines), c.expected) << c.lines.join(" / ").toStdString();
}

TEST(CustomFormulaFile, ModifyingReplacesEveryLineOfTheIdAndAppendsKeepingCommentsAndHiddenLine)
{
    QStringList file = lines({"// 我的公式", "12|河北|石家庄|4369|1|1||1|1", "", "0|12|7",
                              "50001|某省|某市|4369|2|2||2|2", "012|河北|石家庄|4369|3|3||3|3", "// end"});
    // Every line whose id is 12 goes, including "012", which reads as the same number. The new
    // line is appended last, while comments, blank lines and "0|12|7" stay in place. A second call
    // replaces that appended line, so only one remains.
    putFormulaLine(file, 12, QStringLiteral("12|河北|石家庄|4370|9|9||9|9"));
    EXPECT_EQ(file, lines({"// 我的公式", "", "0|12|7", "50001|某省|某市|4369|2|2||2|2", "// end",
                           "12|河北|石家庄|4370|9|9||9|9"}));
    putFormulaLine(file, 12, QStringLiteral("12|河北|石家庄|4370|8|8||8|8"));
    EXPECT_EQ(file.count(QStringLiteral("0|12|7")), 1);
    EXPECT_EQ(file.filter(QRegularExpression(QStringLiteral("^12\\|"))), lines({"12|河北|石家庄|4370|8|8||8|8"}));
}

TEST(CustomFormulaFile, DeletingRemovesTheFirstLineOfTheIdAndHidesCatalogueFormulas)
{
    const struct {
        const char *name;
        QStringList before;
        QString id;
        bool hide;
        QStringList after;
    } cases[] = {
        {"custom formula: its line goes, the hidden line stays",
         lines({"// c", "50002|省|市|4369|1|1||1|1", "0|5", "50003|省|市|4369|1|1||1|1"}), "50002", false,
         lines({"// c", "0|5", "50003|省|市|4369|1|1||1|1"})},
        {"modified catalogue formula: its line goes and it is hidden",
         lines({"12|河北|石家庄|4369|1|1||1|1", "", "0|5"}), "12", true, lines({"", "0|5|12"})},
        {"catalogue formula without a hidden line: one is made", lines({"// c", "", "50001|省|市|4369|1|1||1|1"}), "12",
         true, lines({"// c", "", "50001|省|市|4369|1|1||1|1", "0|12"})},
        {"only the first hidden line counts", lines({"0|", "0|3"}), "12", true, lines({"0|12", "0|3"})},
        {"a hidden line is never taken for a formula of id 0", lines({"0|7"}), "0", false, lines({"0|7"})},
    };
    for (const auto &c : cases) {
        QStringList file = c.before;
        // Only the first line with the id is removed. hideFormula appends the id to the first "0|"
        // line, with no bar after a bare "0|", or adds "0|id" at the end when no such line exists.
        removeFormulaLine(file, c.id);
        if (c.hide)
            hideFormula(file, c.id);
        EXPECT_EQ(file, c.after) << c.name;
    }
}

TEST(CustomFormulaFile, TypeWordFromTheDialogLists)
{
    const struct {
        int unit, style, log;
        int32_t type;
    } cases[] = {
        {0, 0, 0, 4369}, // the example line's 4369: q, L/s·ha, style one, lg
        {1, 0, 1, 0x22 + 0x100 + 0x2000},
        {2, 1, 0, 0x32 + 0x200 + 0x1000},
        {0, 1, 1, 0x11 + 0x200 + 0x2000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(customFormulaType(c.unit, c.style, c.log), c.type) << c.unit << c.style << c.log;
    CustomFormulaFields f{50001, QStringLiteral("某省"), QStringLiteral("某市"),
                          4369,  QStringLiteral("2001"), QStringLiteral("0.811"),
                          {},    QStringLiteral("8"),    QStringLiteral("0.711")};
    // The nine fields are joined with '|', so the empty field leaves two bars side by side.
    EXPECT_EQ(formulaLine(f), QStringLiteral("50001|某省|某市|4369|2001|0.811||8|0.711"));
}

TEST(CustomFormulaFile, FieldTextsThatWouldChangeTheLineAreRefused)
{
    // A '|' anywhere is refused because it would split the field. A leading quote is refused even
    // after blanks, while a quote inside the text is accepted.
    EXPECT_TRUE(fieldTextProblem(QStringLiteral("2001*(P+1)")).isEmpty());
    EXPECT_TRUE(fieldTextProblem(QStringLiteral("a\"b")).isEmpty());
    EXPECT_FALSE(fieldTextProblem(QStringLiteral("20|01")).isEmpty());
    EXPECT_FALSE(fieldTextProblem(QStringLiteral("\"2001")).isEmpty());
    EXPECT_FALSE(fieldTextProblem(QStringLiteral("  \"2001")).isEmpty());
}

TEST(CustomFormulaFile, WritesBackInTheEncodingItWasReadIn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
    const QString line = QStringLiteral("50001|某省|某市|4369|2001|0.811||8|0.711");
    const struct {
        const char *name;
        QByteArray mark;
        QStringConverter::Encoding encoding;
        bool gbk;
    } cases[] = {
        {"GBK without mark", {}, QStringConverter::System, true},
        {"UTF-8 with mark", "\xEF\xBB\xBF", QStringConverter::Utf8, false},
        {"UTF-16 LE with mark", "\xFF\xFE", QStringConverter::Utf16LE, false},
        {"UTF-16 BE with mark", "\xFE\xFF", QStringConverter::Utf16BE, false},
    };
    for (const auto &c : cases) {
        // The file is written with LF, but write emits CRLF. The UTF cases get their mark back,
        // and GBK gets none.
        const QString text = QStringLiteral("// 注释\n") + line + QStringLiteral("\n");
        QByteArray body;
        if (c.gbk) {
            QStringEncoder gbk("GBK");
            body = gbk.encode(text);
        } else {
            QStringEncoder enc(c.encoding);
            body = enc.encode(text);
        }
        writeAll(path, c.mark + body);
        CustomFormulaFile file = CustomFormulaFile::read(path);
        // read drops the mark and yields no trailing empty line.
        ASSERT_EQ(file.lines, QStringList({QStringLiteral("// 注释"), line})) << c.name;
        file.lines << QStringLiteral("0|12");
        file.write(path);
        const QString expected = QStringLiteral("// 注释\r\n") + line + QStringLiteral("\r\n0|12\r\n");
        QByteArray want;
        if (c.gbk) {
            QStringEncoder gbk("GBK");
            want = gbk.encode(expected);
        } else {
            QStringEncoder enc(c.encoding);
            want = c.mark + QByteArray(enc.encode(expected));
        }
        EXPECT_EQ(readAll(path), want) << c.name;
    }
}

TEST(CustomFormulaFile, AMissingFileIsNewGbkAndAnUnreadableOneIsNotOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
    // A missing file reads as empty and is then written as GBK with CRLF and no mark.
    CustomFormulaFile file = CustomFormulaFile::read(path);
    EXPECT_TRUE(file.lines.isEmpty());
    file.lines << QStringLiteral("50001|某省|某市|4369|2001|0.811||8|0.711");
    file.write(path);
    QStringEncoder gbk("GBK");
    EXPECT_EQ(readAll(path), QByteArray(gbk.encode(file.lines.first() + QStringLiteral("\r\n"))));

    // A NUL byte makes the contents unreadable, and read throws CalcError.
    writeAll(path, QByteArray("binary\0data", 11));
    EXPECT_THROW(CustomFormulaFile::read(path), CalcError);
    // The emoji has no GBK form but can be written as UTF-8 with a mark.
    EXPECT_FALSE(canEncode(QStringLiteral("😀"), TextEncoding::Gbk));
    EXPECT_TRUE(canEncode(QStringLiteral("😀"), TextEncoding::Utf8Bom));
}

/*
 * Checks that IniFile loads a text file into sections and keys, looks them up without regard to
 * letter case, and on save rewrites only the lines it changed or added. Comments, lines that are
 * not keys, spacing, line ends and the file's encoding stay byte for byte as read. Each test
 * writes raw bytes into a temporary directory, calls load before any read, writes keys, then calls
 * save and compares the bytes on disk. A file that cannot be read loads empty with a reason in
 * loadProblem; a missing file loads empty with no reason.
 */
#include "common/IniFile.h"
#include "tests/file_bytes.h"

#include "common/TextFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

} // namespace

TEST(IniFile, RewritingKeepsWhatTheProgramDoesNotOwn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");
    // GBK with CR LF, mixing a quoted value, a comment, a line that is neither key nor section and
    // key lines with spaces round the '='; after save only the changed value and the two added
    // keys differ.
    writeAll(path, toGbk("; 用户的注释\r\n[OTHER]\r\nname=\"带引号的值\"\r\n\r\n[LASTDATA]\r\n省=湖北\r\n"
                         "// 不是键的行\r\n市=武汉\r\n\r\n[ALSO]\r\nx = 1\r\n"));
    IniFile ini(path);
    ini.load();
    // Section and key names match whatever their case, and the quotes round the value are
    // stripped.
    EXPECT_EQ(ini.readString("other", "NAME", ""), "带引号的值");
    EXPECT_EQ(ini.sections(), (QStringList{"OTHER", "LASTDATA", "ALSO"}));
    ini.writeString("LASTDATA", "省", "广东");
    // A new key in an existing section goes after that section's last line, before the blank line
    // that ends it.
    ini.writeString("LASTDATA", "公式编号", "2");
    // A new section is appended at the very end, straight after the last line, with no blank line
    // added before it.
    ini.writeInteger("NEW", "计算类型序号", 3);
    ini.save();
    EXPECT_EQ(readAll(path), toGbk("; 用户的注释\r\n[OTHER]\r\nname=\"带引号的值\"\r\n\r\n[LASTDATA]\r\n省=广东\r\n"
                                   "// 不是键的行\r\n市=武汉\r\n公式编号=2\r\n\r\n[ALSO]\r\nx = 1\r\n"
                                   "[NEW]\r\n计算类型序号=3\r\n"));
}

TEST(IniFile, FirstKeyWinsAcrossRepeatedSectionsAndErasingTakesThemAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pipes.ini");
    // [a] differs from [A] only in case, so it counts as a further block of A: n=1 is found first,
    // and m=4 from the later block still belongs to A.
    writeAll(path, "[A]\r\nn=1\r\n[B]\r\nn=2\r\n[a]\r\nn=3\r\nm=4\r\n");
    IniFile ini(path);
    ini.load();
    EXPECT_EQ(ini.readString("A", "n", ""), "1");
    EXPECT_EQ(ini.readString("A", "m", ""), "4");
    // A repeated section is listed once, under the spelling of its first appearance.
    EXPECT_EQ(ini.sections(), (QStringList{"A", "B"}));
    ini.eraseSection("a");
    ini.save();
    // Erasing removes every block of the section, whatever its case, together with its keys, so
    // only [B] is left.
    EXPECT_EQ(readAll(path), "[B]\r\nn=2\r\n");
}

TEST(IniFile, AFileThatCannotBeReadIsEmptyWithItsReason)
{
    QTemporaryDir dir;
    const struct {
        const char *what;
        QByteArray bytes;
        const char *problem;
    } cases[] = {
        {"too large", QByteArray(kMaxTextFileBytes + 1, 'x'), "文件过大（超过4 MB），未读取"},
        {"UTF-16 without mark", QByteArray("[\0A\0]\0", 6), "无法识别文件的编码（请存为GBK，或带BOM的UTF-8、UTF-16）"},
    };
    // One byte over kMaxTextFileBytes is refused before any decoding; UTF-16 bytes with no byte
    // order mark are refused because their encoding cannot be told.
    for (const auto &c : cases) {
        const QString path = dir.filePath("bad.ini");
        writeAll(path, c.bytes);
        IniFile ini(path);
        ini.load();
        // A refused file yields no sections at all, not a partial parse.
        EXPECT_TRUE(ini.sections().isEmpty()) << c.what;
        EXPECT_EQ(ini.loadProblem().toStdString(), c.problem) << c.what;
    }
    // A file that does not exist loads empty with an empty loadProblem, unlike a file that exists
    // but cannot be read.
    IniFile missing(dir.filePath("none.ini"));
    missing.load();
    EXPECT_TRUE(missing.loadProblem().isEmpty());
}

TEST(IniFile, SavingKeepsTheEncodingAndTheBytesOfLinesItDidNotWrite)
{
    const QByteArray utf8Mark("\xEF\xBB\xBF");
    const QByteArray utf16Mark("\xFF\xFE");
    // Copies the string's 16-bit units as bytes in memory order, which matches the FF FE mark on a
    // little-endian machine.
    auto utf16 = [](const QString &text) {
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    };
    const struct {
        const char *what;
        QByteArray before, after;
    } cases[] = {
        {"UTF-8 with a mark, a comment outside GBK",
         utf8Mark + QStringLiteral("; Größe 😀\r\n[LASTDATA]\r\n省=湖北\r\n").toUtf8(),
         utf8Mark + QStringLiteral("; Größe 😀\r\n[LASTDATA]\r\n省=广东\r\n计算类型序号=3\r\n").toUtf8()},
        {"UTF-8 without a mark, LF line ends, no break at the end",
         QStringLiteral("; 😀 ünïcode\n[LASTDATA]\n省=湖北").toUtf8(),
         QStringLiteral("; 😀 ünïcode\n[LASTDATA]\n省=广东\r\n计算类型序号=3\r\n").toUtf8()},
        {"GBK with a byte pair that is no GBK character",
         toGbk(QStringLiteral("; 坏的")) + "\x81\x20\xFF" + toGbk(QStringLiteral("字节\r\n[LASTDATA]\r\n省=湖北\r\n")),
         toGbk(QStringLiteral("; 坏的")) + "\x81\x20\xFF" +
             toGbk(QStringLiteral("字节\r\n[LASTDATA]\r\n省=广东\r\n计算类型序号=3\r\n"))},
        {"plain GBK, a lone CR and spaces kept",
         toGbk(QStringLiteral("[OPTIONS]\r显示适用范围图示 = 1 \r\n[LASTDATA]\r\n省 = 湖北\r\n")),
         toGbk(QStringLiteral("[OPTIONS]\r显示适用范围图示 = 1 \r\n[LASTDATA]\r\n省=广东\r\n计算类型序号=3\r\n"))},
        {"UTF-16 with a mark", utf16Mark + utf16(QStringLiteral("; 😀\r\n[LASTDATA]\r\n省=湖北\r\n")),
         utf16Mark + utf16(QStringLiteral("; 😀\r\n[LASTDATA]\r\n省=广东\r\n计算类型序号=3\r\n"))},
    };
    QTemporaryDir dir;
    // In every case only the 省 line and the appended key differ. Untouched lines keep their bytes
    // even when they are not valid GBK or end in LF or a lone CR, and written lines use CR LF with
    // no spaces round the '='.
    for (const auto &c : cases) {
        const QString path = dir.filePath("options.ini");
        writeAll(path, c.before);
        IniFile ini(path);
        ini.load();
        EXPECT_EQ(ini.readString("LASTDATA", "省", ""), "湖北") << c.what;
        ini.writeString("LASTDATA", "省", "广东");
        ini.writeInteger("LASTDATA", "计算类型序号", 3);
        ini.save();
        // Comparing hex dumps makes a failure show exactly which bytes differ.
        EXPECT_EQ(readAll(path).toHex(' ').toStdString(), c.after.toHex(' ').toStdString()) << c.what;
    }

    // a file the program starts stays GBK with CR LF
    IniFile fresh(dir.filePath("new.ini"));
    fresh.load();
    fresh.writeString("LASTDATA", "省", "广东");
    fresh.save();
    // The expected bytes carry no mark, so a file the program creates is plain GBK.
    EXPECT_EQ(readAll(dir.filePath("new.ini")), toGbk(QStringLiteral("[LASTDATA]\r\n省=广东\r\n")));
}

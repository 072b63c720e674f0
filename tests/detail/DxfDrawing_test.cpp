// Texts as DXF values: GBK where GBK has the character, \U+XXXX where it has not or where the raw
// character would break the file or be read as a code; nothing dropped.
#include "detail/DxfDrawing.h"

#include <gtest/gtest.h>

TEST(DxfTextValue, EscapesWhatTheFileCannotHoldAndKeepsTheRest)
{
    const struct {
        const char *text; // UTF-8
        QByteArray value; // as written
    } cases[] = {
        {"8.350", "8.350"},
        {"检查井3", QByteArray("\xBC\xEC\xB2\xE9\xBE\xAE") + "3"},
        {"i=3.00‰", QByteArray("i=3.00\xA1\xEB")},
        {"井\\4", QByteArray("\xBE\xAE") + "\\U+005C4"},
        {"Y\xC5\x91", "Y\\U+0151"},               // ő: not in GBK
        {"a\tb\nc", "a\\U+0009b\\U+000Ac"},       // a line break would end the value
        {"%%c50", "%%%%%%c50"},                   // not read as the diameter sign
        {"50%", "50%"},                           // a single % is plain
        {"\xF0\x9F\x98\x80", "\\U+D83D\\U+DE00"}, // beyond four digits: both halves
    };
    for (const auto &c : cases)
        EXPECT_EQ(dxfTextValue(QString::fromUtf8(c.text)), c.value) << c.text;
}

// The file holds the layers, the styles and each entity once, with the extents of what was drawn.
TEST(DxfDrawing, WritesTablesAndEntitiesInOrder)
{
    DxfDrawing d({{QStringLiteral("管道"), 5}});
    d.line(QStringLiteral("管道"), QPointF(0, 0), QPointF(10, -2.5));
    d.text(QStringLiteral("管道"), QPointF(5, 1), 3, QStringLiteral("L=10"), DxfAlign::Centre, 90);
    const QByteArray file = d.file();
    EXPECT_TRUE(file.startsWith("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n"));
    EXPECT_TRUE(file.endsWith("  0\r\nENDSEC\r\n  0\r\nEOF\r\n"));
    EXPECT_TRUE(file.contains("$DWGCODEPAGE\r\n  3\r\nANSI_936\r\n"));
    EXPECT_TRUE(file.contains("  3\r\ngbenor.shx\r\n  4\r\ngbcbig.shx\r\n"));
    EXPECT_TRUE(file.contains("  0\r\nLINE\r\n  8\r\n\xB9\xDC\xB5\xC0\r\n 10\r\n0.0000\r\n 20\r\n0.0000\r\n"));
    EXPECT_TRUE(file.contains(" 11\r\n10.0000\r\n 21\r\n-2.5000\r\n"));
    EXPECT_TRUE(file.contains("  1\r\nL=10\r\n 50\r\n90.0000\r\n  7\r\nGB\r\n 72\r\n1\r\n 11\r\n5.0000\r\n"));
    EXPECT_EQ(file.count("\r\nLINE\r\n"), 1);
    EXPECT_EQ(file.count("\r\nTEXT\r\n"), 1);
}

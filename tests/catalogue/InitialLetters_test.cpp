/*
 * Checks the pinyin initials of Chinese place names, the per-byte-pair letter lookup they rest on,
 * and the helpers that split custom formula lines and read their hidden ids.
 */
#include "catalogue/CustomFormulaLines.h"
#include "catalogue/InitialLetters.h"

#include <gtest/gtest.h>

TEST(initialLetters, NamesFromBothHalvesOfTheTable)
{
    const struct {
        const char *name, *initials;
    } cases[] = {
        {"北京", "BJ"}, {"重庆", "CQ"}, {"重庆市", "ZQS"}, {"呼和浩特", "HHHT"}, {"乌鲁木齐", "WLMQ"},
        {"深圳", "SZ"}, {"亳州", "BZ"}, {"衢州", "QZ"},    {"儋州", "DZ"},       {"A区", "AQ"},
        {"参", "S"},    {"河北", "HB"}, {"湖北", "HB"},    {"[广州]", "GZ"},     {"hb", "hb"},
    };
    // Latin letters pass through in their own case and brackets are dropped. 重庆 alone gives CQ
    // while 重庆市 gives ZQS, so a whole name can be read differently from its characters one by one.
    for (const auto &c : cases)
        EXPECT_EQ(initialLetters(QString::fromUtf8(c.name)).toStdString(), c.initials) << c.name;
}

TEST(initialLetters, TableEdges)
{
    EXPECT_EQ(gbkInitialLetter(0xB0, 0xA1), QLatin1Char('A'));
    EXPECT_EQ(gbkInitialLetter(0xB2, 0xCE), QLatin1Char('S'));
    // This pair and the one before it differ by one in the trail byte yet give S and C, so they
    // sit on either side of a letter change.
    EXPECT_EQ(gbkInitialLetter(0xB2, 0xCF), QLatin1Char('C'));
    EXPECT_EQ(gbkInitialLetter(0xD4, 0xD1), QLatin1Char('Z'));
    // a uniform row gives its letter even for an odd trail byte; a mixed row gives none
    EXPECT_EQ(gbkInitialLetter(0xB1, 0x40), QLatin1Char('B'));
    // Pairs the table gives no letter for come back as a null character rather than a guess.
    EXPECT_TRUE(gbkInitialLetter(0xB0, 0x40).isNull());
    // the blanks of the radical table are used like letters
    EXPECT_EQ(gbkInitialLetter(0xE2, 0xBB), QLatin1Char(' '));
    EXPECT_TRUE(gbkInitialLetter(0xD8, 0x40).isNull());
    EXPECT_TRUE(gbkInitialLetter(0xA3, 0xC1).isNull());
    EXPECT_TRUE(gbkInitialLetter(0xF8, 0xA1).isNull());
}

TEST(CustomFormulaLines, FieldsCommentsAndHiddenLine)
{
    EXPECT_EQ(splitCustomFields("50001|河北|石家庄|4369"), (QStringList{"50001", "河北", "石家庄", "4369"}));
    // A quoted field may hold "|", a doubled quote inside it becomes one, and a trailing bar
    // yields a final empty field.
    EXPECT_EQ(splitCustomFields("a|\"b|c\"|\"say \"\"hi\"\"\"|"), (QStringList{"a", "b|c", "say \"hi\"", ""}));
    EXPECT_TRUE(isCommentOrBlank("  // note"));
    EXPECT_TRUE(isCommentOrBlank("   "));
    EXPECT_FALSE(isCommentOrBlank("0|12"));
    // Only uncommented lines starting with "0|" count, and every id after that 0 is returned in
    // order.
    EXPECT_EQ(hiddenFormulaIds({"// 0|1", "50001|a|b", "0|12|13", "0|99"}), (QStringList{"12", "13"}));
    EXPECT_TRUE(hiddenFormulaIds({"50001|a|b"}).isEmpty());
}

// The condition text of a formula and its meaning: what is read, how the picture writes it, and
// whether P and t meet it as the calculation chooses formulas.
#include "catalogue/FormulaCondition.h"
#include "common/CalcError.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// "yes", "no", or the message of the error that stops the calculation
QString meets(const FormulaCondition &c, double p, double t)
{
    try {
        return c.isMetBy(p, t) ? QStringLiteral("yes") : QStringLiteral("no");
    } catch (const CalcError &e) {
        return e.message();
    }
}

} // namespace

TEST(FormulaCondition, TextsAndTheirMeaning)
{
    const struct {
        const char *text;
        const char *readable; // as the picture writes it
        bool allRead;         // the diagram and the range warnings use only such conditions
        double p, t;
        const char *met;
    } cases[] = {
        // the catalogue's forms
        {"", "", true, 3, 10, "yes"},
        {"P≥1|P<10|T≤180", "P≥1，P<10，t≤180", true, 1, 180, "yes"},
        {"P≥1|P<10|T≤180", "P≥1，P<10，t≤180", true, 10, 10, "no"},
        {"P≥1|P<10|T≤180", "P≥1，P<10，t≤180", true, 5, 180.5, "no"},
        {"P=5|T≤180", "P=5，t≤180", true, 5, 10, "yes"},
        {"P=5|T≤180", "P=5，t≤180", true, 5.0001, 10, "no"},
        {"T>180|T≤1440", "t>180，t≤1440", true, 5, 180, "no"},
        {"T>180|T≤1440", "t>180，t≤1440", true, 5, 181, "yes"},
        // either case, blanks around the number, any number form
        {"p≤10|t≥5", "P≤10，t≥5", true, 10, 5, "yes"},
        {"P≥ 2 ", "P≥2", true, 2, 1, "yes"},
        {"P>1e1", "P>10", true, 10, 1, "no"},
        {"P≥2|P≥5", "P≥2，P≥5", true, 3, 1, "no"}, // every item must hold
        // a readable number after an unknown letter or sign: the item never holds
        {"Q≤5", "Q≤5", false, 1, 1, "no"},
        {"P≦5", "P≦5", false, 1, 1, "no"},
        {"P≥2|Q≤5", "P≥2，Q≤5", false, 3, 1, "no"},
        // a number that cannot be read stops the calculation, naming the text
        {"P≥x", "P≥x", false, 3, 1, "“X”不是有效的数值"},
        {"P<=5", "P<=5", false, 3, 1, "“=5”不是有效的数值"},
        {"P≥2年", "P≥2年", false, 3, 1, "“2年”不是有效的数值"},
        {" P≥2", "P≥2", false, 3, 1, "“≥2”不是有效的数值"},
        {"P≥2|", "P≥2，", false, 3, 1, "“”不是有效的数值"},
        {"Q≤5|P≥x", "Q≤5，P≥x", false, 3, 1, "“X”不是有效的数值"},
    };
    for (const auto &c : cases) {
        const FormulaCondition condition = FormulaCondition::parse(QString::fromUtf8(c.text));
        QStringList readable;
        for (const ConditionItem &item : condition.items)
            readable << item.readableText();
        EXPECT_EQ(readable.join(QStringLiteral("，")), QString::fromUtf8(c.readable)) << c.text;
        EXPECT_EQ(condition.isReadable(), c.allRead) << c.text;
        EXPECT_EQ(meets(condition, c.p, c.t), QString::fromUtf8(c.met)) << c.text << " P=" << c.p << " t=" << c.t;
    }
}

// Interpolation and the fixed return-period list read the number of a one-item condition.
TEST(FormulaCondition, ReturnPeriodOfAOneItemCondition)
{
    EXPECT_EQ(conditionReturnPeriod(QStringLiteral("P=10")), 10);
    EXPECT_EQ(conditionReturnPeriod(QStringLiteral("p=2.5 ")), 2.5);
    for (const char *text : {"", "P=5|T≤180", "P=x"})
        EXPECT_THROW(conditionReturnPeriod(QString::fromUtf8(text)), CalcError) << text;
}

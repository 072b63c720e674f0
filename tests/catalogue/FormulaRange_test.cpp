// Reading the range a formula was published for out of its title and its conditions: every title
// form of the catalogue, forms users write, and texts that must give no range rather than a wrong one.
#include "catalogue/FormulaRange.h"

#include <gtest/gtest.h>

namespace {

// A range written as the warnings print it, "" for unstated and "?" for named but unreadable.
QString shown(const std::optional<ValueRange> &range, bool unclear, const char *symbol)
{
    if (unclear)
        return QStringLiteral("?");
    return range ? range->text(QLatin1String(symbol)) : QString();
}

} // namespace

TEST(FormulaRange, TitlesGiveTheRangesTheyName)
{
    const struct {
        const char *title;
        const char *p;
        const char *t;
    } cases[] = {
        // the catalogue's forms
        {"P=1~10年区间公式(2022,t≤180min)", "1≤P≤10", "t≤180"},
        {"P=10~100年区间公式(2024,t≤180min)", "10≤P≤100", "t≤180"},
        {"P=1年分公式(2022,t≤180min)", "P=1", "t≤180"},
        {"长历时公式(2022,180<t≤1440min)", "", "180<t≤1440"},
        {"短历时总公式(2022,t≤180min)", "", "t≤180"},
        {"1≤P≤10年分公式(2014年发布,旧版)沙坪坝站", "1≤P≤10", ""},
        {"总公式(2025,t≤1440min)", "", "t≤1440"},
        {"总公式(DB4201/T 641-2020,P=2~100年,t=5~1440min)", "2≤P≤100", "5≤t≤1440"},
        {"总公式(DB31/T 1043-2017)", "", ""},
        {"总公式(设计手册第二版)", "", ""},
        {"总公式(2017版)沙坪坝站·嘉陵江以南", "", ""},
        {"总公式(区县汇编,版本年份未详)", "", ""},
        {"自定义", "", ""},
        {"P=5", "P=5", ""}, // an interpolated formula
        // other ways of writing a range
        {"P=2~100a", "2≤P≤100", ""},
        {"1≤P≤10", "1≤P≤10", ""},
        {"10<P≤100年", "10<P≤100", ""},
        {"P≥2年", "P≥2", ""},
        {"P＝2～100年", "2≤P≤100", ""},
        {"t=5-120分钟", "", "5≤t≤120"},
        {"5min≤t≤120min", "", "5≤t≤120"},
        {"t≤3h", "", "t≤180"},
        {"t≤24小时", "", "t≤1440"},
        // what cannot be read plainly stays unchecked
        {"P=1、2、5年分公式", "?", ""},
        {"P=1~10年与P=10~100年", "?", ""},
        {"P=5月", "?", ""},
        {"P=10~1年", "?", ""},
        {"t≤180s", "", "?"},
        {"t≤2d", "", "?"},
        {"P=5min", "?", ""},
        {"t=5年", "", "?"},
        {"5年≤t≤10min", "", "?"},
    };
    for (const auto &c : cases) {
        const FormulaRange r = rangeFromTitle(QString::fromUtf8(c.title));
        EXPECT_EQ(shown(r.returnPeriod, r.returnPeriodUnclear, "P"), QString::fromUtf8(c.p)) << c.title;
        EXPECT_EQ(shown(r.duration, r.durationUnclear, "t"), QString::fromUtf8(c.t)) << c.title;
    }
}

TEST(FormulaRange, ConditionsGiveTheRangesTheirItemsBound)
{
    const struct {
        const char *condition;
        const char *p;
        const char *t;
    } cases[] = {
        {"P≥1|P<10|T≤180", "1≤P<10", "t≤180"},
        {"P≥10|P≤100|T≤180", "10≤P≤100", "t≤180"},
        {"P=1|T≤180", "P=1", "t≤180"},
        {"T>180|T≤1440", "", "180<t≤1440"},
        {"p≤10", "P≤10", ""},
        {"P>10", "P>10", ""},
        {"P≥2|P≥5|P<20|P≤10", "5≤P≤10", ""}, // every item must hold: the tighter bounds
        {"", "", ""},
        // unreadable or contradictory conditions say nothing
        {"P≥x", "", ""},
        {"P≥2年", "", ""},
        {"P>10|P<5", "", ""},
        {"P<5|P≥5", "", ""},
        {"Q≤5", "", ""},
        {"P≥2|", "", ""},
    };
    for (const auto &c : cases) {
        const FormulaRange r = rangeFromConditions(QString::fromUtf8(c.condition));
        EXPECT_EQ(shown(r.returnPeriod, false, "P"), QString::fromUtf8(c.p)) << c.condition;
        EXPECT_EQ(shown(r.duration, false, "t"), QString::fromUtf8(c.t)) << c.condition;
    }
}

TEST(FormulaRange, AValueOnABoundIsInsideAndOneClearlyBeyondIsOutside)
{
    const ValueRange longDuration = *rangeFromTitle(QStringLiteral("180<t≤1440min")).duration;
    const struct {
        double x;
        bool admitted;
    } cases[] = {{179.9, false}, {180, true}, {600, true}, {1440, true}, {1440 + 1e-12, true}, {1440.01, false}};
    for (const auto &c : cases)
        EXPECT_EQ(longDuration.admits(c.x), c.admitted) << c.x;

    // an interpolated formula's title is P printed with 15 digits: P itself must stay inside
    const double p = 1.0 / 3;
    EXPECT_TRUE(rangeFromTitle(QStringLiteral("P=0.333333333333333")).returnPeriod->admits(p));
}

/*
 * Checks the city strategies that pick or build a formula from P and t instead of the user's
 * choice: conditions on P, interpolation between two formulas, a table lookup with fallback, and
 * the case where no formula fits. It also checks that typing in the search boxes without choosing
 * keeps the rule of the city last chosen. Each test starts the fixture presenter, sets the return
 * period and recalculates.
 */
#include "common/NumberText.h"
#include "tests/presenter/PresenterFixture.h"

TEST_F(PresenterTest, ConditionChoiceAtTheBoundary)
{
    CalculatorPresenter &c = start();
    select("重庆", "条件市");
    const struct {
        const char *p;
        int index;
    } cases[] = {{"10", 0}, {"10.5", 1}, {"1", 0}};
    for (const auto &t : cases) {
        c.setInput(InputBox::ReturnPeriod, t.p);
        c.recalculate();
        EXPECT_EQ(c.state().formulas.index, t.index) << t.p;
        EXPECT_EQ(c.currentFormula(), c.listFormula(t.index)) << t.p;
        EXPECT_TRUE(c.state().intensityComputed);
    }
}

TEST_F(PresenterTest, InterpolationBetweenAndBelowTheFormulas)
{
    CalculatorPresenter &c = start();
    select("甘肃", "插值市");
    // P=5 lies between the formulas for P=2 and P=10, at a fraction (5 − 2) / (10 − 2) = 0.375.
    // That gives 1000 + 0.375 × 1000 = 1375, 10 + 0.375 × 2 = 10.75 and 0.7 + 0.375 × 0.1 =
    // 0.7375, held in a scratch formula with no id.
    c.setInput(InputBox::ReturnPeriod, "5");
    c.recalculate();
    EXPECT_EQ(c.currentFormula(), &c.scratchFormula());
    EXPECT_TRUE(c.scratchFormula().id.isEmpty());
    EXPECT_EQ(c.scratchFormula().a1, "1375");
    EXPECT_EQ(c.scratchFormula().b, "10.75");
    EXPECT_EQ(c.scratchFormula().n, "0.7375");
    EXPECT_EQ(c.scratchFormula().title, "P=5");
    EXPECT_EQ(c.scratchFormula().condition, "P=5");
    EXPECT_TRUE(c.state().report.startsWith(
        "计算类型：屋面单斗重力流\r\n计算过程：\r\n公式重现期没有符合要求的，用插值法确定公式\r\n"));
    EXPECT_EQ(c.state().formulas.selectedText(), "插值法公式 P=5");
    // Below P=2 the same line is extended: the fraction (1 − 2) / 8 = −0.125 gives 1000 − 125 =
    // 875.
    c.setInput(InputBox::ReturnPeriod, "1");
    c.recalculate();
    EXPECT_EQ(c.scratchFormula().a1, "875");
    c.setInput(InputBox::ReturnPeriod, "2"); // a formula fits exactly
    c.recalculate();
    EXPECT_EQ(c.currentFormula(), c.listFormula(0));
}

TEST_F(PresenterTest, TableLookupTruncatesPAndT)
{
    CalculatorPresenter &c = start();
    select("广东", "查表市");
    // P 5.9 and t 10.7 are cut down to 5 and 10, which find the substorm row of 2.5 mm/min. 2.5 /
    // 0.006 gives 416.67 L/(s·hm²).
    c.setInput(InputBox::ReturnPeriod, "5.9");
    c.setInput(InputBox::StormTime, "10.7");
    c.setInput(InputBox::Area, "500");
    c.recalculate();
    EXPECT_NEAR(c.record().intensity.lsha, 2.5 / 0.006, 1e-9);
    EXPECT_NEAR(c.record().intensity.mmMin, 2.5, 1e-12);
    EXPECT_TRUE(c.state().report.contains("依据重现期P=5.9年，降雨历时t=10.7分钟进行数据库查询……\r\n"
                                          "在数据库中查询到广东-查表市暴雨强度：416.666666666667 L/(s·hm²)\r\n"
                                          "数据出处：查表出处\r\n适用地区：查表地区\r\n其中：\r\n"));
    // The report rounds its steps to 416.667 and the flow to 1 × 1 × 416.667 × 500 / 10000 = 20.83
    // L/s. The panel caption keeps the full value.
    EXPECT_TRUE(c.state().report.contains("      暴雨强度 q = 416.667 L/(s·hm²)\r\n"));
    EXPECT_TRUE(c.state().report.contains(
        "      雨水流量 Q = k·ψ·q·F/10000\r\n      = 1×1×416.667×500/10000\r\n      = 20.83 L/s\r\n"));
    EXPECT_TRUE(c.state().panel.plainText);
    EXPECT_EQ(c.state().panel.caption, "q = 416.666666666667 (L/s.ha)");
    EXPECT_EQ(c.state().formulas.selectedText(), "直接查表");
    // no table row: the conditions choose a formula
    c.setInput(InputBox::ReturnPeriod, "3");
    c.recalculate();
    EXPECT_TRUE(c.state().report.contains("没有在数据库中查询到广东-查表市对应暴雨强度,按公式计算\r\n"));
    EXPECT_TRUE(c.state().report.contains("暴雨强度公式："));
    EXPECT_FALSE(c.state().panel.plainText);
}

TEST_F(PresenterTest, NoFittingFormula)
{
    CalculatorPresenter &c = start();
    // Both conditions need P above 100, which the starting P does not meet. Nothing is computed
    // and no report is written.
    select("江苏", "无公式市"); // condition choice only
    c.recalculate();
    EXPECT_TRUE(c.state().panel.plainText);
    EXPECT_EQ(c.state().panel.caption, "没有对应的公式");
    EXPECT_EQ(c.state().formulas.selectedText(), "没有对应的公式");
    EXPECT_TRUE(c.state().report.isEmpty());
    EXPECT_FALSE(c.state().intensityComputed);
    select("重庆", "条件市"); // condition choice with a report line
    // A negative P is refused with a balloon before 条件市's rule runs, so the report stays empty.
    c.setInput(InputBox::ReturnPeriod, "-1");
    c.recalculate(); // refused before any strategy runs
    EXPECT_TRUE(c.state().report.isEmpty()) << c.state().report.toStdString() << view.balloons.join(",").toStdString();
}

TEST_F(PresenterTest, TextTypedInTheBoxesNeverChangesTheCityCalculated)
{
    CalculatorPresenter &c = start();
    select("重庆", "条件市");
    c.setInput(InputBox::ReturnPeriod, "20");
    c.recalculate();
    ASSERT_EQ(c.currentFormula(), c.listFormula(1));
    const double q = c.record().intensity.lsha;
    // typed but not chosen: the rule of the city last chosen still picks the formula
    for (const auto &type :
         {std::function<void()>([&] { c.typeCity("x"); }), std::function<void()>([&] { c.typeProvince("h"); })}) {
        type();
        c.setInput(InputBox::ReturnPeriod, "5");
        c.recalculate();
        EXPECT_EQ(c.currentFormula(), c.listFormula(0));
        c.setInput(InputBox::ReturnPeriod, "20");
        c.recalculate();
        EXPECT_EQ(c.currentFormula(), c.listFormula(1));
        EXPECT_EQ(c.record().intensity.lsha, q);
        EXPECT_EQ(c.record().city, "条件市");
    }
}

/*
 * Checks how the core picks a formula for a city, using the fixture catalogue. The cities are
 * chosen by conditions on P and t, by interpolation between formulas, by a direct table lookup, or
 * end with no formula at all. Each test selects a city, writes into the input boxes and runs
 * MyCalcFuncMain. It then reads the chosen formula, the report text in MemoText, the formula panel
 * and the list selection.
 */
#include "app/TextFormat.h"
#include "tests/app/CoreFixture.h"

TEST_F(CoreTest, ConditionChoiceAtTheBoundary)
{
    TStormCalcCore &c = start();
    select("重庆", "条件市");
    // P = 10 takes the first formula and 10.5 the second, so the boundary value 10 belongs to the
    // first formula.
    const struct { const char *p; int index; } cases[] = {{"10", 0}, {"10.5", 1}, {"1", 0}};
    for (const auto &t : cases) {
        c.input(InputBox::RepeatYear) = t.p;
        c.MyCalcFuncMain();
        EXPECT_EQ(c.FormulaList.itemIndex, t.index) << t.p;
        // CurrentFormula points at the same object the list shows at the chosen index.
        EXPECT_EQ(c.CurrentFormula, c.FormulaListObjects[t.index]) << t.p;
        EXPECT_TRUE(c.IntensityComputed);
    }
}

TEST_F(CoreTest, InterpolationBetweenAndBelowTheFormulas)
{
    TStormCalcCore &c = start();
    select("甘肃", "插值市");
    c.input(InputBox::RepeatYear) = "5";
    c.MyCalcFuncMain();
    // An interpolated formula lives in ScratchFormula. It carries no id and is titled and
    // conditioned by the P it was made for.
    EXPECT_EQ(c.CurrentFormula, &c.ScratchFormula);
    EXPECT_TRUE(c.ScratchFormula.id.isEmpty());
    EXPECT_EQ(c.ScratchFormula.a1, "1375");
    EXPECT_EQ(c.ScratchFormula.b, "10.75");
    EXPECT_EQ(c.ScratchFormula.n, "0.7375");
    EXPECT_EQ(c.ScratchFormula.A_title, "P=5");
    EXPECT_EQ(c.ScratchFormula.A_condition, "P=5");
    EXPECT_TRUE(c.MemoText.startsWith("计算过程：\r\n公式重现期没有符合要求的，用插值法确定公式\r\n"));
    EXPECT_EQ(c.FormulaList.selectedText(), "插值法公式 P=5");
    // P = 1 lies below the formulas' periods. An interpolated formula is still produced (A1 875)
    // rather than a refusal.
    c.input(InputBox::RepeatYear) = "1";
    c.MyCalcFuncMain();
    EXPECT_EQ(c.ScratchFormula.a1, "875");
    c.input(InputBox::RepeatYear) = "2"; // a formula fits exactly
    c.MyCalcFuncMain();
    EXPECT_EQ(c.CurrentFormula, c.FormulaListObjects[0]);
}

TEST_F(CoreTest, TableLookupTruncatesPAndT)
{
    TStormCalcCore &c = start();
    select("广东", "查表市");
    // The lookup uses P and t truncated to 5 and 10. The report still quotes the values as
    // entered.
    c.input(InputBox::RepeatYear) = "5.9";
    c.input(InputBox::StormTime) = "10.7";
    c.input(InputBox::FlowArea) = "500";
    c.MyCalcFuncMain();
    // The table holds 2.5 mm/min. Dividing by 0.006 gives 416.67 L/(s·ha), which is what the
    // report and panel show.
    EXPECT_NEAR(c.AllData.A_暴雨强度_LSha, 2.5 / 0.006, 1e-9);
    EXPECT_NEAR(c.AllData.A_暴雨强度_MmMin, 2.5, 1e-12);
    EXPECT_TRUE(c.MemoText.contains("依据重现期P=5.9年，降雨历时t=10.7分钟进行数据库查询……\r\n"
                                    "在数据库中查询到广东-查表市暴雨强度：416.666666666667 (L/s.ha)\r\n"
                                    "数据出处：查表出处\r\n适用地区：查表地区\r\n其中：\r\n"));
    EXPECT_TRUE(c.MemoText.contains("      暴雨强度q = 416.667(L/S.ha)\r\n"));
    // The flow line multiplies the two factors, q and the area and divides by 10000:
    // 1·1·416.667·500/10000 = 20.83 L/s.
    EXPECT_TRUE(c.MemoText.contains("      =1*1*416.667*500/10000\r\n      =20.83(L/s)\r\n"));
    // A looked-up value has no formula to draw, so the panel shows plain text with the value at
    // full precision.
    EXPECT_TRUE(c.Panel.plainText);
    EXPECT_EQ(c.Panel.caption, "q = 416.666666666667 (L/s.ha)");
    EXPECT_EQ(c.FormulaList.selectedText(), "直接查表");
    // no table row: the conditions choose a formula
    c.input(InputBox::RepeatYear) = "3";
    c.MyCalcFuncMain();
    // When the table has no row for these inputs, the core falls back to choosing by conditions,
    // and the panel again shows a formula.
    EXPECT_TRUE(c.MemoText.contains("没有在数据库中查询到广东-查表市对应暴雨强度,按公式计算\r\n"));
    EXPECT_TRUE(c.MemoText.contains("暴雨强度公式："));
    EXPECT_FALSE(c.Panel.plainText);
}

TEST_F(CoreTest, NoFittingFormula)
{
    TStormCalcCore &c = start();
    select("江苏", "无公式市"); // condition choice only
    // When no formula fits, the panel and the list both say so, nothing is reported, and
    // IntensityComputed stays false.
    c.MyCalcFuncMain();
    EXPECT_TRUE(c.Panel.plainText);
    EXPECT_EQ(c.Panel.caption, "没有对应的公式");
    EXPECT_EQ(c.FormulaList.selectedText(), "没有对应的公式");
    EXPECT_TRUE(c.MemoText.isEmpty());
    EXPECT_FALSE(c.IntensityComputed);
    select("重庆", "条件市"); // condition choice with a report line
    c.input(InputBox::RepeatYear) = "-1";
    // A negative P is rejected before any strategy runs, so nothing is reported. On failure the
    // view's balloon messages are printed to show why.
    c.MyCalcFuncMain(); // refused before any strategy runs
    EXPECT_TRUE(c.MemoText.isEmpty()) << c.MemoText.toStdString() << view.balloons.join(",").toStdString();
}

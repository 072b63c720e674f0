/*
 * Drives the calculation core through the test fixture the way the window would: choose a province
 * and city, edit input boxes, call a handler, then check the report text, the computed fields, the
 * formula panel captions and the balloons and messages the fake view collected. Each test begins
 * with start(); select() already runs a calculation, as the return-period test shows by reading
 * the report after it. Where a test needs extra catalogue lines it writes them with
 * writeCustomFormulas before start(), so the city chosen afterwards uses them.
 */
#include "app/CalcError.h"
#include "app/TextFormat.h"
#include "tests/app/CoreFixture.h"

TEST_F(CoreTest, WorkedExampleThroughTheDriver)
{
    TStormCalcCore &c = start();
    select("河北", "石家庄");
    c.input(InputBox::RunoffCoefficient) = "0.65";
    // Only the runoff coefficient is changed here; every other box keeps the value start() and
    // select() left in it.
    c.MyCalcFuncMain();
    EXPECT_TRUE(c.MemoText.startsWith("计算过程：\r\n暴雨强度公式：\r\n      q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\r\n"
                                      "      公式出处：手册\r\n      适用地区：石家庄市区\r\n其中：\r\n"))
        << c.MemoText.toStdString();
    // 506.13 is 2001(1+0.811·lg5)/(5+8)^0.711, so the run uses P = 5 and t = 5; the flow depends
    // on the area and coefficient in force.
    EXPECT_NEAR(c.AllData.A_暴雨强度_LSha, 506.13, 0.005);
    EXPECT_NEAR(c.AllData.A_总雨水流量_ls, 16.45, 0.005);
    // The fraction reaches the panel split into captions: the numerator on top and the bracketed
    // base of the power below, not a single plain line.
    EXPECT_EQ(c.Panel.top, "2001(1+0.811lgP)");
    EXPECT_EQ(c.Panel.bottom1, "(t+8)");
    EXPECT_FALSE(c.Panel.plainText);
    EXPECT_TRUE(view.messages.isEmpty());
}

TEST_F(CoreTest, RefusedInputsShowTheBalloonAndNoReport)
{
    TStormCalcCore &c = start();
    select("河北", "石家庄");
    // Each row spoils one box, with zero, letters or nothing, and names the balloon that box's
    // caption should give.
    const struct { InputBox box; const char *text; const char *balloon; } cases[] = {
        {InputBox::FlowArea, "0", "出错：[汇水面积F]数值有误，请检查！"},
        {InputBox::StormTime, "abc", "出错：[降雨历时t(分钟)]数值有误，请检查！"},
        {InputBox::HengGuanPoDu, "", "出错：[排出管坡度(‰)]数值有误，请检查！"},
        {InputBox::FlowK, "0", "出错：[流量校正系数k]数值有误，请检查！"},
    };
    for (const auto &t : cases) {
        // The old text is put back after the run, so every row fails on its own bad box only.
        const QString saved = c.input(t.box);
        c.input(t.box) = t.text;
        // Cleared before the run so that exactly one balloon, from this run, is counted.
        view.balloons.clear();
        c.MyCalcFuncMain();
        ASSERT_EQ(view.balloons.size(), 1) << t.balloon;
        EXPECT_EQ(view.balloons[0].toStdString(), t.balloon);
        EXPECT_EQ(view.balloonBox, t.box);
        // A refused input stops before the report gets even its heading.
        EXPECT_TRUE(c.MemoText.isEmpty());
        c.input(t.box) = saved;
    }
}

TEST_F(CoreTest, ReturnPeriodChecksOfSpecialCities)
{
    TStormCalcCore &c = start();
    // P is set before select() because select() itself calculates: Chengdu refuses 0.5 with a
    // balloon on the return-period box, while Wuhan takes the same value and writes a report.
    c.input(InputBox::RepeatYear) = "0.5";
    select("四川", "成都");
    ASSERT_FALSE(view.balloons.isEmpty());
    EXPECT_EQ(view.balloons.last(), "出错：[重现期P]数值有误，请检查！");
    view.balloons.clear();
    select("湖北", "武汉");
    EXPECT_TRUE(view.balloons.isEmpty());
    EXPECT_FALSE(c.MemoText.isEmpty());

    // For Pingliang the refusal of P = 4 comes as a message, not a balloon, and leaves no report;
    // P = 5 passes on the next run.
    c.input(InputBox::RepeatYear) = "4";
    select("甘肃", "平凉");
    ASSERT_FALSE(view.messages.isEmpty());
    EXPECT_EQ(view.messages.last(), "错误: 出错：甘肃-平凉的重现期不能为1年或4年");
    EXPECT_TRUE(c.MemoText.isEmpty());
    view.messages.clear();
    c.input(InputBox::RepeatYear) = "5";
    c.MyCalcFuncMain();
    EXPECT_TRUE(view.messages.isEmpty());
    EXPECT_FALSE(c.MemoText.isEmpty());
}

TEST_F(CoreTest, EvaluatorErrorShowsTheReportSoFar)
{
    // The fifth field of this line cannot be read as a number, so evaluating the formula must
    // fail.
    writeCustomFormulas(ToGbkBytesForTest("50001|湖北|黄石|4369|2001X|0.811||8|0.711\r\n"));
    TStormCalcCore &c = start();
    select("湖北", "黄石");
    view.messages.clear();
    c.FormulaList.itemIndex = 3;
    c.ComboBoxFormulaInCityChange();
    ASSERT_EQ(view.messages.size(), 1);
    // The report holds only its heading, because the evaluator fails before the formula block is
    // written.
    EXPECT_EQ(view.messages[0], "错误: 出错：出错：无法识别的数值!");
    EXPECT_EQ(c.MemoText, "计算过程：\r\n");
}

// In mode 3 the rectangular ditch forces the side slope to 0 whatever was typed, and k to 1
// although 7 was entered.
TEST_F(CoreTest, RectangularDitchForcesSideSlopeZeroAndModeThreeIgnoresK)
{
    TStormCalcCore &c = start();
    select("湖北", "武汉");
    c.RadioButton1Click(3);
    c.input(InputBox::FlowK) = "7";
    c.input(InputBox::BianPoXiShu) = "2.0";
    c.Pipe.itemIndex = c.Pipe.items.indexOf("矩形明沟");
    c.cbb_PipeChange();
    EXPECT_EQ(c.AllData.A_明沟边坡系数, 0);
    EXPECT_EQ(c.AllData.A_流量校正系数, 1);
    EXPECT_TRUE(c.MemoText.contains("[明沟计算]"));
    // ditch fields stay when the next calculation is a roof one
    const double width = c.AllData.A_明沟宽_m;
    c.RadioButton1Click(1);
    EXPECT_EQ(c.AllData.A_明沟宽_m, width);
    EXPECT_FALSE(c.Pipe.items.contains("矩形明沟"));
}

// Going from mode 3 to mode 4 must not add the buried trapezoid ditch a second time; mode 1 then
// puts back its own box values and a list of 8 pipe kinds with the fourth selected.
TEST_F(CoreTest, ModeSwitchPutsItsValuesAndTogglesDitchKindsOnce)
{
    TStormCalcCore &c = start();
    c.RadioButton1Click(3);
    c.RadioButton1Click(4);
    EXPECT_EQ(c.Pipe.items.count("梯形暗沟"), 1);
    EXPECT_EQ(c.input(InputBox::StormTime), "10");
    c.RadioButton1Click(1);
    const struct { InputBox box; const char *value; } expected[] = {
        {InputBox::RepeatYear, "5"}, {InputBox::StormTime, "5"}, {InputBox::RunoffCoefficient, "1.00"},
        {InputBox::HengGuanPoDu, "10.0"}, {InputBox::PipeNum, "1"}, {InputBox::FlowK, "1.0"}};
    for (const auto &e : expected)
        EXPECT_EQ(c.input(e.box), e.value);
    EXPECT_EQ(c.Pipe.itemIndex, 3);
    EXPECT_EQ(c.Pipe.items.size(), 8);
}

// A catalogue line with only four fields gives no message at start(), yet the full test run throws
// on it; afterwards an ordinary refused input must still raise its balloon.
TEST_F(CoreTest, FullTestRunStoppedByADamagedFileLeavesLaterErrorsShown)
{
    writeCustomFormulas(ToGbkBytesForTest("50001|湖北|武汉|4369\r\n"));
    TStormCalcCore &c = start();
    ASSERT_TRUE(view.messages.isEmpty()) << view.messages.join('\n').toStdString();
    EXPECT_THROW(c.Button1Click(), TCalcError);
    select("河北", "石家庄");
    c.input(InputBox::FlowArea) = "0";
    c.MyCalcFuncMain();
    ASSERT_FALSE(view.balloons.isEmpty());
    EXPECT_EQ(view.balloons.last(), "出错：[汇水面积F]数值有误，请检查！");
}

/*
 * Drives a started CalculatorPresenter the way the window would: choosing a city, typing into
 * boxes, switching modes and picking pipes. Each test then checks the report, the formula panel,
 * the result record and what reached the recording view. Numbers that cannot be used appear as one
 * balloon on their box. City return-period rules and evaluator failures appear as messages
 * instead, and the report stays empty or stops at the error. Choosing a city already recalculates,
 * so several checks follow select() with no explicit recalculate().
 */
#include "common/CalcError.h"
#include "common/NumberText.h"
#include "tests/presenter/PresenterFixture.h"

TEST_F(PresenterTest, WorkedExampleThroughTheDriver)
{
    CalculatorPresenter &c = start();
    select("河北", "石家庄");
    c.setInput(InputBox::RunoffCoefficient, "0.65");
    c.recalculate();
    EXPECT_TRUE(c.state().report.startsWith("计算类型：屋面单斗重力流\r\n计算过程：\r\n暴雨强度公式：\r\n      "
                                            "q=2001(1+0.811lgP)/(t+8)^0.711 (L/(s·hm²))\r\n"
                                            "      公式出处：手册\r\n      适用地区：石家庄市区\r\n其中：\r\n"))
        << c.state().report.toStdString();
    // The expected intensity comes from the formula at the mode's starting P of 5 and t of 5: 2001
    // × (1 + 0.811 × lg 5) / (5 + 8)^0.711 = 3135.3 / 6.195 ≈ 506.13 L/(s·hm²).
    EXPECT_NEAR(c.record().intensity.lsha, 506.13, 0.005);
    // 16.45 equals 1 × 0.65 × 506.13 × 500 / 10000, so the flow uses the coefficient typed above
    // over an area of 500.
    EXPECT_NEAR(c.record().totalFlow.ls, 16.45, 0.005);
    // The panel splits the formula into a numerator and a bracketed denominator, so plainText must
    // stay false here.
    EXPECT_EQ(c.state().panel.top, "2001(1+0.811lgP)");
    EXPECT_EQ(c.state().panel.bottom1, "(t+8)");
    EXPECT_FALSE(c.state().panel.plainText);
    EXPECT_TRUE(view.messages.isEmpty());
}

TEST_F(PresenterTest, RefusedInputsShowTheBalloonAndNoReport)
{
    CalculatorPresenter &c = start();
    select("河北", "石家庄");
    const struct {
        InputBox box;
        const char *text;
        const char *balloon;
    } cases[] = {
        {InputBox::Area, "0", "出错：[汇水面积F]数值有误，请检查！"},
        {InputBox::StormTime, "abc", "出错：[降雨历时t(分钟)]数值有误，请检查！"},
        {InputBox::Slope, "", "出错：[排出管坡度(‰)]数值有误，请检查！"},
        {InputBox::FlowFactor, "0", "出错：[流量校正系数k]数值有误，请检查！"},
    };
    // Each case saves the box's text and puts the bad value in. It clears earlier balloons, so a
    // count of one belongs to this input alone, and then puts the saved text back so the next case
    // starts from valid inputs.
    for (const auto &t : cases) {
        const QString saved = c.input(t.box);
        c.setInput(t.box, t.text);
        view.balloons.clear();
        c.recalculate();
        ASSERT_EQ(view.balloons.size(), 1) << t.balloon;
        EXPECT_EQ(view.balloons[0].toStdString(), t.balloon);
        EXPECT_EQ(view.balloonBox, t.box);
        EXPECT_TRUE(c.state().report.isEmpty());
        c.setInput(t.box, saved);
    }
}

TEST_F(PresenterTest, ReturnPeriodChecksOfSpecialCities)
{
    CalculatorPresenter &c = start();
    // The period is typed before choosing the city, because the select itself runs the city's
    // check.
    c.setInput(InputBox::ReturnPeriod, "0.5");
    select("四川", "成都");
    ASSERT_FALSE(view.balloons.isEmpty());
    EXPECT_EQ(view.balloons.last(), "出错：[重现期P]数值有误，请检查！");
    view.balloons.clear();
    // The same 0.5 that 成都 refused passes for 武汉, and the non-empty report shows that the select
    // alone recalculated.
    select("湖北", "武汉");
    EXPECT_TRUE(view.balloons.isEmpty());
    EXPECT_FALSE(c.state().report.isEmpty());

    c.setInput(InputBox::ReturnPeriod, "4");
    // The fixture's excludedperiod rows for 平凉 name 1 and 4, so P=4 is refused through a message
    // box, not a balloon, and no report is kept.
    select("甘肃", "平凉");
    ASSERT_FALSE(view.messages.isEmpty());
    EXPECT_EQ(view.messages.last(), "错误: 出错：甘肃-平凉的重现期不能为1年或4年");
    EXPECT_TRUE(c.state().report.isEmpty());
    view.messages.clear();
    c.setInput(InputBox::ReturnPeriod, "5");
    c.recalculate();
    EXPECT_TRUE(view.messages.isEmpty());
    EXPECT_FALSE(c.state().report.isEmpty());
}

TEST_F(PresenterTest, ReturnPeriodsACityRefusesComeFromTheCatalogue)
{
    // the catalogue's rows name the periods: 武汉 refuses 0.5, 3 and 10; 平凉 refuses none here
    catalogue = makeTestCatalogue(dir,
                                  fixtureCatalogueSql() +
                                      "DELETE FROM excludedperiod;"
                                      "INSERT INTO excludedperiod VALUES('湖北','武汉',10,NULL),('湖北','武汉',3,NULL),"
                                      "('湖北','武汉',0.5,NULL);",
                                  QStringLiteral("rules.db"));
    CalculatorPresenter &c = start();
    c.setInput(InputBox::ReturnPeriod, "3");
    select("湖北", "武汉");
    ASSERT_FALSE(view.messages.isEmpty());
    EXPECT_EQ(view.messages.last(), "错误: 出错：湖北-武汉的重现期不能为0.5年、3年或10年");
    EXPECT_TRUE(c.state().report.isEmpty());
    view.messages.clear();
    c.setInput(InputBox::ReturnPeriod, "4");
    select("甘肃", "平凉");
    EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join('\n').toStdString();
    EXPECT_FALSE(c.state().report.isEmpty());

    // a catalogue made before the table existed refuses no period
    catalogue = makeTestCatalogue(dir, fixtureCatalogueSql() + "DROP TABLE excludedperiod;", QStringLiteral("old.db"));
    // A second start over the old catalogue shows that a missing excludedperiod table leaves 武汉
    // free to take P=3.
    CalculatorPresenter &old = start();
    view.messages.clear();
    old.setInput(InputBox::ReturnPeriod, "3");
    select("湖北", "武汉");
    EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join('\n').toStdString();
    EXPECT_FALSE(old.state().report.isEmpty());
}

TEST_F(PresenterTest, EvaluatorErrorShowsTheReportSoFar)
{
    // The custom line's numerator "2001X" cannot be parsed. Custom lines follow the database
    // formulas, so after 黄石's three catalogue rows this line sits at list index 3.
    writeCustomFormulas(gbkBytes("50001|湖北|黄石|4369|2001X|0.811||8|0.711\r\n"));
    CalculatorPresenter &c = start();
    select("湖北", "黄石");
    view.messages.clear();
    c.selectFormula(3);
    ASSERT_EQ(view.messages.size(), 1);
    EXPECT_EQ(view.messages[0], "错误: 出错：无法识别的数值!");
    // The report keeps the two header lines written before evaluation and ends with the error
    // line.
    EXPECT_EQ(c.state().report, "计算类型：屋面单斗重力流\r\n计算过程：\r\n出错：无法识别的数值!\r\n");
}

TEST_F(PresenterTest, RectangularDitchForcesSideSlopeZeroAndModeThreeIgnoresK)
{
    CalculatorPresenter &c = start();
    select("湖北", "武汉");
    // Mode 3 replaces the typed k of 7 with 1, and the rectangular ditch replaces the typed side
    // slope 2.0 with 0; both are checked on the record.
    c.setMode(CalcMode(3));
    c.setInput(InputBox::FlowFactor, "7");
    c.setInput(InputBox::SideSlope, "2.0");
    // The ditch kind is looked up by text because it appears in the pipe list only while a ditch
    // mode is active.
    c.selectPipe(c.state().pipes.items.indexOf("矩形明沟"));
    EXPECT_EQ(c.record().ditch.sideSlope, 0);
    EXPECT_EQ(c.record().flowFactor, 1);
    EXPECT_TRUE(c.state().report.contains("[明沟计算]"));
    // ditch fields stay when the next calculation is a roof one
    const double width = c.record().ditch.width;
    // Switching to a roof mode keeps the ditch record but removes the ditch kinds from the pipe
    // list.
    c.setMode(CalcMode(1));
    EXPECT_EQ(c.record().ditch.width, width);
    EXPECT_FALSE(c.state().pipes.items.contains("矩形明沟"));
}

TEST_F(PresenterTest, ModeSwitchPutsItsValuesAndTogglesDitchKindsOnce)
{
    CalculatorPresenter &c = start();
    c.setMode(CalcMode(3));
    // Going from one ditch mode straight to another must not add the ditch kinds a second time.
    c.setMode(CalcMode(4));
    EXPECT_EQ(c.state().pipes.items.count("梯形暗沟"), 1);
    EXPECT_EQ(c.input(InputBox::StormTime), "10");
    c.setMode(CalcMode(1));
    const struct {
        InputBox box;
        const char *value;
    } expected[] = {{InputBox::ReturnPeriod, "5"}, {InputBox::StormTime, "5"}, {InputBox::RunoffCoefficient, "1.00"},
                    {InputBox::Slope, "10.0"},     {InputBox::PipeCount, "1"}, {InputBox::FlowFactor, "1.0"}};
    for (const auto &e : expected)
        EXPECT_EQ(c.input(e.box), e.value);
    EXPECT_EQ(c.state().pipes.index, 3);
    // Back in mode 1 the list again holds only the eight catalogue pipes.
    EXPECT_EQ(c.state().pipes.items.size(), 8);
}

TEST_F(PresenterTest, ATypedRunoffCoefficientComesBackWithItsKindOfMode)
{
    CalculatorPresenter &c = start();
    c.setMode(CalcMode::RoofSingle);
    c.setInput(InputBox::RunoffCoefficient, "0.9");
    const struct {
        CalcMode mode;
        const char *typed, *shown;
    } steps[] = {
        {CalcMode::RoofMulti, nullptr, "0.9"},      // the same roof
        {CalcMode::OutdoorEstimate, "0.5", "0.65"}, // ground has its own, typed over
        {CalcMode::OutdoorDetailed, nullptr, "0.5"}, {CalcMode::RoofSingle, nullptr, "0.9"},
        {CalcMode::OutdoorEstimate, nullptr, "0.5"},
    };
    // Roof modes share one runoff coefficient and outdoor modes another. The first outdoor visit
    // shows 0.65 until 0.5 is typed, and each kind of mode then shows its own typed value on
    // return.
    for (const auto &s : steps) {
        c.setMode(s.mode);
        EXPECT_EQ(c.input(InputBox::RunoffCoefficient), s.shown) << int(s.mode);
        if (s.typed)
            c.setInput(InputBox::RunoffCoefficient, s.typed);
    }
}

TEST_F(PresenterTest, FullTestRunOverADamagedFileLeavesLaterErrorsShown)
{
    writeCustomFormulas(gbkBytes("50001|湖北|武汉|4369\r\n"));
    CalculatorPresenter &c = start();
    ASSERT_EQ(view.messages.size(), 1); // the bad line is skipped, not met again by the run
    // The run must not throw over a catalogue that also carries skipped custom lines. Afterwards a
    // refused area must still raise its balloon.
    EXPECT_NO_THROW(c.runFullTest());
    select("河北", "石家庄");
    c.setInput(InputBox::Area, "0");
    c.recalculate();
    ASSERT_FALSE(view.balloons.isEmpty());
    EXPECT_EQ(view.balloons.last(), "出错：[汇水面积F]数值有误，请检查！");
}

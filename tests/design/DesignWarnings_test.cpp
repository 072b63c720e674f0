// The warnings of a calculation: P and t against the formula's published range, ψ above 1 and
// velocities below the usual minimum in each mode; they reach the presenter's state and leave the
// report and the results exactly as they were.
#include "common/NumberText.h"
#include "design/DesignWarnings.h"
#include "tests/presenter/PresenterFixture.h"

namespace {

// A run that sizing found, at 10 ‰ and the given velocity.
PipeRun sizedRun(double velocity)
{
    PipeRun run;
    run.sized = true;
    run.slope = 10;
    run.velocity = velocity;
    return run;
}

// Builds a formula with only a title and a condition, its range parsed from them by
// applicabilityRange.
FormulaRecord formula(const char *title, const char *condition = "")
{
    FormulaRecord f;
    f.title = QString::fromUtf8(title);
    f.condition = QString::fromUtf8(condition);
    f.range = applicabilityRange(f.title, f.condition);
    return f;
}

// Only P, t and ψ are set; the default ψ of 0.65 raises no warning.
CalculationRecord inputs(double p, double t, double psi = 0.65)
{
    CalculationRecord d;
    d.returnPeriod = p;
    d.duration = t;
    d.runoffCoefficient = psi;
    return d;
}

QStringList warningsFor(const FormulaRecord &f, const CalculationRecord &d, CalcMode mode = CalcMode::RoofSingle)
{
    // The false marks the results as not written by this calculation, so only P, t and ψ are
    // checked, never velocities.
    return designWarnings({mode, &d, &f, false});
}

} // namespace

TEST(DesignWarnings, ReturnPeriodAndDurationOutsideTheFormulasRange)
{
    // Values appear as entered, for example 0.5 and 20. When P and t are both out of range, the P
    // warning comes first, and a title such as P=2年 admits only that one value.
    const struct {
        const char *title;
        const char *condition;
        double p, t;
        QStringList expected;
    } cases[] = {
        {"1≤P≤10年分公式(2014年发布,旧版)沙坪坝站",
         "P≥1|P≤10",
         20,
         5,
         {"警告：重现期 P=20 年超出公式适用范围 1≤P≤10 年"}},
        {"1≤P≤10年分公式(2014年发布,旧版)沙坪坝站", "P≥1|P≤10", 10, 5, {}},
        {"1≤P≤10年分公式(2014年发布,旧版)沙坪坝站",
         "P≥1|P≤10",
         0.5,
         5,
         {"警告：重现期 P=0.5 年超出公式适用范围 1≤P≤10 年"}},
        {"总公式(DB4201/T 641-2020,P=2~100年,t=5~1440min)",
         "",
         1,
         3,
         {"警告：重现期 P=1 年超出公式适用范围 2≤P≤100 年", "警告：降雨历时 t=3 分钟超出公式适用范围 5≤t≤1440 分钟"}},
        {"P=1~10年区间公式(2022,t≤180min)",
         "P≥1|P<10|T≤180",
         5,
         200,
         {"警告：降雨历时 t=200 分钟超出公式适用范围 t≤180 分钟"}},
        // the title's 1~10 takes in P = 10, which the condition leaves to the next formula
        {"P=1~10年区间公式(2022,t≤180min)", "P≥1|P<10|T≤180", 10, 60, {}},
        {"P=2年分公式(2022,t≤180min)", "P=2|T≤180", 5, 60, {"警告：重现期 P=5 年超出公式适用范围 P=2 年"}},
        {"长历时公式(2022,180<t≤1440min)",
         "T>180|T≤1440",
         5,
         60,
         {"警告：降雨历时 t=60 分钟超出公式适用范围 180<t≤1440 分钟"}},
        {"长历时公式(2022,180<t≤1440min)", "T>180|T≤1440", 5, 180, {}},
        // a title without a range: the conditions give it
        {"低重现期", "P≤10", 20, 5, {"警告：重现期 P=20 年超出公式适用范围 P≤10 年"}},
        // a title whose range cannot be read gives no warning, whatever the conditions say
        {"P=1、2、5年分公式", "P=1", 20, 5, {}},
        {"总公式(设计手册第二版)", "", 100, 1440, {}},
        {"自定义", "", 1000, 5000, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(warningsFor(formula(c.title, c.condition), inputs(c.p, c.t)), c.expected)
            << c.title << " P=" << c.p << " t=" << c.t;
}

TEST(DesignWarnings, RunoffCoefficientAboveOne)
{
    const FormulaRecord f = formula("总公式");
    EXPECT_EQ(warningsFor(f, inputs(5, 5, 1.5)),
              QStringList{"警告：综合径流系数 ψ=1.5 大于 1（径流量不会多于降雨量）"});
    EXPECT_TRUE(warningsFor(f, inputs(5, 5, 1)).isEmpty());
    // with no formula (a tabulated intensity) ψ is still checked
    const CalculationRecord d = inputs(5, 5, 1.2);
    // Only the ψ warning appears, since without a formula there is no range to check.
    EXPECT_EQ(designWarnings({CalcMode::OutdoorEstimate, &d, nullptr, false}).size(), 1);
}

TEST(DesignWarnings, VelocitiesBelowTheMinimumInEachMode)
{
    const QString pipe = QStringLiteral("PVC-U排水管");
    // Each mode checks only its own runs. RoofSingle checks the exit pipe, RoofMulti here the
    // suspended pipe, and OutdoorEstimate the main pipe or, for an open ditch, the ditch. The
    // detailed mode checks none. Velocities are compared as printed to two decimals: 0.746 shows
    // as 0.75 and passes, while 0.744 shows as 0.74 and warns.
    const struct {
        CalcMode mode;
        QString material;
        double mainVelocity, suspendedVelocity, ditchVelocity;
        QStringList expected;
    } cases[] = {
        {CalcMode::RoofSingle,
         pipe,
         0.62,
         0,
         0,
         {"警告：排出管流速 v=0.62 m/s 低于雨水管道满流最小设计流速 0.75 m/s（GB 50014-2021 第5.2.7条）"}},
        {CalcMode::RoofSingle, pipe, 1.26, 0, 0, {}},
        // the report prints 0.75: no warning against its own figure
        {CalcMode::RoofSingle, pipe, 0.746, 0, 0, {}},
        {CalcMode::RoofSingle,
         pipe,
         0.744,
         0,
         0,
         {"警告：排出管流速 v=0.74 m/s 低于雨水管道满流最小设计流速 0.75 m/s（GB 50014-2021 第5.2.7条）"}},
        {CalcMode::RoofMulti,
         pipe,
         1.0,
         0.6,
         0,
         {"警告：悬吊管流速 v=0.6 m/s 低于悬吊管最小流速 0.75 m/s（GB 50015-2003(2009年版) 第4.9.20条）"}},
        {CalcMode::OutdoorEstimate,
         pipe,
         0.5,
         0.1,
         0,
         {"警告：管道流速 v=0.5 m/s 低于雨水管道满流最小设计流速 0.75 m/s（GB 50014-2021 第5.2.7条）"}},
        {CalcMode::OutdoorEstimate,
         QStringLiteral("矩形明沟"),
         0.1,
         0,
         0.3,
         {"警告：明沟流速 v=0.3 m/s 低于明渠最小设计流速 0.4 m/s（GB 50014-2021 第5.2.7条）"}},
        {CalcMode::OutdoorEstimate, QStringLiteral("梯形明沟"), 0.1, 0, 0.5, {}},
        {CalcMode::OutdoorEstimate, QStringLiteral("矩形暗沟"), 0.1, 0, 0.3, {}},
        {CalcMode::OutdoorDetailed, pipe, 0.1, 0.1, 0.1, {}},
    };
    const FormulaRecord f = formula("总公式");
    for (const auto &c : cases) {
        CalculationRecord d = inputs(5, 5);
        d.material = c.material;
        d.mainPipe = sizedRun(c.mainVelocity);
        d.suspendedPipe = sizedRun(c.suspendedVelocity);
        d.ditch.velocity = c.ditchVelocity;
        // The true marks the results as written by this calculation, so velocities are checked.
        EXPECT_EQ(designWarnings({c.mode, &d, &f, true}), c.expected) << c.material.toStdString() << " " << int(c.mode);
    }

    // the material's maximum, compared as printed, for the main and the suspended pipe
    const struct {
        // The fifth field is the material's maximum velocity, and 0 means none is known, so
        // nothing is checked. A maximum of 5 is named for non-metal pipe and 10 for metal pipe,
        // and 5.004 printed as 5.00 does not exceed 5.
        CalcMode mode;
        double mainVelocity, suspendedVelocity, maximum;
        QStringList expected;
    } fast[] = {
        {CalcMode::OutdoorEstimate,
         5.58,
         0,
         5,
         {"警告：管道流速 v=5.58 m/s 高于非金属管最大设计流速 5 m/s（GB 50014-2021 第5.2.5条）"}},
        {CalcMode::OutdoorEstimate, 5.004, 0, 5, {}},
        {CalcMode::OutdoorEstimate, 9.9, 0, 10, {}},
        {CalcMode::OutdoorEstimate, 9.9, 0, 0, {}}, // unknown material: no maximum
        {CalcMode::RoofMulti,
         1.0,
         10.5,
         10,
         {"警告：悬吊管流速 v=10.5 m/s 高于金属管最大设计流速 10 m/s（GB 50014-2021 第5.2.5条）"}},
    };
    for (const auto &c : fast) {
        CalculationRecord d = inputs(5, 5);
        d.material = pipe;
        d.mainPipe = sizedRun(c.mainVelocity);
        // A suspended velocity of 1.0, when none is given, keeps that pipe inside both limits.
        d.suspendedPipe = sizedRun(c.suspendedVelocity > 0 ? c.suspendedVelocity : 1.0);
        EXPECT_EQ(designWarnings({c.mode, &d, &f, true, c.maximum}), c.expected) << c.mainVelocity;
    }

    // results a calculation did not write this time, or a size that was not found, are not checked
    CalculationRecord d = inputs(5, 5);
    d.material = pipe;
    d.mainPipe = sizedRun(0.1);
    EXPECT_TRUE(designWarnings({CalcMode::RoofSingle, &d, &f, false}).isEmpty());
    d.mainPipe.sized = false;
    // Written this time but with no size found: still nothing to check.
    EXPECT_TRUE(designWarnings({CalcMode::RoofSingle, &d, &f, true}).isEmpty());
}

// ---------------------------------------------------------------- through the calculation

namespace {

// The presenter over the catalogue the program carries.
class WarningsInCalculation : public PresenterTest {
protected:
    // These tests use the catalogue embedded in the program, so the cities and formulas named
    // below must exist in it.
    void SetUp() override { catalogue = extractEmbeddedCatalogue(dir); }

    // 重庆-沙坪坝's second formula: "1≤P≤10年分公式(2014年发布,旧版)沙坪坝站"
    CalculatorPresenter &startWithTheOldShapingbaFormula()
    {
        // The check on the selected text makes a change in the catalogue's order fail here rather
        // than in a later expectation.
        CalculatorPresenter &c = start();
        select(QStringLiteral("重庆"), QStringLiteral("沙坪坝"));
        c.selectFormula(1);
        EXPECT_TRUE(c.state().formulas.selectedText().contains(QStringLiteral("1≤P≤10年")));
        return c;
    }
};

} // namespace

TEST(DesignWarnings, DitchToolFasterThanANonMetalConduit)
{
    // ditchVelocityTooHigh returns an empty string within the limit, and above it the whole
    // message without the 警告 prefix, which also points to the lining and depth check.
    const struct {
        double velocity;
        const char *expected;
    } cases[] = {
        {1.17, ""},
        {5.004, ""}, // printed as 5.00: not above its own figure
        {37.2, "沟渠流速 v=37.2 m/s 高于非金属管最大设计流速 5 m/s（GB 50014-2021 第5.2.5条）；"
               "明沟的最大设计流速还应按铺砌材料与水深核对（第5.2.6条）"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ditchVelocityTooHigh(c.velocity), QString::fromUtf8(c.expected)) << c.velocity;
}

TEST_F(WarningsInCalculation, ShowBesideTheReportWithoutChangingTheCalculation)
{
    CalculatorPresenter &c = startWithTheOldShapingbaFormula();
    // P = 20 is outside 1≤P≤10, and ψ = 1 sits on the limit and does not warn.
    c.setInput(InputBox::ReturnPeriod, QStringLiteral("20"));
    c.setInput(InputBox::RunoffCoefficient, QStringLiteral("1"));
    c.recalculate();
    ASSERT_TRUE(c.state().intensityComputed);
    const double flow = c.record().totalFlow.ls;
    EXPECT_EQ(c.state().warnings.value(0), "警告：重现期 P=20 年超出公式适用范围 1≤P≤10 年");

    c.setInput(InputBox::RunoffCoefficient, QStringLiteral("1.5"));
    c.recalculate();
    // The first two warnings come in a fixed order: P before ψ.
    EXPECT_EQ(c.state().warnings.mid(0, 2), QStringList({"警告：重现期 P=20 年超出公式适用范围 1≤P≤10 年",
                                                         "警告：综合径流系数 ψ=1.5 大于 1（径流量不会多于降雨量）"}));
    // the calculation runs on as it would without them, and the report does not carry them
    EXPECT_DOUBLE_EQ(c.record().totalFlow.ls, flow * 1.5);
    EXPECT_TRUE(c.state().report.contains(QStringLiteral("综合径流系数 ψ = 1.5\r\n")));
    EXPECT_FALSE(c.state().report.contains(QStringLiteral("警告")));
    // Warnings are not sent to the view as messages.
    EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join('\n').toStdString();

    // a bad input ends the calculation: nothing is left to warn about
    c.setInput(InputBox::Area, QStringLiteral("0"));
    c.recalculate();
    EXPECT_TRUE(c.state().warnings.isEmpty());
    c.setInput(InputBox::Area, QStringLiteral("500"));
    c.setInput(InputBox::ReturnPeriod, QStringLiteral("5"));
    c.setInput(InputBox::RunoffCoefficient, QStringLiteral("0.9"));
    c.recalculate();
    // With inputs inside the range no P or ψ warning remains, though velocity warnings may still
    // appear.
    for (const QString &w : c.state().warnings)
        EXPECT_FALSE(w.contains(QStringLiteral("重现期")) || w.contains(QStringLiteral("ψ"))) << w.toStdString();
}

TEST_F(WarningsInCalculation, SlowPipesAndDitchesAreNamed)
{
    CalculatorPresenter &c = startWithTheOldShapingbaFormula();
    c.setInput(InputBox::Area, QStringLiteral("20")); // a small roof: the smallest pipe runs slowly
    c.setInput(InputBox::Slope, QStringLiteral("1"));
    c.recalculate();
    ASSERT_TRUE(c.state().intensityComputed);
    // Below 0.745 the velocity prints as 0.74 at most, under the 0.75 minimum, so the warning has
    // to fire.
    EXPECT_LT(c.record().mainPipe.velocity, 0.745);
    ASSERT_EQ(c.state().warnings.size(), 1) << c.state().warnings.join('\n').toStdString();
    EXPECT_TRUE(c.state().warnings[0].startsWith(QStringLiteral("警告：排出管流速 v=")));
    EXPECT_TRUE(c.state().report.contains(
        QStringLiteral("流速 = %1 m/s").arg(formatG(roundDigits(2, c.record().mainPipe.velocity)))));

    c.setMode(CalcMode::OutdoorEstimate);
    // The open ditch is selected by the position of its name in the pipe list.
    c.selectPipe(int(c.state().pipes.items.indexOf(QStringLiteral("矩形明沟"))));
    c.setInput(InputBox::Area, QStringLiteral("100"));
    c.setInput(InputBox::Slope, QStringLiteral("0.5"));
    c.recalculate();
    ASSERT_TRUE(c.state().intensityComputed);
    // Below 0.395 the ditch velocity prints as 0.39 at most, under the ditch minimum of 0.4.
    EXPECT_LT(c.record().ditch.velocity, 0.395);
    EXPECT_TRUE(c.state().warnings.value(0).startsWith(QStringLiteral("警告：明沟流速 v=")))
        << c.state().warnings.join('\n').toStdString();
}

// The example a designer met: a steep plastic outdoor pipe sized at more than 5 m/s.
TEST_F(WarningsInCalculation, FastPlasticPipeIsNamed)
{
    CalculatorPresenter &c = start();
    select(QStringLiteral("北京"), QStringLiteral("北京"));
    c.setMode(CalcMode::OutdoorEstimate);
    const int pvc = int(c.state().pipes.items.indexOf(QStringLiteral("PVC-U排水管")));
    ASSERT_GE(pvc, 0);
    c.selectPipe(pvc);
    // An area of 20000 at a slope of 80 pushes the sized PVC pipe above 5 m/s.
    c.setInput(InputBox::Area, QStringLiteral("20000"));
    c.setInput(InputBox::Slope, QStringLiteral("80"));
    c.recalculate();
    ASSERT_TRUE(c.state().intensityComputed);
    // The check uses the two-decimal value, as the warning does.
    ASSERT_GT(roundDigits(2, c.record().mainPipe.velocity), 5);
    EXPECT_TRUE(c.state().warnings.join('\n').contains(QStringLiteral("高于非金属管最大设计流速 5 m/s")))
        << c.state().warnings.join('\n').toStdString();
}

TEST_F(WarningsInCalculation, TheAutomaticChoiceWarnsOnlyBeyondTheChosenFormula)
{
    CalculatorPresenter &c = start();
    select(QStringLiteral("广东"), QStringLiteral("广州中心城区"));
    c.setInput(InputBox::ReturnPeriod, QStringLiteral("20"));
    c.setInput(InputBox::StormTime, QStringLiteral("200"));
    c.recalculate();
    ASSERT_TRUE(c.state().intensityComputed);
    // At t = 200 the automatic choice picks the long-duration formula, whose range covers these
    // inputs, so no range warning is expected.
    EXPECT_TRUE(c.state().formulas.selectedText().contains(QStringLiteral("长历时")));
    for (const QString &w : c.state().warnings)
        EXPECT_FALSE(w.contains(QStringLiteral("适用范围"))) << w.toStdString();

    // no formula fits: the report says so, and there is no chosen range to warn about
    c.setInput(InputBox::StormTime, QStringLiteral("2000"));
    c.recalculate();
    // With t = 2000 no formula fits, so no intensity is computed and no warnings are given.
    EXPECT_FALSE(c.state().intensityComputed);
    EXPECT_TRUE(c.state().warnings.isEmpty()) << c.state().warnings.join('\n').toStdString();
}

TEST_F(WarningsInCalculation, TheDetailedModeShowsNoWarningsOfTheScreensInputs)
{
    CalculatorPresenter &c = startWithTheOldShapingbaFormula();
    c.setInput(InputBox::ReturnPeriod, QStringLiteral("20"));
    c.recalculate();
    ASSERT_FALSE(c.state().warnings.isEmpty());
    c.setMode(CalcMode::OutdoorDetailed);
    c.recalculate();
    // Switching to the detailed mode clears the P warning shown in the single-roof mode.
    EXPECT_TRUE(c.state().warnings.isEmpty()) << c.state().warnings.join('\n').toStdString();
}

// The one calculation on its own: flows from the intensity, what the detailed mode leaves out,
// and what a rule's outcome asks the lists to show.
#include "catalogue/Catalogue.h"
#include "design/DesignCalculator.h"
#include "tests/presenter/PresenterFixture.h"

#include <cmath>

namespace {

// Opens the test catalogue, takes the single formula for 石家庄 and fills a record with P = 5, t = 5,
// an area of 500, ψ = 0.65, two pipes and a main-pipe slope of 10; each test then changes only
// what it checks.
class DesignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // catalogue, pipes and design are built from members declared above them, so the order of
        // the declarations below matters.
        db.open(makeTestCatalogue(dir, fixtureCatalogueSql()), catalogueKey());
        formulas = catalogue.cityFormulas(QStringLiteral("河北"), QStringLiteral("石家庄"), {});
        ASSERT_EQ(formulas.size(), 1u);
        record.returnPeriod = 5;
        record.duration = 5;
        record.area = 500;
        record.runoffCoefficient = 0.65;
        record.flowFactor = 1;
        record.pipeCount = 2;
        record.material = QStringLiteral("管材3");
        record.mainPipe.slope = 10;
    }
    // Points the request at `list`, with its first entry as the list's chosen formula or none when
    // it is empty; calculate updates the fixture's record in place and returns the outcome.
    DesignOutcome run(CalcMode mode, std::vector<FormulaRecord> &list, std::optional<AutoCityRule> rule = {})
    {
        DesignRequest request;
        request.mode = mode;
        request.cityFormulas = &list;
        request.listFormula = list.empty() ? nullptr : &list.front();
        request.rule = rule;
        return design.calculate(request, record);
    }

    QTemporaryDir dir;
    FormulaDatabase db;
    Catalogue catalogue{db};
    PipeCatalogue pipes{db, QString()};
    DesignCalculator design{catalogue, pipes, approxTextWidth};
    std::vector<FormulaRecord> formulas;
    CalculationRecord record;
};

} // namespace

TEST_F(DesignTest, FlowsFollowTheIntensityAndTheReportTheSizing)
{
    const DesignOutcome out = run(CalcMode::RoofSingle, formulas);
    ASSERT_TRUE(out.completed);
    EXPECT_FALSE(out.error);
    ASSERT_TRUE(out.formulaUsed);
    EXPECT_EQ(*out.formulaUsed, &formulas.front());
    // Expected q is 2001(1 + 0.811 lg 5)/(5 + 8)^0.711, the formula with P = 5 and t = 5; the 13
    // is t plus the formula's 8.
    const double q = 2001 * (1 + 0.811 * std::log(5.0) / std::log(10.0)) / std::exp(0.711 * std::log(13.0));
    EXPECT_NEAR(record.intensity.lsha, q, 1e-9);
    EXPECT_DOUBLE_EQ(record.unitFlow.ls, 0.65 * q);
    // 506.13 × 0.65 × 500 / 10000 ≈ 16.45 L/s, with the area of 500 taken against the hm² in the
    // intensity's unit.
    EXPECT_NEAR(record.totalFlow.ls, 16.45, 0.005);
    EXPECT_DOUBLE_EQ(record.totalFlow.m3s, record.totalFlow.ls / 1000);
    EXPECT_DOUBLE_EQ(record.totalFlow.m3h, record.totalFlow.ls * 3.6);
    // Two pipes share the flow: about 8.2 L/s each.
    EXPECT_DOUBLE_EQ(record.flowPerPipe.ls, record.totalFlow.ls / 2);
    EXPECT_DOUBLE_EQ(record.flowPerPipe.m3h, record.flowPerPipe.ls * 3.6);
    EXPECT_TRUE(out.intensityComputed);
    EXPECT_TRUE(record.mainPipe.sized);
    EXPECT_EQ(record.riser.size, "dn110"); // 8.2 L/s per pipe is beyond dn75's 4.5
    EXPECT_TRUE(out.report.startsWith("计算类型：屋面单斗重力流\r\n计算过程：\r\n暴雨强度公式：\r\n"
                                      "      q=2001(1+0.811lgP)/(t+8)^0.711 (L/(s·hm²))\r\n"));
    EXPECT_TRUE(out.report.contains("[立管计算]\r\n"));
    ASSERT_TRUE(out.captions);
    EXPECT_EQ(out.captions->top, "2001(1+0.811lgP)");
}

TEST_F(DesignTest, DetailedModeComputesTheFlowButNoReportNorPerPipeFlow)
{
    // These values act as sentinels that the detailed mode must leave as they were.
    record.flowPerPipe.ls = -1;
    record.riser.size = QStringLiteral("untouched");
    const DesignOutcome out = run(CalcMode::OutdoorDetailed, formulas);
    ASSERT_TRUE(out.completed);
    EXPECT_NEAR(record.intensity.lsha, 506.13, 0.005);
    EXPECT_NEAR(record.totalFlow.ls, 16.45, 0.005);
    EXPECT_EQ(record.flowPerPipe.ls, -1);
    EXPECT_EQ(record.riser.size, "untouched");
    // In the detailed mode the report holds only its two header lines.
    EXPECT_EQ(out.report, "计算类型：室外详算\r\n计算过程：\r\n");
}

TEST_F(DesignTest, NoValueOfAnEarlierCalculationPassesForThisOne)
{
    // A first run that succeeds fills the record, so the cases can check that a failed run leaves
    // its intensity and flow as they were rather than clearing them.
    run(CalcMode::RoofSingle, formulas);
    const double last = record.intensity.lsha;
    const double lastFlow = record.totalFlow.ls;
    // 0x1101 is 4353, the number quoted in the first message.
    const struct {
        const char *what;
        int32_t type;
        double returnPeriod;
        const char *messageStart;
    } cases[] = {
        {"a type word without unit", 0x1101, 5, "公式类型4353没有注明强度单位（L/(s·hm²)、mm/min或mm/h），无法计算"},
        // lg 0.05 makes 1 + 0.811 lg P negative: q = -17.81
        {"a negative intensity", 0x1111, 0.05, "重现期P=0.05年、降雨历时t=5分钟时算得暴雨强度q=-17.8"},
    };
    for (const auto &c : cases) {
        formulas.front().type = c.type;
        record.returnPeriod = c.returnPeriod;
        const DesignOutcome out = run(CalcMode::RoofSingle, formulas);
        EXPECT_FALSE(out.completed) << c.what;
        ASSERT_TRUE(out.error) << c.what;
        EXPECT_TRUE(out.error->message().startsWith(QString::fromUtf8(c.messageStart)))
            << c.what << ": " << out.error->message().toStdString();
        EXPECT_FALSE(out.intensityComputed) << c.what;
        EXPECT_EQ(record.intensity.lsha, last) << c.what;
        EXPECT_EQ(record.totalFlow.ls, lastFlow) << c.what;
    }
}

TEST_F(DesignTest, SmallDurationsReachTheEvaluatorAsDecimals)
{
    record.duration = 0.00001; // "1E-5" would read as 1 minus 5
    const DesignOutcome out = run(CalcMode::RoofSingle, formulas);
    ASSERT_TRUE(out.completed) << out.error->message().toStdString();
    EXPECT_NEAR(record.intensity.lsha, 2001 * (1 + 0.811 * std::log10(5.0)) / std::pow(8.00001, 0.711), 1e-9);
}

TEST_F(DesignTest, AnEvaluationErrorReturnsTheReportSoFar)
{
    // A trailing letter makes the parameter unreadable, so evaluation fails.
    formulas.front().a1 = QStringLiteral("2001X");
    record.intensity.lsha = 123;
    const DesignOutcome out = run(CalcMode::RoofSingle, formulas);
    EXPECT_FALSE(out.completed);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->message(), "无法识别的数值!");
    EXPECT_EQ(out.report, "计算类型：屋面单斗重力流\r\n计算过程：\r\n");
    EXPECT_TRUE(out.captions); // the fraction was built before the evaluation failed
    // The record keeps its earlier intensity when evaluation fails.
    EXPECT_EQ(record.intensity.lsha, 123);
}

TEST_F(DesignTest, RulesSayWhatTheListsShowInsteadOfMovingThem)
{
    // With an empty list and a rule, the run still completes; the outcome only names the
    // placeholder text to show, chooses no formula and writes no report.
    std::vector<FormulaRecord> none;
    const DesignOutcome noFormula =
        run(CalcMode::RoofSingle, none, AutoCityRule{CityRule::ConditionsWithMainFormula, 0});
    EXPECT_TRUE(noFormula.completed);
    EXPECT_EQ(noFormula.placeholderLabel, QStringLiteral("没有对应的公式"));
    EXPECT_EQ(noFormula.plainPanelText, QStringLiteral("没有对应的公式"));
    EXPECT_FALSE(noFormula.chosenFormula);
    EXPECT_TRUE(noFormula.report.isEmpty());

    std::vector<FormulaRecord> two = catalogue.cityFormulas(QStringLiteral("重庆"), QStringLiteral("条件市"), {});
    ASSERT_EQ(two.size(), 2u);
    record.returnPeriod = 20;
    // The rule's index 1 becomes the chosen formula, and the formula used is the list's second
    // entry, not the first that listFormula points to.
    const DesignOutcome chosen = run(CalcMode::RoofSingle, two, AutoCityRule{CityRule::ConditionsReported, 1});
    EXPECT_EQ(chosen.chosenFormula, 1);
    ASSERT_TRUE(chosen.formulaUsed);
    EXPECT_EQ(*chosen.formulaUsed, &two[1]);
    EXPECT_FALSE(chosen.placeholderLabel);
}

TEST_F(DesignTest, ACalcTypeOutsideOneToSixComputesNothing)
{
    // cityRuleOf gives a rule for each calc type from 1 to 6; 0, -1 and 7 give Unsupported.
    const struct {
        int calcType;
        CityRule rule;
    } cases[] = {{1, CityRule::Interpolation},
                 {2, CityRule::ConditionsWithMainFormula},
                 {3, CityRule::Table},
                 {4, CityRule::ConditionsWithReturnPeriodList},
                 {5, CityRule::ConditionsReported},
                 {6, CityRule::ConditionsOnly},
                 {0, CityRule::Unsupported},
                 {-1, CityRule::Unsupported},
                 {7, CityRule::Unsupported}};
    for (const auto &c : cases) {
        EXPECT_EQ(cityRuleOf(c.calcType), c.rule) << c.calcType;
        if (c.rule != CityRule::Unsupported)
            continue;
        record.intensity.lsha = 123;
        // An unsupported rule leaves only the report header, uses no formula and keeps the earlier
        // intensity.
        const DesignOutcome out = run(CalcMode::RoofSingle, formulas, AutoCityRule{c.rule, 0, c.calcType});
        EXPECT_EQ(out.report, "计算类型：屋面单斗重力流\r\n计算过程：\r\n") << c.calcType;
        EXPECT_FALSE(out.intensityComputed || out.formulaUsed) << c.calcType;
        EXPECT_EQ(record.intensity.lsha, 123) << c.calcType;
    }
}

// Parameters written as expressions are evaluated into a copy; the warnings check that copy
// against the range the catalogue read for the formula.
TEST_F(DesignTest, AFormulaWithParameterExpressionsKeepsItsRange)
{
    FormulaRecord f = formulas.front();
    // Each parameter is a bracketed expression; 0*P keeps a1 at 2001 while the text still contains
    // P.
    f.a1 = QStringLiteral("(2001+0*P)");
    f.b = QStringLiteral("(8)");
    f.n = QStringLiteral("(0.711)");
    f.title = QStringLiteral("P=1~10年区间公式");
    // The range read from the title is 1 to 10 years, so P = 20 must draw a warning.
    f.range = applicabilityRange(f.title, f.condition);
    std::vector<FormulaRecord> list{f};
    record.returnPeriod = 20;
    const DesignOutcome out = run(CalcMode::RoofSingle, list);
    ASSERT_TRUE(out.intensityComputed);
    EXPECT_TRUE(out.report.contains(QStringLiteral("区间变量计算")));
    EXPECT_EQ(out.warnings.value(0), QStringLiteral("警告：重现期 P=20 年超出公式适用范围 1≤P≤10 年"));
}

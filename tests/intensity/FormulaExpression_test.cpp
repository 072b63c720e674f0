#include "intensity/FormulaExpression.h"

#include "app/CalcError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TFormulaObject MakeFormula(int32_t type, const char *a1, const char *c, const char *a1c, const char *b,
                           const char *n)
{
    TFormulaObject f;
    f.Formula_Type = type;
    f.a1 = QString::fromUtf8(a1);
    f.c = QString::fromUtf8(c);
    f.a1c = QString::fromUtf8(a1c);
    f.b = QString::fromUtf8(b);
    f.n = QString::fromUtf8(n);
    return f;
}

// The catalogue's commonest kind: q in L/s·ha, style 1, lg.
TFormulaObject Style1Example()
{
    return MakeFormula(0x1111, "2001", "0.811", "", "8", "0.711");
}

// Mode-1 inputs: P 5, t 5, F 500 m², ψ 0.65, k 1, one pipe.
TAllData RoofInputs()
{
    TAllData d;
    d.A_重现期 = 5;
    d.A_降雨历时 = 5;
    d.A_汇水面积 = 500;
    d.A_综合径流系数 = 0.65;
    d.A_流量校正系数 = 1;
    d.A_管道数量 = 1;
    return d;
}

// Builds and evaluates f for d, the way the driver runs one calculation.
double Intensity(TFormulaObject f, TAllData d)
{
    FormulaCaptions captions;
    QString report;
    BuildFormulaExpression(f, captions);
    EvaluateIntensity(f, d, false, report);
    return d.A_暴雨强度_LSha;
}

} // namespace

TEST(BuildFormulaExpression, TextsAndCaptionsOfEachCase)
{
    const struct {
        const char *what;
        TFormulaObject f;
        const char *display, *evaluation;
        FormulaCaptions captions;
    } cases[] = {
        {"style 1", Style1Example(), "q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)",
         "2001*(1+0.811*(10gP))/(t+8)^(0.711)", {"q=", "2001(1+0.811lgP)", "(t+8)", "0.711", "(L/s.ha)"}},
        {"style 1, signed b", MakeFormula(0x1111, "2001", "0.811", "", "-3", "0.711"),
         "q=2001(1+0.811lgP)/(t-3)^0.711 (L/s.ha)", "2001*(1+0.811*(10gP))/(t-3)^(0.711)",
         {"q=", "2001(1+0.811lgP)", "(t-3)", "0.711", "(L/s.ha)"}},
        {"style 1, zero C", MakeFormula(0x1111, "1600", " 0 ", "", "5", "0.6"), "q=1600/(t+5)^0.6 (L/s.ha)",
         "1600/(t+5)^(0.6)", {"q=", "1600", "(t+5)", "0.6", "(L/s.ha)"}},
        {"style 1, ln, i in mm/h", MakeFormula(0x2132, "2001", "0.811", "", "8", "0.711"),
         "i=2001(1+0.811lnP)/(t+8)^0.711 (mm/h)", "2001*(1+0.811*(egP))/(t+8)^(0.711)",
         {"i=", "2001(1+0.811lnP)", "(t+8)", "0.711", "(mm/h)"}},
        {"style 2", MakeFormula(0x1222, "10.5", "", "8.7", "12", "0.8"), "i=(10.5+8.7lgP)/(t+12)^0.8 (mm/min)",
         "(10.5+8.7*(10gP))/(t+12)^(0.8)", {"i=", "10.5+8.7lgP", "(t+12)", "0.8", "(mm/min)"}},
        {"style 2, zero C", MakeFormula(0x1222, "10.5", "", "0", "12", "0.8"), "i=(10.5)/(t+12)^0.8 (mm/min)",
         "(10.5)/(t+12)^(0.8)", {"i=", "10.5", "(t+12)", "0.8", "(mm/min)"}},
        {"free fraction", MakeFormula(0x1111, " @ ", "2001(1+0.811lgP)", "(t+8)^0.711", "", ""),
         "q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)", "(2001*(1+0.811*(10gP)))/((t+8)^0.711)",
         {"q=", "2001(1+0.811lgP)", "(t+8)^0.711", "", "(L/s.ha)"}},
        {"free fraction, unit denominator", MakeFormula(0x1111, "@", "2001(1+0.811lgP)/(t+8)^0.711", "1", "", ""),
         "q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)", "(2001*(1+0.811*(10gP))/(t+8)^0.711)",
         {"q=", "2001(1+0.811lgP)/(t+8)^0.711", "1", "", "(L/s.ha)"}},
        {"free fraction, lg of a bracket", MakeFormula(0x1111, "@", "100(1+0.8lg(P+1))", "1", "", ""),
         "q=100(1+0.8lg(P+1)) (L/s.ha)", "(100*(1+0.8*10g(P+1)))", {"q=", "100(1+0.8lg(P+1))", "1", "", "(L/s.ha)"}},
        {"free fraction, ln", MakeFormula(0x2111, "@", "2lnP+3ln(P+1)", "1", "", ""), "q=2lnP+3ln(P+1) (L/s.ha)",
         "(2*(egP)+3*eg(P+1))", {"q=", "2lnP+3ln(P+1)", "1", "", "(L/s.ha)"}},
        {"no style, no unit", MakeFormula(0x1001, "2001", "0.811", "", "8", "0.711"), "q= ", "",
         {"q=", "", "", "", ""}},
    };
    for (const auto &c : cases) {
        TFormulaObject f = c.f;
        FormulaCaptions got{"x", "x", "x", "x", "x"};
        BuildFormulaExpression(f, got);
        EXPECT_EQ(f.A_显示公式.toStdString(), c.display) << c.what;
        EXPECT_EQ(f.A_计算公式.toStdString(), c.evaluation) << c.what;
        EXPECT_EQ(got.left, c.captions.left) << c.what;
        EXPECT_EQ(got.top, c.captions.top) << c.what;
        EXPECT_EQ(got.bottom1, c.captions.bottom1) << c.what;
        EXPECT_EQ(got.bottom2, c.captions.bottom2) << c.what;
        EXPECT_EQ(got.right, c.captions.right) << c.what;
    }
}

TEST(EvaluateIntensity, RoofExampleFillsIntensitiesFlowsAndReport)
{
    TFormulaObject f = Style1Example();
    f.A_source = QStringLiteral("某市暴雨强度公式编制报告");
    f.A_Area = QStringLiteral("全市");
    f.A_title = QStringLiteral("P=1~10年");
    f.A_condition = QStringLiteral("P≥1|P<10");
    TAllData d = RoofInputs();
    d.A_管道数量 = 2;
    FormulaCaptions captions;
    QString report = QStringLiteral("计算过程：\r\n");

    BuildFormulaExpression(f, captions);
    EXPECT_TRUE(EvaluateIntensity(f, d, false, report));

    const double q = 2001 * (1 + 0.811 * std::log(5.0) / std::log(10.0)) / std::exp(0.711 * std::log(13.0));
    EXPECT_NEAR(d.A_暴雨强度_LSha, q, 1e-9);
    EXPECT_NEAR(d.A_暴雨强度_LSha, 506.13, 0.005);
    EXPECT_NEAR(d.A_暴雨强度_MmMin, 3.037, 0.0005);
    EXPECT_NEAR(d.A_暴雨强度_MmH, 182.2, 0.05);
    EXPECT_DOUBLE_EQ(d.A_单位雨水流量_ls, 0.65 * q);
    EXPECT_NEAR(d.A_总雨水流量_ls, 16.45, 0.005);
    EXPECT_DOUBLE_EQ(d.A_总雨水流量_m3s, d.A_总雨水流量_ls / 1000);
    EXPECT_DOUBLE_EQ(d.A_总雨水流量_m3h, d.A_总雨水流量_ls * 3.6);
    EXPECT_DOUBLE_EQ(d.A_雨水流量_ls, d.A_总雨水流量_ls / 2);
    EXPECT_DOUBLE_EQ(d.A_雨水流量_m3h, d.A_雨水流量_ls * 3.6);
    EXPECT_EQ(f.A_计算公式, QStringLiteral("2001*(1+0.811*(10g5))/(5+8)^(0.711)"));
    EXPECT_EQ(report, QStringLiteral("计算过程：\r\n"
                                     "暴雨强度公式：\r\n"
                                     "      q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\r\n"
                                     "      公式出处：某市暴雨强度公式编制报告\r\n"
                                     "      适用地区：全市\r\n"
                                     "      适用条件：P=1~10年\r\n"));
}

TEST(EvaluateIntensity, ReportLinesFollowTheirOwnFields)
{
    TFormulaObject f = Style1Example();
    f.A_source = QStringLiteral("  ");
    f.A_title = QStringLiteral("有标题"); // shown only when a condition exists
    TAllData d = RoofInputs();
    FormulaCaptions captions;
    QString report;
    BuildFormulaExpression(f, captions);
    EvaluateIntensity(f, d, false, report);
    EXPECT_EQ(report, QStringLiteral("暴雨强度公式：\r\n      q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\r\n"));
}

TEST(EvaluateIntensity, DetailedModeComputesFlowButNoReportNorPerPipeFlow)
{
    TFormulaObject f = Style1Example();
    f.A_condition = QStringLiteral("P≥1");
    TAllData d = RoofInputs();
    d.A_雨水流量_ls = -1;
    FormulaCaptions captions;
    QString report;
    BuildFormulaExpression(f, captions);
    EXPECT_FALSE(EvaluateIntensity(f, d, true, report));
    EXPECT_NEAR(d.A_暴雨强度_LSha, 506.13, 0.005);
    EXPECT_NEAR(d.A_总雨水流量_ls, 16.45, 0.005);
    EXPECT_EQ(d.A_雨水流量_ls, -1);
    EXPECT_TRUE(report.isEmpty());
}

TEST(EvaluateIntensity, ValueIsStoredInTheFormulasUnit)
{
    // i = 60 mm/h for P 5: L/s·ha uses 10000/60, not 167.
    TFormulaObject mmH = MakeFormula(0x1132, "@", "60", "1", "", "");
    TAllData d = RoofInputs();
    FormulaCaptions captions;
    QString report;
    BuildFormulaExpression(mmH, captions);
    EvaluateIntensity(mmH, d, false, report);
    EXPECT_EQ(d.A_暴雨强度_MmH, 60);
    EXPECT_DOUBLE_EQ(d.A_暴雨强度_MmMin, 1);
    EXPECT_DOUBLE_EQ(d.A_暴雨强度_LSha, 60.0 / 3600 * 10000);

    TFormulaObject mmMin = MakeFormula(0x1122, "@", "2", "1", "", "");
    BuildFormulaExpression(mmMin, captions);
    EvaluateIntensity(mmMin, d, false, report);
    EXPECT_EQ(d.A_暴雨强度_MmMin, 2);
    EXPECT_DOUBLE_EQ(d.A_暴雨强度_MmH, 120);
    EXPECT_DOUBLE_EQ(d.A_暴雨强度_LSha, 2.0 / 60 * 10000);

    // Without a unit the value is dropped and the last intensity stays.
    TFormulaObject noUnit = MakeFormula(0x1101, "@", "999", "1", "", "");
    BuildFormulaExpression(noUnit, captions);
    EvaluateIntensity(noUnit, d, false, report);
    EXPECT_DOUBLE_EQ(d.A_暴雨强度_LSha, 2.0 / 60 * 10000);
    EXPECT_DOUBLE_EQ(d.A_总雨水流量_ls, 0.65 * d.A_暴雨强度_LSha * 500 / 10000);
}

TEST(EvaluateIntensity, FreeFractionWithANumberBeforeTheLogarithmMultiplies)
{
    const double style1 = Intensity(Style1Example(), RoofInputs());
    EXPECT_NEAR(style1, 506.13, 0.005);
    EXPECT_DOUBLE_EQ(Intensity(MakeFormula(0x1111, "@", "2001(1+0.811lgP)", "(t+8)^0.711", "", ""), RoofInputs()),
                     style1);
    EXPECT_DOUBLE_EQ(Intensity(MakeFormula(0x1111, "@", "2001(1+0.811lgP)/(t+8)^0.711", "1", "", ""), RoofInputs()),
                     style1);
    // lg of a bracket: the 0.8 must not merge with the base into "0.810".
    EXPECT_NEAR(Intensity(MakeFormula(0x1111, "@", "100(1+0.8lg(P+5))", "1", "", ""), RoofInputs()), 180, 1e-9);
}

TEST(EvaluateIntensity, EvaluatorErrorsLeaveEarlyAndKeepStoredValues)
{
    TAllData d = RoofInputs();
    d.A_暴雨强度_LSha = 123;
    FormulaCaptions captions;
    QString report;

    TFormulaObject unknown = MakeFormula(0x1111, "2001", "0.811", "", "8", "0.7x");
    BuildFormulaExpression(unknown, captions);
    try {
        EvaluateIntensity(unknown, d, false, report);
        ADD_FAILURE() << "an unknown name was evaluated";
    } catch (const TCalcError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("出错：无法识别的数值!"));
    }

    TFormulaObject noStyle = MakeFormula(0x1011, "2001", "0.811", "", "8", "0.711");
    BuildFormulaExpression(noStyle, captions);
    try {
        EvaluateIntensity(noStyle, d, false, report);
        ADD_FAILURE() << "an empty evaluation text was evaluated";
    } catch (const TCalcError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("无效的表达式"));
    }
    EXPECT_EQ(d.A_暴雨强度_LSha, 123);
    EXPECT_TRUE(report.isEmpty());
}

TEST(EvaluateParameterExpressions, EvaluatesIntoTheScratchFormulaAndReports)
{
    TFormulaObject catalogue = MakeFormula(0x1111, "(18+13.5lgP)", "0", "", "(2+t)", "(0.5+0.01lnP)");
    catalogue.id = QStringLiteral("42");
    catalogue.A_title = QStringLiteral("区间公式");
    TFormulaObject scratch;
    TFormulaObject *current = &catalogue;
    TAllData d = RoofInputs();
    d.A_重现期 = 10;
    QString report;

    EvaluateParameterExpressions(current, scratch, d, report);

    ASSERT_EQ(current, &scratch);
    EXPECT_EQ(report, QStringLiteral("区间变量计算：\r\n"
                                     "      167A = (18+13.5lgP) = 31.5\r\n"
                                     "      b = (2+t) = 7\r\n"
                                     "      n = (0.5+0.01lnP) = 0.52303\r\n"));
    EXPECT_EQ(scratch.a1, QStringLiteral("31.5"));
    EXPECT_EQ(scratch.c, QStringLiteral("0"));
    EXPECT_EQ(scratch.b, QStringLiteral("7"));
    EXPECT_EQ(scratch.A_title, QStringLiteral("区间公式"));
    EXPECT_TRUE(scratch.id.isEmpty());
    EXPECT_EQ(catalogue.a1, QStringLiteral("(18+13.5lgP)")); // the catalogue keeps its expressions
}

TEST(EvaluateParameterExpressions, LeavesOrdinaryFormulasAlone)
{
    const TFormulaObject cases[] = {
        MakeFormula(0x1111, "(18+13.5lgP)", "0", "", "8", "(0.7)"), // b without a bracket
        MakeFormula(0x1111, "2001", "0.811", "", "(8)", "(0.711)"),
        Style1Example(),
    };
    for (const auto &c : cases) {
        TFormulaObject f = c;
        TFormulaObject scratch;
        TFormulaObject *current = &f;
        QString report;
        EvaluateParameterExpressions(current, scratch, RoofInputs(), report);
        EXPECT_EQ(current, &f) << f.a1.toStdString();
        EXPECT_TRUE(report.isEmpty());
    }
    TFormulaObject *none = nullptr;
    TFormulaObject scratch;
    QString report;
    EvaluateParameterExpressions(none, scratch, RoofInputs(), report);
    EXPECT_EQ(none, nullptr);
}

TEST(EvaluateParameterExpressions, IntervalFormulaWithNaturalLogarithmsEndToEnd)
{
    TFormulaObject catalogue = MakeFormula(0x2111, "167*(56.414+21.398ln(P-0.509))", "0", "",
                                           "(24.898+4.496ln(P-0.836))", "(0.934-0.004ln(P-0.099))");
    TFormulaObject scratch;
    TFormulaObject *current = &catalogue;
    TAllData d = RoofInputs();
    d.A_降雨历时 = 10;
    QString report;
    FormulaCaptions captions;

    EvaluateParameterExpressions(current, scratch, d, report);
    BuildFormulaExpression(*current, captions);
    EXPECT_TRUE(EvaluateIntensity(*current, d, false, report));

    // The parameters go on as their five-decimal texts.
    auto ln = [](double x) { return std::log(x) / std::log(2.71828); };
    const double a = std::round(167 * (56.414 + 21.398 * ln(5 - 0.509)) * 1e5) / 1e5;
    const double b = std::round((24.898 + 4.496 * ln(5 - 0.836)) * 1e5) / 1e5;
    const double n = std::round((0.934 - 0.004 * ln(5 - 0.099)) * 1e5) / 1e5;
    EXPECT_NEAR(d.A_暴雨强度_LSha, a / std::pow(10 + b, n), 1e-9);
    EXPECT_NEAR(d.A_暴雨强度_LSha, 468.59, 0.01);
    EXPECT_TRUE(report.startsWith(QStringLiteral("区间变量计算：\r\n      167A = 167*(56.414+21.398ln(P-0.509)) = ")));
    EXPECT_TRUE(report.contains(QStringLiteral("暴雨强度公式：\r\n      q=")));
}

TEST(EvaluateParameter, ReadsDisplayNotation)
{
    TAllData d;
    d.A_重现期 = 10;
    d.A_降雨历时 = 0.5;
    const struct {
        const char *expr;
        const char *value;
    } cases[] = {
        {"(18+13.5lgP)", "31.5"},
        {"(18+13.5LGp)", "31.5"},
        {"(10lnP)", "23.02587"},
        {"(P+t)", "10.5"},
        {"(1/3)", "0.33333"},
        {"(2/3)", "0.66667"},
    };
    for (const auto &c : cases) {
        QString report = QStringLiteral("      b = x = ");
        EXPECT_EQ(EvaluateParameter(QString::fromUtf8(c.expr), d, report).toStdString(), c.value) << c.expr;
        EXPECT_EQ(report.toStdString(), std::string("      b = x = ") + c.value + "\r\n");
    }
    // A logarithm needs a factor in front of it: "(lgP)" reads as "(*10gP)".
    QString report;
    EXPECT_THROW(EvaluateParameter(QStringLiteral("(lgP)"), d, report), TCalcError);
}

TEST(UnitConversion, FirstNonZeroUnitIsTheSource)
{
    const struct {
        double in[3], out[3];
    } intensity[] = {
        {{100, 0, 0}, {100, 0.6, 36}},
        {{0, 1, 0}, {10000.0 / 60, 1, 60}},
        {{0, 0, 60}, {10000.0 / 60, 1, 60}},
        {{100, 5, 7}, {100, 0.6, 36}}, // stale values of the other units are overwritten
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto &c : intensity) {
        double v[3] = {c.in[0], c.in[1], c.in[2]};
        ConvertIntensityUnits(v[0], v[1], v[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(v[i], c.out[i]) << "intensity from " << c.in[0] << "," << c.in[1] << "," << c.in[2];
    }

    // Flow: L/s, then m³/h, then m³/s (not the order of the arguments).
    const struct {
        double in[3], out[3]; // L/s, m³/s, m³/h
    } flow[] = {
        {{1, 0, 0}, {1, 0.001, 3.6}},
        {{0, 0, 3.6}, {1, 0.001, 3.6}},
        {{0, 0.001, 0}, {1, 0.001, 3.6}},
        {{0, 5, 36}, {10, 0.01, 36}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto &c : flow) {
        double v[3] = {c.in[0], c.in[1], c.in[2]};
        ConvertFlowUnits(v[0], v[1], v[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(v[i], c.out[i]) << "flow from " << c.in[0] << "," << c.in[1] << "," << c.in[2];
    }
}

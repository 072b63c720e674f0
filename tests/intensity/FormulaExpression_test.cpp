/*
 * Checks how a catalogue formula record becomes a display text, an evaluator text and five panel
 * captions, how that text is evaluated for P and t, and how the value is stored as an intensity in
 * three units. Also covered: the report block, the interval formulas whose A, b and n are
 * themselves expressions of P and t, and PreparedFormula, which must give what building and
 * evaluating anew gives. buildFormulaExpression has to run before evaluateFormula, since it fills
 * the evaluation text that evaluateFormula reads.
 */
#include "intensity/FormulaExpression.h"

#include "common/CalcError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

namespace {

// All other fields keep their defaults. In the cases here the type's top hex digit picks lg (1) or
// ln (2), the next the style (1, 2, or 0 for none), the next the unit (1 L/s·ha, 2 mm/min, 3 mm/h,
// 0 none) and the last the q= or i= prefix.
FormulaRecord makeFormula(int32_t type, const char *a1, const char *c, const char *a1c, const char *b, const char *n)
{
    FormulaRecord f;
    f.type = type;
    f.a1 = QString::fromUtf8(a1);
    f.c = QString::fromUtf8(c);
    f.a1c = QString::fromUtf8(a1c);
    f.b = QString::fromUtf8(b);
    f.n = QString::fromUtf8(n);
    return f;
}

// The catalogue's commonest kind: q in L/s·ha, style 1, lg.
FormulaRecord style1Example() { return makeFormula(0x1111, "2001", "0.811", "", "8", "0.711"); }

// Builds and evaluates f for P and t, the way a calculation does, and returns q in L/s·ha.
double intensityOf(FormulaRecord f, double p = 5, double t = 5)
{
    // The record is taken by value, so building it writes the texts into the copy only.
    buildFormulaExpression(f);
    Intensity q;
    // The type tells which unit the evaluated number is in; the L/s·ha figure is read back from
    // the stored intensity.
    setIntensityFromValue(q, f.type, evaluateFormula(f, p, t));
    return q.lsha;
}

} // namespace

// A1 equal to "@", after trimming, marks a free fraction: c is the numerator and a1c the
// denominator, each bracketed in the evaluator text, and a denominator of "1" is dropped. A zero C
// removes the whole (1+C·lgP) factor in style 1, while style 2 keeps its bracket around A1 alone.
TEST(BuildFormulaExpression, TextsAndCaptionsOfEachCase)
{
    const struct {
        const char *what;
        FormulaRecord f;
        const char *display, *evaluation;
        FormulaCaptions captions;
    } cases[] = {
        {"style 1",
         style1Example(),
         "q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)",
         "2001*(1+0.811*(10gP))/(t+8)^(0.711)",
         {"q=", "2001(1+0.811lgP)", "(t+8)", "0.711", "(L/s.ha)"}},
        {"style 1, signed b",
         makeFormula(0x1111, "2001", "0.811", "", "-3", "0.711"),
         "q=2001(1+0.811lgP)/(t-3)^0.711 (L/s.ha)",
         "2001*(1+0.811*(10gP))/(t-3)^(0.711)",
         {"q=", "2001(1+0.811lgP)", "(t-3)", "0.711", "(L/s.ha)"}},
        {"style 1, zero C",
         makeFormula(0x1111, "1600", " 0 ", "", "5", "0.6"),
         "q=1600/(t+5)^0.6 (L/s.ha)",
         "1600/(t+5)^(0.6)",
         {"q=", "1600", "(t+5)", "0.6", "(L/s.ha)"}},
        {"style 1, ln, i in mm/h",
         makeFormula(0x2132, "2001", "0.811", "", "8", "0.711"),
         "i=2001(1+0.811lnP)/(t+8)^0.711 (mm/h)",
         "2001*(1+0.811*(egP))/(t+8)^(0.711)",
         {"i=", "2001(1+0.811lnP)", "(t+8)", "0.711", "(mm/h)"}},
        {"style 2",
         makeFormula(0x1222, "10.5", "", "8.7", "12", "0.8"),
         "i=(10.5+8.7lgP)/(t+12)^0.8 (mm/min)",
         "(10.5+8.7*(10gP))/(t+12)^(0.8)",
         {"i=", "10.5+8.7lgP", "(t+12)", "0.8", "(mm/min)"}},
        {"style 2, zero C",
         makeFormula(0x1222, "10.5", "", "0", "12", "0.8"),
         "i=(10.5)/(t+12)^0.8 (mm/min)",
         "(10.5)/(t+12)^(0.8)",
         {"i=", "10.5", "(t+12)", "0.8", "(mm/min)"}},
        {"free fraction",
         makeFormula(0x1111, " @ ", "2001(1+0.811lgP)", "(t+8)^0.711", "", ""),
         "q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)",
         "(2001*(1+0.811*(10gP)))/((t+8)^0.711)",
         {"q=", "2001(1+0.811lgP)", "(t+8)^0.711", "", "(L/s.ha)"}},
        {"free fraction, unit denominator",
         makeFormula(0x1111, "@", "2001(1+0.811lgP)/(t+8)^0.711", "1", "", ""),
         "q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)",
         "(2001*(1+0.811*(10gP))/(t+8)^0.711)",
         {"q=", "2001(1+0.811lgP)/(t+8)^0.711", "1", "", "(L/s.ha)"}},
        {"free fraction, lg of a bracket",
         makeFormula(0x1111, "@", "100(1+0.8lg(P+1))", "1", "", ""),
         "q=100(1+0.8lg(P+1)) (L/s.ha)",
         "(100*(1+0.8*10g(P+1)))",
         {"q=", "100(1+0.8lg(P+1))", "1", "", "(L/s.ha)"}},
        {"free fraction, ln",
         makeFormula(0x2111, "@", "2lnP+3ln(P+1)", "1", "", ""),
         "q=2lnP+3ln(P+1) (L/s.ha)",
         "(2*(egP)+3*eg(P+1))",
         {"q=", "2lnP+3ln(P+1)", "1", "", "(L/s.ha)"}},
        {"no style, no unit",
         makeFormula(0x1001, "2001", "0.811", "", "8", "0.711"),
         "q= ",
         "",
         {"q=", "", "", "", ""}},
    };
    for (const auto &c : cases) {
        // Copied because building writes the texts into the record it is given.
        FormulaRecord f = c.f;
        const FormulaCaptions got = buildFormulaExpression(f);
        EXPECT_EQ(f.displayText.toStdString(), c.display) << c.what;
        EXPECT_EQ(f.evaluationText.toStdString(), c.evaluation) << c.what;
        EXPECT_EQ(got.left, c.captions.left) << c.what;
        EXPECT_EQ(got.top, c.captions.top) << c.what;
        EXPECT_EQ(got.bottom1, c.captions.bottom1) << c.what;
        EXPECT_EQ(got.bottom2, c.captions.bottom2) << c.what;
        EXPECT_EQ(got.right, c.captions.right) << c.what;
    }
}

TEST(EvaluateFormula, RoofExampleInThreeUnitsAndItsReportBlock)
{
    FormulaRecord f = style1Example();
    f.source = QStringLiteral("某市暴雨强度公式编制报告");
    f.area = QStringLiteral("全市");
    f.title = QStringLiteral("P=1~10年");
    f.condition = QStringLiteral("P≥1|P<10");
    buildFormulaExpression(f);
    Intensity d;
    setIntensityFromValue(d, f.type, evaluateFormula(f, 5, 5));

    // Written with natural-log ratios and exp, so it does not share the evaluator's own lg and
    // power code.
    const double q = 2001 * (1 + 0.811 * std::log(5.0) / std::log(10.0)) / std::exp(0.711 * std::log(13.0));
    EXPECT_NEAR(d.lsha, q, 1e-9);
    EXPECT_NEAR(d.lsha, 506.13, 0.005);
    EXPECT_NEAR(d.mmMin, 3.037, 0.0005);
    EXPECT_NEAR(d.mmH, 182.2, 0.05);
    // After evaluation the evaluator text holds the numerals of P and t in place of the letters.
    EXPECT_EQ(f.evaluationText, QStringLiteral("2001*(1+0.811*(10g5))/(5+8)^(0.711)"));
    QString report = QStringLiteral("计算过程：\r\n");
    // The block writes the unit as L/(s·hm²) where the display text has (L/s.ha), and the title
    // shows as the applicable condition because a condition exists.
    appendFormulaBlock(f, report);
    EXPECT_EQ(report, QStringLiteral("计算过程：\r\n"
                                     "暴雨强度公式：\r\n"
                                     "      q=2001(1+0.811lgP)/(t+8)^0.711 (L/(s·hm²))\r\n"
                                     "      公式出处：某市暴雨强度公式编制报告\r\n"
                                     "      适用地区：全市\r\n"
                                     "      适用条件：P=1~10年\r\n"));
}

TEST(AppendFormulaBlock, LinesFollowTheirOwnFields)
{
    // A blank source, an empty area and a title with no condition each leave out their line.
    FormulaRecord f = style1Example();
    f.source = QStringLiteral("  ");
    f.title = QStringLiteral("有标题"); // shown only when a condition exists
    buildFormulaExpression(f);
    QString report;
    appendFormulaBlock(f, report);
    EXPECT_EQ(report, QStringLiteral("暴雨强度公式：\r\n      q=2001(1+0.811lgP)/(t+8)^0.711 (L/(s·hm²))\r\n"));
}

TEST(SetIntensityFromValue, ValueIsStoredInTheFormulasUnit)
{
    // i = 60 mm/h: L/s·ha uses 10000/60, not 167.
    Intensity d;
    // 0x1132 stores the value as mm/h and converts to the other two units.
    setIntensityFromValue(d, 0x1132, 60);
    EXPECT_EQ(d.mmH, 60);
    EXPECT_DOUBLE_EQ(d.mmMin, 1);
    EXPECT_DOUBLE_EQ(d.lsha, 60.0 / 3600 * 10000);

    // 2 mm/min is 120 mm/h and 2/60 mm/s × 10000 = 333.33 L/s·ha.
    setIntensityFromValue(d, 0x1122, 2);
    EXPECT_EQ(d.mmMin, 2);
    EXPECT_DOUBLE_EQ(d.mmH, 120);
    EXPECT_DOUBLE_EQ(d.lsha, 2.0 / 60 * 10000);

    // Without a unit the value is dropped and the last intensity stays.
    setIntensityFromValue(d, 0x1101, 999);
    EXPECT_DOUBLE_EQ(d.lsha, 2.0 / 60 * 10000);
    EXPECT_DOUBLE_EQ(d.mmH, 120);
}

TEST(EvaluateFormula, FreeFractionWithANumberBeforeTheLogarithmMultiplies)
{
    // All three spellings of the same formula must give exactly the same double, not merely a near
    // one.
    const double style1 = intensityOf(style1Example());
    EXPECT_NEAR(style1, 506.13, 0.005);
    EXPECT_DOUBLE_EQ(intensityOf(makeFormula(0x1111, "@", "2001(1+0.811lgP)", "(t+8)^0.711", "", "")), style1);
    EXPECT_DOUBLE_EQ(intensityOf(makeFormula(0x1111, "@", "2001(1+0.811lgP)/(t+8)^0.711", "1", "", "")), style1);
    // lg of a bracket: the 0.8 must not merge with the base into "0.810".
    EXPECT_NEAR(intensityOf(makeFormula(0x1111, "@", "100(1+0.8lg(P+5))", "1", "", "")), 180, 1e-9);
}

// The evaluator's message leaves evaluateFormula unchanged, and an empty evaluator text, from a
// record with no style, fails as an invalid expression.
TEST(EvaluateFormula, EvaluatorErrorsLeaveWithTheirMessage)
{
    FormulaRecord unknown = makeFormula(0x1111, "2001", "0.811", "", "8", "0.7x");
    buildFormulaExpression(unknown);
    try {
        evaluateFormula(unknown, 5, 5);
        ADD_FAILURE() << "an unknown name was evaluated";
    } catch (const CalcError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("无法识别的数值!"));
    }

    FormulaRecord noStyle = makeFormula(0x1011, "2001", "0.811", "", "8", "0.711");
    buildFormulaExpression(noStyle);
    try {
        evaluateFormula(noStyle, 5, 5);
        ADD_FAILURE() << "an empty evaluation text was evaluated";
    } catch (const CalcError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("无效的表达式"));
    }
}

// The arguments are P = 10 and t = 5: 18 + 13.5·lg10 = 31.5, 2 + 5 = 7 and 0.5 + 0.01·ln10 =
// 0.52303 with ln to base 2.71828. Values go into the scratch record as five-decimal texts; c and
// the title are copied, the id is cleared and the catalogue keeps its expressions.
TEST(EvaluateParameterExpressions, EvaluatesIntoTheScratchFormulaAndReports)
{
    FormulaRecord catalogue = makeFormula(0x1111, "(18+13.5lgP)", "0", "", "(2+t)", "(0.5+0.01lnP)");
    catalogue.id = QStringLiteral("42");
    catalogue.title = QStringLiteral("区间公式");
    FormulaRecord scratch;
    QString report;

    const FormulaRecord *current = evaluateParameterExpressions(&catalogue, scratch, 10, 5, report);

    ASSERT_EQ(current, &scratch);
    EXPECT_EQ(report, QStringLiteral("区间变量计算：\r\n"
                                     "      167A = (18+13.5lgP) = 31.5\r\n"
                                     "      b = (2+t) = 7\r\n"
                                     "      n = (0.5+0.01lnP) = 0.52303\r\n"));
    EXPECT_EQ(scratch.a1, QStringLiteral("31.5"));
    EXPECT_EQ(scratch.c, QStringLiteral("0"));
    EXPECT_EQ(scratch.b, QStringLiteral("7"));
    EXPECT_EQ(scratch.title, QStringLiteral("区间公式"));
    EXPECT_TRUE(scratch.id.isEmpty());
    EXPECT_EQ(catalogue.a1, QStringLiteral("(18+13.5lgP)")); // the catalogue keeps its expressions
}

// One of A1, b or n without a bracket is enough here for the record to be returned as it is, with
// nothing reported.
TEST(EvaluateParameterExpressions, LeavesOrdinaryFormulasAlone)
{
    const FormulaRecord cases[] = {
        makeFormula(0x1111, "(18+13.5lgP)", "0", "", "8", "(0.7)"), // b without a bracket
        makeFormula(0x1111, "2001", "0.811", "", "(8)", "(0.711)"),
        style1Example(),
    };
    for (const auto &c : cases) {
        FormulaRecord f = c;
        FormulaRecord scratch;
        QString report;
        EXPECT_EQ(evaluateParameterExpressions(&f, scratch, 5, 5, report), &f) << f.a1.toStdString();
        EXPECT_TRUE(report.isEmpty());
    }
    FormulaRecord scratch;
    QString report;
    // No record in gives no record out.
    EXPECT_EQ(evaluateParameterExpressions(nullptr, scratch, 5, 5, report), nullptr);
}

TEST(EvaluateParameterExpressions, IntervalFormulaWithNaturalLogarithmsEndToEnd)
{
    FormulaRecord catalogue = makeFormula(0x2111, "167*(56.414+21.398ln(P-0.509))", "0", "",
                                          "(24.898+4.496ln(P-0.836))", "(0.934-0.004ln(P-0.099))");
    FormulaRecord scratch;
    QString report;

    // The returned pointer is the scratch record, so it is the copy that gets built and evaluated.
    FormulaRecord *current = evaluateParameterExpressions(&catalogue, scratch, 5, 10, report);
    buildFormulaExpression(*current);
    Intensity d;
    setIntensityFromValue(d, current->type, evaluateFormula(*current, 5, 10));
    appendFormulaBlock(*current, report);

    // The parameters go on as their five-decimal texts.
    auto ln = [](double x) { return std::log(x) / std::log(2.71828); };
    // Each parameter is rounded to five decimals before use, because that is the text handed on;
    // ln uses base 2.71828 to match the evaluator.
    const double a = std::round(167 * (56.414 + 21.398 * ln(5 - 0.509)) * 1e5) / 1e5;
    const double b = std::round((24.898 + 4.496 * ln(5 - 0.836)) * 1e5) / 1e5;
    const double n = std::round((0.934 - 0.004 * ln(5 - 0.099)) * 1e5) / 1e5;
    EXPECT_NEAR(d.lsha, a / std::pow(10 + b, n), 1e-9);
    EXPECT_NEAR(d.lsha, 468.59, 0.01);
    EXPECT_TRUE(report.startsWith(QStringLiteral("区间变量计算：\r\n      167A = 167*(56.414+21.398ln(P-0.509)) = ")));
    EXPECT_TRUE(report.contains(QStringLiteral("暴雨强度公式：\r\n      q=")));
}

// Called with P = 10 and t = 0.5: lg and ln are read whatever their case, (P+t) gives 10.5, and
// 10·ln10 to base 2.71828 gives 23.02587. The result, rounded to five decimals, is returned and
// also appended with CRLF to the report.
TEST(EvaluateParameter, ReadsDisplayNotation)
{
    const struct {
        const char *expr;
        const char *value;
    } cases[] = {
        {"(18+13.5lgP)", "31.5"}, {"(18+13.5LGp)", "31.5"}, {"(10lnP)", "23.02587"},
        {"(P+t)", "10.5"},        {"(1/3)", "0.33333"},     {"(2/3)", "0.66667"},
    };
    for (const auto &c : cases) {
        QString report = QStringLiteral("      b = x = ");
        EXPECT_EQ(evaluateParameter(QString::fromUtf8(c.expr), 10, 0.5, report).toStdString(), c.value) << c.expr;
        EXPECT_EQ(report.toStdString(), std::string("      b = x = ") + c.value + "\r\n");
    }
    // A logarithm needs a factor in front of it: "(lgP)" reads as "(*10gP)".
    QString report;
    EXPECT_THROW(evaluateParameter(QStringLiteral("(lgP)"), 10, 0.5, report), CalcError);
}

// A formula prepared once gives each P and t what building and evaluating it anew gives: the
// same texts and captions, the same value or the same message; an edited parameter is no longer
// what it was built from.
TEST(PreparedFormula, GivesWhatBuildingAndEvaluatingGives)
{
    // The list includes a record with an unknown name and one with no style, so errors must match
    // as well as values.
    const FormulaRecord formulas[] = {
        style1Example(),
        makeFormula(0x2232, "1600", "", "0.7", "5", "0.6"),                  // style 2, ln, i in mm/h
        makeFormula(0x1211, "2001", "", "-0.5", "8", "0.711"),               // a sign after an operator
        makeFormula(0x1111, "@", "2001(1+0.811lgP)", "(t+8)^0.711", "", ""), // free fraction
        makeFormula(0x1111, "2001", "0.811", "", "8", "0.7x"),               // unknown name
        makeFormula(0x1011, "2001", "0.811", "", "8", "0.711"),              // no style: nothing to evaluate
    };
    // Negative and zero t, and a t with more digits than a double holds, check that P and t reach
    // the evaluator just as the fresh build would put them.
    const std::pair<double, double> points[] = {{5, 5}, {3, 17.3456789012345678}, {0.5, 120}, {2, -10}, {1, 0}};
    for (const FormulaRecord &formula : formulas) {
        const PreparedFormula prepared(formula);
        ASSERT_TRUE(prepared.builtFrom(formula)) << formula.n.toStdString();
        for (const auto &[p, t] : points) {
            // Separate copies: one is filled by the prepared build, the other by building anew, so
            // neither affects the other.
            FormulaRecord built = formula, fresh = formula;
            const FormulaCaptions got = prepared.build(built);
            const FormulaCaptions expected = buildFormulaExpression(fresh);
            EXPECT_EQ(built.displayText, fresh.displayText);
            EXPECT_EQ(built.evaluationText, fresh.evaluationText);
            EXPECT_EQ(std::tuple(got.left, got.top, got.bottom1, got.bottom2, got.right),
                      std::tuple(expected.left, expected.top, expected.bottom1, expected.bottom2, expected.right));
            auto outcome = [](const std::function<double()> &evaluate) {
                try {
                    return std::pair{std::optional<double>(evaluate()), QString()};
                } catch (const CalcError &e) {
                    return std::pair{std::optional<double>(), e.message()};
                }
            };
            // Evaluated after buildFormulaExpression has filled the fresh copy's text.
            const auto want = outcome([&] { return evaluateFormula(fresh, p, t); });
            EXPECT_EQ(outcome([&] { return prepared.evaluate(p, t); }), want)
                << fresh.displayText.toStdString() << " at P=" << p << ", t=" << t << ": " << want.second.toStdString();
        }
        // Appending a digit to b makes the record differ from the one prepared, so builtFrom must
        // turn false.
        FormulaRecord edited = formula;
        edited.b += QLatin1Char('1');
        EXPECT_FALSE(prepared.builtFrom(edited));
    }
}

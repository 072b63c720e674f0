/*
 * Helpers that decide how a city with several formulas gets its intensity: the first formula whose
 * conditions hold, the neighbouring pair for a return period, the formula interpolated between
 * them, and a tabulated value in L/s·ha. List order decides both the first match and the
 * neighbours.
 */
#include "intensity/Strategies.h"

#include "catalogue/Catalogue.h"
#include "catalogue/FormulaCondition.h"
#include "common/CalcError.h"
#include "common/NumberText.h"

namespace {

// Straight line through (p1, lower) and (p2, upper), read at p: p1 = 2, p2 = 5, lower 10, upper 16
// and p = 3 give 10 + 6 / 3 × 1 = 12. Equal periods throw rather than divide by zero.
QString interpolateParameter(double p1, double p2, double p, double lower, double upper)
{
    if (p2 == p1)
        throw CalcError(QStringLiteral("用于插值的两个公式重现期相同（P=%1），无法插值").arg(decimalText(p1)),
                        ErrorKind::ZeroDivide);
    return formatMaxDecimals(lower + (upper - lower) / (p2 - p1) * (p - p1), 5);
}

} // namespace

int formulaMeetingConditions(const std::vector<FormulaRecord> &formulas, double returnPeriod, double duration)
{
    for (size_t i = 0; i < formulas.size(); ++i)
        if (FormulaCondition::parse(formulas[i].condition).isMetBy(returnPeriod, duration))
            return int(i);
    return -1;
}

std::optional<InterpolationPair> interpolationPair(const std::vector<FormulaRecord> &formulas, double p)
{
    const int count = int(formulas.size());
    if (count < 2)
        return std::nullopt;
    auto pk = [&](int k) { return conditionReturnPeriod(formulas[k].condition); };
    // The comparisons are strict. With P=1, P=2, P=5, p = 3 gives indices 1 and 2. But p = 2
    // matches no pair here and neither outside test below, so it yields none.
    for (int i = 0; i + 1 < count; ++i)
        if (pk(i) < p && p < pk(i + 1))
            return InterpolationPair{i, i + 1};
    if (p < pk(0))
        return InterpolationPair{0, 1};
    if (p > pk(count - 1))
        return InterpolationPair{count - 2, count - 1};
    return std::nullopt;
}

FormulaRecord interpolatedFormula(const FormulaRecord &lower, const FormulaRecord &upper, double p)
{
    FormulaRecord s;
    s.type = lower.type;
    s.c = lower.c;
    s.source = lower.source;
    s.area = lower.area;
    s.title = QStringLiteral("P=%1").arg(formatG(p));
    s.condition = s.title;
    s.range = applicabilityRange(s.title, s.condition);
    const double p1 = conditionReturnPeriod(lower.condition);
    const double p2 = conditionReturnPeriod(upper.condition);
    s.a1 = interpolateParameter(p1, p2, p, numberFromText(lower.a1), numberFromText(upper.a1));
    s.b = interpolateParameter(p1, p2, p, numberFromText(lower.b), numberFromText(upper.b));
    s.n = interpolateParameter(p1, p2, p, numberFromText(lower.n), numberFromText(upper.n));
    // a style-2 formula needs A1C too; a stale value from an earlier formula would be wrong
    double l = 0, u = 0;
    // When A1C does not parse on either side, it is copied as text from the lower formula instead
    // of being interpolated.
    if (parseNumber(lower.a1c, l) && parseNumber(upper.a1c, u))
        s.a1c = interpolateParameter(p1, p2, p, l, u);
    else
        s.a1c = lower.a1c;
    return s;
}

double tabulatedIntensityLsha(const TabulatedIntensity &row)
{
    const int unit = formulaUnitField(row.type);
    // Code 2 values are multiplied by 1/0.006 ≈ 166.7, so 1.2 gives 200; code 3 values by a
    // sixtieth of that, so 72 gives 200. Other codes pass unchanged.
    return unit == 2 ? row.value / 0.006 : unit == 3 ? row.value / 0.006 / 60 : row.value;
}

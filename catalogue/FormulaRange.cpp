/*
 * Works out the P and t ranges a formula applies to from two sources. The first is its title, read
 * with patterns for the ways titles write bounds; the second is its condition, read through
 * FormulaCondition. Title reading runs three patterns from the longest form to the shortest,
 * blanking each match so its parts are not read again, and marks a variable unclear when it is
 * named more than once or cannot be read. Condition ranges narrow one bound per item, and an empty
 * result gives no range. applicabilityRange returns both ranges side by side.
 */
#include "catalogue/FormulaRange.h"

#include "catalogue/FormulaCondition.h"
#include "common/NumberText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

enum class Variable { ReturnPeriod, Duration };

// Below by more than a relative tolerance: for bound 180, x must be under 180 − 1.8e-7, while
// bounds under 1 in size use an absolute 1e-9.
bool tolerantlyBelow(double x, double bound) { return x < bound - 1e-9 * std::max(1.0, std::fabs(bound)); }

// ---------------------------------------------------------------- titles

// Operators as titles write them, full-width and look-alike forms included.
const QString kLess = QStringLiteral("(?:<=|≤|≦|<|＜|‹)");
const QString kAny = QStringLiteral("(?:<=|>=|≤|≦|≥|≧|<|＜|‹|>|＞|›|=|＝)");
const QString kNumber = QStringLiteral("(\\d+(?:\\.\\d+)?)");
const QString kUnit = QStringLiteral("(年|a|min|分钟|分|h|小时)?");
const QString kVariable = QStringLiteral("(?<![A-Za-z0-9.])([PpTt])");

// "1≤P≤10年", "180<t≤1440min"
const QRegularExpression &betweenPattern()
{
    // Captures: 1 lower number, 2 its unit, 3 first operator, 4 the letter, 5 second operator, 6
    // upper number, 7 upper unit. Only less-than operators are allowed, so a range written with >
    // is left to singlePattern.
    static const QRegularExpression re(QStringLiteral("(?<![A-Za-z0-9.])") + kNumber + QStringLiteral("\\s*") + kUnit +
                                       QStringLiteral("\\s*(") + kLess + QStringLiteral(")\\s*([PpTt])\\s*(") + kLess +
                                       QStringLiteral(")\\s*") + kNumber + kUnit);
    return re;
}

// "P=1~10年", "t=5~1440min", "P=2~100a"
const QRegularExpression &spanPattern()
{
    // Captures: 1 letter, 2 lower number, 3 its unit, 4 upper number, 5 upper unit; both ends are
    // inclusive.
    static const QRegularExpression re(kVariable + QStringLiteral("\\s*[=＝]\\s*") + kNumber + QStringLiteral("\\s*") +
                                       kUnit + QStringLiteral("\\s*(?:~|～|〜|-|－|—|–|至)\\s*") + kNumber + kUnit);
    return re;
}

// "t≤180min", "P=1年", "P≥2"
const QRegularExpression &singlePattern()
{
    // Captures: 1 letter, 2 operator, 3 number, 4 unit.
    static const QRegularExpression re(kVariable + QStringLiteral("\\s*(") + kAny + QStringLiteral(")\\s*") + kNumber +
                                       kUnit);
    return re;
}

Variable variableOf(const QString &letter)
{
    return letter.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0 ? Variable::ReturnPeriod : Variable::Duration;
}

// Minutes or years per unit of the text; none for a unit that does not belong to the variable.
std::optional<double> unitFactor(Variable v, const QString &unit)
{
    // Hours convert to minutes with factor 60. A unit of the other variable, such as "h" after P,
    // gives none, which makes the reading unreadable.
    if (unit.isEmpty())
        return 1.0;
    if (v == Variable::ReturnPeriod)
        return unit == QStringLiteral("年") || unit == QLatin1String("a") ? std::optional<double>(1.0) : std::nullopt;
    if (unit == QLatin1String("min") || unit == QStringLiteral("分钟") || unit == QStringLiteral("分"))
        return 1.0;
    if (unit == QLatin1String("h") || unit == QStringLiteral("小时"))
        return 60.0;
    return std::nullopt;
}

// What follows a range must end it: a word going on ("5years", "5月") or a list going on
// ("P=1、2、5年") means the range was not what was read.
bool endsCleanly(const QString &text, qsizetype end, const QString &unit)
{
    if (end < text.size()) {
        const QChar next = text[end];
        // With no unit, any following letter breaks the range, Chinese included, so "P=5月" fails.
        // With an ASCII unit only an ASCII letter does: "t≤5hours" reads the unit "h", then fails
        // on "o". A Chinese unit may be followed by any text.
        if (unit.isEmpty() && next.isLetter())
            return false;
        if (!unit.isEmpty() && unit[0].unicode() < 0x80 && next.unicode() < 0x80 && next.isLetter())
            return false;
    }
    static const QRegularExpression listGoesOn(QStringLiteral("^\\s*[、,，/;；]\\s*\\d"));
    return !listGoesOn.match(QStringView(text).mid(end)).hasMatch();
}

bool isStrict(const QString &op)
{
    static const QStringList strict = {QStringLiteral("<"),  QStringLiteral(">"), QStringLiteral("＜"),
                                       QStringLiteral("＞"), QStringLiteral("‹"), QStringLiteral("›")};
    return strict.contains(op);
}

bool isUpperBound(const QString &op)
{
    static const QStringList upper = {QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("≤"),
                                      QStringLiteral("≦"), QStringLiteral("＜"), QStringLiteral("‹")};
    return upper.contains(op);
}

bool isEquality(const QString &op) { return op == QLatin1String("=") || op == QStringLiteral("＝"); }

double number(const QString &text)
{
    double x = 0;
    parseNumber(text, x); // the patterns let only digits with one "." through
    return x;
}

// The last unit written applies to the whole range ("5~1440min"); a unit at the lower number
// too must be the same.
std::optional<double> rangeFactor(Variable v, const QString &lowerUnit, const QString &upperUnit)
{
    const std::optional<double> upper = unitFactor(v, upperUnit);
    if (!upper || lowerUnit.isEmpty())
        return upper;
    const std::optional<double> lower = unitFactor(v, lowerUnit);
    // Units compare by factor, so "60分~180min" passes but "60min~3h" gives none.
    return lower && *lower == *upper ? lower : std::nullopt;
}

struct TitleReading {
    Variable variable;
    std::optional<ValueRange> range; // none: named, but not readable
};

std::optional<ValueRange> closedRange(RangeBound lower, RangeBound upper)
{
    // A reversed pair such as 10≤P≤1 is named but unreadable.
    if (tolerantlyBelow(upper.value, lower.value))
        return std::nullopt;
    return ValueRange{lower, upper};
}

QList<TitleReading> readTitle(const QString &title)
{
    QList<TitleReading> readings;
    QString rest = title; // matched spans are blanked, so a shorter form never reads a part again
    auto take = [&](const QRegularExpressionMatch &m, Variable v, std::optional<ValueRange> range,
                    const QString &unit) {
        readings.append({v, endsCleanly(rest, m.capturedEnd(), unit) ? range : std::nullopt});
        // The blank has the same length, so positions in rest stay aligned with the title for
        // endsCleanly and for the later passes.
        rest.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), QLatin1Char(' ')));
    };

    for (auto it = betweenPattern().globalMatch(title); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const Variable v = variableOf(m.captured(4));
        std::optional<ValueRange> range;
        if (const std::optional<double> f = rangeFactor(v, m.captured(2), m.captured(7)))
            range = closedRange({number(m.captured(1)) * *f, !isStrict(m.captured(3))},
                                {number(m.captured(6)) * *f, !isStrict(m.captured(5))});
        take(m, v, range, m.captured(7));
    }
    // Later passes match on rest, where earlier matches are blanked, so "1≤P≤10年" is not read a
    // second time as "P≤10年".
    for (auto it = spanPattern().globalMatch(QString(rest)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const Variable v = variableOf(m.captured(1));
        std::optional<ValueRange> range;
        if (const std::optional<double> f = rangeFactor(v, m.captured(3), m.captured(5)))
            range = closedRange({number(m.captured(2)) * *f, true}, {number(m.captured(4)) * *f, true});
        take(m, v, range, m.captured(5));
    }
    for (auto it = singlePattern().globalMatch(QString(rest)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const Variable v = variableOf(m.captured(1));
        std::optional<ValueRange> range;
        if (const std::optional<double> f = unitFactor(v, m.captured(4))) {
            const QString op = m.captured(2);
            const RangeBound bound{number(m.captured(3)) * *f, !isStrict(op)};
            range = ValueRange{};
            // Equality fixes both ends at the number; an upper operator sets only the upper end;
            // any other operator (> ≥ and their look-alikes) sets only the lower end.
            if (isEquality(op))
                range = ValueRange{bound, bound};
            else if (isUpperBound(op))
                range->upper = bound;
            else
                range->lower = bound;
        }
        take(m, v, range, m.captured(4));
    }
    return readings;
}

// ---------------------------------------------------------------- conditions

// Narrows the range by one bound; the tighter bound wins, and at the same value the exclusive one.
void narrowLower(ValueRange &r, RangeBound b)
{
    // E.g. P≥2 then P>2 gives lower bound 2 exclusive, while P≥3 then P≥2 keeps 3.
    if (!r.lower || b.value > r.lower->value || (b.value == r.lower->value && !b.inclusive))
        r.lower = b;
}

void narrowUpper(ValueRange &r, RangeBound b)
{
    if (!r.upper || b.value < r.upper->value || (b.value == r.upper->value && !b.inclusive))
        r.upper = b;
}

bool isEmptyRange(const ValueRange &r)
{
    if (!r.lower || !r.upper)
        return false;
    // Equal values make an empty range only when either end is exclusive: P≥5|P<5 is empty, P=5 is
    // not.
    if (r.lower->value != r.upper->value)
        return r.lower->value > r.upper->value;
    return !r.lower->inclusive || !r.upper->inclusive;
}

} // namespace

bool ValueRange::admits(double x) const
{
    // Each end is tested through tolerantlyBelow, so an x a hair outside a bound still passes.
    if (lower && tolerantlyBelow(x, lower->value))
        return false;
    if (upper && tolerantlyBelow(upper->value, x))
        return false;
    return true;
}

QString ValueRange::text(const QString &symbol) const
{
    // Equal values print as "P=5". Otherwise a lower-only range prints as "P≥2", a closed one as
    // "1≤P<10", an upper-only one as "P≤180", and one with no ends as the bare symbol.
    if (lower && upper && lower->value == upper->value)
        return symbol + QLatin1Char('=') + formatG(lower->value);
    QString s;
    if (lower && upper)
        s = formatG(lower->value) + (lower->inclusive ? QStringLiteral("≤") : QStringLiteral("<")) + symbol;
    else if (lower)
        return symbol + (lower->inclusive ? QStringLiteral("≥") : QStringLiteral(">")) + formatG(lower->value);
    else
        s = symbol;
    if (upper)
        s += (upper->inclusive ? QStringLiteral("≤") : QStringLiteral("<")) + formatG(upper->value);
    return s;
}

FormulaRange rangeFromTitle(const QString &title)
{
    const QList<TitleReading> readings = readTitle(title);
    FormulaRange range;
    for (const Variable v : {Variable::ReturnPeriod, Variable::Duration}) {
        std::optional<ValueRange> only;
        int named = 0;
        for (const TitleReading &r : readings)
            if (r.variable == v) {
                ++named;
                only = r.range;
            }
        if (named == 0)
            continue;
        // named twice, which one is meant is unclear
        const bool unclear = named > 1 || !only;
        (v == Variable::ReturnPeriod ? range.returnPeriodUnclear : range.durationUnclear) = unclear;
        // Only a single readable reading sets the range. E.g. "P=1年 P=2年" marks P unclear and
        // leaves its range empty; a variable never named keeps both its range and its flag unset.
        if (!unclear)
            (v == Variable::ReturnPeriod ? range.returnPeriod : range.duration) = only;
    }
    return range;
}

namespace {

// The ranges the readable items of a condition bound, each narrowed by every item on it.
struct ConditionRanges {
    ValueRange p, t;
    bool hasP = false, hasT = false;
};

std::optional<ConditionRanges> conditionRanges(const QString &condition)
{
    const FormulaCondition c = FormulaCondition::parse(condition);
    if (!c.isReadable())
        return std::nullopt;
    ConditionRanges out;
    for (const ConditionItem &item : c.items) {
        const double value = *item.bound;
        // An infinite or NaN bound makes the whole condition give no range.
        if (!std::isfinite(value))
            return std::nullopt;
        const bool period = *item.variable == ConditionItem::Variable::ReturnPeriod;
        ValueRange &r = period ? out.p : out.t;
        (period ? out.hasP : out.hasT) = true;
        switch (*item.comparison) {
        case ConditionItem::Comparison::Equal:
            narrowLower(r, {value, true});
            narrowUpper(r, {value, true});
            break;
        case ConditionItem::Comparison::Above:
        case ConditionItem::Comparison::AtLeast:
            narrowLower(r, {value, *item.comparison == ConditionItem::Comparison::AtLeast});
            break;
        case ConditionItem::Comparison::Below:
        case ConditionItem::Comparison::AtMost:
            narrowUpper(r, {value, *item.comparison == ConditionItem::Comparison::AtMost});
            break;
        }
    }
    return out;
}

} // namespace

FormulaRange rangeFromConditions(const QString &condition)
{
    const std::optional<ConditionRanges> r = conditionRanges(condition);
    // Any unreadable item, or a named variable whose items contradict, gives a FormulaRange with
    // no ranges at all.
    if (!r || (r->hasP && isEmptyRange(r->p)) || (r->hasT && isEmptyRange(r->t)))
        return {};
    FormulaRange range;
    if (r->hasP)
        range.returnPeriod = r->p;
    if (r->hasT)
        range.duration = r->t;
    return range;
}

QString emptyConditionVariable(const QString &condition)
{
    std::optional<ConditionRanges> r = conditionRanges(condition);
    if (!r)
        return {};
    // P and t are positive: "P≤0" holds for no storm either
    for (ValueRange *range : {&r->p, &r->t})
        narrowLower(*range, {0, false});
    // Both ranges were narrowed, but only a named variable is reported, P before t. E.g. for "P≤0"
    // the added lower bound 0 exclusive meets upper 0 inclusive, an empty range, so the result is
    // "P".
    if (r->hasP && isEmptyRange(r->p))
        return QStringLiteral("P");
    if (r->hasT && isEmptyRange(r->t))
        return QStringLiteral("t");
    return {};
}

ApplicabilityRange applicabilityRange(const QString &title, const QString &condition)
{
    return {rangeFromTitle(title), rangeFromConditions(condition)};
}

#pragma once
// The return periods and durations a storm-intensity formula was published for, as its title
// states them ("P=1~10年区间公式(2022,t≤180min)", "1≤P≤10年分公式", "P=2~100a") and as its
// selection conditions do ("P≥1|P<10|T≤180"). What cannot be read plainly is left unstated:
// a range read wrongly would warn about a sound calculation.
#include <QString>
#include <optional>

struct RangeBound {
    double value = 0;
    bool inclusive = true;
    bool operator==(const RangeBound &) const = default;
};

// A range of one variable; a missing bound is open.
struct ValueRange {
    std::optional<RangeBound> lower, upper;

    // False only when x lies clearly beyond a bound. A value on an exclusive bound counts as
    // inside: the formula is continuous there, and rounding must not raise a warning.
    bool admits(double x) const;
    // "1≤P≤10", "180<t≤1440", "P=1", "t≤180" with the given symbol.
    QString text(const QString &symbol) const;
    bool operator==(const ValueRange &) const = default;
};

struct FormulaRange {
    std::optional<ValueRange> returnPeriod; // 重现期 P, years
    std::optional<ValueRange> duration;     // 降雨历时 t, minutes
    // Named, but not readable (or named twice): the source says something we cannot check.
    bool returnPeriodUnclear = false;
    bool durationUnclear = false;
};

// The ranges a title names. A variable named twice, or with a unit that is not years (P) or
// minutes/hours (t), stays unstated.
FormulaRange rangeFromTitle(const QString &title);

// The ranges the condition items bound; all unstated when an item cannot be read or the items
// contradict each other.
FormulaRange rangeFromConditions(const QString &condition);

// The variable, "P" or "t", whose condition items no positive value meets (P≥10|P≤5, T<0), so
// that the formula would never be chosen; empty when each variable can meet its items or the
// condition cannot be read.
QString emptyConditionVariable(const QString &condition);

// The range of a formula as the range warnings read it, worked out once when the record is made
// (from the catalogue, the custom formula lines, or by interpolation), not on every calculation.
struct ApplicabilityRange {
    FormulaRange title;      // as the title, which the user reads in the list, names it
    FormulaRange conditions; // as the condition items bound it
};

ApplicabilityRange applicabilityRange(const QString &title, const QString &condition);

#pragma once
// The condition of a formula: "|"-separated items such as P≥2|P<10|T≤180 that P and t must all
// meet for the formula to be chosen. Each item is P or T (either case), one of = > ≥ < ≤ (single
// characters), then a number running to the item's end. This is the one reading of that text:
// the calculation's choice, the picture, the range warnings and the return-period list use it.
#include <QString>
#include <optional>
#include <vector>

struct ConditionItem {
    enum class Variable { ReturnPeriod, Duration }; // 重现期 P, 降雨历时 t
    enum class Comparison { Equal, Above, AtLeast, Below, AtMost };

    QString text;                // as written
    std::optional<double> bound; // the number after the first two characters
    std::optional<Variable> variable;
    std::optional<Comparison> comparison;

    bool isReadable() const { return bound && variable && comparison; }
    // False for an item that is not readable: it never holds.
    bool holds(double returnPeriod, double duration) const;
    // "P≥1", "t≤180": the variable as designers write it and the bound in general number form;
    // an unreadable item as written, trimmed.
    QString readableText() const;
};

struct FormulaCondition {
    std::vector<ConditionItem> items; // none for an empty condition

    static FormulaCondition parse(const QString &text);

    bool isReadable() const;
    // Whether every item holds for P and t: an empty condition always fits. An item whose number
    // cannot be read stops the calculation with a CalcError, as any unreadable number does.
    bool isMetBy(double returnPeriod, double duration) const;
};

// The return period a formula of one P is made for, its condition being the one item "P=5":
// interpolation and the fixed return-period list read it. CalcError for any condition of
// another shape whose number cannot be read.
double conditionReturnPeriod(const QString &condition);

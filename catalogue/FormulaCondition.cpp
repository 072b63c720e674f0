/*
 * Parses a formula's condition text into items and evaluates them. Each item keeps its text and,
 * separately, an optional bound, variable and comparison, so a partly readable item is kept rather
 * than rejected. Evaluation, display and the return-period lookup all work from these items.
 */
#include "catalogue/FormulaCondition.h"

#include "common/NumberText.h"

#include <QStringList>

namespace {

using Variable = ConditionItem::Variable;
using Comparison = ConditionItem::Comparison;

std::optional<Comparison> comparisonOf(QChar c)
{
    switch (c.unicode()) {
    case u'=':
        return Comparison::Equal;
    case u'>':
        return Comparison::Above;
    case u'≥':
        return Comparison::AtLeast;
    case u'<':
        return Comparison::Below;
    case u'≤':
        return Comparison::AtMost;
    default:
        return std::nullopt;
    }
}

QChar signOf(Comparison c)
{
    switch (c) {
    case Comparison::Equal:
        return u'=';
    case Comparison::Above:
        return u'>';
    case Comparison::AtLeast:
        return u'≥';
    case Comparison::Below:
        return u'<';
    case Comparison::AtMost:
        break;
    }
    return u'≤';
}

// Reads by position after upper-casing: character 0 picks P or T, character 1 the comparison, and
// the rest the number. E.g. "t≤180" gives Duration, AtMost, 180; "PX5" gets a bound and a variable
// but no comparison, so it is unreadable.
ConditionItem parseItem(const QString &text)
{
    ConditionItem item;
    item.text = text;
    const QString u = text.toUpper();
    double number = 0;
    if (parseNumber(u.mid(2), number))
        item.bound = number;
    if (u.size() >= 2) {
        if (u[0] == u'P')
            item.variable = Variable::ReturnPeriod;
        else if (u[0] == u'T')
            item.variable = Variable::Duration;
        item.comparison = comparisonOf(u[1]);
    }
    return item;
}

} // namespace

bool ConditionItem::holds(double returnPeriod, double duration) const
{
    if (!isReadable())
        return false;
    const double x = *variable == Variable::ReturnPeriod ? returnPeriod : duration;
    const double b = *bound;
    switch (*comparison) {
    case Comparison::Equal:
        return x == b;
    case Comparison::Above:
        return x > b;
    case Comparison::AtLeast:
        return x >= b;
    case Comparison::Below:
        return x < b;
    case Comparison::AtMost:
        break;
    }
    return x <= b;
}

QString ConditionItem::readableText() const
{
    if (!isReadable())
        return text.trimmed();
    return QString(*variable == Variable::ReturnPeriod ? u'P' : u't') + signOf(*comparison) + generalNumberText(*bound);
}

FormulaCondition FormulaCondition::parse(const QString &text)
{
    FormulaCondition c;
    if (text.isEmpty())
        return c;
    for (const QString &item : text.split(u'|'))
        c.items.push_back(parseItem(item));
    return c;
}

bool FormulaCondition::isReadable() const
{
    for (const ConditionItem &item : items)
        if (!item.isReadable())
            return false;
    return true;
}

bool FormulaCondition::isMetBy(double returnPeriod, double duration) const
{
    bool met = true;
    for (const ConditionItem &item : items) {
        // Only a missing bound throws. An item with a bound but an unknown letter or sign just
        // fails to hold, which makes the condition unmet.
        if (!item.bound)
            numberFromText(item.text.toUpper().mid(2)); // throws, naming the text
        met = met && item.holds(returnPeriod, duration);
    }
    return met;
}

double conditionReturnPeriod(const QString &condition)
{
    const FormulaCondition c = FormulaCondition::parse(condition);
    // A single item with a number returns that number whatever its letter or sign, so "P=5" gives
    // 5. Any other text is read as one number after its first two characters, which throws unless
    // that number reads.
    if (c.items.size() == 1 && c.items.front().bound)
        return *c.items.front().bound;
    return numberFromText(condition.mid(2)); // throws, naming the text
}

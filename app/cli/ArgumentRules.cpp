/*
 * Checks a command line against per-command rules before any catalogue is opened. A fixed table
 * gives each command its count of positional words and the named options it accepts.
 * argumentProblem checks, in order, the positional words for a leading dash, then each named
 * option, then the positional count, and returns the first problem as text. Number options must
 * look like what an input box lets a user type, and switch options must be 0 or 1. An empty result
 * means go on, also for commands missing from the table, which check their own arguments.
 */
#include "app/cli/ArgumentRules.h"

#include <QHash>

namespace {

// Options whose values go into number input boxes; typeableNumber rejects signs, exponents and
// blanks in them, so "-2" or "1e3" stop here.
const QStringList kNumberOptions = {"P", "t", "F", "psi", "n", "k", "slope", "suspended-slope",
                                    "ditch-width", "ditch-n", "side-slope"};
const QStringList kSwitchOptions = {"inner", "main-only"};

struct CommandRules {
    // The command word counts: "cities Hebei" has 2 positional words, "formulas Hebei
    // Shijiazhuang" has 3.
    int names;               // positional arguments, the command itself included
    QStringList options;     // besides --program-folder
};

const QHash<QString, CommandRules> &rules()
{
    // calc and intensity share one option list; the static list and table are built on the first
    // call only.
    static const QStringList calcOptions = QStringList{"mode", "province", "city", "formula", "pipe", "pdf"}
                                           + kNumberOptions + kSwitchOptions;
    static const QHash<QString, CommandRules> r = {
        {QStringLiteral("provinces"), {1, {}}},
        {QStringLiteral("cities"), {2, {"main-only"}}},
        {QStringLiteral("formulas"), {3, {"main-only"}}},
        {QStringLiteral("initials"), {2, {}}},
        {QStringLiteral("pipes"), {1, {}}},
        {QStringLiteral("sweep"), {1, {}}},
        {QStringLiteral("calc"), {1, calcOptions}},
        {QStringLiteral("intensity"), {1, calcOptions}},
    };
    return r;
}

// What an input box lets a user type: digits and at most one decimal point.
bool typeableNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Only the count of points is checked, so "1.5", "15" and "1." pass while "1.5.2" fails at the
    // end and "1,5" fails at the comma.
    int points = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return points <= 1;
}

} // namespace

QString argumentProblem(const QString &command, const QStringList &positional, const QMap<QString, QString> &named)
{
    // Runs before the table lookup, so a single-dash word such as "-P" gets this hint for every
    // command, listed or not, instead of a count message.
    for (const QString &p : positional)
        if (p.startsWith(QLatin1Char('-')))
            return QStringLiteral("unknown option: %1 (options begin with --)").arg(p);
    const auto it = rules().constFind(command);
    if (it == rules().constEnd())
        return {}; // commands with rules of their own
    for (auto o = named.begin(); o != named.end(); ++o) {
        // --program-folder is accepted by every listed command without being in its list.
        if (o.key() != QLatin1String("program-folder") && !it->options.contains(o.key()))
            return QStringLiteral("unknown option for %1: --%2").arg(command, o.key());
        if (kNumberOptions.contains(o.key()) && !typeableNumber(o.value()))
            return QStringLiteral("--%1 takes digits and one decimal point, as its input box does: %2")
                .arg(o.key(), o.value());
        if (kSwitchOptions.contains(o.key()) && o.value() != QLatin1String("0") && o.value() != QLatin1String("1"))
            return QStringLiteral("--%1 takes 0 or 1: %2").arg(o.key(), o.value());
    }
    // Example: "cities A B" has 3 positional words against 2 and reports "unexpected argument: B";
    // "formulas A" has 2 against 3 and reports "formulas needs 2 name(s)".
    if (positional.size() != it->names)
        return positional.size() > it->names ? QStringLiteral("unexpected argument: %1").arg(positional[it->names])
                                             : QStringLiteral("%1 needs %2 name(s)").arg(command).arg(it->names - 1);
    return {};
}

/*
 * Checks a parsed command line against the help entry of its command, in this order: positional
 * words that look like options, unknown named options, the values of number and switch options,
 * and the count of names. It stops at the first breach. It also words the message for a formula
 * index out of range, and maps the report heading options onto ProjectHeading fields through one
 * table.
 */
#include "cli/ArgumentRules.h"

#include "design/ProjectHeading.h"

#include <utility>

#include "cli/CommandHelp.h"

namespace {

// What an input box lets a user type: digits and at most one decimal point.
bool typeableNumber(const QString &text)
{
    // Rejects empty text. There is no sign or exponent, so "1.5" passes while "-3" and "1e3" fail;
    // "." alone passes, with one point and no digits.
    if (text.isEmpty())
        return false;
    int points = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return points <= 1;
}

const OptionHelp *findOption(const CommandHelp &command, const QString &name)
{
    for (const OptionHelp &o : command.options)
        if (o.name == name)
            return &o;
    return nullptr;
}

} // namespace

QString argumentProblem(const QString &command, const QStringList &positional, const QMap<QString, QString> &named)
{
    // This runs before the command is looked up, so a stray dash is reported even for an unknown
    // command.
    for (const QString &p : positional)
        if (p.startsWith(QLatin1Char('-')) && p != QLatin1String("-")) // "-" alone: standard input
            return QStringLiteral("未知选项：%1（选项以 -- 开头）").arg(p);
    const CommandHelp *help = findCommand(command);
    if (!help)
        return {};
    for (auto o = named.begin(); o != named.end(); ++o) {
        // --program-folder applies to every command, so it is not looked up in any command's
        // options.
        if (o.key() == QLatin1String("program-folder"))
            continue;
        const OptionHelp *option = findOption(*help, o.key());
        if (!option)
            return QStringLiteral("%1 没有选项 --%2（可用的选项见 yusuan-cli %1 --help）").arg(command, o.key());
        // Only Number and Switch options have their values checked here; Text and Flag values pass
        // as given.
        if (option->kind == OptionKind::Number && !typeableNumber(o.value()))
            return QStringLiteral("--%1 只能写数字和一个小数点，与输入框相同：%2").arg(o.key(), o.value());
        if (option->kind == OptionKind::Switch && o.value() != QLatin1String("0") && o.value() != QLatin1String("1"))
            return QStringLiteral("--%1 只能是 0 或 1：%2").arg(o.key(), o.value());
    }
    // For example, formulas reads two names: positional {"formulas", "广东"} gives names = 1, which
    // is fewer than 2.
    const int names = int(positional.size()) - 1; // the command itself is the first
    if (names > help->nameCount)
        return QStringLiteral("多余的参数：%1").arg(positional[help->nameCount + 1]);
    if (names < help->nameCount)
        return QStringLiteral("%1 缺少名称；%2").arg(command, usageLine(*help));
    return {};
}

QString formulaIndexProblem(const QString &given, int count)
{
    if (count <= 0)
        return QStringLiteral("没有序号为“%1”的公式：该城市没有可选的公式").arg(given);
    if (count == 1)
        return QStringLiteral("没有序号为“%1”的公式（该城市只有公式 0）").arg(given);
    return QStringLiteral("没有序号为“%1”的公式（可写 0 至 %2，见 yusuan-cli formulas）").arg(given).arg(count - 1);
}

namespace {

// One table drives both the option names and the fields filled from them, so a new row adds both
// at once. Its order is the order headingOptionNames returns.
const std::pair<const char *, QString ProjectHeading::*> kHeadingOptions[] = {
    {"project", &ProjectHeading::name},
    {"designer", &ProjectHeading::designer},
    {"checker", &ProjectHeading::checker},
    {"date", &ProjectHeading::date},
};

} // namespace

QStringList headingOptionNames()
{
    QStringList names;
    for (const auto &[option, field] : kHeadingOptions)
        names << QString::fromLatin1(option);
    return names;
}

ProjectHeading headingFromOptions(const QMap<QString, QString> &named)
{
    ProjectHeading heading;
    for (const auto &[option, field] : kHeadingOptions)
        heading.*field = named.value(QString::fromLatin1(option));
    return heading;
}

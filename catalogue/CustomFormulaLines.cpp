/*
 * Reads the lines of the custom formula file, where a formula line is "|"-separated fields with
 * its id first and a line whose first field is "0" lists hidden ids. Checking blanks bad lines in
 * place instead of dropping them, so every later step still reports the file's own 1-based line
 * numbers. Merging keeps the program folder's lines at their indexes, appends the user's lines,
 * and puts one combined hidden-formula line last. Records are then read from the checked or merged
 * lines, skipping comments, blanks and the hidden-formula line.
 */
#include "catalogue/CustomFormulaLines.h"

#include "catalogue/FormulaRecord.h"
#include "common/CalcError.h"
#include "common/QuotedFields.h"

#include <QDir>
#include <QSet>

bool isCommentOrBlank(const QString &line)
{
    const QString t = line.trimmed();
    return t.isEmpty() || t.startsWith(QStringLiteral("//"));
}

QStringList splitCustomFields(const QString &line) { return splitQuotedFields(line, QLatin1Char('|')); }

QStringList hiddenFormulaIds(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (isCommentOrBlank(line))
            continue;
        const QStringList f = splitCustomFields(line);
        // Only the first hidden-formula line counts, and its ids are returned as split, without
        // trimming.
        if (f.value(0).trimmed() == QLatin1String("0"))
            return f.mid(1);
    }
    return {};
}

namespace {
// The id of a formula line; empty for a comment, a blank line or the hidden-formula line.
QString formulaLineId(const QString &line)
{
    if (isCommentOrBlank(line))
        return {};
    const QString id = splitCustomFields(line).value(0).trimmed();
    return id == QLatin1String("0") ? QString() : id;
}

bool isHiddenLine(const QString &line)
{
    return !isCommentOrBlank(line) && splitCustomFields(line).value(0).trimmed() == QLatin1String("0");
}
} // namespace

bool hasFormulaLine(const QStringList &lines, const QString &id)
{
    // The empty-id guard matters because comments, blanks and the hidden-formula line all give an
    // empty id, so an empty id must match nothing.
    for (const QString &line : lines)
        if (!id.isEmpty() && formulaLineId(line) == id)
            return true;
    return false;
}

QStringList mergeCustomFormulaLines(const QStringList &programLines, const QStringList &userLines)
{
    // When only one file has lines, they pass through unchanged, hidden-formula line included.
    if (userLines.isEmpty())
        return programLines;
    if (programLines.isEmpty())
        return userLines;
    QSet<QString> userIds;
    for (const QString &line : userLines)
        if (const QString id = formulaLineId(line); !id.isEmpty())
            userIds.insert(id);
    QStringList hidden = hiddenFormulaIds(programLines) + hiddenFormulaIds(userLines);
    hidden.removeDuplicates();
    QStringList merged;
    for (const QString &line : programLines)
        merged << (isHiddenLine(line) || userIds.contains(formulaLineId(line)) ? QString() : line);
    for (const QString &line : userLines)
        merged << (isHiddenLine(line) ? QString() : line);
    // last, so that every formula line keeps its place (userLinesStart)
    if (!hidden.isEmpty())
        merged << QStringLiteral("0|") + hidden.join(QLatin1Char('|'));
    return merged;
}

int userLinesStart(const QStringList &programLines, const QStringList &userLines)
{
    if (userLines.isEmpty())
        return -1;
    // The user's lines follow every program line, blanked ones included, so they start at the
    // program's line count.
    return programLines.isEmpty() ? 0 : int(programLines.size());
}

QList<QStringList> customFormulaRecords(const QStringList &lines, int minFields, QList<int> *lineNumbers)
{
    QList<QStringList> records;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (isCommentOrBlank(line))
            continue;
        QStringList f = splitCustomFields(line);
        if (f[0].trimmed() == QLatin1String("0"))
            continue;
        if (f.size() < minFields)
            throw CalcError(QStringLiteral("List index out of bounds (%1)").arg(f.size()), ErrorKind::ListIndex);
        records << f;
        // lineNumbers stays parallel to records and holds 1-based numbers.
        if (lineNumbers)
            *lineNumbers << int(i + 1);
    }
    return records;
}

namespace {

// Gives the first reason a line cannot be used, tested in this order, or an empty string when it
// can be used.
QString lineProblem(const QString &line)
{
    // a field that opens with a quote and never closes it swallows the rest of the line
    bool unclosedQuote = false;
    const QStringList f = splitQuotedFields(line, QLatin1Char('|'), &unclosedQuote);
    if (unclosedQuote)
        return QStringLiteral("引号没有配对");
    if (f.value(0).trimmed() == QLatin1String("0"))
        return {}; // the hidden-formula line lists any ids
    if (f.size() < 9)
        return QStringLiteral("字段不足（应有9个，只有%1个）").arg(f.size());
    if (f[0].trimmed().isEmpty())
        return QStringLiteral("编号为空");
    if (f[1].trimmed().isEmpty() || f[2].trimmed().isEmpty())
        return QStringLiteral("省或市为空");
    bool ok = false;
    const int type = f[3].trimmed().toInt(&ok);
    if (!ok)
        return QStringLiteral("公式类型“%1”不是整数").arg(f[3].trimmed());
    if (formulaUnitField(type) == 0)
        return QStringLiteral("公式类型%1没有注明强度单位").arg(type);
    // A field 4 of "@" exempts the line from needing a Style1 or Style2 bit in its type.
    const bool freeFraction = f[4].trimmed() == QLatin1String("@");
    if (!freeFraction && !(type & (FormulaBits::Style1 | FormulaBits::Style2)))
        return QStringLiteral("公式类型%1没有注明公式样式").arg(type);
    return {};
}

} // namespace

CheckedCustomLines checkCustomFormulaLines(const QStringList &lines)
{
    CheckedCustomLines checked;
    checked.usable = lines;
    for (int i = 0; i < lines.size(); ++i) {
        if (isCommentOrBlank(lines[i]))
            continue;
        const QString reason = lineProblem(lines[i]);
        if (reason.isEmpty())
            continue;
        checked.problems.append({i + 1, reason});
        // The bad line is blanked, not removed, so usable keeps the file's numbering and later
        // record numbers match the reported ones.
        checked.usable[i].clear();
    }
    return checked;
}

QString customFileMessage(const QString &path, const QString &fileProblem, const QList<CustomLineProblem> &problems)
{
    const QString file = QDir::toNativeSeparators(path);
    if (!fileProblem.isEmpty())
        return QStringLiteral("自定义公式文件%1%2，其中的公式均未载入。").arg(file, fileProblem);
    // At most kShown lines are listed, each on its own CRLF-separated line, then an ellipsis if
    // more remain; a non-empty fileProblem gives a message without any list.
    QString text = QStringLiteral("自定义公式文件%1中有%2行无法使用，已跳过：").arg(file).arg(problems.size());
    constexpr int kShown = 10;
    for (int k = 0; k < problems.size() && k < kShown; ++k)
        text += QStringLiteral("\r\n第%1行：%2").arg(problems[k].line).arg(problems[k].reason);
    if (problems.size() > kShown)
        text += QStringLiteral("\r\n……");
    return text;
}

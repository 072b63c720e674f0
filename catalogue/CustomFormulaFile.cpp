/*
 * Reads and writes the custom formula file as a list of lines, and edits those lines in place.
 * Each edit splits a line with splitCustomFields, skips comment and blank lines, and tells the
 * hidden-formula line apart from formula lines by its first field "0". Formula lines are built by
 * formulaLine and read back by customFormulaFields. The three optional fields are quoted by
 * fieldText only when fieldTextProblem objects to them. New ids come from usedIds over every line.
 */
#include "catalogue/CustomFormulaFile.h"

#include "catalogue/CustomFormulaLines.h"
#include "common/CalcError.h"
#include "common/TextFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// The field is trimmed first, and value is 0 when it is not an integer.
bool readsAsInt(const QString &field, int &value)
{
    bool ok = false;
    value = field.trimmed().toInt(&ok);
    return ok;
}

bool isHiddenFormulaLine(const QStringList &fields) { return fields.value(0).trimmed() == QLatin1String("0"); }

// A quoted field may hold "|" and its own quotes doubled; older readers split quoted fields too.
QString fieldText(const QString &text)
{
    // Text with no problem is kept as it is. Otherwise it is wrapped in quotes with inner quotes
    // doubled: a|b becomes "a|b".
    if (fieldTextProblem(text).isEmpty())
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The ids of the formula lines that read as integers.
QSet<int> usedIds(const QStringList &lines)
{
    // The result includes the hidden-formula line's 0 and any ids below 50000. Ids that are not
    // integers are ignored.
    QSet<int> used;
    for (const QString &line : lines) {
        if (isCommentOrBlank(line))
            continue;
        int id = 0;
        if (readsAsInt(splitCustomFields(line).value(0), id))
            used.insert(id);
    }
    return used;
}

} // namespace

CustomFormulaFile CustomFormulaFile::read(const QString &path)
{
    CustomFormulaFile file;
    if (!QFileInfo::exists(path))
        return file;
    QString problem;
    // The encoding found on reading is recorded, so write can use it again.
    if (!readTextLines(path, file.lines, &problem, kMaxTextFileBytes, &file.encoding))
        throw CalcError(QStringLiteral("自定义公式文件%1%2，未作改动").arg(QDir::toNativeSeparators(path), problem));
    return file;
}

void CustomFormulaFile::write(const QString &path) const
{
    const QByteArray bytes = encodeTextLines(lines, encoding);
    // what read() would refuse is not written: every formula of the file would be lost with it
    if (bytes.size() > kMaxTextFileBytes)
        throw CalcError(QStringLiteral("自定义公式文件%1将超过%2 MB，读取时会被拒绝，没有写入")
                            .arg(QDir::toNativeSeparators(path))
                            .arg(kMaxTextFileBytes / (1024 * 1024)),
                        ErrorKind::FileWrite);
    writeFileAtomically(path, bytes);
}

QString formulaLine(const CustomFormulaFields &f)
{
    // The id and type are always written as decimal numbers.
    QStringList fields{QString::number(f.id), f.province, f.city, QString::number(f.type), f.a1, f.c, f.a1c, f.b, f.n};
    // a line without them stays as older versions wrote it
    if (!f.title.isEmpty() || !f.condition.isEmpty() || !f.source.isEmpty())
        fields << fieldText(f.title) << fieldText(f.condition) << fieldText(f.source);
    return fields.join(QLatin1Char('|'));
}

CustomFormulaFields customFormulaFields(const QStringList &g)
{
    // Fields 9 to 11 come back empty when the line stops at nine.
    if (g.size() < 9)
        throw CalcError(QStringLiteral("List index out of bounds (%1)").arg(g.size()), ErrorKind::ListIndex);
    bool ok = false;
    CustomFormulaFields fields;
    fields.province = g[1].trimmed();
    fields.city = g[2].trimmed();
    fields.type = g[3].trimmed().toInt(&ok);
    if (!ok)
        throw CalcError(QStringLiteral("'%1' is not a valid integer value").arg(g[3].trimmed()), ErrorKind::Convert);
    fields.a1 = g[4].trimmed();
    fields.c = g[5].trimmed();
    fields.a1c = g[6].trimmed();
    fields.b = g[7].trimmed();
    fields.n = g[8].trimmed();
    fields.title = g.value(9).trimmed();
    fields.condition = g.value(10).trimmed();
    fields.source = g.value(11).trimmed();
    return fields;
}

// Unit 0, style 1, log 0 gives 0x11 + 0x200 + 0x1000 = 0x1211. A unit index outside 0 to 2 is
// clamped, and any style or log index other than 1 counts as 0.
int32_t customFormulaType(int unitIndex, int styleIndex, int logIndex)
{
    static constexpr int32_t units[3] = {0x11, 0x22, 0x32};
    int32_t type = units[qBound(0, unitIndex, 2)];
    type += styleIndex == 1 ? 0x200 : 0x100;
    type += logIndex == 1 ? 0x2000 : 0x1000;
    return type;
}

QString fieldTextProblem(const QString &text)
{
    if (text.contains(QLatin1Char('|')))
        return QStringLiteral("不能含有“|”");
    if (text.trimmed().startsWith(QLatin1Char('"')))
        return QStringLiteral("不能以双引号开头");
    return {};
}

// With 50001 and 50003 in use, the result is 50002.
int nextCustomFormulaId(const QStringList &lines)
{
    const QSet<int> used = usedIds(lines);
    int id = kFirstCustomFormulaId;
    while (used.contains(id))
        ++id;
    return id;
}

// Ids below 50000 do not raise the floor: ids 12 and 40 give 50001, and ids 50001 and 50007 give
// 50008.
int idAfterHighestCustomFormula(const QStringList &lines)
{
    int highest = kCustomIdFloor;
    for (int id : usedIds(lines))
        highest = std::max(highest, id);
    return highest + 1;
}

void putFormulaLine(QStringList &lines, int id, const QString &line)
{
    // The lines are walked backwards so removals skip nothing. Every matching line goes, not just
    // the first.
    for (qsizetype k = lines.size() - 1; k >= 0; --k) {
        if (isCommentOrBlank(lines[k]))
            continue;
        const QStringList fields = splitCustomFields(lines[k]);
        int lineId = 0;
        if (!isHiddenFormulaLine(fields) && readsAsInt(fields.value(0), lineId) && lineId == id)
            lines.removeAt(k);
    }
    lines << line;
}

bool removeFormulaLine(QStringList &lines, const QString &id)
{
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (isCommentOrBlank(lines[k]))
            continue;
        const QStringList fields = splitCustomFields(lines[k]);
        // Ids are compared as trimmed text, not as numbers, so "050001" does not match "50001".
        if (!isHiddenFormulaLine(fields) && fields.value(0).trimmed() == id.trimmed()) {
            lines.removeAt(k);
            return true;
        }
    }
    return false;
}

void hideFormula(QStringList &lines, const QString &id)
{
    // Only the first hidden-formula line gains the id. Trailing spaces and tabs are dropped, so no
    // blank field is left before it, and an existing trailing '|' is not doubled.
    for (QString &line : lines) {
        if (isCommentOrBlank(line) || !isHiddenFormulaLine(splitCustomFields(line)))
            continue;
        // the line keeps its own text; the id joins at its end
        QString kept = line;
        while (kept.endsWith(QLatin1Char(' ')) || kept.endsWith(QLatin1Char('\t')))
            kept.chop(1);
        line = kept.endsWith(QLatin1Char('|')) ? kept + id : kept + QLatin1Char('|') + id;
        return;
    }
    lines << QStringLiteral("0|") + id;
}

FormulaRecord customFormulaRecord(const CustomFormulaFields &f)
{
    FormulaRecord r;
    r.type = f.type;
    r.a1 = f.a1;
    r.c = f.c;
    r.a1c = f.a1c;
    r.b = f.b;
    r.n = f.n;
    // A record with no title is titled "自定义".
    r.title = f.title.isEmpty() ? QStringLiteral("自定义") : f.title;
    r.condition = f.condition;
    r.source = f.source;
    r.range = applicabilityRange(r.title, r.condition);
    return r;
}

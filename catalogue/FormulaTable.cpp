/*
 * Turns text pasted from a spreadsheet or read from a CSV file into formula rows.
 * parseFormulaTable takes the first non-blank line as the header and picks the separator from it.
 * It maps the header cells to known column names, and it rejects the table if a known column
 * repeats or a required one is absent. Each later non-blank line goes to readRow, joined with the
 * lines after it while a quoted cell is still open. readRow fills every field before it checks
 * anything, so a faulty row still shows what was typed, and it keeps only the first fault.
 */
#include "catalogue/FormulaTable.h"

#include "catalogue/FormulaCondition.h"
#include "common/NumberText.h"
#include "common/QuotedFields.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kProvince = QStringLiteral("省");
const QString kCity = QStringLiteral("市");
const QString kTitle = QStringLiteral("标题");
const QString kUnit = QStringLiteral("单位");
const QString kA1 = QStringLiteral("A1");
const QString kC = QStringLiteral("C");
const QString kB = QStringLiteral("b");
const QString kN = QStringLiteral("n");
const QString kCondition = QStringLiteral("条件");
const QString kSource = QStringLiteral("出处");

// The order matters: readRow reports the first empty required cell in this order, and the
// missing-column message lists the names in it.
const QStringList &requiredColumns()
{
    static const QStringList columns{kProvince, kCity, kTitle, kUnit, kA1, kC, kB, kN};
    return columns;
}

// The column a header cell names; A1, C, b and n in either case. Empty for a column of no use here.
QString columnName(const QString &cell)
{
    // Case is ignored, so "a1", "c", "B" and "N" name A1, C, b and n. Two header cells that differ
    // only in case map to one name and are caught as a repeat.
    for (const QString &name : requiredColumns() + QStringList{kCondition, kSource})
        if (cell.compare(name, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

FormulaTableRow readRow(const QHash<QString, int> &columns, const QStringList &cells)
{
    FormulaTableRow row;
    // An absent optional column, or a row with fewer cells than the header, reads as an empty
    // cell, because QStringList::value gives an empty string past the end.
    const auto cell = [&](const QString &name) {
        return columns.contains(name) ? cells.value(columns[name]) : QString();
    };
    // Returns a copy of the row with the fault set, so the copy carries the fields already filled
    // in.
    const auto fault = [&row](const QString &column, const QString &reason) {
        row.column = column;
        row.reason = reason;
        return row;
    };
    // the row as given, for the preview, whatever its fault
    CustomFormulaFields &f = row.fields;
    f.province = cell(kProvince);
    f.city = cell(kCity);
    f.a1 = cell(kA1);
    f.c = cell(kC);
    f.b = cell(kB);
    f.n = cell(kN);
    f.title = cell(kTitle);
    f.condition = cell(kCondition);
    f.source = cell(kSource);
    // An unreadable unit still gives the preview a type, built as for L/(s·hm²). The unit's own
    // fault is reported further down, after the empty-cell checks.
    const std::optional<bool> perMinute = isPerMinuteUnit(cell(kUnit));
    f.type = customFormulaType(perMinute.value_or(false) ? 1 : 0, 0, 0);
    // The checks run in a fixed order and the first failure returns: empty required cells, then
    // place names, unit, numbers and condition. For example, a row with b empty and unit "mm/h"
    // reports b as not filled in, not the unit.
    for (const QString &name : requiredColumns())
        if (cell(name).isEmpty())
            return fault(name, QStringLiteral("没有填写"));
    for (const QString &name : {kProvince, kCity})
        if (const QString problem = fieldTextProblem(cell(name)); !problem.isEmpty())
            return fault(name, problem);
    if (!perMinute)
        return fault(kUnit, QStringLiteral("“%1”不是 L/(s·hm²) 或 mm/min").arg(cell(kUnit)));
    // Only whether each text reads as a number matters here. The parsed value is dropped, and the
    // fields keep the text as typed.
    for (const QString &name : {kA1, kC, kB, kN}) {
        double value = 0;
        if (!parseNumber(cell(name), value))
            return fault(name, QStringLiteral("“%1”不是数值").arg(cell(name)));
    }
    // The condition is optional: an empty cell, or no 条件 column at all, passes.
    if (!f.condition.isEmpty() && !FormulaCondition::parse(f.condition).isReadable())
        return fault(kCondition, QStringLiteral("“%1”不是如 P≥2|T≤120 的条件").arg(f.condition));
    return row;
}

} // namespace

std::optional<bool> isPerMinuteUnit(const QString &text)
{
    // GBK has no "²": a table saved in it writes "hm2"
    static const QStringList hectare{QStringLiteral("L/(s·hm²)"), QStringLiteral("L/(s·hm2)"), QStringLiteral("L/s·ha"),
                                     QStringLiteral("L/(s·ha)"), QStringLiteral("L/s.ha")};
    // The match is exact after trimming, and case matters: "MM/MIN" or "mm / min" give none.
    const QString unit = text.trimmed();
    if (unit == QLatin1String("mm/min"))
        return true;
    if (hectare.contains(unit))
        return false;
    return std::nullopt;
}

FormulaTable parseFormulaTable(const QString &text)
{
    FormulaTable table;
    // CRLF comes first in the pattern so it counts as one break. Split on CR and LF separately, it
    // would leave an empty line between them and shift every later line number.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    qsizetype headerLine = 0;
    while (headerLine < lines.size() && lines[headerLine].trimmed().isEmpty())
        ++headerLine;
    if (headerLine == lines.size()) {
        table.problem = QStringLiteral("表中没有内容");
        return table;
    }
    // a spreadsheet's paste is tab-separated; a CSV file uses commas
    const QChar separator = lines[headerLine].contains(QLatin1Char('\t')) ? QLatin1Char('\t') : QLatin1Char(',');
    const auto cellsOf = [separator](const QString &line, bool *unclosed = nullptr) {
        QStringList cells = splitQuotedFields(line, separator, unclosed);
        for (QString &c : cells)
            c = c.trimmed();
        return cells;
    };
    QHash<QString, int> columns;
    const QStringList header = cellsOf(lines[headerLine]);
    for (int k = 0; k < header.size(); ++k) {
        const QString name = columnName(header[k]);
        if (name.isEmpty())
            continue; // a column of notes beside the formulas
        // A known column named twice fails the whole table, and no rows are read.
        if (columns.contains(name)) {
            table.problem = QStringLiteral("表头中“%1”列出现了两次").arg(name);
            return table;
        }
        columns.insert(name, k);
    }
    QStringList missing;
    for (const QString &name : requiredColumns())
        if (!columns.contains(name))
            missing << name;
    if (!missing.isEmpty()) {
        table.problem = QStringLiteral("表头缺少列：%1（应有 省、市、标题、单位、A1、C、b、n，可另有 条件、出处）")
                            .arg(missing.join(QStringLiteral("、")));
        return table;
    }
    // k is the index of a physical line. Each row keeps first + 1 as its line, counted from the
    // text's first line with blank lines included.
    for (qsizetype k = headerLine + 1; k < lines.size(); ++k) {
        if (lines[k].trimmed().isEmpty())
            continue;
        const qsizetype first = k;
        // a spreadsheet writes a cell with a line break in quotes over several lines: the row is
        // read whole, so the break is told as it is and its tail is not taken for a row
        QString record = lines[k];
        bool unclosed = false;
        QStringList cells = cellsOf(record, &unclosed);
        // Each further line is appended with its break, and the whole record is split again. k
        // moves past the lines taken, so the loop does not read them again as rows. If the text
        // ends first, unclosed stays true.
        while (unclosed && k + 1 < lines.size()) {
            record += QLatin1Char('\n') + lines[++k];
            cells = cellsOf(record, &unclosed);
        }
        // The row is read even when its quote is unclosed, so its fields can still be shown. Its
        // fault is then replaced by the unclosed quote, which belongs to the row as a whole.
        FormulaTableRow row = readRow(columns, cells);
        if (unclosed) {
            row.column.clear();
            row.reason = QStringLiteral("引号没有结束（从第 %1 行到表尾）").arg(first + 1);
        } else {
            for (int c = 0; c < cells.size(); ++c)
                if (const QString name = columns.key(c); !name.isEmpty() && cells[c].contains(QLatin1Char('\n'))) {
                    row.column = name;
                    row.reason = QStringLiteral("单元格中有换行（第 %1 至 %2 行），公式表的单元格只能写一行")
                                     .arg(first + 1)
                                     .arg(k + 1);
                    break;
                }
        }
        row.line = int(first + 1);
        table.rows << row;
    }
    // Reached when the header is good but only blank lines follow it.
    if (table.rows.isEmpty())
        table.problem = QStringLiteral("表头之下没有公式");
    return table;
}

/*
 * Runs `formulas-import`. The presenter checks the whole table and then each row, and bad rows are
 * reported on stderr with their line and any column. The good rows are either only listed
 * (--dry-run) or added in one call and listed with their new ids. `goodRows` runs parallel to
 * `good` and points into the table's rows, so the k-th saved formula is matched to its source
 * line.
 */
#include "cli/ImportCommand.h"
#include "cli/Console.h"

#include "presenter/CalculatorPresenter.h"
#include "common/CalcError.h"
#include "common/NumberText.h"
#include "common/TextFiles.h"

#include <QDir>
#include <cstdio>

namespace {

void out(const QString &s) { printText(stdout, s + QLatin1Char('\n')); }
void err(const QString &s) { printText(stderr, s + QLatin1Char('\n')); }

// The sample intensity is added with two decimals only when the row has one.
QString formulaText(const CustomFormulaFields &f, const std::optional<double> &sample)
{
    QString text = QStringLiteral("%1 %2 %3").arg(f.province, f.city, f.title);
    if (sample)
        text += QStringLiteral(" q(5,10)=%1 L/(s·hm²)").arg(formatFixedDecimals(*sample, 2));
    return text;
}

} // namespace

ExitCode runFormulasImportCommand(CalculatorPresenter &presenter, const QString &tablePath,
                                  const QMap<QString, QString> &options)
{
    QStringList lines;
    QString problem;
    if (!readTextLines(tablePath, lines, &problem)) {
        err(QStringLiteral("无法读取公式表 %1：%2").arg(tablePath, problem));
        return ExitCode::NoResult;
    }
    const FormulaTable table = presenter.checkFormulaTable(lines.join(QLatin1Char('\n')));
    if (!table.problem.isEmpty()) {
        err(QStringLiteral("公式表 %1：%2").arg(tablePath, table.problem));
        return ExitCode::NoResult;
    }
    QList<CustomFormulaFields> good;
    // These pointers stay valid because `table` is a local that outlives every use below.
    QList<const FormulaTableRow *> goodRows;
    int bad = 0;
    for (const FormulaTableRow &row : table.rows) {
        if (row.isGood()) {
            good << row.fields;
            goodRows << &row;
            continue;
        }
        ++bad;
        err(row.column.isEmpty() ? QStringLiteral("第 %1 行：%2").arg(row.line).arg(row.reason)
                                 : QStringLiteral("第 %1 行“%2”列：%3").arg(row.line).arg(row.column, row.reason));
    }
    if (options.contains(QStringLiteral("dry-run"))) {
        for (const FormulaTableRow *row : goodRows)
            out(QStringLiteral("第 %1 行 可保存 %2")
                    .arg(row->line)
                    .arg(formulaText(row->fields, row->sampleIntensity)));
        out(QStringLiteral("%1 个公式可保存，%2 行有误；未写入（--dry-run）").arg(good.size()).arg(bad));
        // Any bad row makes the exit NoResult, even when other rows could be saved.
        return bad ? ExitCode::NoResult : ExitCode::Ok;
    }
    try {
        // Saved formulas are paired with source rows by position, and the loop runs over what
        // addCustomFormulas returned.
        const QList<CustomFormulaFields> saved = presenter.addCustomFormulas(good);
        for (qsizetype k = 0; k < saved.size(); ++k)
            out(QStringLiteral("第 %1 行 已保存为 %2 %3")
                    .arg(goodRows[k]->line)
                    .arg(saved[k].id)
                    .arg(formulaText(saved[k], goodRows[k]->sampleIntensity)));
    } catch (const CalcError &e) {
        err(e.message());
        return ExitCode::NoResult;
    }
    // With no good rows the file path is not named. Otherwise the path written is given with
    // native separators.
    out(good.isEmpty() ? QStringLiteral("没有可保存的公式，%1 行有误").arg(bad)
                       : QStringLiteral("%1 个公式已保存到 %2，%3 行有误")
                             .arg(good.size())
                             .arg(QDir::toNativeSeparators(presenter.formulaFileWritten()))
                             .arg(bad));
    return bad ? ExitCode::NoResult : ExitCode::Ok;
}

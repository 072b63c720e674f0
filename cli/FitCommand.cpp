/*
 * Runs `fit`. It reads a table of intensities, parses it into a grid of durations by return
 * periods, fits a formula and prints its description. Then comes one row per duration, with each
 * tabulated value beside the fitted one for every P. With --save and a presenter, the fit becomes
 * custom formula fields, checked like a row of a formula table and added to the custom formula
 * file. Option problems return Usage before the table is read; an unreadable, unparsable or
 * unfittable table returns NoResult.
 */
#include "cli/FitCommand.h"
#include "cli/Console.h"

#include "presenter/CalculatorPresenter.h"
#include "intensity/FormulaFit.h"
#include "common/CalcError.h"
#include "common/NumberText.h"
#include "common/TextFiles.h"
#include "common/Units.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace {

void out(const QString &s) { printText(stdout, s); }
void err(const QString &s) { printText(stderr, s + QLatin1Char('\n')); }

// Checks the fitted formula as the formula dialog would and adds it to the custom formula file.
ExitCode saveFit(CalculatorPresenter &presenter, const FitResult &fit, const IntensityGrid &grid, bool perMinute,
                 const QString &tablePath, const QMap<QString, QString> &options)
{
    FormulaTableRow row;
    row.fields = fittedFormulaFields(fit, grid, perMinute, QFileInfo(tablePath).fileName());
    row.fields.province = options.value(QStringLiteral("province")).trimmed();
    row.fields.city = options.value(QStringLiteral("city")).trimmed();
    presenter.checkFormulaRow(row);
    if (!row.isGood()) {
        err(QStringLiteral("拟合的公式未保存：%1").arg(row.reason));
        return ExitCode::NoResult;
    }
    try {
        // One row goes in, so the first saved entry describes it. A CalcError from writing the
        // file becomes NoResult after the table has been printed.
        const CustomFormulaFields saved = presenter.addCustomFormulas({row.fields}).value(0);
        out(QStringLiteral("已保存为自定义公式 %1：%2 %3 %4，条件 %5，保存在 %6\n")
                .arg(saved.id)
                .arg(saved.province, saved.city, saved.title, saved.condition,
                     QDir::toNativeSeparators(presenter.formulaFileWritten())));
    } catch (const CalcError &e) {
        err(e.message());
        return ExitCode::NoResult;
    }
    return ExitCode::Ok;
}

// Why --save cannot be done as asked, or empty.
QString saveOptionsProblem(const QMap<QString, QString> &options)
{
    if (options.contains(QStringLiteral("single-p")))
        return QStringLiteral("--save 保存整表拟合的公式，不能与 --single-p 同用");
    for (const QString &name : {QStringLiteral("province"), QStringLiteral("city")}) {
        const QString value = options.value(name).trimmed();
        if (value.isEmpty())
            return QStringLiteral("--save 需要 --province 省 与 --city 市");
        if (const QString problem = fieldTextProblem(value); !problem.isEmpty())
            return QStringLiteral("--%1 %2").arg(name, problem);
    }
    return {};
}

} // namespace

ExitCode runFitCommand(const QString &tablePath, const QMap<QString, QString> &options, CalculatorPresenter *presenter)
{
    // Without --unit the report's intensity unit is assumed. isPerMinuteUnit gives no value for an
    // unknown unit, which is a Usage error.
    const QString unit = options.value(QStringLiteral("unit"), ReportUnit::intensity());
    const std::optional<bool> unitPerMinute = isPerMinuteUnit(unit);
    if (!unitPerMinute) {
        err(QStringLiteral("--unit 只能是 L/(s·hm²)（也可写 L/s·ha、L/(s·ha)）或 mm/min，而不是“%1”").arg(unit));
        return ExitCode::Usage;
    }
    const bool perMinute = *unitPerMinute;
    const bool save = options.contains(QStringLiteral("save"));
    if (const QString problem = save ? saveOptionsProblem(options) : QString(); !problem.isEmpty()) {
        err(problem);
        return ExitCode::Usage;
    }
    QStringList lines;
    QString problem;
    if (!readTextLines(tablePath, lines, &problem)) {
        err(QStringLiteral("无法读取强度表 %1：%2").arg(tablePath, problem));
        return ExitCode::NoResult;
    }
    const std::optional<IntensityGrid> grid = parseIntensityGrid(lines.join(QLatin1Char('\n')), problem);
    if (!grid) {
        err(QStringLiteral("强度表 %1：%2").arg(tablePath, problem));
        return ExitCode::NoResult;
    }
    const bool single = options.contains(QStringLiteral("single-p"));
    // The factor is 1 for mm/min tables and 60/10000 = 0.006 otherwise. That is mm/min per
    // L/(s·hm²): 1 L/s over 10000 m² is 0.0001 mm each second, times 60.
    const FitResult fit = fitIntensityGrid(*grid, perMinute ? 1 : 60.0 / 10000, single);
    if (!fit.fitted()) {
        err(fit.problem);
        return ExitCode::NoResult;
    }
    const QString unitText = perMinute ? QStringLiteral("mm/min") : ReportUnit::intensity();
    QString text = fitDescription(fit, *grid, perMinute).join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    text += QStringLiteral("t(min)");
    // Each P adds two columns, the table's value and the fitted one. For P = 1 and 2 that gives
    // t(min) plus four columns.
    for (double p : grid->returnPeriods)
        text += QStringLiteral("\tP=%1 表列(%2)\tP=%1 拟合(%2)").arg(formatG(p), unitText);
    text += QLatin1Char('\n');
    for (int i = 0; i < grid->durations.size(); ++i) {
        const double t = grid->durations[i];
        text += formatG(t);
        for (int j = 0; j < grid->returnPeriods.size(); ++j) {
            // Table values are formatted with formatG; fitted values get three fixed decimals.
            text += QLatin1Char('\t') + formatG(grid->values[size_t(i)][size_t(j)]) + QLatin1Char('\t') +
                    formatFixedDecimals(fit.valueAt(*grid, i, j), 3);
        }
        text += QLatin1Char('\n');
    }
    out(text);
    // The table is printed before any save, so a refused save still leaves the fit on stdout.
    if (save && presenter)
        return saveFit(*presenter, fit, *grid, perMinute, tablePath, options);
    return ExitCode::Ok;
}

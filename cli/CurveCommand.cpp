/*
 * Prints a tab-separated table of rain intensities, with durations as rows and return periods as
 * columns. runCurveCommand checks --P, --t and --unit first. Only then does chooseCityFormula put
 * the presenter in single-roof mode, pick province, city and formula, and resume calculations.
 * intensityTable then fills the cells. A bad command line ends with Usage, and messages from the
 * caller end with NoResult.
 */
#include "cli/CurveCommand.h"
#include "cli/Console.h"

#include "presenter/CalculatorPresenter.h"
#include "presenter/IntensityCurves.h"
#include "cli/ArgumentRules.h"
#include "cli/PlaceNames.h"
#include "common/NumberText.h"

#include <cstdio>
#include <tuple>

namespace {

// out adds no newline, because the table carries its own; err ends each message with one.
void out(const QString &s) { printText(stdout, s); }
void err(const QString &s) { printText(stderr, s + QLatin1Char('\n')); }

} // namespace

// Items are comma-separated and each is a number or an inclusive range stepped by 1, so "1-3,5"
// gives 1,2,3,5 and "1.5-3" gives 1.5,2.5. A range whose end is below its start, or which spans
// more than 100000, fails, and so does an empty result.
bool parseNumberList(const QString &text, QList<double> &values)
{
    values.clear();
    for (const QString &item : text.split(QLatin1Char(','))) {
        // Searching from index 1 makes "-5-3" split at index 2 into -5 and 3.
        const int dash = int(item.indexOf(QLatin1Char('-'), 1)); // a leading "-" would be a sign
        double from = 0, to = 0;
        if (dash < 0) {
            if (!parseNumber(item, from))
                return false;
            values << from;
            continue;
        }
        if (!parseNumber(item.left(dash), from) || !parseNumber(item.mid(dash + 1), to) || to < from ||
            to - from > 100000)
            return false;
        for (double x = from; x <= to; x += 1)
            values << x;
    }
    return !values.isEmpty();
}

ExitCode chooseCityFormula(CalculatorPresenter &presenter, const QStringList &messages,
                           const QMap<QString, QString> &options)
{
    if (!options.contains(QStringLiteral("province")) || !options.contains(QStringLiteral("city"))) {
        err(QStringLiteral("需要 --province 与 --city"));
        return ExitCode::Usage;
    }

    presenter.setMode(CalcMode::RoofSingle);
    // Mode and the main-only preset are set before the province and city are chosen, and the city
    // is tried only if the province was accepted.
    presenter.presetMainFormulaOnly(options.value(QStringLiteral("main-only")) == QLatin1String("1"));
    QStringList notes;
    QString problem = selectProvince(presenter, options.value(QStringLiteral("province")), notes);
    if (problem.isEmpty())
        problem = selectCity(presenter, options.value(QStringLiteral("city")), notes);
    for (const QString &note : std::as_const(notes))
        err(note);
    if (!problem.isEmpty()) {
        err(problem);
        return ExitCode::Usage;
    }
    // Caller messages are reported only after province and city were accepted, and they give
    // NoResult rather than Usage.
    if (!messages.isEmpty()) {
        err(messages.join(QLatin1Char('\n')));
        return ExitCode::NoResult;
    }
    bool ok = false;
    const QString formulaText = options.value(QStringLiteral("formula"), QStringLiteral("0"));
    const int formula = formulaText.toInt(&ok);
    // The index is checked against the chosen city's formulas, so with three formulas only 0 to 2
    // pass.
    if (!ok || formula < 0 || formula >= presenter.state().formulas.items.size()) {
        err(formulaIndexProblem(formulaText, int(presenter.state().formulas.items.size())));
        return ExitCode::Usage;
    }
    presenter.selectFormula(formula);
    // Calculations are resumed only after the formula is selected.
    presenter.resumeCalculations();
    return ExitCode::Ok;
}

ExitCode runCurveCommand(CalculatorPresenter &presenter, const QStringList &messages,
                         const QMap<QString, QString> &options)
{
    QList<double> periods = standardReturnPeriods(), durations = standardDurations();
    if (options.contains(QStringLiteral("P")) && !parseNumberList(options.value(QStringLiteral("P")), periods)) {
        err(QStringLiteral("--P 应为重现期的列表，如 1,2,5 或 1-10"));
        return ExitCode::Usage;
    }
    if (options.contains(QStringLiteral("t")) && !parseNumberList(options.value(QStringLiteral("t")), durations)) {
        err(QStringLiteral("--t 应为降雨历时的列表，如 5,10,30 或 5-180"));
        return ExitCode::Usage;
    }
    // as the input boxes: a return period or duration of 0 or less is no input
    for (const auto &[values, option, field] :
         {std::tuple{&periods, "P", "重现期"}, std::tuple{&durations, "t", "降雨历时"}})
        for (const double v : std::as_const(*values))
            if (!(v > 0)) {
                err(QStringLiteral("--%1 中的%2应大于0：%3")
                        .arg(QString::fromUtf8(option), QString::fromUtf8(field), generalNumberText(v)));
                return ExitCode::Usage;
            }
    const QString unit = options.value(QStringLiteral("unit"), QStringLiteral("L/s·ha"));
    static const QStringList units = {QStringLiteral("L/s·ha"), QStringLiteral("mm/min"), QStringLiteral("mm/h")};
    if (!units.contains(unit)) {
        err(QStringLiteral("--unit 只能是 L/s·ha、mm/min 或 mm/h"));
        return ExitCode::Usage;
    }
    // Runs after all option checks, so a bad --unit fails before the presenter is touched.
    if (const ExitCode chosen = chooseCityFormula(presenter, messages, options); chosen != ExitCode::Ok)
        return chosen;

    const IntensityTable table = intensityTable(presenter, periods, durations);
    // every column names its own unit, so a TSV reader gets one cell per value and nothing extra
    QString text = QStringLiteral("t(min)");
    // For periods 1,2 in mm/h this gives "t(min)\tP=1 (mm/h)\tP=2 (mm/h)".
    for (double p : periods)
        text += QStringLiteral("\tP=%1 (%2)").arg(generalNumberText(p), unit);
    text += QLatin1Char('\n');
    for (int j = 0; j < durations.size(); ++j) {
        text += generalNumberText(durations[j]);
        for (int i = 0; i < periods.size(); ++i) {
            // Cells are indexed by period and then duration, which is the transpose of the printed
            // rows, and a missing value prints "-".
            const std::optional<Intensity> &q = table.cells[i][j];
            if (!q) {
                text += QStringLiteral("\t-");
                continue;
            }
            // The position of the unit in units decides which field of the intensity is printed.
            const double v = unit == units[0] ? q->lsha : unit == units[1] ? q->mmMin : q->mmH;
            text += QLatin1Char('\t') + generalNumberText(roundDigits(3, v));
        }
        text += QLatin1Char('\n');
    }
    out(text);
    return ExitCode::Ok;
}

/*
 * Prints rain intensity as a table, durations down and return periods across, for one city's
 * formula in a chosen unit. runCurveCommand checks its own options and reads the --P and --t lists
 * with parseNumberList. It then drives the calculator in the order the window uses: roof mode,
 * main-formula preset, province, city, formula. Only then does it resume calculations and let
 * intensityTable fill the grid. It returns 2 for bad arguments or names, 3 when the view has
 * collected messages, and 0 after printing.
 */
#include "app/cli/CurveCommand.h"

#include "app/Calculator.h"
#include "app/IntensityCurves.h"
#include "common/NumberText.h"

#include <cstdio>

namespace {

void out(const QString &s) { std::fputs(s.toUtf8().constData(), stdout); }
void err(const QString &s) { std::fputs((s + QLatin1Char('\n')).toUtf8().constData(), stderr); }

int selectByName(const ComboState &box, const QString &name)
{
    // Gives -1 for a name not in the box; callers report that as an unknown province or city.
    return int(box.items.indexOf(name));
}

} // namespace

// Splits on commas; each item is a number or a range "a-b" expanded in steps of 1 from a while at
// most b. For example "1,2,5-8" gives 1,2,5,6,7,8 and "1.5-3" gives 1.5 and 2.5. The list is
// cleared first, and the function returns false on the first bad item.
bool parseNumberList(const QString &text, QList<double> &values)
{
    values.clear();
    for (const QString &item : text.split(QLatin1Char(','))) {
        // Searching from index 1 lets a signed start read as a number: in "-3-2" the dash found is
        // at 2, so the range runs from -3 to 2.
        const int dash = int(item.indexOf(QLatin1Char('-'), 1)); // a leading "-" would be a sign
        double from = 0, to = 0;
        if (dash < 0) {
            if (!parseNumber(item, from))
                return false;
            values << from;
            continue;
        }
        // Reversed ranges and spans over 100000 are rejected, which limits one item to at most
        // 100001 values.
        if (!parseNumber(item.left(dash), from) || !parseNumber(item.mid(dash + 1), to) || to < from ||
            to - from > 100000)
            return false;
        for (double x = from; x <= to; x += 1)
            values << x;
    }
    // Also false when nothing was read at all.
    return !values.isEmpty();
}

int runCurveCommand(Calculator &calculator, const QStringList &messages, const QMap<QString, QString> &options)
{
    // curve has no entry in the argument rules table, so its options are checked here;
    // --program-folder must be listed too.
    static const QStringList known = {"province", "city", "formula", "main-only", "P", "t", "unit", "program-folder"};
    for (auto it = options.begin(); it != options.end(); ++it)
        if (!known.contains(it.key())) {
            err(QStringLiteral("unknown option: --%1").arg(it.key()));
            return 2;
        }
    // The standard lists apply unless --P or --t is given.
    QList<double> periods = standardReturnPeriods(), durations = standardDurations();
    if (options.contains(QStringLiteral("P")) && !parseNumberList(options.value(QStringLiteral("P")), periods)) {
        err(QStringLiteral("--P needs a list such as 1,2,5 or 1-10"));
        return 2;
    }
    if (options.contains(QStringLiteral("t")) && !parseNumberList(options.value(QStringLiteral("t")), durations)) {
        err(QStringLiteral("--t needs a list such as 5,10,30 or 5-180"));
        return 2;
    }
    // With no --unit the table is in L/s·ha, the first of the three units.
    const QString unit = options.value(QStringLiteral("unit"), QStringLiteral("L/s·ha"));
    static const QStringList units = {QStringLiteral("L/s·ha"), QStringLiteral("mm/min"), QStringLiteral("mm/h")};
    if (!units.contains(unit)) {
        err(QStringLiteral("--unit must be L/s·ha, mm/min or mm/h"));
        return 2;
    }
    if (!options.contains(QStringLiteral("province")) || !options.contains(QStringLiteral("city"))) {
        err(QStringLiteral("--province and --city are required"));
        return 2;
    }

    // Mode and main-only preset are set first, then province, city and formula, the same order the
    // calc command uses; a missing --main-only reads as off.
    calculator.setMode(CalcMode::RoofSingle);
    calculator.presetMainFormulaOnly(options.value(QStringLiteral("main-only")) == QLatin1String("1"));
    const int province = selectByName(calculator.state().province, options.value(QStringLiteral("province")));
    if (province < 0) {
        err(QStringLiteral("unknown province: %1").arg(options.value(QStringLiteral("province"))));
        return 2;
    }
    calculator.selectProvince(province);
    const int city = selectByName(calculator.state().city, options.value(QStringLiteral("city")));
    if (city < 0) {
        err(QStringLiteral("unknown city: %1").arg(options.value(QStringLiteral("city"))));
        return 2;
    }
    calculator.selectCity(city);
    // messages is the view's own list, so anything raised while loading or selecting shows up here
    // and stops the command with 3 before any value is printed.
    if (!messages.isEmpty()) {
        err(messages.join(QLatin1Char('\n')));
        return 3;
    }
    bool ok = false;
    // Without --formula the first formula, index 0, is used; a text that is not an integer fails
    // toInt and is reported as unknown.
    const int formula = options.value(QStringLiteral("formula"), QStringLiteral("0")).toInt(&ok);
    if (!ok || formula < 0 || formula >= calculator.state().formulas.items.size()) {
        err(QStringLiteral("unknown formula index: %1").arg(options.value(QStringLiteral("formula"))));
        return 2;
    }
    calculator.selectFormula(formula);
    // The session keeps calculations suspended, so no value is computed until every selection
    // above is in place.
    calculator.resumeCalculations();

    const IntensityTable table = intensityTable(calculator, periods, durations);
    // Header row, for example "t(min)\tP=1\tP=2\t(L/s·ha)".
    QString text = QStringLiteral("t(min)");
    for (double p : periods)
        text += QStringLiteral("\tP=") + generalNumberText(p);
    text += QStringLiteral("\t(%1)\n").arg(unit);
    for (int j = 0; j < durations.size(); ++j) {
        text += generalNumberText(durations[j]);
        for (int i = 0; i < periods.size(); ++i) {
            // Cells are indexed by period, then duration; a cell without a value prints "-" so the
            // columns stay aligned.
            const std::optional<Intensity> &q = table.cells[i][j];
            if (!q) {
                text += QStringLiteral("\t-");
                continue;
            }
            // The unit was checked against units above, so the last branch is mm/h.
            const double v = unit == units[0] ? q->lsha : unit == units[1] ? q->mmMin : q->mmH;
            text += QLatin1Char('\t') + generalNumberText(roundDigits(3, v));
        }
        text += QLatin1Char('\n');
    }
    out(text);
    return 0;
}

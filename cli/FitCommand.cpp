#include "cli/FitCommand.h"

#include "intensity/FormulaFit.h"
#include "common/NumberText.h"
#include "common/TextFiles.h"

#include <QStringList>
#include <cstdio>

namespace {

void out(const QString &s) { std::fputs(s.toUtf8().constData(), stdout); }
void err(const QString &s) { std::fputs((s + QLatin1Char('\n')).toUtf8().constData(), stderr); }

// How tables name their unit; L/(s·hm²) and L/(s·ha) are the same hectare.
const QStringList kHectareUnits = {QStringLiteral("L/(s·hm²)"), QStringLiteral("L/s·ha"), QStringLiteral("L/(s·ha)"),
                                   QStringLiteral("L/s.ha")};

} // namespace

ExitCode runFitCommand(const QString &tablePath, const QMap<QString, QString> &options)
{
    const QString unit = options.value(QStringLiteral("unit"), kHectareUnits[0]);
    const bool perMinute = unit == QLatin1String("mm/min");
    if (!perMinute && !kHectareUnits.contains(unit)) {
        err(QStringLiteral("--unit 只能是 L/(s·hm²)（也可写 L/s·ha、L/(s·ha)）或 mm/min，而不是“%1”").arg(unit));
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
    const FitResult fit = fitIntensityGrid(*grid, perMinute ? 1 : 60.0 / 10000, single);
    if (!fit.fitted()) {
        err(fit.problem);
        return ExitCode::NoResult;
    }
    const QString unitText = perMinute ? QStringLiteral("mm/min") : kHectareUnits[0];
    QString text = fitDescription(fit, *grid, perMinute).join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    text += QStringLiteral("t(min)");
    for (double p : grid->returnPeriods)
        text += QStringLiteral("\tP=%1 表列(%2)\tP=%1 拟合(%2)").arg(formatG(p), unitText);
    text += QLatin1Char('\n');
    for (int i = 0; i < grid->durations.size(); ++i) {
        const double t = grid->durations[i];
        text += formatG(t);
        for (int j = 0; j < grid->returnPeriods.size(); ++j) {
            text += QLatin1Char('\t') + formatG(grid->values[size_t(i)][size_t(j)]) + QLatin1Char('\t') +
                    formatFixedDecimals(fit.valueAt(*grid, i, j), 3);
        }
        text += QLatin1Char('\n');
    }
    out(text);
    return ExitCode::Ok;
}

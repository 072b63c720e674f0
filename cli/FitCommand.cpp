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

QString coefficient(double x) { return formatMaxDecimals(x, 4); }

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
    if (!fit.general && fit.perPeriod.empty()) {
        err(fit.problem);
        return ExitCode::NoResult;
    }
    const QString symbol = perMinute ? QStringLiteral("i") : QStringLiteral("q");
    const QString unitText = perMinute ? QStringLiteral("mm/min") : kHectareUnits[0];
    QString text;
    if (fit.general) {
        const FormulaCoefficients &k = *fit.general;
        text += QStringLiteral("%1 = A1(1 + C·lgP)/(t + b)^n（%2）\n").arg(symbol, unitText);
        text += QStringLiteral("A1=%1 C=%2 b=%3 n=%4\n").arg(coefficient(k.a1), coefficient(k.c), coefficient(k.b),
                                                             coefficient(k.n));
    } else {
        text += QStringLiteral("%1 = A/(t + b)^n，每个重现期一个（%2）\n").arg(symbol, unitText);
        for (size_t j = 0; j < fit.perPeriod.size(); ++j) {
            const FormulaCoefficients &k = fit.perPeriod[j];
            text += QStringLiteral("P=%1 A=%2 b=%3 n=%4\n")
                        .arg(formatG(grid->returnPeriods[int(j)]), coefficient(k.a1), coefficient(k.b), coefficient(k.n));
        }
    }
    text += QStringLiteral("平均绝对均方差 %1 mm/min\n").arg(formatFixedDecimals(fit.accuracy.meanAbsoluteRms, 4));
    text += QStringLiteral("平均相对均方差 %1 %\n").arg(formatFixedDecimals(fit.accuracy.meanRelativeRms, 2));
    // the limits a standard sets for these figures could not be confirmed: no verdict is given
    text += QStringLiteral("（两项精度只给出数值，不判断是否合格）\n\n");

    text += QStringLiteral("t(min)");
    for (double p : grid->returnPeriods)
        text += QStringLiteral("\tP=%1 表列(%2)\tP=%1 拟合(%2)").arg(formatG(p), unitText);
    text += QLatin1Char('\n');
    for (int i = 0; i < grid->durations.size(); ++i) {
        const double t = grid->durations[i];
        text += formatG(t);
        for (int j = 0; j < grid->returnPeriods.size(); ++j) {
            const double fitted = fit.general ? fit.general->at(grid->returnPeriods[j], t)
                                              : fit.perPeriod[size_t(j)].at(1, t);
            text += QLatin1Char('\t') + formatG(grid->values[size_t(i)][size_t(j)]) + QLatin1Char('\t') +
                    formatFixedDecimals(fitted, 3);
        }
        text += QLatin1Char('\n');
    }
    out(text);
    return ExitCode::Ok;
}

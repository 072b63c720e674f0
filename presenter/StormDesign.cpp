/*
 * Builds a Chicago design storm in two steps. First it runs the presenter's driver for the storm's
 * P and duration, which leaves the presenter's current formula at the one its rule picked. Then it
 * evaluates a private copy of that formula for each window of the storm. The outcome carries the
 * storm, the formula text and a callable mean intensity, which swmmModelFile reuses for the inlet
 * time. stormDescription, stormCsvFile and stormSwmmFile turn a finished storm into text and
 * bytes.
 */
#include "presenter/StormDesign.h"

#include "presenter/CalculatorPresenter.h"
#include "presenter/IntensityCurves.h"
#include "design/DesignWarnings.h"
#include "intensity/FormulaExpression.h"
#include "intensity/StormLimits.h"
#include "common/CalcError.h"
#include "common/NumberText.h"

#include <cmath>

StormOutcome designStorm(CalculatorPresenter &presenter, double returnPeriod, const StormShape &shape)
{
    StormOutcome outcome;
    outcome.problem = stormShapeProblem(shape);
    // When both the shape and P are wrong, only the message about P is reported.
    if (const QString problem = returnPeriodProblem(returnPeriod); !problem.isEmpty())
        outcome.problem = problem;
    if (!outcome.problem.isEmpty())
        return outcome;
    const double duration = shape.duration;
    const IntensityTable table = intensityTable(presenter, {returnPeriod}, {duration});
    // One P and one duration give a one-cell table; an empty cell means the driver found no
    // intensity.
    const std::optional<Intensity> atDuration = table.cells[0][0];
    const FormulaRecord *chosen = presenter.currentFormula();
    if (!atDuration || !chosen) {
        outcome.problem = QStringLiteral("重现期 P=%1 年、降雨历时 %2 分钟没有可用的暴雨强度公式")
                              .arg(formatG(returnPeriod), formatG(duration));
        return outcome;
    }
    // the evaluation text of a calculated record holds that calculation's P and t: build it afresh
    FormulaRecord formula = *chosen;
    buildFormulaExpression(formula);
    outcome.formulaText = reportFormulaText(formula);
    // kept by the outcome: it owns its formula
    const auto meanIntensity = [formula, returnPeriod](double t) {
        FormulaRecord evaluated = formula;
        Intensity q;
        setIntensityFromValue(q, evaluated.type, evaluateFormula(evaluated, returnPeriod, t));
        // a storm of a mistyped formula would be printed as if it could fall
        if (q.mmMin > kMaxPlausibleIntensityMmPerMinute)
            throw CalcError(QStringLiteral("公式在重现期P=%1年、降雨历时t=%2分钟时暴雨强度超过 %3 mm/min，不能生成雨型")
                                .arg(formatG(returnPeriod), formatG(t), formatG(kMaxPlausibleIntensityMmPerMinute)));
        return q.mmMin;
    };
    try {
        // a tabulated city names its first formula, but its intensity did not come from it
        const double fromFormula = meanIntensity(duration);
        // The test is relative: against a table value of 2.5 mm/min, a formula value within 2.5e-9
        // passes. Written as !(… <= …), so a NaN on either side also counts as a mismatch.
        if (!(std::fabs(fromFormula - atDuration->mmMin) <= 1e-9 * std::fabs(atDuration->mmMin))) {
            outcome.problem = QStringLiteral("该城市在重现期 P=%1 年、降雨历时 %2 分钟时的暴雨强度按表查得，"
                                             "不是由公式算出，不能按芝加哥法生成雨型")
                                  .arg(formatG(returnPeriod), formatG(duration));
            return outcome;
        }
        outcome.storm = chicagoHyetograph(shape, meanIntensity);
        outcome.meanIntensity = meanIntensity;
    } catch (const CalcError &e) {
        outcome.problem = e.message();
        return outcome;
    }
    // Range warnings are checked on the record as chosen, for the storm's P and its full duration.
    outcome.warnings = formulaRangeWarnings(*chosen, returnPeriod, duration);
    return outcome;
}

QStringList stormDescription(const StormOutcome &outcome, double returnPeriod)
{
    if (!outcome.storm)
        return {};
    const Hyetograph &h = *outcome.storm;
    const StormShape &s = h.shape;
    const StormStep &peak = h.steps[size_t(h.peakStep())];
    // A signed percentage of the formula's depth: 60.3 mm against 60 mm gives 0.5, printed without
    // its sign. A formula depth of 0 gives 0.
    const double difference = h.formulaDepth > 0 ? (h.totalDepth() - h.formulaDepth) / h.formulaDepth * 100 : 0;
    return {
        QStringLiteral("芝加哥雨型：重现期 P=%1 年，降雨历时 %2 分钟，时段 %3 分钟，雨峰位置系数 r=%4")
            .arg(formatG(returnPeriod))
            .arg(s.duration)
            .arg(s.step)
            .arg(formatG(s.peakRatio)),
        QStringLiteral("暴雨强度公式：") + outcome.formulaText,
        QStringLiteral("总雨量 %1 mm，公式在 %2 分钟的雨量 %3 mm（相差 %4%）")
            .arg(formatFixedDecimals(h.totalDepth(), 3))
            .arg(s.duration)
            .arg(formatFixedDecimals(h.formulaDepth, 3), formatFixedDecimals(std::fabs(difference), 3)),
        QStringLiteral("雨峰在第 %1–%2 分钟（r×历时 = %3 分钟），峰值强度 %4 mm/h")
            .arg(peak.start)
            .arg(peak.end)
            .arg(formatG(roundDigits(2, s.peakRatio * s.duration)), formatFixedDecimals(peak.mmPerHour(), 3)),
    };
}

QByteArray stormCsvFile(const Hyetograph &storm)
{
    return QByteArrayLiteral("\xEF\xBB\xBF") +
           hyetographTable(storm, QLatin1Char(','), QStringLiteral("\r\n")).toUtf8();
}

QByteArray stormSwmmFile(const Hyetograph &storm)
{
    return swmmRainfall(storm, QStringLiteral("RG1"), QStringLiteral("STORM")).toUtf8();
}

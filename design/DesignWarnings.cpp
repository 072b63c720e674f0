/*
 * Turns a finished calculation record into "警告：" lines for a designer to check: P or t outside the
 * formula's range, a runoff coefficient above 1, velocities below their minimum or above the
 * material's maximum, and roof runs left smaller than the run upstream. designWarnings is the
 * entry point and returns the lines in that order. It runs the velocity and roof-size checks only
 * when the record's runs were sized by this calculation. Velocities are compared after rounding to
 * two decimals, as the report prints them. The exported text builders give the same wording
 * without the prefix to other callers.
 */
#include "design/DesignWarnings.h"

#include "common/NumberText.h"
#include "drainage/DitchKinds.h"
#include "drainage/Hydraulics.h"

namespace {

// where the minimum velocities are laid down
const QString kOutdoorSource = QStringLiteral("GB 50014-2021 第5.2.7条");
const QString kMaximumVelocitySource = QStringLiteral("GB 50014-2021 第5.2.5条");
const QString kSuspendedPipeSource = QStringLiteral("GB 50015-2003(2009年版) 第4.9.20条");

// The range the warning names: the title's, which the user reads in the formula list, else the
// conditions'. None when the value lies inside either, or when the title's range is unclear.
std::optional<ValueRange> exceededRange(double x, const std::optional<ValueRange> &title, bool titleUnclear,
                                        const std::optional<ValueRange> &conditions)
{
    // An unclear title range suppresses the warning even when a conditions range exists. With
    // neither range known there is nothing to compare against.
    if (titleUnclear || (!title && !conditions))
        return std::nullopt;
    // Lying inside either range is enough. For example, if the title admits P=5 and the conditions
    // do not, no warning is given.
    if ((title && title->admits(x)) || (conditions && conditions->admits(x)))
        return std::nullopt;
    // Prefers the title's range, since that is the one the user sees in the formula list.
    return title ? title : conditions;
}

QString velocityTooLow(const QString &run, double shown, double minimum, const QString &what, const QString &source)
{
    return QStringLiteral("%1流速 v=%2 m/s 低于%3 %4 m/s（%5）")
        .arg(run, formatG(shown), what, formatG(minimum), source);
}

// The velocity as the report prints it, so that a warning never contradicts the report's figure.
void checkVelocity(const QString &run, double velocity, double minimum, const QString &what, const QString &source,
                   QStringList &warnings)
{
    // Rounding first keeps the warning consistent with the printed figure. 0.749 prints as 0.75
    // and is not flagged against 0.75, while 0.744 prints as 0.74 and is.
    const double shown = roundDigits(2, velocity);
    if (shown < minimum)
        warnings << QStringLiteral("警告：") + velocityTooLow(run, shown, minimum, what, source);
}

void checkVelocities(const DesignCheck &check, QStringList &warnings)
{
    const CalculationRecord &d = *check.record;
    const bool roof = check.mode == CalcMode::RoofSingle || check.mode == CalcMode::RoofMulti;
    // the maximum holds for every pipe run, as the rain-pipe tool enforces it
    auto checkMaximum = [&check, &warnings](const QString &run, double velocity) {
        const double shown = roundDigits(2, velocity);
        // A maximum of 0 means the material's limit is unknown, so the check is skipped. The
        // comparison is strict, so a velocity equal to the limit passes.
        if (check.maxPipeVelocity > 0 && shown > check.maxPipeVelocity)
            warnings << QStringLiteral("警告：") + pipeVelocityTooHigh(run, shown, check.maxPipeVelocity);
    };
    // Only the multi-outlet roof has a suspended pipe, and it is checked only if sizing found one.
    if (check.mode == CalcMode::RoofMulti && d.suspendedPipe.sized) {
        checkVelocity(QStringLiteral("悬吊管"), d.suspendedPipe.velocity, kMinSuspendedPipeVelocity,
                      QStringLiteral("悬吊管最小流速"), kSuspendedPipeSource, warnings);
        checkMaximum(QStringLiteral("悬吊管"), d.suspendedPipe.velocity);
    }
    // An unsized main run has no velocity to check. The suspended pipe above has already been
    // checked.
    if (!d.mainPipe.sized)
        return;
    // Pipes get both the full-flow minimum and the material maximum, labelled as outlet pipe on
    // roofs. Ditches get no maximum here; ditchVelocityTooHigh words that case separately.
    if (!isDitch(d.material)) {
        const QString run = roof ? QStringLiteral("排出管") : QStringLiteral("管道");
        checkVelocity(run, d.mainPipe.velocity, kMinFullPipeVelocity, QStringLiteral("雨水管道满流最小设计流速"),
                      kOutdoorSource, warnings);
        checkMaximum(run, d.mainPipe.velocity);
    } else if (isOpenDitch(d.material))
        checkVelocity(QStringLiteral("明沟"), d.ditch.velocity, kMinOpenDitchVelocity,
                      QStringLiteral("明渠最小设计流速"), kOutdoorSource, warnings);
    // a covered ditch is neither a pipe flowing full nor an open channel: no figure to hold it to
}

} // namespace

// P and t are checked independently, so there can be zero, one or two lines, P first.
QStringList formulaRangeWarnings(const FormulaRecord &formula, double returnPeriod, double duration)
{
    QStringList warnings;
    const FormulaRange &title = formula.range.title;
    const FormulaRange &conditions = formula.range.conditions;
    if (const auto r =
            exceededRange(returnPeriod, title.returnPeriod, title.returnPeriodUnclear, conditions.returnPeriod))
        warnings << QStringLiteral("警告：重现期 P=%1 年超出公式适用范围 %2 年")
                        .arg(formatG(returnPeriod), r->text(QStringLiteral("P")));
    if (const auto r = exceededRange(duration, title.duration, title.durationUnclear, conditions.duration))
        warnings << QStringLiteral("警告：降雨历时 t=%1 分钟超出公式适用范围 %2 分钟")
                        .arg(formatG(duration), r->text(QStringLiteral("t")));
    return warnings;
}

QString pipeVelocityTooLow(const QString &run, double shown)
{
    return velocityTooLow(run, shown, kMinFullPipeVelocity, QStringLiteral("雨水管道满流最小设计流速"), kOutdoorSource);
}

QString openDitchVelocityTooLow(const QString &run, double shown)
{
    return velocityTooLow(run, shown, kMinOpenDitchVelocity, QStringLiteral("明渠最小设计流速"), kOutdoorSource);
}

QString pipeVelocityTooHigh(const QString &run, double shown, double maximum)
{
    // The material class named in the text is inferred from the limit alone. A maximum above 5 m/s
    // is called metal pipe, anything else non-metal.
    return QStringLiteral("%1流速 v=%2 m/s 高于%3最大设计流速 %4 m/s（%5）")
        .arg(run, formatG(shown), maximum > 5 ? QStringLiteral("金属管") : QStringLiteral("非金属管"), formatG(maximum),
             kMaximumVelocitySource);
}

QString ditchVelocityTooHigh(double velocity)
{
    const double shown = roundDigits(2, velocity);
    // Written as a negation so that a NaN velocity also yields the empty string, meaning no
    // warning. Unlike the other builders, this one rounds the raw velocity itself.
    if (!(shown > kMaxNonMetalVelocity))
        return {};
    // the channel table by lining is lower still; its rows are not ours to quote
    return QStringLiteral("沟渠流速 v=%1 m/s 高于非金属管最大设计流速 %2 "
                          "m/s（%3）；明沟的最大设计流速还应按铺砌材料与水深核对（第5.2.6条）")
        .arg(formatG(shown), formatG(kMaxNonMetalVelocity), kMaximumVelocitySource);
}

namespace {

// A roof run left smaller than the run above it, because its series has no size as large.
void checkRoofSizes(const CalculationRecord &d, QStringList &warnings)
{
    const RoofSizeRule &rule = d.roofRule;
    const QString suspended = d.suspendedPipe.sizePrefix + formatG(d.suspendedPipe.nominalSize);
    // A riser with no size at least as large as the suspended pipe is reported whether or not the
    // outlet was sized.
    if (rule.riser == UpstreamFit::NoneLargeEnough)
        warnings << QStringLiteral("警告：立管规格中没有不小于悬吊管%1的管径，立管%2比悬吊管小"
                                   "（立管管径不应小于悬吊管管径，GB 50015）")
                        .arg(suspended, d.riser.size);
    // The outlet warning needs a sized main pipe. It compares against the suspended pipe when
    // outletHeldToSuspended is set, otherwise against the riser's size text.
    if (rule.outlet == UpstreamFit::NoneLargeEnough && d.mainPipe.sized)
        warnings << QStringLiteral("警告：%1没有不小于%2的管径，排出管%3比它小（排出管管径不应小于立管管径，GB 50015）")
                        .arg(d.material,
                             rule.outletHeldToSuspended ? QStringLiteral("悬吊管") + suspended
                                                        : QStringLiteral("立管") + d.riser.size,
                             d.mainPipe.sizePrefix + formatG(d.mainPipe.nominalSize));
}

} // namespace

QStringList designWarnings(const DesignCheck &check)
{
    QStringList warnings;
    // Without a record there is nothing to check, so the result is empty.
    if (!check.record)
        return warnings;
    const CalculationRecord &d = *check.record;
    // No formula means a tabulated intensity, which has no published P–t range to leave.
    if (check.formula)
        warnings << formulaRangeWarnings(*check.formula, d.returnPeriod, d.duration);
    if (d.runoffCoefficient > 1)
        warnings << QStringLiteral("警告：综合径流系数 ψ=%1 大于 1（径流量不会多于降雨量）")
                        .arg(formatG(d.runoffCoefficient));
    // Unsized results may be stale, so velocities are skipped. OutdoorDetailed is also excluded
    // from these velocity checks.
    if (check.sized && check.mode != CalcMode::OutdoorDetailed)
        checkVelocities(check, warnings);
    if (check.sized && (check.mode == CalcMode::RoofSingle || check.mode == CalcMode::RoofMulti))
        checkRoofSizes(d, warnings);
    return warnings;
}

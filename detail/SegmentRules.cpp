/*
 * Holds the allowed ranges of segment inputs and sheet-wide inputs, and turns a breach into
 * message text. Each table is indexed by its enum's value, so its rows must stay in the enum's
 * order. ruleBreach is the single range test. inputProblem, ruleBalloon and sheetInputProblem wrap
 * its text for a problem list, an error balloon or a sheet input box.
 */
#include "detail/SegmentRules.h"

#include "common/NumberText.h"

#include <limits>

namespace {

// As a maximum, kAny means there is no upper bound. ruleBreach also uses it to tell two-sided
// ranges from one-sided ones.
constexpr double kAny = std::numeric_limits<double>::max();

// Ground levels from below the lowest dry land to above the highest city; a start depth no
// manhole reaches; return periods beyond any design standard's.
constexpr double kLowestGround = -500, kHighestGround = 9000;
constexpr double kDeepestStart = 100;
constexpr double kLongestReturnPeriod = 1000;
// Plan coordinates: projected grids with false eastings and zone numbers stay well inside this.
constexpr double kFarthestCoordinate = 1e8;

// Each row gives a label, a lower bound, whether that bound is itself allowed, and an upper bound.
// For example, a length of 0 is refused, while an area of 0 is allowed.
const InputRule kSegmentRules[] = {
    {"管段长度", 0, false, kAny},
    {"汇水面积", 0, true, kAny},
    {"重现期", 0, false, kLongestReturnPeriod},
    {"径流系数", 0, false, kAny},
    {"有效水深", 0, true, kAny},
    {"明沟底宽", 0, false, kAny},
    {"边坡系数", 0, true, kAny},
    {"粗糙系数", 0, false, kAny},
    {"管道坡度", 0, true, kAny},
    {"附加流量", 0, true, kAny},
    {"上游地面标高", kLowestGround, true, kHighestGround},
    {"下游地面标高", kLowestGround, true, kHighestGround},
    {"起点埋深", 0, false, kDeepestStart},
    {"X坐标", -kFarthestCoordinate, true, kFarthestCoordinate},
    {"Y坐标", -kFarthestCoordinate, true, kFarthestCoordinate},
};

// Each sheet row adds the decimals the box shows, which sheetInputProblem rounds to before
// checking.
const SheetInputRule kSheetRules[] = {
    {{"重现期", 0, false, kLongestReturnPeriod}, "重现期", 2},
    {{"地面集水时间t1", 0, false, kAny}, "地面集水时间t1", 2},
    {{"默认坡度", 0, true, kAny}, "默认坡度", 3},
};

} // namespace

const InputRule &segmentInputRule(SegmentInput input) { return kSegmentRules[int(input)]; }

const SheetInputRule &sheetInputRule(SheetInput input) { return kSheetRules[int(input)]; }

QString ruleBreach(const InputRule &rule, double value)
{
    if (!fitsGeneralNumberText(value))
        return QStringLiteral("超出数值范围");
    // An excluded minimum also refuses a value equal to it. For example, a length of 0 is too low.
    const bool tooLow = rule.minimumIncluded ? value < rule.minimum : !(value > rule.minimum);
    const bool tooHigh = value > rule.maximum;
    if (!tooLow && !tooHigh)
        return {};
    // a range with both ends named where both matter (elevations); else the end that was passed
    if (rule.minimum != 0 && rule.maximum < kAny)
        return QStringLiteral("应在%1～%2之间").arg(generalNumberText(rule.minimum), generalNumberText(rule.maximum));
    if (tooHigh)
        return QStringLiteral("不能大于%1").arg(generalNumberText(rule.maximum));
    return rule.minimumIncluded ? QStringLiteral("不能小于%1").arg(generalNumberText(rule.minimum))
                                : QStringLiteral("应大于%1").arg(generalNumberText(rule.minimum));
}

QString inputProblem(const InputRule &rule, double value)
{
    const QString breach = ruleBreach(rule, value);
    if (breach.isEmpty())
        return {};
    return QString::fromUtf8(rule.label) + QStringLiteral("“") + generalNumberText(value) + QStringLiteral("”") +
           breach;
}

QString notANumberBalloon(const InputRule &rule)
{
    return QStringLiteral("出错：[") + QString::fromUtf8(rule.label) + QStringLiteral("]数值有误，请检查！");
}

QString ruleBalloon(const InputRule &rule, double value)
{
    const QString breach = ruleBreach(rule, value);
    // A value outside the number range gets the same balloon as an unreadable entry.
    if (breach == QStringLiteral("超出数值范围"))
        return notANumberBalloon(rule);
    return QStringLiteral("出错：[") + QString::fromUtf8(rule.label) + QStringLiteral("]") + breach +
           QStringLiteral("，请检查！");
}

// Only the rules with a negative lower bound accept negative values, which here means ground
// levels and coordinates.
bool acceptsNegative(const InputRule &rule) { return rule.minimum < 0; }

QString missingCoordinateBalloon(SegmentInput missing)
{
    const SegmentInput other =
        missing == SegmentInput::CoordinateX ? SegmentInput::CoordinateY : SegmentInput::CoordinateX;
    return QStringLiteral("出错：[%1]应与%2同时填写，请检查！")
        .arg(QString::fromUtf8(segmentInputRule(missing).label), QString::fromUtf8(segmentInputRule(other).label));
}

QString coordinateProblem(const std::optional<double> &x, const std::optional<double> &y)
{
    // One coordinate without the other is refused first. Having neither is accepted. Otherwise X
    // is checked, then Y, and the first problem found is returned.
    if (x.has_value() != y.has_value())
        return QStringLiteral("只给出了%1，X坐标与Y坐标应同时给出")
            .arg(x ? QStringLiteral("X坐标") : QStringLiteral("Y坐标"));
    if (!x)
        return {};
    if (QString problem = inputProblem(segmentInputRule(SegmentInput::CoordinateX), *x); !problem.isEmpty())
        return problem;
    return inputProblem(segmentInputRule(SegmentInput::CoordinateY), *y);
}

QString sheetInputProblem(SheetInput input, const QString &text, QString *shown)
{
    const SheetInputRule &r = sheetInputRule(input);
    const QString name = QString::fromUtf8(r.rule.label);
    double x = 0;
    if (!parseNumber(text, x))
        return QStringLiteral("%1“%2”不是有效的数值").arg(name, text.trimmed());
    // the rule holds for the value as the box shows it: a value shown as 0.00 is refused
    const QString rounded = formatDigits(r.decimals, x);
    double value = 0;
    if (!fitsGeneralNumberText(x) || !parseNumber(rounded, value))
        return QStringLiteral("%1“%2”超出数值范围").arg(name, text.trimmed());
    if (const QString breach = ruleBreach(r.rule, value); !breach.isEmpty())
        return QStringLiteral("%1“%2”").arg(name, text.trimmed()) + breach;
    if (shown)
        *shown = rounded;
    return {};
}

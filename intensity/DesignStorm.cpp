/*
 * Builds a Chicago design storm from an intensity formula and prints it as a delimited table or as
 * SWMM rain gage text. chicagoHyetograph first runs stormShapeProblem and throws its message. It
 * then takes differences of one cumulative-depth curve over fixed steps. hyetographTable and
 * swmmRainfall only format those steps. Every step is a difference of the same curve, and the last
 * one ends exactly on the formula's total, so the steps add up to formulaDepth.
 */
#include "intensity/DesignStorm.h"

#include "common/CalcError.h"
#include "common/NumberText.h"

#include <QStringList>

#include <cmath>

namespace {

// Longer than any storm a drainage design uses (24 h is the longest published), and short enough
// that a mistyped duration cannot ask for millions of steps.
constexpr int kMaxDuration = 7 * 24 * 60;

// swmmRainfall always ends its lines with this, whatever lineEnd the table writer is given.
const QString kCrLf = QStringLiteral("\r\n");

// SWMM reads times and intervals as h:mm.
QString hoursMinutes(int minutes)
{
    // Hours are not padded and minutes are padded to two digits: 125 gives 2:05 and 5 gives 0:05.
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString stormShapeProblem(const StormShape &s)
{
    // Checks run in order and report only the first failure. Duration comes first because the
    // step's bound uses it, and the step > 0 test keeps the modulo below from dividing by zero.
    if (s.duration <= 0 || s.duration > kMaxDuration)
        return QStringLiteral("降雨历时应为 1 至 %1 分钟的整数").arg(kMaxDuration);
    if (s.step <= 0 || s.step > s.duration)
        return QStringLiteral("时段应为 1 至 %1 分钟（降雨历时）的整数").arg(s.duration);
    // With 120 minutes, a step of 7 fails here because 120 % 7 = 1, while a step of 5 gives 24
    // steps.
    if (s.duration % s.step != 0)
        return QStringLiteral("时段 %1 分钟不能整除降雨历时 %2 分钟").arg(s.step).arg(s.duration);
    // Written as a negation so that a NaN ratio fails too.
    if (!(s.peakRatio > 0 && s.peakRatio < 1))
        return QStringLiteral("雨峰位置系数 r 应大于 0 且小于 1，而不是 %1").arg(generalNumberText(s.peakRatio));
    return QString();
}

int Hyetograph::peakStep() const
{
    int peak = 0;
    // Strict > keeps the earliest of equal maxima; an empty step list also yields 0.
    for (int k = 1; k < int(steps.size()); ++k)
        if (steps[size_t(k)].depth > steps[size_t(peak)].depth)
            peak = k;
    return peak;
}

Hyetograph chicagoHyetograph(const StormShape &shape, const std::function<double(double)> &meanIntensity)
{
    if (const QString problem = stormShapeProblem(shape); !problem.isEmpty())
        throw CalcError(problem, ErrorKind::Input);
    // peak is the peak's time in minutes, 0.4 × 120 = 48 with the default shape.
    const double total = shape.duration, r = shape.peakRatio, peak = r * total;
    // the formula's depth for a storm of t minutes; none falls in no time
    const auto depth = [&meanIntensity](double t) {
        if (t <= 0)
            return 0.0;
        const double i = meanIntensity(t);
        if (!std::isfinite(i) || i <= 0)
            throw CalcError(QStringLiteral("公式在降雨历时 t=%1 分钟时的强度为 %2，不能生成雨型")
                                .arg(generalNumberText(roundDigits(4, t)), generalNumberText(i)),
                            ErrorKind::Intensity);
        return i * t;
    };
    // The whole storm is the window of length total around the peak, so r of its depth has fallen
    // by the peak.
    const double before = r * depth(total);
    // the depth fallen from the storm's start: a window of length w around the peak holds depth(w),
    // r·w of it before the peak and (1 − r)·w after
    const auto cumulative = [&](double t) {
        // Before the peak, the window reaching back to t has length (peak − t)/r; at t = 0 that is
        // total, giving before − r·depth(total) = 0. After the peak, at t = total the window is
        // total again and the sum is depth(total).
        if (t <= peak)
            return before - r * depth((peak - t) / r);
        return before + (1 - r) * depth((t - peak) / (1 - r));
    };

    Hyetograph storm;
    storm.shape = shape;
    storm.formulaDepth = depth(total);
    double fallen = 0;
    for (int start = 0; start < shape.duration; start += shape.step) {
        const int end = start + shape.step;
        // The last step uses formulaDepth itself, so rounding inside cumulative cannot leave the
        // total off the formula's depth.
        const double reached = end == shape.duration ? storm.formulaDepth : cumulative(end);
        StormStep step{start, end, reached - fallen, reached};
        // Negated so that a NaN depth is rejected too; a formula whose depth does not grow with t
        // gives a zero or negative step here.
        if (!(step.depth > 0))
            throw CalcError(QStringLiteral("第 %1–%2 分钟的时段雨量为 %3 mm，公式在此历时范围内不能生成雨型")
                                .arg(start)
                                .arg(end)
                                .arg(generalNumberText(roundDigits(4, step.depth))),
                            ErrorKind::Intensity);
        storm.steps.push_back(step);
        fallen = reached;
    }
    return storm;
}

QString hyetographTable(const Hyetograph &storm, QChar separator, const QString &lineEnd)
{
    const QStringList header = {QStringLiteral("开始(min)"),    QStringLiteral("结束(min)"),
                                QStringLiteral("强度(mm/min)"), QStringLiteral("强度(mm/h)"),
                                QStringLiteral("时段雨量(mm)"), QStringLiteral("累计雨量(mm)")};
    QString text = header.join(separator) + lineEnd;
    for (const StormStep &s : storm.steps)
        text += QStringList{QString::number(s.start),
                            QString::number(s.end),
                            formatFixedDecimals(s.mmPerMinute(), 4),
                            formatFixedDecimals(s.mmPerHour(), 3),
                            formatFixedDecimals(s.depth, 3),
                            formatFixedDecimals(s.cumulative, 3)}
                    .join(separator) +
                lineEnd;
    return text;
}

QString swmmRainfall(const Hyetograph &storm, const QString &gageName, const QString &seriesName)
{
    QString text = QStringLiteral("[RAINGAGES]") + kCrLf;
    text += QStringLiteral(";;Name           Format    Interval SCF      Source") + kCrLf;
    text +=
        QStringLiteral("%1 INTENSITY %2 1.0 TIMESERIES %3").arg(gageName, hoursMinutes(storm.shape.step), seriesName) +
        kCrLf + kCrLf;
    text += QStringLiteral("[TIMESERIES]") + kCrLf;
    text += QStringLiteral(";;Name           Date       Time       Value (mm/h)") + kCrLf;
    for (const StormStep &s : storm.steps)
        text +=
            QStringLiteral("%1 %2 %3").arg(seriesName, hoursMinutes(s.start), formatFixedDecimals(s.mmPerHour(), 3)) +
            kCrLf;
    text += QStringLiteral("%1 %2 0").arg(seriesName, hoursMinutes(storm.shape.duration)) + kCrLf;
    return text;
}

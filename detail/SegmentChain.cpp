/*
 * Runs the rational-method calculation over a segment tree and writes each segment's results in
 * place. runSegmentChain builds the network, sums the total length and area, then makes separate
 * passes: transferred areas, slopes and falls, area-weighted runoff, and finally, per segment,
 * concentration time, the driver's intensity and flow, and sizeSegment's pipe size or ditch depth.
 * Each pass reads what an earlier pass or an earlier segment in network.order wrote, so both the
 * order of passes and the order of segments matter. Any failure returns through stop with the
 * segment index and a message, and the remaining work is left undone.
 */
#include "detail/SegmentChain.h"

#include "detail/SegmentNetwork.h"

#include "common/CalcError.h"
#include "common/NumberText.h"
#include "drainage/DitchKinds.h"
#include "drainage/Hydraulics.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

namespace {

// Below this a slope, ditch depth or nominal size counts as 0, that is, not typed or not computed.
constexpr double kZero = 1e-12;

QString quoted(const Segment &s, int index) { return QLatin1Char('"') + segmentLabel(s, index) + QLatin1Char('"'); }

QString ditchTooDeep(const Segment &s, int index)
{
    return QStringLiteral("管段") + quoted(s, index) + QStringLiteral("有效水深大于100m，\r\n请增加沟宽或者更换管材！");
}

QString ditchWithoutDepth(const Segment &s, int index)
{
    return QStringLiteral("在管段") + quoted(s, index) + QStringLiteral("发现错误有效水深，请检查或先初算");
}

QString pipeTooSmall(const Segment &s, int index)
{
    return QStringLiteral("管段") + quoted(s, index) +
           QStringLiteral("流量超出了所选管材的管径上限，\r\n请增加坡度或者更换管材！");
}

QString arithmeticFault(const QString &what) { return QStringLiteral("出错：") + what; }

// A result too large (or too small to divide by) to be a number: shown as INF it would be
// taken for a result, and saved it could not be read back.
QString outOfRange(const Segment &s, int index, const QString &what)
{
    return arithmeticFault(QStringLiteral("管段\"%1\"的%2超出计算范围，计算中止").arg(segmentLabel(s, index), what));
}

// The name of the first value that is no finite number (or none a saved file could hold);
// empty when all are.
QString firstNonFinite(std::initializer_list<std::pair<double, const char *>> values)
{
    // Values are checked in the order given, so when several fail the first listed name is
    // reported.
    for (const auto &[value, what] : values)
        if (!fitsGeneralNumberText(value))
            return QString::fromUtf8(what);
    return {};
}

// The side slope the segment is computed with: a rectangular ditch has none, whatever it holds.
double effectiveSideSlope(const Segment &s) { return isTrapezoidDitch(s.material.trimmed()) ? s.sideSlope : 0; }

// Pipe size or ditch depth for the segment's flow; the error text when there is none.
// raisedFlowLs: the upstream flow the segment takes instead of its own, L/s.
QString sizeSegment(Segment &s, int index, const ChainRequest &request, std::optional<double> raisedFlowLs,
                    const CalculationRecord &d, const PipeCatalogue &pipes)
{
    const QString material = s.material.trimmed();
    // A raised flow replaces the driver's flow plus the extra flow entirely. With 80 L/s own, 5
    // L/s extra and a raised 120 L/s, the segment is sized for 120.
    const double flowLs = raisedFlowLs ? *raisedFlowLs : d.totalFlow.ls + s.extraFlow;
    if (isDitch(material)) {
        const bool open = isOpenDitch(material);
        // The slope in ‰ becomes a fraction: 5 ‰ becomes 0.005.
        const double i = s.slopeUsed / 1000;
        double depth = 0, velocity = 0, capacityLs = 0;
        // The first calculation solves the depth for the flow. A recalculation keeps the stored
        // depth and only computes velocity and capacity for it.
        if (!request.recalculation) {
            const DitchDepthResult r =
                solveDitchDepth(open, effectiveSideSlope(s), i, s.roughness, s.ditchWidth, flowLs);
            if (!r.ok)
                return ditchTooDeep(s, index);
            depth = r.depth;
            velocity = r.velocity;
            capacityLs = r.capacityLs;
        } else {
            // In a recalculation a depth of 0 means the ditch was never sized, so there is nothing
            // to evaluate.
            if (std::abs(s.ditchDepth) < kZero)
                return ditchWithoutDepth(s, index);
            const SectionResult r =
                ditchSection(open, effectiveSideSlope(s), i, s.roughness, s.ditchDepth, s.ditchWidth);
            depth = s.ditchDepth;
            velocity = r.V;
            // The section's Q is multiplied by 1000 to give L/s, so 0.12 becomes 120.
            capacityLs = r.Q * 1000;
        }
        if (const QString what = firstNonFinite({{depth, "有效水深"}, {velocity, "流速"}, {capacityLs, "排水能力"}});
            !what.isEmpty())
            return outOfRange(s, index, what);
        // A ditch takes no size prefix; its nominalSize and innerDiameter are left as they were.
        s.sizePrefix.clear();
        s.ditchDepth = depth;
        s.velocity = velocity;
        s.capacity = capacityLs;
        return {};
    }
    // A recalculation evaluates the stored nominal size, so a pipe without one cannot be
    // recalculated.
    if (request.recalculation && std::abs(s.nominalSize) < kZero)
        return QStringLiteral("管段") + quoted(s, index) +
               QStringLiteral("没有管径，\r\n请先初算或在修改管段时选择管径！");
    // This is the same flow as flowLs but in m³/s for the pipe functions: 85 L/s becomes 0.085.
    const double flowM3s = raisedFlowLs ? *raisedFlowLs / 1000 : d.totalFlow.m3s + s.extraFlow / 1000;
    // A recalculation evaluates the pipe at the kept nominal size. A first calculation looks the
    // diameter up from the catalogue for the flow at the slope used.
    const PipeSizeResult r = request.recalculation
                                 ? pipeAtDiameter(pipes, material, d.byInnerDiameter, s.nominalSize, 1.0, s.slopeUsed)
                                 : findMinDiameter(pipes, material, d.byInnerDiameter, flowM3s, 1.0, s.slopeUsed);
    if (!r.ok)
        return pipeTooSmall(s, index);
    if (const QString what = firstNonFinite({{r.velocity, "流速"}, {r.capacityM3s, "排水能力"}}); !what.isEmpty())
        return outOfRange(s, index, what);
    s.sizePrefix = r.prefix;
    s.nominalSize = r.nominal;
    s.innerDiameter = r.calcDiameter;
    s.velocity = r.velocity;
    s.capacity = r.capacityM3s * 1000;
    return {};
}

} // namespace

ChainOutcome runSegmentChain(SegmentList &segments, const ChainRequest &request, SegmentDriver &driver,
                             const PipeCatalogue &pipes)
{
    ChainOutcome out;
    if (segments.empty())
        return out;
    // From here on the outcome reports a run, even if it stops at the first check.
    out.ran = true;
    const int count = int(segments.size());
    // Returns a copy of out, so each failure can be written as "return stop(...)"; shown marks an
    // error the driver has already displayed.
    auto stop = [&out](int index, const QString &error, bool shown = false) {
        out.stoppedAt = index;
        out.error = error;
        out.errorShown = shown;
        return out;
    };
    // The network is built before any segment is written, so a line that forms no tree stops at
    // index 0 with every segment unchanged.
    out.network = buildNetwork(segments);
    const SegmentNetwork &network = out.network;
    if (!network.error.isEmpty())
        return stop(0, arithmeticFault(network.error));
    // Each sum is tested before it is added, so on overflow the totals still hold the sums of the
    // earlier segments.
    for (int i = 0; i < count; ++i) {
        const Segment &s = segments[size_t(i)];
        // the totals stay those of the segments before an overflow, never INF
        if (!fitsGeneralNumberText(out.totalLength + s.length))
            return stop(i, outOfRange(s, i, QStringLiteral("管(沟)总长度")));
        if (!fitsGeneralNumberText(out.totalArea + s.ownArea))
            return stop(i, outOfRange(s, i, QStringLiteral("汇水面积之和")));
        out.totalLength += s.length;
        out.totalArea += s.ownArea;
    }
    auto incoming = [&network](int i) -> const std::vector<int> & { return network.incoming[size_t(i)]; };
    // This reads the incoming segments' transferredArea set earlier in this same loop, so it
    // relies on network.order listing each incoming segment first. Two heads of 2 ha and 3 ha give
    // the segment below them 5 ha.
    for (int i : network.order) {
        double transferred = 0;
        for (int k : incoming(i))
            transferred += segments[size_t(k)].ownArea + segments[size_t(k)].transferredArea;
        segments[size_t(i)].transferredArea = transferred;
    }

    // The default text is parsed only when some slope is 0. A malformed default therefore stops
    // nothing when every slope is typed.
    bool needsDefault = false;
    for (const Segment &s : segments)
        needsDefault = needsDefault || std::abs(s.slope) < kZero;
    double defaultSlope = 0;
    if (needsDefault) {
        try {
            defaultSlope = numberFromText(request.defaultSlope);
        } catch (const CalcError &e) {
            return stop(0, arithmeticFault(e.message()));
        }
    }
    for (int i = 0; i < count; ++i) {
        Segment &s = segments[size_t(i)];
        // a segment of slope 0 keeps taking the default: the default of this run, never of the first
        s.slopeUsed = std::abs(s.slope) < kZero ? defaultSlope : s.slope;
        // 3 ‰ over 50 m gives a fall of 0.15 m.
        const double fall = s.slopeUsed * s.length / 1000;
        if (!fitsGeneralNumberText(fall))
            return stop(i, outOfRange(s, i, QStringLiteral("管道坡降")));
        s.fall = fall;
    }

    for (int i : network.order) {
        Segment &s = segments[size_t(i)];
        // At a branch head there is nothing to weigh, so the average is the segment's own ψ.
        if (incoming(i).empty()) {
            s.averageRunoff = s.runoffCoefficient;
            continue;
        }
        const double a = s.ownArea, b = s.transferredArea;
        // Written as a negation so that NaN areas also stop here, not only a sum of 0.
        if (!(a + b > 0))
            return stop(i, arithmeticFault(QStringLiteral("管段\"%1\"的本段与转输汇水面积均为0，无法计算平均径流系数")
                                               .arg(segmentLabel(s, i))));
        // each incoming branch weighs with all the area it carries
        double average = s.runoffCoefficient * a / (a + b);
        for (int k : incoming(i)) {
            const Segment &up = segments[size_t(k)];
            average += up.averageRunoff * (up.ownArea + up.transferredArea) / (a + b);
        }
        if (!fitsGeneralNumberText(average))
            return stop(i, outOfRange(s, i, QStringLiteral("平均径流系数")));
        s.averageRunoff = average;
    }

    // t1 as the window holds it now, not as the previous calculation read it
    if (!driver.readInputs())
        return stop(0, QString(), true);
    // t1 is read once and used for every branch head.
    const double inletTime = driver.record().inletTime;

    for (int c : network.order) {
        Segment &s = segments[size_t(c)];
        // the latest arrival among the incoming branches; t1 at a branch head
        if (incoming(c).empty()) {
            s.concentrationTime = inletTime;
        } else {
            // Starting at -INFINITY lets any arrival win: branches arriving at 12.4 and 15.1 min
            // give 15.1.
            double latest = -INFINITY;
            for (int k : incoming(c))
                latest = std::max(latest, segments[size_t(k)].concentrationTime + segments[size_t(k)].flowTime);
            s.concentrationTime = latest;
        }
        const bool ditch = isDitch(s.material.trimmed());
        bool told = false;
        const bool computed = driver.calculate(
            [&s, ditch](CalculationRecord &d) {
                d.returnPeriod = s.returnPeriod;
                d.duration = s.concentrationTime;
                // Hectares to m²: 2.5 ha becomes 25000.
                d.area = (s.transferredArea + s.ownArea) * 10000;
                d.runoffCoefficient = s.averageRunoff;
                d.mainPipe.slope = s.slopeUsed;
                d.pipeCount = 1;
                d.material = s.material.trimmed();
                if (ditch) {
                    d.ditch.roughness = s.roughness;
                    d.ditch.width = s.ditchWidth;
                    d.ditch.depth = s.ditchDepth;
                    d.ditch.sideSlope = effectiveSideSlope(s);
                }
            },
            told);
        // never size a segment with the intensity of an earlier calculation
        if (!computed)
            return stop(
                c,
                told ? QString()
                     : arithmeticFault(QStringLiteral("管段\"%1\"没有得到暴雨强度，计算中止").arg(segmentLabel(s, c))),
                told);
        const CalculationRecord &d = driver.record();
        // q 200 L/s·ha with ψ 0.75 gives 150 L/s·ha.
        const double unitFlow = d.intensity.lsha * d.runoffCoefficient;
        double designFlow = d.totalFlow.ls + s.extraFlow;
        std::optional<double> raisedFlow;
        // With incoming flows of 130 and 90 L/s and an own flow of 110, designFlow becomes 130 and
        // raisedFlow is set, so sizeSegment sizes for 130 instead of the driver's flow.
        if (request.flowNotBelowUpstream)
            for (int k : incoming(c))
                if (const double upstream = segments[size_t(k)].designFlow; upstream > designFlow)
                    raisedFlow = designFlow = upstream;
        if (const QString what =
                firstNonFinite({{d.intensity.lsha, "暴雨强度"}, {unitFlow, "单位流量"}, {designFlow, "设计流量"}});
            !what.isEmpty())
            return stop(c, outOfRange(s, c, what));
        s.intensity = d.intensity.lsha;
        s.unitFlow = unitFlow;
        s.designFlow = designFlow;
        const QString error = sizeSegment(s, c, request, raisedFlow, d, pipes);
        if (!error.isEmpty())
            return stop(c, error);
        // Also catches NaN; a velocity of 0 would make t2 infinite.
        if (!(s.velocity > 0))
            return stop(
                c, arithmeticFault(QStringLiteral("管段\"%1\"的流速为0，无法计算管内时间").arg(segmentLabel(s, c))));
        // Metres over m/s gives seconds, and /60 gives minutes: 120 m at 1.0 m/s is 2 min.
        const double flowTime = s.length / s.velocity / 60;
        // The sum is checked as well, because a downstream segment takes concentrationTime +
        // flowTime as its arrival.
        if (!fitsGeneralNumberText(flowTime) || !fitsGeneralNumberText(s.concentrationTime + flowTime))
            return stop(c, outOfRange(s, c, QStringLiteral("管内时间")));
        s.flowTime = flowTime;
    }
    return out;
}

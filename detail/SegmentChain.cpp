#include "detail/SegmentChain.h"

#include "common/CalcError.h"
#include "common/NumberText.h"
#include "drainage/DitchKinds.h"
#include "drainage/Hydraulics.h"

#include <cmath>

namespace {

constexpr double kZero = 1e-12;

QString quoted(int index)
{
    return QLatin1Char('"') + segmentLabel(index) + QLatin1Char('"');
}

QString ditchTooDeep(int index)
{
    return QStringLiteral("管段") + quoted(index) + QStringLiteral("有效水深大于100m，\r\n请增加沟宽或者更换管材！");
}

QString ditchWithoutDepth(int index)
{
    return QStringLiteral("在管段") + quoted(index) + QStringLiteral("发现错误有效水深，请检查或先初算");
}

QString pipeTooSmall(int index)
{
    return QStringLiteral("管段") + quoted(index) +
           QStringLiteral("流量超出了所选管材的管径上限，\r\n请增加坡度或者更换管材！");
}

QString arithmeticFault(const QString &what)
{
    return QStringLiteral("出错：") + what;
}

// Pipe size or ditch depth for the segment's flow; the error text when there is none.
QString sizeSegment(Segment &s, int index, const ChainRequest &request, const CalculationRecord &d,
                    const PipeCatalogue &pipes)
{
    const QString material = s.material.trimmed();
    const double flowLs = d.totalFlow.ls + s.extraFlow;
    if (isDitch(material)) {
        const bool open = isOpenDitch(material);
        const double i = s.slope / 1000;
        double depth = 0, velocity = 0, capacityLs = 0;
        if (!request.recalculation) {
            const DitchDepthResult r = solveDitchDepth(open, s.sideSlope, i, s.roughness, s.ditchWidth, flowLs);
            if (!r.ok)
                return ditchTooDeep(index);
            depth = r.depth;
            velocity = r.velocity;
            capacityLs = r.capacityLs;
        } else {
            if (std::abs(s.ditchDepth) < kZero)
                return ditchWithoutDepth(index);
            const SectionResult r = ditchSection(open, s.sideSlope, i, s.roughness, s.ditchDepth, s.ditchWidth);
            depth = s.ditchDepth;
            velocity = r.V;
            capacityLs = r.Q * 1000;
        }
        s.sizePrefix.clear();
        s.ditchDepth = depth;
        s.velocity = velocity;
        s.capacity = capacityLs;
        return {};
    }
    if (request.recalculation && std::abs(s.nominalSize) < kZero)
        return QStringLiteral("管段") + quoted(index) + QStringLiteral("没有管径，\r\n请先初算或在修改管段时选择管径！");
    const double flowM3s = d.totalFlow.m3s + s.extraFlow / 1000;
    const PipeSizeResult r = request.recalculation
        ? pipeAtDiameter(pipes, material, d.byInnerDiameter, s.nominalSize, 1.0, s.slope)
        : findMinDiameter(pipes, material, d.byInnerDiameter, flowM3s, 1.0, s.slope);
    if (!r.ok)
        return pipeTooSmall(index);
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
    out.ran = true;
    const int count = int(segments.size());
    for (const Segment &s : segments) {
        out.totalLength += s.length;
        out.totalArea += s.ownArea;
    }
    auto stop = [&out](int index, const QString &error, bool shown = false) {
        out.stoppedAt = index;
        out.error = error;
        out.errorShown = shown;
        return out;
    };
    segments[0].transferredArea = 0;
    for (int i = 1; i < count; ++i)
        segments[size_t(i)].transferredArea = segments[size_t(i - 1)].ownArea + segments[size_t(i - 1)].transferredArea;

    bool needsDefault = false;
    for (const Segment &s : segments)
        needsDefault = needsDefault || std::abs(s.slope) < kZero;
    if (needsDefault) {
        double defaultSlope = 0;
        try {
            defaultSlope = numberFromText(request.defaultSlope);
        } catch (const CalcError &e) {
            return stop(0, arithmeticFault(e.message()));
        }
        for (Segment &s : segments)
            if (std::abs(s.slope) < kZero)
                s.slope = defaultSlope;
    }
    for (Segment &s : segments)
        s.fall = s.slope * s.length / 1000;

    segments[0].averageRunoff = segments[0].runoffCoefficient;
    for (int i = 1; i < count; ++i) {
        Segment &s = segments[size_t(i)];
        const double a = s.ownArea, b = s.transferredArea;
        if (!(a + b > 0))
            return stop(i, arithmeticFault(QStringLiteral("管段\"%1\"的本段与转输汇水面积均为0，无法计算平均径流系数")
                                               .arg(segmentLabel(i))));
        s.averageRunoff = s.runoffCoefficient * a / (a + b) + segments[size_t(i - 1)].averageRunoff * b / (a + b);
    }

    // t1 as the window holds it now, not as the previous calculation read it
    if (!driver.readInputs())
        return stop(0, QString(), true);
    segments[0].concentrationTime = driver.record().inletTime;

    for (int c = 0; c < count; ++c) {
        Segment &s = segments[size_t(c)];
        const bool ditch = isDitch(s.material.trimmed());
        bool told = false;
        const bool computed = driver.calculate(
            [&s, ditch](CalculationRecord &d) {
                d.returnPeriod = s.returnPeriod;
                d.duration = s.concentrationTime;
                d.area = (s.transferredArea + s.ownArea) * 10000;
                d.runoffCoefficient = s.averageRunoff;
                d.mainPipe.slope = s.slope;
                d.pipeCount = 1;
                d.material = s.material.trimmed();
                if (ditch) {
                    d.ditch.roughness = s.roughness;
                    d.ditch.width = s.ditchWidth;
                    d.ditch.depth = s.ditchDepth;
                    d.ditch.sideSlope = s.sideSlope;
                }
            },
            told);
        // never size a segment with the intensity of an earlier calculation
        if (!computed)
            return stop(c, told ? QString() : arithmeticFault(QStringLiteral("管段\"%1\"没有得到暴雨强度，计算中止")
                                                                  .arg(segmentLabel(c))),
                        told);
        const CalculationRecord &d = driver.record();
        s.intensity = d.intensity.lsha;
        s.unitFlow = d.intensity.lsha * d.runoffCoefficient;
        s.designFlow = d.totalFlow.ls + s.extraFlow;
        const QString error = sizeSegment(s, c, request, d, pipes);
        if (!error.isEmpty())
            return stop(c, error);
        if (!(s.velocity > 0) || !std::isfinite(s.velocity))
            return stop(c, arithmeticFault(QStringLiteral("管段\"%1\"的流速为0，无法计算管内时间").arg(segmentLabel(c))));
        s.flowTime = s.length / s.velocity / 60;
        if (c + 1 < count)
            segments[size_t(c + 1)].concentrationTime = s.concentrationTime + s.flowTime;
    }
    return out;
}

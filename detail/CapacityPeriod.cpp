/*
 * Finds for each segment the return period at which its design flow reaches its full capacity. The
 * flow is recomputed through the intensity callback from the segment's own concentration time,
 * average runoff coefficient, areas and extra flow. The results are then printed and summed, by
 * count and length, into five classes. capacityReturnPeriod brackets the root between probe
 * periods where the callback gives an intensity, then bisects on lg P. capacityReturnPeriods
 * applies it to every segment in list order, which is the order capacityClasses and
 * capacityClassLines index by.
 */
#include "detail/CapacityPeriod.h"

#include "common/NumberText.h"
#include "detail/SheetSchema.h"

#include <cmath>

namespace {

// The segment's design flow at P, L/s, as the chain computes it.
std::optional<double> flowAt(const Segment &s, const IntensityAt &intensity, double returnPeriod)
{
    // A missing or non-finite intensity yields no flow. The probe scan skips such periods, and the
    // bisection gives up on them.
    const std::optional<double> q = intensity(returnPeriod, s.concentrationTime);
    if (!q || !std::isfinite(*q))
        return std::nullopt;
    // Flow = averaged runoff × intensity × (own + transferred area) + extra flow, so 0.6 × 200
    // L/s·ha × 2 ha + 5 L/s = 245 L/s.
    return s.averageRunoff * *q * (s.ownArea + s.transferredArea) + s.extraFlow;
}

// The assessment class of a return period: < 1, 1–3, 3–5, 5–10, ≥ 10 a.
int classOf(double years) { return years < 1 ? 0 : years < 3 ? 1 : years < 5 ? 2 : years < 10 ? 3 : 4; }

// Whether every output shows two return periods alike: the same column text and class.
bool shownAlike(double a, double b)
{
    // The bisection stops only once its two ends are within 0.01, in one class, and printed
    // identically by the capacity column.
    return std::abs(a - b) < 0.01 && classOf(a) == classOf(b) &&
           columnText(SheetColumn::CapacityPeriod, a) == columnText(SheetColumn::CapacityPeriod, b);
}

} // namespace

CapacityPeriod capacityReturnPeriod(const Segment &s, const IntensityAt &intensity)
{
    CapacityPeriod out;
    // A capacity or concentration time that is zero, negative or NaN leaves the result as
    // constructed, with no period.
    if (!(s.capacity > 0) || !(s.concentrationTime > 0))
        return out;
    // the part of the range where the city's rule gives an intensity
    static constexpr double kProbes[] = {0.1, 0.2, 0.5, 1, 2, 3, 5, 10, 20, 30, 50, 100, 200, 300, 500, 1000};
    std::optional<double> lowP, highP, atLow, atHigh;
    // a formula over the whole range (no city rule leaves a part without one) needs only its ends
    const double first = kProbes[0], last = kProbes[std::size(kProbes) - 1];
    // Both ends answering is taken to mean the rule covers the whole range, so no probe scan is
    // needed.
    if (const auto atFirst = flowAt(s, intensity, first), atLast = flowAt(s, intensity, last); atFirst && atLast) {
        lowP = first;
        atLow = atFirst;
        highP = last;
        atHigh = atLast;
    }
    const bool wholeRange = bool(lowP);
    // Otherwise the scan keeps the first and last probes that give a flow as the bracket. A gap
    // between them matters only if a bisection midpoint lands in it, which then ends the search
    // with no period.
    for (size_t i = 0; i < std::size(kProbes) && !wholeRange; ++i) {
        const double p = kProbes[i];
        if (const std::optional<double> flow = flowAt(s, intensity, p)) {
            if (!lowP) {
                lowP = p;
                atLow = flow;
            }
            highP = p;
            atHigh = flow;
        }
    }
    if (!lowP)
        return out;
    // The segment is already full at the lowest period, so P* lies below it and is reported as
    // that end, e.g. 0.1, printed "< 0.1".
    if (*atLow >= s.capacity) {
        out.kind = CapacityPeriod::Kind::Below;
        out.years = *lowP;
        return out;
    }
    // The segment still carries the flow at the highest period, so P* is reported as above that
    // end.
    if (*atHigh < s.capacity) {
        out.kind = CapacityPeriod::Kind::Above;
        out.years = *highP;
        return out;
    }
    // Flow grows with P, so low always has flow below capacity and high has flow at or above it.
    // Four decades, −1 to 3 in lg P, are searched at most.
    double low = std::log10(*lowP), high = std::log10(*highP);
    // 40 halvings of four decades leave lg P known to 4e-12; the search ends sooner once both ends
    // of the bracket show alike, as then P* itself, lying between them, shows so too
    for (int k = 0; k < 40 && high - low > 1e-10 && !shownAlike(std::pow(10, low), std::pow(10, high)); ++k) {
        // Each step halves the bracket. A midpoint short of capacity moves low up; otherwise it
        // moves high down.
        const double middle = (low + high) / 2;
        const std::optional<double> flow = flowAt(s, intensity, std::pow(10, middle));
        if (!flow)
            return out;
        (*flow < s.capacity ? low : high) = middle;
    }
    out.kind = CapacityPeriod::Kind::Found;
    // The result is the bracket's geometric middle: 10 to the mean of its two logs.
    out.years = std::pow(10, (low + high) / 2);
    return out;
}

std::vector<CapacityPeriod> capacityReturnPeriods(const SegmentList &segments, const IntensityAt &intensity)
{
    std::vector<CapacityPeriod> out;
    out.reserve(segments.size());
    for (const Segment &s : segments)
        out.push_back(capacityReturnPeriod(s, intensity));
    return out;
}

// Above at 1000 or more prints the grouped "1 000". A lower end, where the city's rule stops
// short, and every Below end go through formatG.
QString capacityPeriodText(const CapacityPeriod &p)
{
    switch (p.kind) {
    case CapacityPeriod::Kind::Found:
        return columnText(SheetColumn::CapacityPeriod, p.years);
    case CapacityPeriod::Kind::Below:
        return QStringLiteral("< ") + formatG(p.years);
    case CapacityPeriod::Kind::Above:
        return QStringLiteral("> ") + (p.years >= 1000 ? QStringLiteral("1 000") : formatG(p.years));
    case CapacityPeriod::Kind::None:
        break;
    }
    return {};
}

std::vector<CapacityClass> capacityClasses(const SegmentList &segments, const std::vector<CapacityPeriod> &periods)
{
    std::vector<CapacityClass> classes = {{QStringLiteral("< 1 a")},
                                          {QStringLiteral("1–3 a")},
                                          {QStringLiteral("3–5 a")},
                                          {QStringLiteral("5–10 a")},
                                          {QStringLiteral("≥ 10 a")}};
    // Only indices present in both lists are counted. Below goes to the lowest class and Above to
    // the highest, whatever their end values. A segment with no period joins no class.
    for (size_t i = 0; i < segments.size() && i < periods.size(); ++i) {
        const CapacityPeriod &p = periods[i];
        size_t k = 0;
        switch (p.kind) {
        case CapacityPeriod::Kind::None:
            continue;
        case CapacityPeriod::Kind::Below:
            k = 0;
            break;
        case CapacityPeriod::Kind::Above:
            k = 4;
            break;
        case CapacityPeriod::Kind::Found:
            k = size_t(classOf(p.years));
            break;
        }
        ++classes[k].count;
        classes[k].length += segments[i].length;
    }
    return classes;
}

QStringList capacityClassLines(const std::vector<CapacityClass> &classes, const SegmentList &segments,
                               const std::vector<CapacityPeriod> &periods)
{
    // Percentages are of the total length of all segments, including those without a period: 240 m
    // of 800 m prints 30.0, and a zero total prints 0.
    double total = 0;
    for (const Segment &s : segments)
        total += s.length;
    QStringList lines;
    for (const CapacityClass &c : classes)
        lines << QStringLiteral("排水能力重现期 %1：%2 段，共 %3 m（占 %4%）")
                     .arg(c.label)
                     .arg(c.count)
                     .arg(formatFixedDecimals(c.length, 1),
                          formatFixedDecimals(total > 0 ? c.length / total * 100 : 0, 1));
    QStringList without;
    // Segments without a period are listed by label after the class lines, in list order.
    for (size_t i = 0; i < segments.size() && i < periods.size(); ++i)
        if (periods[i].kind == CapacityPeriod::Kind::None)
            without << segmentLabel(segments[i], int(i));
    if (!without.isEmpty())
        lines << QStringLiteral("无法确定排水能力重现期的管段：") + without.join(QStringLiteral("、"));
    return lines;
}

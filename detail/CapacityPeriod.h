#pragma once
// 管道排水能力重现期 P*: the return period at which a segment's design flow (its own t, ψ, area
// and extra flow, the same formula and city rule) equals its full capacity. Existing-network
// studies class pipes by it.
#include "detail/Segment.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// P* is searched between these, years; outside it is told as "< 0.1 a" or "> 1 000 a".
constexpr double kLowestCapacityPeriod = 0.1, kHighestCapacityPeriod = 1000;

// The intensity of the sheet's city at P and t, L/s·ha, as the design computed it; none where
// the city has no intensity (the rule gives no formula for that P).
using IntensityAt = std::function<std::optional<double>(double returnPeriod, double minutes)>;

// P* of a computed segment by a bracketed root search on lg P (flow grows with P). A city whose
// rule gives intensities for part of 0.1–1000 a only is searched over that part.
CapacityPeriod capacityReturnPeriod(const Segment &s, const IntensityAt &intensity);
std::vector<CapacityPeriod> capacityReturnPeriods(const SegmentList &segments, const IntensityAt &intensity);

// As the sheet's column shows it: "2.35", "< 0.1", "> 1 000" (years; the city's own ends where its
// rule stops short), "" for none.
QString capacityPeriodText(const CapacityPeriod &p);

// The classes existing-network studies report: < 1, 1–3, 3–5, 5–10, ≥ 10 a.
struct CapacityClass {
    QString label; // "< 1 a", "1–3 a" …
    int count = 0;
    double length = 0; // m
};
std::vector<CapacityClass> capacityClasses(const SegmentList &segments, const std::vector<CapacityPeriod> &periods);
// One line per class, "P* 1–3 a：3 段，共 240.0 m（占 35.0%）", and the segments without P*.
QStringList capacityClassLines(const std::vector<CapacityClass> &classes, const SegmentList &segments,
                               const std::vector<CapacityPeriod> &periods);

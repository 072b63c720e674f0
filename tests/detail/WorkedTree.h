#pragma once
// The small tree the network and profile tests share: sized pipes with ground elevations.
#include "detail/Segment.h"

inline Segment between(const char *up, const char *down)
{
    Segment s;
    s.upstreamNode = QString::fromUtf8(up);
    s.downstreamNode = QString::fromUtf8(down);
    return s;
}

// A sized pipe with ground elevations at both ends.
inline Segment pipe(const char *up, const char *down, double diameterMm, double fall, double groundUp,
                    double groundDown)
{
    Segment s = between(up, down);
    s.material = QStringLiteral("钢筋混凝土管");
    s.nominalSize = s.innerDiameter = diameterMm;
    s.fall = fall;
    s.upstreamGround = groundUp;
    s.downstreamGround = groundDown;
    return s;
}

// Two branches 1→2→3 and 4→3 joining at manhole 3, then 3→5→6 to the outfall; rows out of flow order.
inline SegmentList workedTree()
{
    return {
        pipe("3", "5", 500, 0.18, 9.70, 9.60),  // d
        pipe("1", "2", 300, 0.25, 10.00, 9.80), // a
        pipe("4", "3", 300, 0.15, 9.90, 9.70),  // c
        pipe("5", "6", 500, 0.08, 9.60, 9.20),  // e
        pipe("2", "3", 400, 0.12, 9.80, 9.70),  // b
    };
}

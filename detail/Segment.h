#pragma once
#include <QString>
#include <optional>
#include <vector>

// 管道排水能力重现期 P*: the return period at which a segment's design flow equals its full
// capacity (detail/CapacityPeriod computes it).
struct CapacityPeriod {
    enum class Kind { None, Found, Below, Above };
    Kind kind = Kind::None; // None: no capacity, or no intensity for any P
    double years = 0;       // when Found; the search's end when Below or Above
};

// One segment of an outdoor drainage line (室外详算): a pipe or a ditch from node i to node i+1
// that carries the runoff of every segment before it. Inputs come from the segment dialog or a
// data file; the chain fills the rest. A new segment is all zeros and empty texts.
struct Segment {
    double length = 0;            // 管段长度, m
    double ownArea = 0;           // 本段汇水面积, ha
    double transferredArea = 0;   // 转输汇水面积, ha: everything upstream
    double returnPeriod = 0;      // 重现期 P, years
    double concentrationTime = 0; // 汇流时间 t = t1 + Σt2, min
    double flowTime = 0;          // 管内时间 t2 = L/V, min
    double intensity = 0;         // 暴雨强度 q, L/s·ha
    double runoffCoefficient = 0; // 径流系数 ψ of the own area
    double averageRunoff = 0;     // 平均径流系数, area-weighted over all areas so far
    double unitFlow = 0;          // 单位流量 ψ·q, L/s·ha
    double extraFlow = 0;         // 附加流量 from outside the line, L/s
    double designFlow = 0;        // 设计流量 Q, L/s
    QString material;             // 管道材质, or one of the four ditch kinds
    double roughness = 0;         // 粗糙系数 n (ditches)
    double ditchWidth = 0;        // 沟底宽 B, m
    double ditchDepth = 0;        // 沟深度: water depth, m
    double sideSlope = 0;         // 沟边坡系数 m = B/H, 0 for a rectangular ditch
    QString sizePrefix;           // 管径前缀 (DN, dn …)
    double nominalSize = 0;       // 管径, mm
    double innerDiameter = 0;     // 内径: the calculation diameter, mm
    double slope = 0;             // 坡度, ‰; 0 takes the default slope of each run
    double slopeUsed = 0;         // the slope the last run computed with, ‰: the own, or the default for 0
    double velocity = 0;          // 流速 V, m/s
    double capacity = 0;          // 排水能力, L/s
    double fall = 0;              // 管道坡降 = slope × length / 1000, m

    // 排水能力重现期, computed with the results and never stored in a file
    CapacityPeriod capacityPeriod;
    // A tree of segments: each runs between two manholes (检查井号). Empty node texts are the
    // chain's numbers (i+1, i+2), so a line without nodes drains row by row as it always did.
    QString upstreamNode, downstreamNode;
    std::optional<double> upstreamGround, downstreamGround; // 地面标高, m
    std::optional<double> startDepth; // 起点埋深, m: read only where no segment enters the upstream node
};

using SegmentList = std::vector<Segment>;

// The id shown in the table's first column: segment i (0-based) runs from node i+1 to i+2.
QString segmentLabel(int index);
// The node texts of segment `index`, its own or the chain's numbers, and "上游-下游" as the id.
QString upstreamNodeOf(const Segment &s, int index);
QString downstreamNodeOf(const Segment &s, int index);
QString segmentLabel(const Segment &s, int index);
// The slope the segment's results belong to, ‰: its own, or the default its last run took.
inline double appliedSlope(const Segment &s) { return s.slope != 0 ? s.slope : s.slopeUsed; }
// Whether the segment uses anything a version 1.20 file cannot hold.
bool usesNetworkFields(const Segment &s);

// Why the segment's values cannot be calculated or saved: the field, its value and the rule it
// breaks ("管段长度“-120”应大于0"); empty when every value is fine. Every number must be finite;
// the inputs must lie in their ranges. The own area may be 0 (a segment that only carries what
// comes from upstream) and ψ above 1 is left to the design checks.
QString segmentInputProblem(const Segment &s);

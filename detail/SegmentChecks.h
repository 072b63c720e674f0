#pragma once
// The design rules a calculated line is held to, segment by segment. A failing rule never changes
// or stops the calculation: it is marked on the cell it concerns and listed under the table, in
// the workbook and the printed sheet, and the command-line tool exits with its own status.
#include "detail/Segment.h"

#include <QString>
#include <QStringList>
#include <QVector>

class PipeCatalogue;
struct SegmentNetwork;

enum class SegmentRule {
    Capacity,            // 排水能力 below 设计流量
    SmallerThanUpstream, // a pipe smaller than the pipe it follows
    MinimumVelocity,
    MaximumVelocity,
    RunoffCoefficient, // ψ outside (0, 1]
    MinimumCover,      // cover over the crown below 最小覆土深度
    ReverseStep,       // an outgoing invert above an incoming one
    PlanLength,        // 管段长度 against the distance of its manholes' plan coordinates
};

// Whether a failing rule says the design does not hold (drawn on the failing layer), rather than
// that the sheet's data disagree with each other.
inline bool isDesignRule(SegmentRule rule) { return rule != SegmentRule::PlanLength; }

struct SegmentCheck {
    int segment = 0; // 0-based
    int column = 0;  // the sheet column the mark goes on (columnIndex of a SheetColumn)
    SegmentRule rule = SegmentRule::Capacity;
    QString text; // "管段“3-4”：排水能力 661.18 L/s 小于设计流量 712.23 L/s"
};

using SegmentChecks = QVector<SegmentCheck>;

// Checks every segment of a calculated line; a pipe is compared with the largest pipe flowing into it. byInner: the
// 按内径计算 switch (which size the calculation compares). Values are compared as the table shows them, so a mark never
// contradicts a cell. `network`: the one the calculation built from these segments.
SegmentChecks checkSegments(const SegmentList &segments, const SegmentNetwork &network, bool byInner,
                            const PipeCatalogue &pipes);

// Whether cell (segment, column) carries a mark.
bool isMarked(const SegmentChecks &checks, int segment, int column);

// "2 个管段不满足设计要求", then "1 个管段长度与检查井坐标不符" when lengths disagree with the plan;
// empty when every segment passes.
QString checkSummary(const SegmentChecks &checks);
// The summary line followed by each check's text, one per line.
QStringList checkLines(const SegmentChecks &checks);

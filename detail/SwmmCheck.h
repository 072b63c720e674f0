#pragma once
// The dynamic check of a sized network (SWMM 动态校核): the engine's peaks beside the rational
// design flow and capacity of every segment, surcharged conduits and flooded manholes marked.
#include "detail/Segment.h"
#include "detail/SwmmReport.h"

#include <QString>
#include <QStringList>
#include <vector>

// Above this a continuity error makes the run's results doubtful, %.
constexpr double kContinuityWarning = 1.0;
// The area water over a manhole's rim ponds on in the waterlogging check, m² per manhole.
constexpr double kDefaultPondedArea = 100;

struct SwmmCheckRow {
    int segment = 0;
    QString label;              // 管段编号
    double designFlow = 0;      // L/s, rational
    double capacity = 0;        // L/s, full
    double maxFlow = 0;         // L/s, the engine's peak
    double fullFlowRatio = 0;   // max / full flow
    double fullDepthRatio = 0;  // max / full depth
    double hoursSurcharged = 0; // hours with an end full
    QString node;               // the upstream manhole
    double floodVolume = 0;     // m³ over the manhole's rim
    double hoursFlooded = 0;
    bool surcharged() const { return hoursSurcharged > 0 || fullDepthRatio >= 1; }
    bool flooded() const { return floodVolume > 0 || hoursFlooded > 0; }
};

struct SwmmCheck {
    std::vector<SwmmCheckRow> rows; // in the sheet's row order
    QStringList notes;              // continuity errors, counts of surcharged and flooded
    QStringList warnings;           // "警告：…" for a continuity error above kContinuityWarning
    QString problem;                // a segment's conduit missing from the report
};

// `linkIds` per segment as the model named them; the outfall node and manholes by `nodeIds`
// (texts → ids as the export used them).
SwmmCheck swmmCheck(const SegmentList &segments, const std::vector<QString> &linkIds, const QStringList &nodeTexts,
                    const QStringList &nodeIds, const SwmmReport &report);

// The table's header and a row's cells, as the window, the command-line tool and the workbook show them.
const QStringList &swmmCheckHeaders();
QStringList swmmCheckCells(const SwmmCheckRow &row);

#pragma once
// Where the designer's manholes lie on the plan: X, Y in metres as the CAD plan has them (X to the
// east, Y to the north), optional and node by node. A node is a segment's 上游井号 or 下游井号 as typed;
// several segments share one, so the sheet keeps one table for all of them.
#include "detail/Segment.h"
#include "detail/SegmentChecks.h"

#include <QMap>
#include <QString>
#include <QStringList>

struct PlanPoint {
    double x = 0, y = 0;
    bool operator==(const PlanPoint &) const = default;
};

// By node text; nodes without coordinates are absent.
using NodeCoordinates = QMap<QString, PlanPoint>;

// A segment's length may differ from the distance of its ends by this much before it is listed, m.
constexpr double kPlanLengthTolerance = 1.0;

// The typed node texts of the segments (empty texts, the chain's numbers, hold no coordinates).
QStringList namedNodes(const SegmentList &segments);
// The coordinates of the nodes the segments name; those of nodes no segment names any more are left out.
NodeCoordinates usedCoordinates(const SegmentList &segments, const NodeCoordinates &coordinates);

// A segment whose length differs from the distance of its two nodes' coordinates by more than
// kPlanLengthTolerance, as the sheet shows both (0.01 m), marked on the length; nothing is changed.
SegmentChecks planLengthChecks(const SegmentList &segments, const NodeCoordinates &coordinates);

// A CSV of node, X, Y read for the sheet's nodes.
struct CoordinateImport {
    NodeCoordinates coordinates; // the nodes of the sheet that the file places
    QStringList unknownNodes;    // names in the file that no segment has, in file order
    QString problem;             // the lines at fault, named by number; then nothing is taken
};

// Lines of "井号,X,Y" (or tab-separated), a header line allowed first, empty lines skipped. Refused
// as a whole when any line is not a name and two numbers within the coordinates' rule, or repeats
// a name; up to a few bad lines are named.
CoordinateImport parseCoordinateLines(const QStringList &lines, const QStringList &nodes);
// Reads the file (UTF-8 with or without a mark, UTF-16 with one, else GBK) and parses it.
CoordinateImport readCoordinateFile(const QString &path, const QStringList &nodes);
// The message after an import: how many nodes were placed and the names left out.
QString coordinateImportSummary(const CoordinateImport &import);

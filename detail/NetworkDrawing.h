#pragma once
// The drawings a Chinese drainage design is delivered as, for CAD: the longitudinal profile
// (雨水管道纵断面图) of one branch or of every branch, and a plan (平面示意) of the tree, in one DXF file.
// Model space is in metres, plotted at 1:horizontal: lengths along the branch are true, elevations
// are stretched by horizontal/vertical, and texts are sized for the paper.
#include "detail/NodeCoordinates.h"
#include "detail/Segment.h"
#include "detail/SegmentChecks.h"
#include "detail/SegmentNetwork.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Drawing scales as their denominators: 1:1000 along the branch, 1:100 for elevations.
constexpr int kDefaultHorizontalScale = 1000, kDefaultVerticalScale = 100;

// The layers, one per kind of object.
namespace DrawingLayer {
inline const QString kGround = QStringLiteral("地面线");
inline const QString kPipe = QStringLiteral("管道");
inline const QString kManhole = QStringLiteral("检查井");
inline const QString kNote = QStringLiteral("标注");
inline const QString kTable = QStringLiteral("表格");
inline const QString kFailing = QStringLiteral("不满足设计要求"); // segments a design check marks
} // namespace DrawingLayer

struct DrawingRequest {
    int horizontalScale = kDefaultHorizontalScale;
    int verticalScale = kDefaultVerticalScale;
    int branch = -1;          // the segment the profile starts at; -1: the longest way to the outfall
    bool allBranches = false; // every branch, each on its own area, instead of one
};

struct NetworkDrawing {
    QByteArray file;   // the DXF; empty when nothing could be drawn
    QStringList notes; // "未绘纵断面：…" when only the plan was drawn
    QString problem;   // why nothing was drawn, in Chinese
};

// Why a scale denominator is refused ("横向比例…"), or empty.
QString drawingScaleProblem(const QString &name, int denominator);

// The segment a --branch text names: its id as the table shows it ("1-2"), else its row number.
// -1 when none matches.
int segmentNamed(const SegmentList &segments, const QString &text);

// The drawings of a calculated tree. `checks`: the design checks of the same run, whose segments
// go on the failing layer. The plan places nodes at `coordinates` when every node has them.
NetworkDrawing networkDrawing(const SegmentList &segments, const SegmentNetwork &network, const LineProfile &profile,
                              const SegmentChecks &checks, const DrawingRequest &request,
                              const NodeCoordinates &coordinates = {});

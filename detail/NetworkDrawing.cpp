/*
 * Draws a calculated tree into one DXF. networkDrawing checks its input, collects the segments
 * that fail design rules, and builds the profile of one branch or of all of them. It stacks those
 * profiles downward from y = 0, each with a title, an elevation ruler, the ground line, spans,
 * manholes and a data band below, and then draws the plan under the last one. One Sheet carries
 * the drawing, the paper-to-model factor s, the vertical stretch k and the failing set to every
 * helper. Paper sizes in millimetres become model metres by multiplying by s.
 */
#include "detail/NetworkDrawing.h"

#include "common/NumberText.h"
#include "detail/BranchProfile.h"
#include "detail/DxfDrawing.h"
#include "detail/SwmmExport.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <numbers>

using namespace DrawingLayer;

namespace {

// Sizes on paper, mm: texts by GB drafting practice, the band's rows under the profile.
constexpr double kTitleHeight = 5, kLabelHeight = 3, kBandTextHeight = 2.5;
// Paper millimetres, like the other sizes here. The header column lies left of x = 0, where the
// chainage starts.
constexpr double kHeaderWidth = 30; // the band's column of row names
constexpr double kManholeWidth = 3;
// Paper millimetres, so the gap between areas grows with the horizontal scale.
constexpr double kGap = 30; // between drawing areas

// One band row: its Chinese title and its height in paper millimetres.
struct BandRow {
    const char *name;
    double height;
};
// The band's rows from top to bottom. drawBranch chooses each row's contents by comparing the
// row's name, so a renamed row falls through to the last case (覆土).
constexpr BandRow kBandRows[] = {{"井号", 10},       {"桩号", 18}, {"地面标高", 18},
                                 {"管内底标高", 18}, {"埋深", 14}, {"覆土", 14}};

// Sums to 92 paper millimetres (10 + 18 + 18 + 18 + 14 + 14).
double bandHeight()
{
    double h = 0;
    for (const BandRow &r : kBandRows)
        h += r.height;
    return h;
}

// "0+060.00": kilometres + metres from the branch head.
QString chainageText(double metres)
{
    // Works in whole centimetres to avoid rounding in the parts. For 1234.567 m, cents is 123457,
    // giving 1, then 234 padded to "234", then 57, so the text is "1+234.57". For 60 m it gives
    // "0+060.00".
    const long long cents = std::llround(metres * 100);
    return QStringLiteral("%1+%2.%3")
        .arg(cents / 100000)
        .arg((cents % 100000) / 100, 3, 10, QLatin1Char('0'))
        .arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// A drawing in model metres: `s` model metres per paper millimetre, `k` the vertical stretch.
struct Sheet {
    DxfDrawing &dxf;
    // s = horizontal denominator / 1000, so at 1:1000 one paper millimetre is one model metre. k =
    // horizontal / vertical, so at 1:1000 and 1:100 one metre of elevation is drawn ten model
    // metres tall.
    double s = 1, k = 10;
    // Indices of segments that fail a design rule. Their spans, plan lines and labels go on the
    // failing layer.
    QSet<int> failing;
};

// The incoming and outgoing value at manhole k of a branch, as texts; equal texts are written once.
struct Pair {
    QString in, out;
};

// Uses member pointers to one of ProfileSpan's optional pairs. The incoming value is the
// downstream end of span k − 1, and the outgoing value is the upstream end of span k. The first
// manhole has no incoming span and the last has no outgoing one, and a value that is absent leaves
// its side empty.
Pair pairAt(const BranchProfile &b, size_t k, int digits, std::optional<double> ProfileSpan::*down,
            std::optional<double> ProfileSpan::*up)
{
    Pair p;
    if (k > 0 && b.spans[k - 1].*down)
        p.in = formatDigits(digits, *(b.spans[k - 1].*down));
    if (k < b.spans.size() && b.spans[k].*up)
        p.out = formatDigits(digits, *(b.spans[k].*up));
    return p;
}

// Inverts are not optional, so every side that has a span gets its three-decimal text.
Pair invertsAt(const BranchProfile &b, size_t k)
{
    Pair p;
    if (k > 0)
        p.in = formatDigits(3, b.spans[k - 1].downstreamInvert);
    if (k < b.spans.size())
        p.out = formatDigits(3, b.spans[k].upstreamInvert);
    return p;
}

// Vertical texts beside the manhole's line: the incoming value left of it, the outgoing right.
void writePair(Sheet &sh, double x, double y, const Pair &p)
{
    // 2.5 × 0.7 = 1.75 paper millimetres off the manhole's line, enough to keep the rotated texts
    // clear of it.
    const double offset = kBandTextHeight * 0.7 * sh.s;
    // One text is written when the two sides are equal or only one side exists. The outgoing value
    // goes right of the line and a lone incoming value goes left, so the last manhole's incoming
    // value stays on its upstream side.
    if (p.in == p.out || p.in.isEmpty() || p.out.isEmpty()) {
        const QString one = p.out.isEmpty() ? p.in : p.out;
        if (!one.isEmpty())
            sh.dxf.text(kTable, QPointF(p.out.isEmpty() ? x - offset : x + offset, y), kBandTextHeight * sh.s, one,
                        DxfAlign::Centre, 90);
        return;
    }
    sh.dxf.text(kTable, QPointF(x - offset, y), kBandTextHeight * sh.s, p.in, DxfAlign::Centre, 90);
    sh.dxf.text(kTable, QPointF(x + offset, y), kBandTextHeight * sh.s, p.out, DxfAlign::Centre, 90);
}

// The datum lies at least one whole metre below the lowest level. For example, 12.3 gives a datum
// of 11.
double datumOf(const BranchProfile &b) { return std::floor(b.lowest) - 1; }

// Model height of a branch's area above its datum line: the ruler's top, the title over it.
double heightAbove(const Sheet &sh, const BranchProfile &b)
{
    // For highest 15.2 and datum 11, the ruler's top is 17. That gives (17 − 11) × k = 60 model
    // metres at k = 10, plus 16 paper millimetres for the title and scale lines.
    return (std::ceil(b.highest) + 1 - datumOf(b)) * sh.k + (kTitleHeight * 2 + kLabelHeight * 2) * sh.s;
}

// One branch with its datum line at height `base`: the band below it, the profile above.
void drawBranch(Sheet &sh, const BranchProfile &b, double base, const DrawingRequest &request)
{
    // Model x is the distance from the branch head. X keeps it unchanged, and Y lifts elevations
    // above `base` by k per metre.
    const double s = sh.s;
    const double datum = datumOf(b), top = std::ceil(b.highest) + 1;
    auto X = [](double distance) { return distance; };
    auto Y = [&](double elevation) { return base + (elevation - datum) * sh.k; };
    // Requires at least one manhole. The band runs 10 paper millimetres past the last manhole on
    // the right and takes the header column on the left.
    const double length = b.manholes.back().distance;
    const double right = length + 10 * s, left = -kHeaderWidth * s;

    // title and scales
    const QString what = b.title.section(QStringLiteral("："), 1);
    // The drawing title sits above the scale line, and both sit over the top of the ruler.
    sh.dxf.text(kNote, QPointF(length / 2, Y(top) + (kTitleHeight + kLabelHeight * 2) * s), kTitleHeight * s,
                QStringLiteral("雨水管道纵断面图  %1").arg(what), DxfAlign::Centre);
    sh.dxf.text(kNote, QPointF(length / 2, Y(top) + kLabelHeight * 1.5 * s), kLabelHeight * s,
                QStringLiteral("横向比例 1:%1  竖向比例 1:%2").arg(request.horizontalScale).arg(request.verticalScale),
                DxfAlign::Centre);

    // elevation ruler at the left, a tick and its elevation each metre
    const double ruler = -4 * s;
    sh.dxf.line(kTable, QPointF(ruler, Y(datum)), QPointF(ruler, Y(top)));
    // The small tolerance keeps the top tick even if adding 1 repeatedly lands just above `top`.
    for (double e = datum; e <= top + 1e-9; e += 1) {
        sh.dxf.line(kTable, QPointF(ruler - s, Y(e)), QPointF(ruler, Y(e)));
        sh.dxf.text(kTable, QPointF(ruler - 1.5 * s, Y(e)), kBandTextHeight * s, formatDigits(2, e), DxfAlign::Right);
    }

    // ground
    QVector<QPointF> ground;
    // The ground is drawn straight from manhole to manhole. Its level between them is not known.
    for (const ProfileManhole &m : b.manholes)
        ground << QPointF(X(m.distance), Y(m.ground));
    sh.dxf.polyline(kGround, ground);

    // each span's invert and crown (a ditch's bed and top), its length, slope and size above it
    for (const ProfileSpan &p : b.spans) {
        // A failing segment's invert line, crown line and label all move to the failing layer
        // together.
        const QString &layer = sh.failing.contains(p.segment) ? kFailing : kPipe;
        sh.dxf.polyline(layer, {QPointF(X(p.from), Y(p.upstreamInvert)), QPointF(X(p.to), Y(p.downstreamInvert))});
        sh.dxf.polyline(layer, {QPointF(X(p.from), Y(p.upstreamInvert + p.height)),
                                QPointF(X(p.to), Y(p.downstreamInvert + p.height))});
        // The label sits above the higher crown end, so it clears the span over its whole length.
        const double crown = std::max(p.upstreamInvert, p.downstreamInvert) + p.height;
        sh.dxf.text(layer == kFailing ? kFailing : kNote, QPointF((X(p.from) + X(p.to)) / 2, Y(crown) + 2.5 * s),
                    kBandTextHeight * s, p.label, DxfAlign::Centre);
    }

    // manholes from the ground to the lowest invert there, numbered above
    for (size_t k = 0; k < b.manholes.size(); ++k) {
        const ProfileManhole &m = b.manholes[k];
        // The manhole reaches from the ground down to the lowest of the ground and the inverts of
        // the spans on each side.
        double bottom = m.ground;
        if (k > 0)
            bottom = std::min(bottom, b.spans[k - 1].downstreamInvert);
        if (k < b.spans.size())
            bottom = std::min(bottom, b.spans[k].upstreamInvert);
        const double x = X(m.distance), half = kManholeWidth / 2 * s;
        // The rectangle is 3 paper millimetres wide and centred on the manhole's chainage.
        sh.dxf.rectangle(kManhole, QPointF(x - half, Y(bottom)), QPointF(x + half, Y(m.ground)));
        sh.dxf.text(kManhole, QPointF(x, Y(m.ground) + 3 * s), kLabelHeight * s, m.node, DxfAlign::Centre);
    }

    // the band: a row per quantity, a line down from each manhole
    double rowTop = base;
    // The band starts right at the datum line and grows downward. rowTop drops by each row's
    // height.
    sh.dxf.line(kTable, QPointF(left, rowTop), QPointF(right, rowTop));
    for (const BandRow &row : kBandRows) {
        // Each row's texts are centred vertically in the row. The row name is centred in the
        // header column at left / 2.
        const double mid = rowTop - row.height / 2 * s;
        sh.dxf.text(kTable, QPointF(left / 2, mid), kBandTextHeight * s, QString::fromUtf8(row.name), DxfAlign::Centre);
        for (size_t k = 0; k < b.manholes.size(); ++k) {
            const double x = X(b.manholes[k].distance);
            const QString name(QString::fromUtf8(row.name));
            // 井号 prints one name on the line. 桩号 and 地面标高 have a single value, given as outgoing
            // so it lands right of the line. The other rows can differ between the two sides of a
            // manhole.
            if (name == QStringLiteral("井号"))
                sh.dxf.text(kTable, QPointF(x, mid), kBandTextHeight * s, b.manholes[k].node, DxfAlign::Centre);
            else if (name == QStringLiteral("桩号"))
                writePair(sh, x, mid, {QString(), chainageText(b.manholes[k].distance)});
            else if (name == QStringLiteral("地面标高"))
                writePair(sh, x, mid, {QString(), formatDigits(3, b.manholes[k].ground)});
            else if (name == QStringLiteral("管内底标高"))
                writePair(sh, x, mid, invertsAt(b, k));
            else if (name == QStringLiteral("埋深"))
                writePair(sh, x, mid, pairAt(b, k, 2, &ProfileSpan::downstreamDepth, &ProfileSpan::upstreamDepth));
            else
                writePair(sh, x, mid, pairAt(b, k, 2, &ProfileSpan::downstreamCover, &ProfileSpan::upstreamCover));
        }
        rowTop -= row.height * s;
        sh.dxf.line(kTable, QPointF(left, rowTop), QPointF(right, rowTop));
    }
    for (double x : {left, 0.0, right})
        sh.dxf.line(kTable, QPointF(x, base), QPointF(x, rowTop));
    // The manhole lines skip the 井号 row, whose names are centred on those same x positions.
    for (const ProfileManhole &m : b.manholes)
        sh.dxf.line(kTable, QPointF(X(m.distance), base - kBandRows[0].height * s), QPointF(X(m.distance), rowTop));
}

// The plan: at the designer's coordinates when every node has them, else schematic with its top
// at height `top`; nodes, segments with flow arrows and labels.
void drawPlan(Sheet &sh, const SegmentList &segments, const SegmentNetwork &network, const NodeCoordinates &coordinates,
              double top, const DrawingRequest &request, const QString &profileNote)
{
    const double s = sh.s;
    // The layout's `at` holds one point per segment's upstream node plus one more at index count,
    // which is used below for the end of a segment with no next.
    const MapLayout layout = mapLayout(segments, network, coordinates);
    const std::vector<MapPoint> &at = layout.at;
    // Without surveyed places, highest and left start at 0, so the origin also counts toward them.
    double highest = layout.surveyed ? at.front().y : 0, left = layout.surveyed ? at.front().x : 0;
    for (const MapPoint &p : at) {
        highest = std::max(highest, p.y);
        left = std::min(left, p.x);
    }
    // The notes' order is the order they are written under the title. A profile note is added
    // after the placement note.
    QStringList notes;
    if (layout.surveyed)
        notes << QStringLiteral("检查井按设计坐标绘制（X 向东、Y 向北，m）");
    else if (!layout.withoutPlaces.isEmpty())
        notes << QStringLiteral("检查井%1没有坐标：全部按示意布置绘制（与 SWMM 模型导出的布置相同），不表示实际位置")
                     .arg(quotedList(layout.withoutPlaces));
    else
        notes << QStringLiteral("节点无坐标：按示意布置绘制（与 SWMM 模型导出的布置相同），不表示实际位置");
    if (!profileNote.isEmpty())
        notes << profileNote;
    // surveyed nodes stay where they are, with the headings above them
    double y =
        layout.surveyed ? highest + kGap * s + kTitleHeight * s + kLabelHeight * 2 * s * double(notes.size()) : top;
    // The title goes at the left edge of the nodes. Each note is placed two label heights lower
    // than the line before it.
    sh.dxf.text(kNote, QPointF(left, y), kTitleHeight * s,
                QStringLiteral("平面示意  比例 1:%1").arg(request.horizontalScale));
    for (const QString &note : std::as_const(notes)) {
        y -= kLabelHeight * 2 * s;
        sh.dxf.text(kNote, QPointF(left, y), kLabelHeight * s, note);
    }
    // Schematic points are moved so their highest lies one gap below the last note. Surveyed
    // points keep their coordinates.
    const double shift = layout.surveyed ? 0 : y - kGap * s - highest;
    auto P = [&](const MapPoint &p) { return QPointF(p.x, p.y + shift); };
    const size_t count = segments.size();
    const double radius = 1.5 * s;
    auto nodeAt = [&](int i) { return P(at[size_t(i)]); };
    // The downstream end is the next segment's upstream node, or the extra point at index count
    // when the segment flows to no next one.
    auto downAt = [&](int i) { return network.next[size_t(i)] >= 0 ? nodeAt(network.next[size_t(i)]) : P(at[count]); };
    for (int i : network.order) {
        const Segment &seg = segments[size_t(i)];
        const QPointF a = nodeAt(i), b = downAt(i);
        const QPointF d = b - a;
        const double length = std::hypot(d.x(), d.y());
        // The line is drawn only from circle edge to circle edge. A segment shorter than two
        // radii, or one with a NaN length, gets no line, arrow or label.
        if (!(length > 2 * radius))
            continue;
        const QPointF unit = d / length, normal(-unit.y(), unit.x());
        const QString &layer = sh.failing.contains(i) ? kFailing : kPipe;
        sh.dxf.line(layer, a + unit * radius, b - unit * radius);
        // the flow arrow in the middle, pointing downstream
        const QPointF mid = (a + b) / 2;
        const double arrow = 1.5 * s;
        sh.dxf.triangle(kNote, mid + unit * arrow, mid - unit * arrow + normal * arrow * 0.5,
                        mid - unit * arrow - normal * arrow * 0.5);
        // atan2 gives the angle in (−180, 180]. Outside (−90, 90] the label is turned by 180° and
        // moved to the other side, so it never reads upside down. Exactly 90 is kept, and −90
        // becomes 90, so labels on vertical lines read upward.
        double degrees = std::atan2(d.y(), d.x()) * 180 / std::numbers::pi;
        QPointF side = normal;
        if (degrees > 90.0001 || degrees < -89.9999) {
            degrees += degrees > 0 ? -180 : 180;
            side = -normal;
        }
        sh.dxf.text(layer == kFailing ? kFailing : kNote, mid + side * 2.5 * s, kBandTextHeight * s,
                    segmentDrawingLabel(seg), DxfAlign::Centre, degrees);
    }
    // Node names go below and right of the circle, because segment labels run on the side of the
    // line that starts out above it.
    auto node = [&](QPointF p, const QString &name) {
        sh.dxf.circle(kManhole, p, radius);
        // below the node: the segments' labels run above their lines
        sh.dxf.text(kManhole, p + QPointF(radius, -radius - kLabelHeight * s), kLabelHeight * s, name);
    };
    for (int i : network.order)
        node(nodeAt(i), upstreamNodeOf(segments[size_t(i)], i));
    // Every segment with no next draws the point at index count under its own downstream name.
    for (int i : network.order)
        if (network.next[size_t(i)] < 0)
            node(P(at[count]), downstreamNodeOf(segments[size_t(i)], i));
}

} // namespace

// Both ends are allowed: 1 and 100000 are accepted, and 0 or 100001 are refused.
QString drawingScaleProblem(const QString &name, int denominator)
{
    if (denominator < 1 || denominator > 100000)
        return QStringLiteral("%1“1:%2”应在 1:1 与 1:100000 之间").arg(name).arg(denominator);
    return {};
}

// A segment's label takes priority over a row number. For "3", a segment labelled "3" wins;
// otherwise row 3 gives index 2. A number outside 1 to size gives −1.
int segmentNamed(const SegmentList &segments, const QString &text)
{
    const QString wanted = text.trimmed();
    for (size_t i = 0; i < segments.size(); ++i)
        if (segmentLabel(segments[i], int(i)) == wanted)
            return int(i);
    bool ok = false;
    const int row = wanted.toInt(&ok);
    return ok && row >= 1 && row <= int(segments.size()) ? row - 1 : -1;
}

NetworkDrawing networkDrawing(const SegmentList &segments, const SegmentNetwork &network, const LineProfile &profile,
                              const SegmentChecks &checks, const DrawingRequest &request,
                              const NodeCoordinates &coordinates)
{
    NetworkDrawing out;
    // All the checks below return before anything is drawn, so `problem` and `file` are never both
    // set.
    if (segments.empty()) {
        out.problem = QStringLiteral("没有管段，不能导出图纸");
        return out;
    }
    // Every segment must appear in the network's order; otherwise some segments would be left out
    // of the drawing.
    if (!network.error.isEmpty() || network.order.size() != segments.size()) {
        out.problem = (network.error.isEmpty() ? QStringLiteral("管段不构成管网") : network.error) +
                      QStringLiteral("，不能导出图纸");
        return out;
    }
    for (const auto &[name, scale] : {std::pair{QStringLiteral("横向比例"), request.horizontalScale},
                                      std::pair{QStringLiteral("竖向比例"), request.verticalScale}})
        if (const QString problem = drawingScaleProblem(name, scale); !problem.isEmpty()) {
            out.problem = problem;
            return out;
        }
    // Only an index that is too high is refused here. A negative one goes to the longest branch
    // below.
    if (request.branch >= int(segments.size())) {
        out.problem = QStringLiteral("没有第 %1 个管段").arg(request.branch + 1);
        return out;
    }

    // Colour indices follow the DxfLayer comment: failing segments are red and notes green.
    DxfDrawing dxf({{kGround, 30}, {kPipe, 5}, {kManhole, 7}, {kNote, 3}, {kTable, 7}, {kFailing, 1}});
    Sheet sheet{dxf, request.horizontalScale / 1000.0, double(request.horizontalScale) / request.verticalScale, {}};
    // Only design-rule checks mark segments. Other checks in the list leave the drawing's layers
    // alone.
    for (const SegmentCheck &c : checks)
        if (isDesignRule(c.rule))
            sheet.failing.insert(c.segment);

    std::vector<BranchProfile> branches;
    // With a single branch, an explicit start segment is used; otherwise the branch starts at the
    // longest way to the outfall.
    if (request.allBranches) {
        branches = allBranchProfiles(segments, network, profile);
    } else {
        const int first = request.branch >= 0 ? request.branch : longestBranchStart(segments, network);
        branches.push_back(branchProfile(segments, network, profile, first));
    }
    QString profileNote;
    // Only the first branch is looked at. When it lacks data, or when no branch exists, every
    // profile is dropped, the reason is kept as a note on the plan, and the same reason is
    // returned in `notes`.
    if (branches.empty() || !branches.front().missing.isEmpty()) {
        const QString why = branches.empty() || branches.front().missing.isEmpty()
                                ? QStringLiteral("没有纵断面：请输入各管段两端的地面标高并计算")
                                : branches.front().missing;
        profileNote = QStringLiteral("未绘纵断面：") + why;
        out.notes << profileNote;
        branches.clear();
    }
    // areas from the top down: each branch's profile over its band, then the plan
    double y = 0;
    // Each area's datum line lies below the previous band by the area's height above it. The next
    // area starts one gap below this band's 92 paper millimetres.
    for (const BranchProfile &b : branches) {
        const double base = y - heightAbove(sheet, b);
        drawBranch(sheet, b, base, request);
        y = base - bandHeight() * sheet.s - kGap * sheet.s;
    }
    // The plan's top is where the last band's gap ends, or 0 when no profile is drawn.
    drawPlan(sheet, segments, network, coordinates, y, request, profileNote);
    out.file = dxf.file();
    return out;
}

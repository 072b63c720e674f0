/*
 * Draws a branch's longitudinal profile into a rectangle: a title, an elevation scale, pipes as
 * water-filled sections, the ground line, manhole shafts, segment labels with dashed leaders, and
 * a band of each manhole's number, chainage, ground level, invert and depth. profileGeometry
 * measures every text at one font and divides the rectangle into label rows, plot and band;
 * paintBranchProfile retries it at up to four smaller fonts until the layout is roomy, then draws
 * with the last one. spread places labels and band columns near their segments or manholes without
 * overlap, and the returned ProfileTexts records each placed box.
 */
#include "print/BranchProfilePainter.h"

#include "common/NumberText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QStringList>

#include <algorithm>
#include <numeric>

namespace {

const QColor kGround(140, 90, 40);
const QColor kPipe(30, 80, 170);
const QColor kWater(200, 222, 250);
const QColor kManhole(90, 90, 90);
const QColor kMark(156, 0, 6); // the table's mark of a failing check
const QColor kLeader(150, 150, 150);

// At a manhole with a step, the incoming and the outgoing value, as "in/out".
QString stepText(const QString &in, const QString &out)
{
    // Example: in "12.300" and out "12.100" give "12.300/12.100"; an empty side shows the other
    // alone, and an equal pair shows once.
    if (in.isEmpty())
        return out;
    if (out.isEmpty() || in == out)
        return in;
    return in + QLatin1Char('/') + out;
}

// Manhole k ends span k-1 and starts span k, so its texts are the arriving span's downstream
// invert and the leaving span's upstream invert; with asDepth each becomes ground minus invert.
QString invertText(const BranchProfile &b, size_t k, int decimals, bool asDepth)
{
    const double ground = b.manholes[k].ground;
    auto text = [&](double invert) { return formatDigits(decimals, asDepth ? ground - invert : invert); };
    return stepText(k > 0 ? text(b.spans[k - 1].downstreamInvert) : QString(),
                    k < b.spans.size() ? text(b.spans[k].upstreamInvert) : QString());
}

// Left edges for items `widths` wide that want their centres at `wanted` (in order), at least
// `gap` apart, within [lo, hi]: each as near its place as the others let it. Items that cannot all
// fit share the room evenly, in order.
std::vector<double> spread(const std::vector<double> &wanted, const std::vector<double> &widths, double gap, double lo,
                           double hi)
{
    const size_t n = wanted.size();
    std::vector<double> left(n);
    if (n == 0)
        return left;
    const double needed = std::accumulate(widths.begin(), widths.end(), 0.0) + gap * double(n - 1);
    // When the row cannot fit, every width and gap is scaled by squeeze so the slots just fill
    // [lo, hi], and each item keeps its full width centred in its slot. Example: widths 40 and 60,
    // gap 10, room 55: needed 110, squeeze 0.5, lefts lo−10 and lo+10.
    if (needed > hi - lo) {
        const double squeeze = (hi - lo) / needed;
        double at = lo;
        for (size_t i = 0; i < n; ++i) {
            left[i] = at + (widths[i] * squeeze - widths[i]) / 2;
            at += (widths[i] + gap) * squeeze;
        }
        return left;
    }
    // Forward pass: each item goes to its wanted centre or further right, no further left than lo
    // and at least gap past the previous item.
    for (size_t i = 0; i < n; ++i) {
        left[i] = std::max(wanted[i] - widths[i] / 2, lo);
        if (i > 0)
            left[i] = std::max(left[i], left[i - 1] + widths[i - 1] + gap);
    }
    // Backward pass: from the right end, each item only moves left, to end by hi and leave gap
    // before the next one; because the whole row fits, the first item cannot be pushed left of lo.
    for (size_t i = n; i-- > 0;) {
        double right = std::min(left[i] + widths[i], hi);
        if (i + 1 < n)
            right = std::min(right, left[i + 1] - gap);
        left[i] = right - widths[i];
    }
    return left;
}

// The room items take in one row, gaps included.
double rowWidth(const std::vector<double> &widths, double gap)
{
    // With no items the max makes the gap count zero rather than wrapping around.
    return std::accumulate(widths.begin(), widths.end(), 0.0) + gap * double(std::max<size_t>(widths.size(), 1) - 1);
}

// How the drawing divides its rectangle at one text size.
struct ProfileGeometry {
    QFont font;
    // The font's line height at this size; every spacing in the layout is a multiple of it.
    double line = 0;
    // The widest band name plus one line of padding, the band's left column.
    double nameWidth = 0;
    std::vector<QStringList> columns; // the band's texts, a column per manhole
    std::vector<double> levelWidths;  // each column's width when its texts stand level
    bool upright = false;             // the columns turned upright, a line wide each
    std::vector<double> rowHeights;
    // leaderStrip is the space between the band's top rule and its first row, where leaders run
    // from each manhole to its column.
    double leaderStrip = 0, bandHeight = 0;
    std::vector<double> labelWidths;
    int labelRows = 1;
    double labelTop = 0;
    QRectF plot;
    bool roomy = false; // every text stands apart and the drawing keeps a fair share of the height
};

const QStringList &bandNames()
{
    // These names are in the same order as the texts each column gets in profileGeometry; the two
    // orders must agree.
    static const QStringList names{QStringLiteral("井号"), QStringLiteral("桩号m"), QStringLiteral("地面标高m"),
                                   QStringLiteral("管内底标高m"), QStringLiteral("埋深m")};
    return names;
}

// Segment labels are dealt into at most this many rows; past that they may overlap.
constexpr int kMostLabelRows = 4;

ProfileGeometry profileGeometry(const BranchProfile &branch, const QRectF &area, const QFont &font,
                                QPaintDevice *device)
{
    ProfileGeometry g;
    g.font = font;
    const QFontMetricsF fm(font, device);
    const double line = g.line = fm.height();
    const double gap = line * 0.3;
    const size_t manholes = branch.manholes.size();
    const QStringList &names = bandNames();
    g.columns.resize(manholes);
    for (size_t k = 0; k < manholes; ++k) {
        const ProfileManhole &m = branch.manholes[k];
        // Texts per manhole in band-row order: number, chainage to 2 decimals, ground to 3, invert
        // to 3 and depth to 2.
        g.columns[k] = {m.node, formatDigits(2, m.distance), formatDigits(3, m.ground), invertText(branch, k, 3, false),
                        invertText(branch, k, 2, true)};
    }
    for (const QString &n : names)
        g.nameWidth = std::max(g.nameWidth, fm.horizontalAdvance(n));
    g.nameWidth += line;
    const double bandWidth = area.width() - g.nameWidth;
    g.levelWidths.assign(manholes, 0);
    for (size_t k = 0; k < manholes; ++k)
        for (const QString &t : g.columns[k])
            g.levelWidths[k] = std::max(g.levelWidths[k], fm.horizontalAdvance(t) + line * 0.2);
    // If the level columns side by side overflow the band, every column turns upright and is only
    // a line wide.
    g.upright = rowWidth(g.levelWidths, gap) > bandWidth;
    g.rowHeights.assign(size_t(names.size()), line * 1.3);
    if (g.upright)
        for (int r = 0; r < names.size(); ++r) {
            double longest = 0; // the names stay level at the left
            for (size_t k = 0; k < manholes; ++k)
                longest = std::max(longest, fm.horizontalAdvance(g.columns[k][r]));
            // Upright text runs along the row's height, so each row grows to its longest text plus
            // 0.6 line, never below the level height of 1.3 lines.
            g.rowHeights[size_t(r)] = std::max(line * 1.3, longest + line * 0.6);
        }
    g.leaderStrip = line * 0.9;
    g.bandHeight = g.leaderStrip + std::accumulate(g.rowHeights.begin(), g.rowHeights.end(), 0.0);
    // bandFits asks whether columns 1.1 lines wide, the upright width, fit without overlap; roomy
    // needs it.
    const bool bandFits = rowWidth(std::vector<double>(manholes, line * 1.1), gap) <= bandWidth;

    // segment labels over the drawing, in as few rows as let them stand apart
    g.labelWidths.resize(branch.spans.size());
    for (size_t i = 0; i < branch.spans.size(); ++i)
        g.labelWidths[i] = fm.horizontalAdvance(branch.spans[i].label) + line * 0.4;
    bool labelsFit = false;
    // Labels are dealt round-robin: with 2 rows, spans 0, 2, 4 go in row 0 and 1, 3, 5 in row 1.
    // The smallest count whose every row fits the area's full width is kept.
    for (g.labelRows = 1; g.labelRows <= kMostLabelRows && !labelsFit; ++g.labelRows) {
        labelsFit = true;
        for (int row = 0; row < g.labelRows && labelsFit; ++row) {
            std::vector<double> widths;
            for (size_t i = size_t(row); i < g.labelWidths.size(); i += size_t(g.labelRows))
                widths.push_back(g.labelWidths[i]);
            labelsFit = rowWidth(widths, gap) <= area.width();
        }
        // Breaking here skips the loop's increment, so labelRows stays at the count that fits.
        if (labelsFit)
            break;
    }
    // When no count up to four fits, the loop leaves labelRows at five; this brings it back to
    // four.
    g.labelRows = std::min(g.labelRows, kMostLabelRows);
    g.labelTop = area.top() + 1.3 * line;
    const double plotTop = g.labelTop + g.labelRows * line * 1.15 + line * 0.6;
    const double plotLeft = area.left() + g.nameWidth, plotRight = area.right() - line;
    // The plot lies between the label rows and the band, with 0.4 line above the band; its height
    // can come out zero or negative in a small area.
    g.plot = QRectF(plotLeft, plotTop, plotRight - plotLeft, area.bottom() - g.bandHeight - line * 0.4 - plotTop);
    // Roomy also needs the plot to keep at least three lines and 30% of the area's height.
    g.roomy = bandFits && labelsFit && g.plot.width() > 0 && g.plot.height() >= std::max(3 * line, area.height() * 0.3);
    return g;
}

} // namespace

ProfileTexts paintBranchProfile(QPainter &painter, const QRectF &area, const BranchProfile &branch, const QFont &font)
{
    ProfileTexts placed;
    painter.save();
    painter.setFont(font);
    const double titleLine = QFontMetricsF(font, painter.device()).height();
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), titleLine), Qt::AlignHCenter | Qt::AlignVCenter,
                     branch.title.isEmpty() ? QStringLiteral("纵断面示意") : branch.title);
    // A branch with a missing-data message or no spans shows only the title and that message, and
    // no boxes are returned.
    if (!branch.missing.isEmpty() || branch.spans.empty()) {
        painter.drawText(area.adjusted(0, titleLine, 0, 0), Qt::AlignCenter | Qt::TextWordWrap, branch.missing);
        painter.restore();
        return placed;
    }
    // smaller texts, down to three fifths, before any text has to overlap another
    ProfileGeometry g = profileGeometry(branch, area, font, painter.device());
    // Example: a 10 pt font is retried at 9, 8, 7 and 6 pt, and the last geometry is used even if
    // still not roomy; a pixel-sized font shrinks its pixel size, never below 1.
    for (int step = 1; step <= 4 && !g.roomy; ++step) {
        QFont smaller = font;
        if (font.pointSizeF() > 0)
            smaller.setPointSizeF(font.pointSizeF() * (1 - 0.1 * step));
        else
            smaller.setPixelSize(std::max(1, int(font.pixelSize() * (1 - 0.1 * step))));
        g = profileGeometry(branch, area, smaller, painter.device());
    }
    const QRectF &plot = g.plot;
    // An area too small for any plot gets only the title.
    if (plot.width() <= 0 || plot.height() <= 0) {
        painter.restore();
        return placed;
    }
    painter.setFont(g.font);
    const double line = g.line;
    const double unit = line / 12; // pen widths follow the text size
    const double gap = line * 0.3;
    const size_t manholes = branch.manholes.size();
    const QStringList &names = bandNames();
    const double nameWidth = g.nameWidth;
    const double bandLeft = area.left() + nameWidth, bandRight = area.right();
    const std::vector<double> &rowHeights = g.rowHeights;
    const std::vector<double> &labelWidths = g.labelWidths;
    const int labelRows = g.labelRows;
    const double labelTop = g.labelTop, leaderStrip = g.leaderStrip;
    const bool upright = g.upright;

    // The plot's width spans distance 0 to the last manhole's distance; the small floor keeps a
    // zero-length branch from dividing by zero.
    const double length = std::max(branch.manholes.back().distance, 1e-9);
    // The vertical margin is 8% of the elevation range, at least 0.1. Example: 10.00 to 15.00
    // gives 0.4 and a scale from 9.6 to 15.4.
    const double margin = std::max(0.1, (branch.highest - branch.lowest) * 0.08);
    const double low = branch.lowest - margin, high = branch.highest + margin;
    auto x = [&](double distance) { return plot.left() + distance / length * plot.width(); };
    auto y = [&](double elevation) { return plot.bottom() - (elevation - low) / (high - low) * plot.height(); };

    // elevation scale on the left
    painter.setPen(QPen(Qt::gray, unit * 0.5));
    painter.drawLine(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()));
    // Only the branch's lowest and highest elevations get ticks, labelled right-aligned in the
    // name column.
    for (double e : {branch.lowest, branch.highest}) {
        painter.drawLine(QPointF(plot.left() - line * 0.3, y(e)), QPointF(plot.left(), y(e)));
        painter.drawText(QRectF(area.left(), y(e) - line / 2, nameWidth - line * 0.4, line),
                         Qt::AlignRight | Qt::AlignVCenter, formatDigits(2, e));
    }

    // water-filled sections, then crown and invert; a failing segment in the mark's colour
    for (const ProfileSpan &s : branch.spans) {
        // The corners run upstream invert, downstream invert, downstream crown, upstream crown, so
        // sides 0–1 and 3–2 are the invert and crown lines.
        const QPolygonF section{QPointF(x(s.from), y(s.upstreamInvert)), QPointF(x(s.to), y(s.downstreamInvert)),
                                QPointF(x(s.to), y(s.downstreamInvert + s.height)),
                                QPointF(x(s.from), y(s.upstreamInvert + s.height))};
        painter.setPen(Qt::NoPen);
        painter.setBrush(s.fails ? QColor(255, 199, 206) : kWater);
        painter.drawPolygon(section);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(s.fails ? kMark : kPipe, unit * (s.fails ? 1.8 : 1.2)));
        painter.drawLine(section[0], section[1]);
        painter.drawLine(section[3], section[2]);
    }
    // ground
    QPolygonF ground;
    for (const ProfileManhole &m : branch.manholes)
        ground << QPointF(x(m.distance), y(m.ground));
    painter.setPen(QPen(kGround, unit * 1.5));
    painter.drawPolyline(ground);

    // manholes from the ground to the lowest invert there, however close together
    const double shaft = std::max(unit * 3, line * 0.25);
    // Each shaft reaches the lowest of the ground and the inverts of the spans meeting there, with
    // a width of at least a quarter line.
    for (size_t k = 0; k < manholes; ++k) {
        const ProfileManhole &m = branch.manholes[k];
        double bottom = m.ground;
        if (k > 0)
            bottom = std::min(bottom, branch.spans[k - 1].downstreamInvert);
        if (k < branch.spans.size())
            bottom = std::min(bottom, branch.spans[k].upstreamInvert);
        painter.setPen(QPen(kManhole, unit));
        painter.drawRect(QRectF(x(m.distance) - shaft / 2, y(m.ground), shaft, y(bottom) - y(m.ground)));
    }

    // segment labels: row by row, each over its segment unless the others push it aside
    placed.spans.resize(branch.spans.size());
    // The same round-robin dealing as in profileGeometry, so rows and widths match what was
    // measured there.
    for (int row = 0; row < labelRows; ++row) {
        std::vector<size_t> members;
        std::vector<double> wanted, widths;
        for (size_t i = size_t(row); i < branch.spans.size(); i += size_t(labelRows)) {
            const ProfileSpan &s = branch.spans[i];
            members.push_back(i);
            wanted.push_back((x(s.from) + x(s.to)) / 2);
            widths.push_back(labelWidths[i]);
        }
        // Labels may move over the whole area width, the name column included, not just the plot.
        const std::vector<double> left = spread(wanted, widths, gap, area.left(), area.right());
        const double top = labelTop + row * line * 1.15;
        for (size_t j = 0; j < members.size(); ++j) {
            const ProfileSpan &s = branch.spans[members[j]];
            const QRectF box(left[j], top, widths[j], line);
            // Boxes are stored by span index, whatever row the label landed in.
            placed.spans[members[j]] = box;
            const double middle = wanted[j];
            // The leader ends 0.2 line above the crown at the segment's higher end.
            const double crown = y(std::max(s.upstreamInvert, s.downstreamInvert) + s.height);
            // a leader from the label down to its segment's crown
            painter.setPen(QPen(s.fails ? kMark : kLeader, unit * 0.5, Qt::DashLine));
            painter.drawLine(QPointF(box.center().x(), box.bottom()), QPointF(middle, crown - line * 0.2));
            painter.setPen(s.fails ? kMark : kPipe);
            painter.drawText(box, Qt::AlignCenter, s.label);
        }
    }

    // the band: its rules and names at the left, then each manhole's column under it, moved aside
    // only as far as its neighbours need
    const double bandTop = plot.bottom() + line * 0.4;
    const double rowsTop = bandTop + leaderStrip;
    painter.setPen(QPen(Qt::black, unit * 0.5));
    painter.drawLine(QPointF(area.left(), bandTop), QPointF(area.right(), bandTop));
    double rowTop = rowsTop;
    for (int r = 0; r < names.size(); ++r) {
        painter.drawLine(QPointF(area.left(), rowTop), QPointF(area.right(), rowTop));
        painter.drawText(QRectF(area.left(), rowTop, nameWidth, rowHeights[size_t(r)]),
                         Qt::AlignLeft | Qt::AlignVCenter, names[r]);
        rowTop += rowHeights[size_t(r)];
    }
    painter.drawLine(QPointF(area.left(), rowTop), QPointF(area.right(), rowTop));
    // Upright columns are all 1.1 lines wide, the width bandFits measured; level columns keep
    // their measured widths.
    std::vector<double> wanted(manholes), widths(manholes, line * 1.1);
    for (size_t k = 0; k < manholes; ++k) {
        wanted[k] = x(branch.manholes[k].distance);
        if (!upright)
            widths[k] = g.levelWidths[k];
    }
    // Columns are spread only right of the name column.
    const std::vector<double> left = spread(wanted, widths, gap, bandLeft, bandRight);
    placed.manholes.resize(manholes);
    for (size_t k = 0; k < manholes; ++k) {
        const QRectF column(left[k], rowsTop, widths[k], rowTop - rowsTop);
        placed.manholes[k] = column;
        painter.setPen(QPen(kLeader, unit * 0.5));
        // The leader joins the manhole's position on the band's top rule to its column's centre at
        // the first row.
        painter.drawLine(QPointF(wanted[k], bandTop), QPointF(column.center().x(), rowsTop));
        painter.setPen(Qt::black);
        double top = rowsTop;
        for (int r = 0; r < names.size(); ++r) {
            const double h = rowHeights[size_t(r)];
            const QString &text = g.columns[k][r];
            if (upright) {
                painter.save();
                // Rotating a quarter turn counter-clockwise about a point 0.3 line above the row's
                // bottom makes the text read upward; its length of the row height less 0.6 line
                // covers the longest text profileGeometry measured.
                painter.translate(column.center().x(), top + h - line * 0.3);
                painter.rotate(-90);
                painter.drawText(QRectF(0, -line / 2, h - line * 0.6, line), Qt::AlignLeft | Qt::AlignVCenter, text);
                painter.restore();
            } else {
                painter.drawText(QRectF(column.left(), top, column.width(), h), Qt::AlignCenter, text);
            }
            top += h;
        }
    }
    // Restores the pen, brush and font saved on entry, so the caller's painter is left as it was.
    painter.restore();
    return placed;
}

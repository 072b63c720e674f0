#include "print/BranchProfilePainter.h"

#include "common/NumberText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

namespace {

const QColor kGround(140, 90, 40);
const QColor kPipe(30, 80, 170);
const QColor kWater(200, 222, 250);
const QColor kManhole(90, 90, 90);

// The band under the drawing, one line each: what it shows, and the text at a manhole.
QString invertText(const BranchProfile &b, size_t k)
{
    // at a manhole with a step, the incoming and the outgoing invert
    const bool hasIn = k > 0, hasOut = k < b.spans.size();
    const QString in = hasIn ? formatDigits(3, b.spans[k - 1].downstreamInvert) : QString();
    const QString out = hasOut ? formatDigits(3, b.spans[k].upstreamInvert) : QString();
    if (!hasIn)
        return out;
    if (!hasOut || in == out)
        return in;
    return in + QLatin1Char('/') + out;
}

} // namespace

void paintBranchProfile(QPainter &painter, const QRectF &area, const BranchProfile &branch, const QFont &font)
{
    painter.save();
    painter.setFont(font);
    const QFontMetricsF fm(font, painter.device());
    const double line = fm.height();
    const double unit = line / 12; // pen widths follow the text size
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), line), Qt::AlignHCenter | Qt::AlignVCenter,
                     branch.title.isEmpty() ? QStringLiteral("纵断面示意") : branch.title);
    if (!branch.missing.isEmpty() || branch.spans.empty()) {
        painter.drawText(area.adjusted(0, line, 0, 0), Qt::AlignCenter | Qt::TextWordWrap, branch.missing);
        painter.restore();
        return;
    }

    const QStringList bandNames{QStringLiteral("井号"), QStringLiteral("地面标高m"), QStringLiteral("管内底标高m")};
    double nameWidth = 0;
    for (const QString &n : bandNames)
        nameWidth = std::max(nameWidth, fm.horizontalAdvance(n));
    nameWidth += line;
    const double bandHeight = bandNames.size() * line * 1.3;
    const QRectF plot(area.left() + nameWidth, area.top() + 2.5 * line, area.width() - nameWidth - line,
                      area.height() - 3 * line - bandHeight);
    if (plot.width() <= 0 || plot.height() <= 0) {
        painter.restore();
        return;
    }
    const double length = std::max(branch.manholes.back().distance, 1e-9);
    const double margin = std::max(0.1, (branch.highest - branch.lowest) * 0.08);
    const double low = branch.lowest - margin, high = branch.highest + margin;
    auto x = [&](double distance) { return plot.left() + distance / length * plot.width(); };
    auto y = [&](double elevation) { return plot.bottom() - (elevation - low) / (high - low) * plot.height(); };

    // elevation scale on the left
    painter.setPen(QPen(Qt::gray, unit * 0.5));
    painter.drawLine(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()));
    for (double e : {branch.lowest, branch.highest}) {
        painter.drawLine(QPointF(plot.left() - line * 0.3, y(e)), QPointF(plot.left(), y(e)));
        painter.drawText(QRectF(area.left(), y(e) - line / 2, nameWidth - line * 0.4, line),
                         Qt::AlignRight | Qt::AlignVCenter, formatDigits(2, e));
    }

    // water-filled sections, then crown and invert
    for (const ProfileSpan &s : branch.spans) {
        const QPolygonF section{QPointF(x(s.from), y(s.upstreamInvert)), QPointF(x(s.to), y(s.downstreamInvert)),
                                QPointF(x(s.to), y(s.downstreamInvert + s.height)),
                                QPointF(x(s.from), y(s.upstreamInvert + s.height))};
        painter.setPen(Qt::NoPen);
        painter.setBrush(kWater);
        painter.drawPolygon(section);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kPipe, unit * 1.2));
        painter.drawLine(section[0], section[1]);
        painter.drawLine(section[3], section[2]);
    }
    // ground
    QPolygonF ground;
    for (const ProfileManhole &m : branch.manholes)
        ground << QPointF(x(m.distance), y(m.ground));
    painter.setPen(QPen(kGround, unit * 1.5));
    painter.drawPolyline(ground);

    // manholes from the ground to the lowest invert there
    const double shaft = std::max(unit * 3, line * 0.25);
    for (size_t k = 0; k < branch.manholes.size(); ++k) {
        const ProfileManhole &m = branch.manholes[k];
        double bottom = m.ground;
        if (k > 0)
            bottom = std::min(bottom, branch.spans[k - 1].downstreamInvert);
        if (k < branch.spans.size())
            bottom = std::min(bottom, branch.spans[k].upstreamInvert);
        painter.setPen(QPen(kManhole, unit));
        painter.drawRect(QRectF(x(m.distance) - shaft / 2, y(m.ground), shaft, y(bottom) - y(m.ground)));
    }

    // each span's length, slope and size above its crown, where it fits
    painter.setPen(kPipe);
    for (const ProfileSpan &s : branch.spans) {
        const double room = x(s.to) - x(s.from);
        if (fm.horizontalAdvance(s.label) > room)
            continue;
        const double top = y(std::max(s.upstreamInvert, s.downstreamInvert) + s.height);
        painter.drawText(QRectF(x(s.from), top - line * 1.1, room, line), Qt::AlignCenter, s.label);
    }

    // the band: names at the left, a manhole's texts under it unless they would run into the last ones
    const double bandTop = plot.bottom() + line * 0.5;
    painter.setPen(QPen(Qt::black, unit * 0.5));
    painter.drawLine(QPointF(area.left(), bandTop), QPointF(plot.right() + line, bandTop));
    for (int r = 0; r < bandNames.size(); ++r)
        painter.drawText(QRectF(area.left(), bandTop + r * line * 1.3, nameWidth, line * 1.3),
                         Qt::AlignLeft | Qt::AlignVCenter, bandNames[r]);
    double lastRight = -1e9;
    for (size_t k = 0; k < branch.manholes.size(); ++k) {
        const ProfileManhole &m = branch.manholes[k];
        const QStringList texts{m.node, formatDigits(3, m.ground), invertText(branch, k)};
        double w = 0;
        for (const QString &t : texts)
            w = std::max(w, fm.horizontalAdvance(t));
        const double left = std::clamp(x(m.distance) - w / 2, plot.left(), plot.right() + line - w);
        if (left < lastRight + line * 0.5 && k + 1 < branch.manholes.size())
            continue;
        lastRight = left + w;
        for (int r = 0; r < texts.size(); ++r)
            painter.drawText(QRectF(left, bandTop + r * line * 1.3, w, line * 1.3), Qt::AlignCenter, texts[r]);
    }
    painter.restore();
}

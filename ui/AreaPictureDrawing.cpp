/*
 * Draws a picture of where and when a city's rainfall-intensity formulas apply: a title and
 * heading, the areas or zones, an optional P–t diagram with legend or a condition table, and the
 * sources. layOut does both layout and painting in one pass. With a null painter it only measures,
 * and with a painter it draws, so the measured and drawn positions always match. The constructor
 * runs the measuring pass at growing widths to fix the picture's size. paint and toImage then draw
 * at that width, with Flow carrying the vertical position through every section.
 */
#include "ui/AreaPictureDrawing.h"

#include "font/ReportFont.h"
#include "common/NumberText.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr qreal kMargin = 16;
constexpr int kStartWidth = 340, kMaxWidth = 1200, kWidthStep = 30;
constexpr qreal kShapeHeight = 7.0 / 6.0; // the default window's 300 × 350

const QColor kInk(0x20, 0x20, 0x20);
const QColor kTitleInk(0x1f, 0x3a, 0x5f);
const QColor kGrey(0x60, 0x60, 0x60);
const QColor kRule(0xb8, 0xc4, 0xd0);
const QColor kChosenBack(0xff, 0xf6, 0xd5);
const QColor kNoFormula(0xe8, 0xe8, 0xe8);

QFont fontOf(int pixelSize, bool bold = false)
{
    QFont f = mainWindowFont(pixelSize);
    f.setBold(bold);
    // the same advances at every scale, so text laid out once fits wherever it is painted
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Formula k's colour, from a set of colours told apart at a glance; the fill of its cells is a
// lighter shade of it.
QColor badgeColour(int k)
{
    static const QRgb colours[] = {0x8dd3c7, 0xfb8072, 0xb3de69, 0xbebada, 0xfdb462, 0x80b1d3,
                                   0xfccde5, 0xffed6f, 0xa6cee3, 0xbc80bd, 0xccebc5, 0xe5c494};
    // The twelve colours repeat: formula index 12, shown as 13, gets the same colour as index 0.
    return QColor(colours[k % std::size(colours)]);
}

QColor regionColour(int k)
{
    const QColor c = badgeColour(k);
    // Moves each channel 45% of the way to white. For example, 128 becomes 128 + 127·45/100 = 185.
    auto lighter = [](int v) { return v + (255 - v) * 45 / 100; };
    return QColor(lighter(c.red()), lighter(c.green()), lighter(c.blue()));
}

// Text flowing down a column; measures only when there is no painter.
class Flow {
public:
    Flow(QPainter *painter, qreal left, qreal width, qreal top) : y(top), m_p(painter), m_left(left), m_width(width) {}

    qreal y; // where the next text goes

    QPainter *painter() const { return m_p; }
    qreal left() const { return m_left; }
    qreal width() const { return m_width; }

    // Wrapped text from `indent`; moves below it.
    void text(const QString &s, const QFont &font, const QColor &colour, qreal indent = 0, int align = Qt::AlignLeft)
    {
        // The height of 1e6 leaves the box effectively unbounded, so boundingRect reports the full
        // wrapped height.
        const QRectF box(m_left + indent, y, m_width - indent, 1e6);
        const int flags = align | Qt::AlignTop | Qt::TextWordWrap;
        const QRectF used = QFontMetricsF(font).boundingRect(box, flags, s);
        if (m_p) {
            m_p->setFont(font);
            m_p->setPen(colour);
            m_p->drawText(QRectF(box.left(), y, box.width(), used.height() + 2), flags, s);
        }
        y += used.height();
    }
    void space(qreal h) { y += h; }
    void rule()
    {
        if (m_p) {
            m_p->setPen(QPen(kRule, 1));
            // The half-pixel offset lays the 1-pixel line on one pixel row instead of across two.
            m_p->drawLine(QPointF(m_left, y + 0.5), QPointF(m_left + m_width, y + 0.5));
        }
        y += 1;
    }

private:
    QPainter *m_p;
    qreal m_left, m_width;
};

// A block measured first, so that a background can go under it.
void block(Flow &flow, const std::function<void(Flow &)> &content, const QColor &background = QColor())
{
    // With a painter and a background, the content runs twice. The first run measures with a
    // null-painter Flow from the same position, and the fill extends 4 px to each side and 2 px
    // above and below. Otherwise the content runs once.
    if (flow.painter() && background.isValid()) {
        Flow measure(nullptr, flow.left(), flow.width(), flow.y);
        content(measure);
        flow.painter()->fillRect(QRectF(flow.left() - 4, flow.y - 2, flow.width() + 8, measure.y - flow.y + 4),
                                 background);
    }
    content(flow);
}

void badge(QPainter *p, const QPointF &centre, int formula, bool chosen = true)
{
    const qreal r = 8.5;
    p->setPen(QPen(kInk, 1));
    p->setBrush(chosen ? badgeColour(formula) : QColor(Qt::white));
    p->drawEllipse(centre, r, r);
    // Numbers of two digits (10 and up) use 9 px instead of 11 px to fit the 17 px circle.
    p->setFont(fontOf(formula + 1 >= 10 ? 9 : 11, true));
    p->setPen(kInk);
    // Badges count from 1 while formula indices count from 0.
    p->drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QString::number(formula + 1));
    // The brush is reset so later shapes drawn with this painter are not filled.
    p->setBrush(Qt::NoBrush);
}

// ---------------------------------------------------------------- the P–t diagram

constexpr qreal kAxisLabelWidth = 44, kAxisLabelHeight = 20, kSingleWidth = 19, kRowHeight = 58, kSingleRowHeight = 19,
                kPlotTopRoom = 20;

// Positions of the parts along one axis.
struct Extent {
    // Parallel arrays indexed by part: the start and size of each part.
    QVector<qreal> start, size;
};

Extent periodExtent(const PtDiagram &d, qreal width)
{
    Extent e;
    // Open ranges share the width left over, while single values get a fixed 19 px when shown and
    // 0 when hidden.
    int open = 0, singles = 0;
    for (int i = 0; i < d.periods.parts.size(); ++i) {
        if (!d.periods.parts[i].single)
            ++open;
        else if (d.periodPartShown(i))
            ++singles;
    }
    // For example, a width of 300 with two shown singles and three open ranges gives (300 − 38) /
    // 3 ≈ 87.3 each. Each range gets at least 8 px, and max(open, 1) avoids dividing by zero when
    // every part is single.
    const qreal openWidth = std::max<qreal>(8, (width - singles * kSingleWidth) / std::max(open, 1));
    qreal x = 0;
    for (int i = 0; i < d.periods.parts.size(); ++i) {
        const qreal w = !d.periods.parts[i].single ? openWidth : d.periodPartShown(i) ? kSingleWidth : 0;
        e.start << x;
        e.size << w;
        x += w;
    }
    return e;
}

Extent durationExtent(const PtDiagram &d)
{
    Extent e;
    // Rows stack upwards from the P axis, so row 0 is the lowest.
    qreal y = 0; // upwards from the P axis
    for (int i = 0; i < d.durations.parts.size(); ++i) {
        const qreal h = !d.durations.parts[i].single ? kRowHeight : d.durationPartShown(i) ? kSingleRowHeight : 0;
        e.start << y;
        e.size << h;
        y += h;
    }
    return e;
}

// Where a mark sits along an axis: the middle of its own part (zero wide when not shown).
qreal markPosition(const PtAxis &axis, const Extent &e, double mark)
{
    // A mark sits at the first single part whose lower bound equals it. A mark with no such part
    // sits at 0, the axis's start.
    for (int i = 0; i < axis.parts.size(); ++i)
        if (axis.parts[i].single && axis.parts[i].lower == mark)
            return e.start[i] + e.size[i] / 2;
    return 0;
}

qreal diagramHeight(const PtDiagram &d)
{
    const Extent rows = durationExtent(d);
    // last() needs at least one duration part. The height is the top room, the rows, three label
    // lines and 4 px.
    return kPlotTopRoom + rows.start.last() + rows.size.last() + kAxisLabelHeight * 3 + 4;
}

void paintDiagram(QPainter *p, const PtDiagram &d, const QRectF &area)
{
    // diagramHeight adds the same terms that are subtracted here, so the plot is exactly as tall
    // as the rows.
    const QRectF plot(area.left() + kAxisLabelWidth, area.top() + kPlotTopRoom, area.width() - kAxisLabelWidth - 6,
                      diagramHeight(d) - kPlotTopRoom - kAxisLabelHeight * 3 - 4);
    const Extent cols = periodExtent(d, plot.width());
    const Extent rows = durationExtent(d);
    auto cell = [&](int pi, int ti) {
        // The vertical position is converted from upwards-from-axis to screen coordinates through
        // plot.bottom().
        return QRectF(plot.left() + cols.start[pi], plot.bottom() - rows.start[ti] - rows.size[ti], cols.size[pi],
                      rows.size[ti]);
    };
    const int np = d.periods.parts.size(), nt = d.durations.parts.size();

    // fills
    p->setPen(Qt::NoPen);
    for (int pi = 0; pi < np; ++pi)
        for (int ti = 0; ti < nt; ++ti) {
            const QRectF r = cell(pi, ti);
            // Hidden parts give zero-size cells, which are skipped.
            if (r.isEmpty())
                continue;
            const int f = d.formulaAt(pi, ti);
            if (f >= 0) {
                p->fillRect(r, regionColour(f));
            } else {
                p->fillRect(r, kNoFormula);
                // A cell without a formula is light grey with grey hatching, the same look as the
                // legend's swatch.
                p->fillRect(r, QBrush(QColor(0xc4, 0xc4, 0xc4), Qt::BDiagPattern));
            }
        }

    // borders between cells that choose differently
    p->setPen(QPen(kGrey, 1));
    for (int pi = 0; pi < np; ++pi)
        for (int ti = 0; ti < nt; ++ti) {
            const QRectF r = cell(pi, ti);
            const int f = d.formulaAt(pi, ti);
            // A vertical line is drawn on the right edge where the next period chooses
            // differently, and a horizontal line on the top edge where the next duration does. A
            // line is skipped when the cell is zero-sized along it.
            if (pi + 1 < np && d.formulaAt(pi + 1, ti) != f && r.height() > 0)
                p->drawLine(QPointF(r.right(), r.top()), QPointF(r.right(), r.bottom()));
            if (ti + 1 < nt && d.formulaAt(pi, ti + 1) != f && r.width() > 0)
                p->drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
        }
    p->setPen(QPen(kInk, 1.2));
    p->drawRect(plot);

    // The formula's number in every run of cells along a row that has room for it; runs alike
    // in the rows above one another share one number.
    struct Run {
        // first and last are the period indices the run spans. rect is the union of its cells, and
        // of identical runs below it.
        int first, last, formula;
        QRectF rect;
    };
    QVector<Run> open, done;
    for (int ti = 0; ti < nt; ++ti) {
        if (rows.size[ti] <= 0)
            continue;
        QVector<Run> row;
        for (int pi = 0; pi < np;) {
            Run run{pi, pi, d.formulaAt(pi, ti), cell(pi, ti)};
            // Each run grows right while the formula stays the same, so a row splits into maximal
            // runs.
            while (run.last + 1 < np && d.formulaAt(run.last + 1, ti) == run.formula)
                run.rect = run.rect.united(cell(++run.last, ti));
            for (const Run &below : std::as_const(open))
                if (below.first == run.first && below.last == run.last && below.formula == run.formula)
                    run.rect = run.rect.united(below.rect);
            row << run;
            pi = run.last + 1;
        }
        for (const Run &below : std::as_const(open)) {
            const bool continued = std::any_of(row.begin(), row.end(), [&](const Run &r) {
                return r.first == below.first && r.last == below.last && r.formula == below.formula;
            });
            // Runs from below that this row did not continue are finished. Continued ones live on,
            // merged into their successor.
            if (!continued)
                done << below;
        }
        open = row;
    }
    // The top row's runs are finished too.
    done << open;
    for (const Run &r : std::as_const(done))
        if (r.formula >= 0 && r.rect.width() >= kSingleWidth - 1 && r.rect.height() >= kSingleRowHeight - 1)
            badge(p, r.rect.center(), r.formula);

    // marks and captions
    const QFont markFont = fontOf(11);
    p->setFont(markFont);
    p->setPen(kInk);
    for (double m : d.periods.marks) {
        const qreal x = plot.left() + markPosition(d.periods, cols, m);
        p->drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
        p->drawText(QRectF(x - 20, plot.bottom() + 4, 40, kAxisLabelHeight - 4), Qt::AlignHCenter | Qt::AlignTop,
                    generalNumberText(m));
    }
    for (double m : d.durations.marks) {
        const qreal y = plot.bottom() - markPosition(d.durations, rows, m);
        p->drawLine(QPointF(plot.left() - 4, y), QPointF(plot.left(), y));
        // Duration labels are right-aligned in the column left of the plot, 7 px from its edge.
        p->drawText(QRectF(area.left(), y - 8, kAxisLabelWidth - 7, 16), Qt::AlignRight | Qt::AlignVCenter,
                    generalNumberText(m));
    }
    const QFont captionFont = fontOf(12, true);
    p->setFont(captionFont);
    p->drawText(QRectF(area.left(), area.top(), area.width(), kPlotTopRoom - 3), Qt::AlignLeft | Qt::AlignBottom,
                QStringLiteral("降雨历时t（min）"));
    p->drawText(QRectF(plot.left(), plot.bottom() + kAxisLabelHeight, plot.width(), kAxisLabelHeight),
                Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("重现期P（年）"));
    p->setFont(fontOf(11));
    p->setPen(kGrey);
    p->drawText(QRectF(plot.left(), plot.bottom() + kAxisLabelHeight * 2, plot.width(), kAxisLabelHeight),
                Qt::AlignRight | Qt::AlignTop, QStringLiteral("示意图，坐标不按比例"));
}

// ---------------------------------------------------------------- sections

void legend(Flow &flow, const AreaPicture &pic)
{
    const QFont font = fontOf(12);
    const QFontMetricsF fm(font);
    const qreal badgeRoom = 24;
    QStringList texts;
    for (const AreaPictureFormula &f : pic.formulas)
        texts << (f.chosenByConditions ? f.entry : f.entry + QStringLiteral("（不自动选用）"));
    bool anyNone = false;
    // legend is called only when a diagram exists. Any cell without a formula adds one extra
    // legend entry.
    for (int f : pic.diagram->choice)
        anyNone = anyNone || f < 0;
    qreal widest = 0;
    for (const QString &t : std::as_const(texts))
        widest = std::max(widest, fm.horizontalAdvance(t));
    // Two columns are used when the widest entry plus its badge fits in half the width less 8 px.
    // For example, five formulas plus the no-formula entry in two columns give three rows per
    // column.
    const int columns = widest + badgeRoom <= flow.width() / 2 - 8 ? 2 : 1;
    const int count = int(texts.size()) + (anyNone ? 1 : 0);
    const int rowsPerColumn = (count + columns - 1) / columns;
    const qreal columnWidth = flow.width() / columns;
    const qreal top = flow.y;
    qreal bottom = top;
    for (int c = 0; c < columns; ++c) {
        Flow col(flow.painter(), flow.left() + c * columnWidth + badgeRoom, columnWidth - badgeRoom - 6, top);
        for (int i = c * rowsPerColumn; i < std::min(count, (c + 1) * rowsPerColumn); ++i) {
            // The badge is centred on the entry's first line, even when the text wraps.
            const qreal rowTop = col.y;
            if (i < texts.size()) {
                col.text(texts[i], font, pic.formulas[i].chosenByConditions ? kInk : kGrey);
                if (flow.painter())
                    badge(flow.painter(), QPointF(col.left() - badgeRoom / 2, rowTop + fm.height() / 2), i,
                          pic.formulas[i].chosenByConditions);
            } else {
                col.text(QStringLiteral("没有适用的公式（程序不外推）"), font, kGrey);
                if (QPainter *p = flow.painter()) {
                    const QRectF swatch(col.left() - badgeRoom / 2 - 8, rowTop + fm.height() / 2 - 7, 16, 14);
                    p->fillRect(swatch, kNoFormula);
                    p->fillRect(swatch, QBrush(QColor(0xc4, 0xc4, 0xc4), Qt::BDiagPattern));
                    p->setPen(QPen(kGrey, 1));
                    p->drawRect(swatch);
                }
            }
            col.space(3);
        }
        bottom = std::max(bottom, col.y);
    }
    flow.y = bottom;
}

// The formulas with their conditions, in the order they are checked.
void conditionTable(Flow &flow, const AreaPicture &pic)
{
    const QFont font = fontOf(13), head = fontOf(13, true);
    // The formula column takes 62% of the width and the conditions take the rest.
    const qreal split = flow.width() * 0.62;
    auto row = [&](const QString &a, const QString &b, const QFont &f, const QColor &colour) {
        Flow left(flow.painter(), flow.left(), split - 8, flow.y),
            right(flow.painter(), flow.left() + split, flow.width() - split, flow.y);
        left.text(a, f, colour);
        right.text(b, f, colour);
        // The next row starts below the taller of the two cells.
        flow.y = std::max(left.y, right.y) + 3;
        flow.rule();
        flow.space(3);
    };
    row(QStringLiteral("公式"), QStringLiteral("适用条件"), head, kInk);
    for (const AreaPictureFormula &f : pic.formulas)
        row(f.entry, f.condition.isEmpty() ? QStringLiteral("（无条件）") : f.condition, font, kInk);
}

// Areas with the formulas that hold there, for a city without a choice by P and t.
void formulasByArea(Flow &flow, const AreaPicture &pic)
{
    // Areas are kept in the order they first appear, each only once.
    QStringList areas;
    for (const AreaPictureFormula &f : pic.formulas)
        if (!areas.contains(f.area))
            areas << f.area;
    for (const QString &area : std::as_const(areas)) {
        flow.text(area.isEmpty() ? QStringLiteral("（未注明适用地区）") : area, fontOf(15, true), kInk);
        flow.space(4);
        for (const AreaPictureFormula &f : pic.formulas) {
            if (f.area != area)
                continue;
            flow.text(f.entry, fontOf(14), kInk, 12);
            if (!f.condition.isEmpty())
                flow.text(QStringLiteral("适用条件：") + f.condition, fontOf(12), kGrey, 24);
            flow.space(3);
        }
        flow.space(6);
    }
}

void zones(Flow &flow, const AreaPicture &pic)
{
    for (const AreaPictureZone &z : pic.zones) {
        block(
            flow,
            [&z](Flow &f) {
                const qreal top = f.y;
                f.text(z.city + (z.chosen ? QStringLiteral("（当前选择）") : QString()), fontOf(14, true), kInk);
                // The top is saved before the name, so the formula count is right-aligned in the
                // same band as the name.
                if (QPainter *p = f.painter()) { // beside the name
                    p->setFont(fontOf(12));
                    p->setPen(kGrey);
                    p->drawText(QRectF(f.left(), top, f.width(), f.y - top), Qt::AlignRight | Qt::AlignVCenter,
                                QStringLiteral("%1个公式").arg(z.formulaCount));
                }
                for (const QString &a : z.areas)
                    f.text(a, fontOf(13), kInk, 12);
                if (z.areas.isEmpty())
                    f.text(QStringLiteral("（未注明适用地区）"), fontOf(13), kGrey, 12);
            },
            z.chosen ? kChosenBack : QColor());
        flow.space(8);
    }
}

} // namespace

AreaPictureDrawing::AreaPictureDrawing(AreaPicture picture) : m_picture(std::move(picture))
{
    // Widens in 30 px steps from 340. For example, a height of 500 at 340 px exceeds 396.7, so the
    // next try is 370 px, which allows 431.7. This continues until the height fits 7/6 of the
    // width or the width reaches 1200.
    int width = kStartWidth;
    qreal height = layOut(nullptr, width);
    while (height > width * kShapeHeight && width < kMaxWidth) {
        width += kWidthStep;
        height = layOut(nullptr, width);
    }
    // The height is at least 7/6 of the width, so short content still keeps the shape.
    m_size = QSize(width, int(std::ceil(std::max(height, width * kShapeHeight))));
}

qreal AreaPictureDrawing::layOut(QPainter *painter, qreal width) const
{
    const AreaPicture &pic = m_picture;
    Flow flow(painter, kMargin, width - 2 * kMargin, kMargin);
    flow.text(QStringLiteral("暴雨强度公式适用范围"), fontOf(24, true), kTitleInk, 0, Qt::AlignHCenter);
    flow.space(4);
    flow.text(pic.heading, fontOf(18, true), kTitleInk, 0, Qt::AlignHCenter);
    flow.space(8);
    flow.rule();
    flow.space(10);

    // With formulas and at most one zone, the last branch reads zones.front(), so at least one
    // zone must exist.
    if (pic.formulas.empty()) {
        flow.text(QStringLiteral("该城市没有公式。"), fontOf(14), kGrey);
    } else if (pic.zones.size() > 1) {
        zones(flow, pic);
    } else if (pic.choice == FormulaChoice::Single || pic.choice == FormulaChoice::ByDesigner) {
        flow.text(QStringLiteral("适用地区与公式"), fontOf(13), kGrey);
        flow.space(4);
        formulasByArea(flow, pic);
    } else {
        flow.text(QStringLiteral("适用地区"), fontOf(13), kGrey);
        flow.space(4);
        for (const QString &a : pic.zones.front().areas)
            flow.text(a, fontOf(15, true), kInk);
        if (pic.zones.front().areas.isEmpty())
            flow.text(QStringLiteral("（未注明适用地区）"), fontOf(15, true), kInk);
        flow.space(8);
    }

    if (!pic.choiceNote.isEmpty()) {
        flow.space(4);
        flow.text(pic.choiceNote, fontOf(14, true), kInk);
        flow.space(6);
    }
    // A diagram takes precedence over the condition table.
    if (pic.diagram) {
        const qreal h = diagramHeight(*pic.diagram);
        // The measuring pass paints nothing here but still reserves the diagram's height.
        if (painter)
            paintDiagram(painter, *pic.diagram, QRectF(flow.left(), flow.y, flow.width(), h));
        flow.space(h + 6);
        legend(flow, pic);
    } else if (pic.choice == FormulaChoice::ConditionList || pic.choice == FormulaChoice::Interpolation ||
               pic.choice == FormulaChoice::TableLookup) {
        conditionTable(flow, pic);
    } else if (pic.zones.size() > 1) {
        // districts without a choice by P and t: the chosen one's formulas
        formulasByArea(flow, pic);
    }

    if (!pic.sources.isEmpty()) {
        flow.space(10);
        flow.rule();
        flow.space(6);
        flow.text(QStringLiteral("公式出处："), fontOf(12, true), kGrey);
        for (const QString &s : pic.sources)
            flow.text(s, fontOf(12), kGrey, 10);
    }
    return flow.y + kMargin;
}

void AreaPictureDrawing::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Lays out at the stored width, which is the width the constructor measured, so the content
    // fits m_size.
    layOut(&painter, m_size.width());
    painter.restore();
}

QImage AreaPictureDrawing::toImage(qreal scale) const
{
    // The image size is in device pixels, while the scaled painter keeps layout coordinates
    // unchanged. For example, scale 2 doubles each side, and the unhinted fonts keep text advances
    // the same.
    QImage image((QSizeF(m_size) * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(scale, scale);
    paint(p);
    return image;
}

#include "detail/SegmentGrid.h"

#include "common/NumberText.h"
#include "detail/CapacityPeriod.h"
#include "drainage/DitchKinds.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

using C = SheetColumn;

QString digits(C column, double x) { return formatDigits(columnDecimals(column), x); }

// Computed values read as empty until the chain has filled them.
QString digitsOrEmpty(C column, double x) { return std::abs(x) < 1e-12 ? QString() : digits(column, x); }

QString fixed(double x, int n) { return QString::number(x, 'f', n); }

// A cell a spreadsheet would split (tab, line break) or take for a quoted one goes in quotes,
// inner quotes doubled, as spreadsheets copy such cells themselves.
QString pastedCell(const QString &text)
{
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
        !text.startsWith(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// one allocation for the chain's cells, not one per growth step: every row of every refresh starts here
QStringList emptyRow() { return QStringList(kChainColumnCount); }

} // namespace

namespace {

// The row of a segment whose id is already known.
QStringList cellsWithId(const Segment &s, const QString &id, bool byInner)
{
    QStringList c = emptyRow();
    auto put = [&c](C column, const QString &text) { c[columnIndex(column)] = text; };
    put(C::Id, id);
    put(C::Length, digits(C::Length, s.length));
    put(C::OwnArea, digits(C::OwnArea, s.ownArea));
    put(C::TransferredArea, digitsOrEmpty(C::TransferredArea, s.transferredArea));
    put(C::ReturnPeriod, digits(C::ReturnPeriod, s.returnPeriod));
    put(C::ConcentrationTime, digitsOrEmpty(C::ConcentrationTime, s.concentrationTime));
    put(C::FlowTime, digitsOrEmpty(C::FlowTime, s.flowTime));
    put(C::Intensity, digitsOrEmpty(C::Intensity, s.intensity));
    put(C::Runoff, digits(C::Runoff, s.runoffCoefficient));
    put(C::AverageRunoff, digitsOrEmpty(C::AverageRunoff, s.averageRunoff));
    put(C::UnitFlow, digitsOrEmpty(C::UnitFlow, s.unitFlow));
    put(C::ExtraFlow, digits(C::ExtraFlow, s.extraFlow));
    put(C::DesignFlow, digitsOrEmpty(C::DesignFlow, s.designFlow));
    const QString material = s.material;
    if (isRectangularDitch(material) || isTrapezoidDitch(material)) {
        QString text = QStringLiteral("%1 n=%2").arg(material, fixed(s.roughness, 3));
        if (isTrapezoidDitch(material))
            text += QStringLiteral(" m=") + fixed(s.sideSlope, 2);
        put(C::Material, text);
        put(C::Size, fixed(s.ditchWidth, 2));
        if (std::abs(s.ditchDepth) >= 1e-12)
            put(C::InnerSize, fixed(s.ditchWidth, 2) + QStringLiteral("×") + fixed(s.ditchDepth, 2));
    } else {
        put(C::Material, material);
        if (std::abs(s.nominalSize) >= 1e-12)
            put(C::Size, s.sizePrefix + generalNumberText(s.nominalSize));
        const double shown = byInner ? s.innerDiameter : s.nominalSize;
        if (std::abs(shown) >= 1e-12)
            put(C::InnerSize, generalNumberText(shown));
    }
    put(C::Slope, digits(C::Slope, appliedSlope(s)));
    put(C::Velocity, digitsOrEmpty(C::Velocity, s.velocity));
    put(C::Capacity, digitsOrEmpty(C::Capacity, s.capacity));
    put(C::CapacityPeriod, capacityPeriodText(s.capacityPeriod));
    put(C::Fall, digitsOrEmpty(C::Fall, s.fall));
    return c;
}

} // namespace

QStringList segmentCells(const Segment &s, int index, bool byInner)
{
    return cellsWithId(s, segmentLabel(s, index), byInner);
}

SegmentGrid::SegmentGrid() { clear(); }

void SegmentGrid::clear() { m_rows = {sheetHeaders(false), emptyRow()}; }

void SegmentGrid::removeRow(int r)
{
    if (r >= 1 && r < m_rows.size())
        m_rows.removeAt(r);
}

void SegmentGrid::fillRows(const SegmentList &segments, int first, int last, bool byInner)
{
    while (m_rows.size() < last + 1)
        m_rows << emptyRow();
    // each segment's node texts once: every row's id, and where a branch starts
    const int count = int(segments.size());
    QStringList upstream, downstream;
    upstream.reserve(count);
    downstream.reserve(count);
    for (int i = 0; i < count; ++i) {
        upstream << upstreamNodeOf(segments[size_t(i)], i);
        downstream << downstreamNodeOf(segments[size_t(i)], i);
    }
    for (int r = 1; r < m_rows.size(); ++r)
        m_rows[r][columnIndex(C::Id)] =
            r - 1 < count ? upstream[r - 1] + QLatin1Char('-') + downstream[r - 1] : segmentLabel(r - 1);
    // a branch head (a node no segment enters) never carries transferred area
    const QSet<QString> entered(downstream.cbegin(), downstream.cend());
    auto isHead = [&](int i) { return !entered.contains(upstream[i]); };
    const bool firstIsHead = count > 0 && isHead(0);
    const int transferred = columnIndex(C::TransferredArea);
    const QString noTransfer = digits(C::TransferredArea, 0);
    for (int r = std::max(first, 1); r <= last && r - 1 < count; ++r) {
        // once a later row is drawn the first head's cell reads 0.0000, while row 1 drawn on its
        // own shows its own (empty) cell
        if (firstIsHead)
            m_rows[1][transferred] = noTransfer;
        m_rows[r] = cellsWithId(segments[size_t(r - 1)], m_rows[r][columnIndex(C::Id)], byInner);
        if (r > 1 && isHead(r - 1))
            m_rows[r][transferred] = noTransfer;
    }
}

QString SegmentGrid::tabSeparated(QList<int> rows, const QVector<QStringList> &more) const
{
    if (rows.isEmpty())
        for (int r = 1; r < m_rows.size(); ++r)
            rows << r;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QString text;
    auto line = [this, &text, &more](int r) {
        const QStringList cells = m_rows[r] + more.value(r);
        for (int c = 0; c < cells.size(); ++c) {
            if (c > 0)
                text += QLatin1Char('\t');
            text += pastedCell(cells[c]);
        }
        text += QLatin1Char('\n');
    };
    line(0);
    for (int r : std::as_const(rows))
        if (r >= 1 && r < m_rows.size())
            line(r);
    return text;
}

#include "detail/SegmentGrid.h"

#include "common/NumberText.h"
#include "drainage/DitchKinds.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kColumnDecimals[kSegmentColumns] = {-1, 2, 4, 4, 1, 2, 2, 3, 3, 3, 3, 2, 2, -1, -1, -1, 2, 2, 2, 2};

QString digits(int column, double x) { return formatDigits(kColumnDecimals[column], x); }

// Computed values read as empty until the chain has filled them.
QString digitsOrEmpty(int column, double x) { return std::abs(x) < 1e-12 ? QString() : digits(column, x); }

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

// one allocation for the 20 cells, not one per growth step: every row of every refresh starts here
QStringList emptyRow() { return QStringList(kSegmentColumns); }

} // namespace

const QStringList &segmentHeaders()
{
    static const QStringList headers = {
        QStringLiteral("管段编号"),        QStringLiteral("管段长度m"),      QStringLiteral("本段面积ha"),
        QStringLiteral("转输面积ha"),      QStringLiteral("重现期Y"),        QStringLiteral("汇流时间min"),
        QStringLiteral("管内时间min"),     QStringLiteral("暴雨强度L/s.ha"), QStringLiteral("径流系数"),
        QStringLiteral("平均径流系数"),    QStringLiteral("单位流量L/s.ha"), QStringLiteral("附加流量L/s"),
        QStringLiteral("设计流量L/s"),     QStringLiteral("管(沟)材质"),     QStringLiteral("管径|沟底宽(m)"),
        QStringLiteral("内径mm|沟W×H(m)"), QStringLiteral("坡度‰"),          QStringLiteral("流速m/s"),
        QStringLiteral("排水能力L/s"),     QStringLiteral("管道坡降m"),
    };
    return headers;
}

int segmentColumnDecimals(int column) { return column >= 0 && column < kSegmentColumns ? kColumnDecimals[column] : -1; }

namespace {

// The row of a segment whose id is already known.
QStringList cellsWithId(const Segment &s, const QString &id, bool byInner)
{
    QStringList c = emptyRow();
    c[0] = id;
    c[1] = digits(1, s.length);
    c[2] = digits(2, s.ownArea);
    c[3] = digitsOrEmpty(3, s.transferredArea);
    c[4] = digits(4, s.returnPeriod);
    c[5] = digitsOrEmpty(5, s.concentrationTime);
    c[6] = digitsOrEmpty(6, s.flowTime);
    c[7] = digitsOrEmpty(7, s.intensity);
    c[8] = digits(8, s.runoffCoefficient);
    c[9] = digitsOrEmpty(9, s.averageRunoff);
    c[10] = digitsOrEmpty(10, s.unitFlow);
    c[11] = digits(11, s.extraFlow);
    c[12] = digitsOrEmpty(12, s.designFlow);
    const QString material = s.material;
    if (isRectangularDitch(material) || isTrapezoidDitch(material)) {
        c[13] = QStringLiteral("%1 n=%2").arg(material, fixed(s.roughness, 3));
        if (isTrapezoidDitch(material))
            c[13] += QStringLiteral(" m=") + fixed(s.sideSlope, 2);
        c[14] = fixed(s.ditchWidth, 2);
        if (std::abs(s.ditchDepth) >= 1e-12)
            c[15] = fixed(s.ditchWidth, 2) + QStringLiteral("×") + fixed(s.ditchDepth, 2);
    } else {
        c[13] = material;
        if (std::abs(s.nominalSize) >= 1e-12)
            c[14] = s.sizePrefix + generalNumberText(s.nominalSize);
        const double shown = byInner ? s.innerDiameter : s.nominalSize;
        if (std::abs(shown) >= 1e-12)
            c[15] = generalNumberText(shown);
    }
    c[16] = digits(16, s.slope);
    c[17] = digitsOrEmpty(17, s.velocity);
    c[18] = digitsOrEmpty(18, s.capacity);
    c[19] = digitsOrEmpty(19, s.fall);
    return c;
}

} // namespace

QStringList segmentCells(const Segment &s, int index, bool byInner)
{
    return cellsWithId(s, segmentLabel(s, index), byInner);
}

SegmentGrid::SegmentGrid() { clear(); }

void SegmentGrid::clear() { m_rows = {segmentHeaders(), emptyRow()}; }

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
        m_rows[r][0] = r - 1 < count ? upstream[r - 1] + QLatin1Char('-') + downstream[r - 1] : segmentLabel(r - 1);
    // a branch head (a node no segment enters) never carries transferred area
    const QSet<QString> entered(downstream.cbegin(), downstream.cend());
    auto isHead = [&](int i) { return !entered.contains(upstream[i]); };
    const bool firstIsHead = count > 0 && isHead(0);
    for (int r = std::max(first, 1); r <= last && r - 1 < count; ++r) {
        // once a later row is drawn the first head's cell reads 0.0000, while row 1 drawn on its
        // own shows its own (empty) cell
        if (firstIsHead)
            m_rows[1][3] = QStringLiteral("0.0000");
        m_rows[r] = cellsWithId(segments[size_t(r - 1)], m_rows[r][0], byInner);
        if (r > 1 && isHead(r - 1))
            m_rows[r][3] = QStringLiteral("0.0000");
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

#pragma once
// The texts of the segment table: 20 columns, a header row and one row per segment. Rows are
// refreshed from the list over a range, as the table's commands ask; the table never shrinks
// during a refresh, so cells outside the range keep what they showed.
#include "detail/Segment.h"

#include <QString>
#include <QStringList>
#include <QVector>

constexpr int kSegmentColumns = 20;

// Header texts of the 20 columns.
const QStringList &segmentHeaders();

// Decimals the table shows in a numeric column; -1 for the id, material and size columns, whose
// texts are not fixed-decimal numbers. Every other output of the table uses the same decimals.
int segmentColumnDecimals(int column);

// The 20 cell texts of one segment as the table shows them (column 3 as any row, without the
// first-row rule). byInner: the 按内径计算 switch, which picks column 15 of pipe rows.
QStringList segmentCells(const Segment &s, int index, bool byInner);

class SegmentGrid {
public:
    SegmentGrid();

    int rowCount() const { return int(m_rows.size()); } // the header row included
    const QStringList &row(int r) const { return m_rows[r]; }
    QString cell(int r, int c) const { return m_rows.value(r).value(c); }

    // Rows first … last (1-based, inclusive) from the list; grows the table when needed and writes
    // every row's id.
    void fillRows(const SegmentList &segments, int first, int last, bool byInner);
    // Header row and one empty row.
    void clear();
    // Drops grid row r (a deleted segment); the header row stays.
    void removeRow(int r);
    // The header row and rows `rows` (1-based, in table order; all rows when empty) as
    // tab-separated lines, the cells as shown: what a spreadsheet pastes as cells. `more` holds
    // cells to append to each grid row (the header row first), such as the profile columns.
    QString tabSeparated(QList<int> rows, const QVector<QStringList> &more = {}) const;

private:
    QVector<QStringList> m_rows;
};

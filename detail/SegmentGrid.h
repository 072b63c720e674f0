#pragma once
// The texts of the segment table: the chain's columns of the sheet schema, a header row and one
// row per segment. Rows are
// refreshed from the list over a range, as the table's commands ask; the table never shrinks
// during a refresh, so cells outside the range keep what they showed.
#include "detail/Segment.h"
#include "detail/SheetSchema.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The chain's cell texts of one segment as the table shows them (the transferred area as any row,
// without the first-row rule). byInner: the 按内径计算 switch, which picks the inner size of pipe rows.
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

#pragma once
// The detailed line's segment table on paper: a heading with place, formula, P, t1 and totals,
// the table with its header row on every page and the failing cells marked, then the design
// checks and, for a sheet with a profile, the drawn branch. Landscape A4, through the same page
// frame as the report.
#include "detail/BranchProfile.h"
#include "detail/DetailWorkbook.h"
#include "detail/SegmentChecks.h"

#include <QDate>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVector>

class DetailedLine;
class QPagedPaintDevice;

struct SegmentSheet {
    WorkbookHeading heading;
    QStringList headers;       // the table's column headers
    QVector<QStringList> rows; // the table's data rows as shown
    SegmentChecks checks;
    BranchProfile profile; // drawn on a page of its own after the table when it has segments
    QString program;       // "澜禾雨算 2.30"
    QDate date;
};

// The sheet of the line's table as it stands.
SegmentSheet segmentSheetOf(const DetailedLine &line, const QDate &date = QDate::currentDate());

class SegmentSheetDocument {
public:
    explicit SegmentSheetDocument(SegmentSheet sheet) : m_sheet(std::move(sheet)) {}

    static QPageLayout pageLayout(); // A4 landscape
    // Lays the sheet out on the device's pages and paints them; the number of pages, 0 when the
    // device cannot be painted on.
    int paint(QPagedPaintDevice *device) const;
    // Writes a PDF atomically: a failed write leaves an existing file as it was.
    bool writePdf(const QString &path, QString *error = nullptr) const;

private:
    SegmentSheet m_sheet;
};

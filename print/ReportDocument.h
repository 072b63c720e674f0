#pragma once
// The calculation report (计算书) as pages a designer can attach to a drawing set: a header with
// program, date, place and formula, the report text in the report font, page numbers. The same
// layout goes to a printer, a PDF file of the window and a PDF of the command-line tool.
#include "design/ProjectHeading.h"

#include <QDate>
#include <QString>
#include <QStringList>

class CalculatorPresenter;
class QPagedPaintDevice;

struct ReportHeader {
    QString title = QStringLiteral("雨水计算书");
    QString programName;
    QString version;
    QDate date;
    QString province, city; // both empty: no place line
    QString formula;        // the formula as people read it
    QString formulaSource;  // 公式出处
    QString formulaArea;    // 适用地区
    ProjectHeading project; // its date, when given, stands for the printing date
};

// What the header says for the presenter's last calculation.
ReportHeader reportHeaderOf(const CalculatorPresenter &presenter, const QDate &date = QDate::currentDate());

class ReportDocument {
public:
    // `warnings`: the calculation's "警告：…" lines the window shows beside the report; paper
    // carries them after the header, in the marks' red, so a checker who reads only paper sees them.
    ReportDocument(ReportHeader header, QString reportText, QStringList warnings = {});

    // Lays the report out on the device's pages (A4 unless the device was set otherwise) and
    // paints them. Returns the number of pages, 0 when the device cannot be painted on.
    int paint(QPagedPaintDevice *device) const;

    // Writes an A4 PDF, atomically: a failed write leaves an existing file as it was.
    bool writePdf(const QString &path, QString *error = nullptr) const;

    const ReportHeader &header() const { return m_header; }
    // The report lines, without the CR LF line ends of the window's text.
    const QStringList &lines() const { return m_lines; }
    const QStringList &warnings() const { return m_warnings; }

private:
    ReportHeader m_header;
    QStringList m_lines;
    QStringList m_warnings;
};

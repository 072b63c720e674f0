/*
 * Turns a calculation report into paged output. reportHeaderOf gathers the header fields from the
 * presenter; the constructor normalises the report text into lines; paint measures the header,
 * warnings and lines, splits the body into page ranges, then draws each page; writePdf hands paint
 * to writePdfFile with an A4 portrait layout. Measuring every page before drawing any is what lets
 * each footer show the total page count.
 */
#include "print/ReportDocument.h"

#include "intensity/FormulaExpression.h"
#include "presenter/CalculatorPresenter.h"
#include "print/PageFrame.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <vector>

namespace {

constexpr double kBodyPoints = 10;
constexpr double kTitlePoints = 16;
constexpr double kSmallPoints = 8.5;
const QColor kWarningText(156, 0, 6); // the sheet's mark for a failing check

// The document title of a PDF: the report's title and its place, when it has one.
QString pdfTitle(const ReportHeader &h)
{
    // The title stands alone only when both province and city are empty.
    if (h.province.isEmpty() && h.city.isEmpty())
        return h.title;
    return QStringLiteral("%1 %2 - %3").arg(h.title, h.province, h.city);
}

} // namespace

ReportHeader reportHeaderOf(const CalculatorPresenter &presenter, const QDate &date)
{
    ReportHeader h;
    h.programName = QStringLiteral("澜禾雨算");
    h.version = QString::fromLatin1(CalculatorPresenter::kProgramVersion);
    h.date = date;
    h.province = presenter.state().province.selectedText();
    h.city = presenter.state().city.selectedText();
    h.project = presenter.state().project;
    // Without a current formula the formula fields stay empty, and paint's field() then leaves
    // their lines out.
    if (const FormulaRecord *f = presenter.currentFormula()) {
        h.formula = reportFormulaText(*f);
        h.formulaSource = formulaSourceText(*f);
        h.formulaArea = f->area;
    }
    return h;
}

ReportDocument::ReportDocument(ReportHeader header, QString reportText, QStringList warnings)
    : m_header(std::move(header)), m_warnings(std::move(warnings))
{
    // the page header prints the project heading; the body does not say it twice
    if (const QString heading = m_header.project.reportLines(); !heading.isEmpty()) {
        // Only the first occurrence is removed; text without the heading is left whole.
        const qsizetype at = reportText.indexOf(heading);
        if (at >= 0)
            reportText.remove(at, heading.size());
    }
    // CR LF becomes LF before the split, so no line keeps a trailing CR.
    reportText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // One trailing newline is dropped so split adds no empty last line: "a\nb\n" gives ["a", "b"];
    // an empty text still gives one empty line.
    if (reportText.endsWith(QLatin1Char('\n')))
        reportText.chop(1);
    m_lines = reportText.split(QLatin1Char('\n'));
}

int ReportDocument::paint(QPagedPaintDevice *device) const
{
    QPainter painter;
    // 0 pages tells writePdfFile that painting failed.
    if (!device || !painter.begin(device))
        return 0;
    const double width = device->width();
    const double height = device->height();
    // Device units per millimetre; about 23.6 on the 600 dpi PDF writer.
    const double mm = device->logicalDpiY() / 25.4;

    const QFont body = printFont(kBodyPoints);
    const QFont title = printFont(kTitlePoints, true);
    const QFont small = printFont(kSmallPoints);
    const QFontMetricsF smallMetrics(small, device);
    const QString place = m_header.province.isEmpty() && m_header.city.isEmpty()
                              ? QString()
                              : m_header.province + QStringLiteral(" - ") + m_header.city;

    // the first page carries the whole header, later pages a running line
    std::vector<PrintParagraph> headerLines;
    // A blank value leaves no line, so a header without a place or formula simply has fewer lines.
    auto field = [&](const QString &caption, const QString &value) {
        if (!value.trimmed().isEmpty())
            headerLines.push_back(layoutParagraph(caption + value, body, width, device));
    };
    const ProjectHeading &project = m_header.project;
    field(QStringLiteral("工程名称："), project.name.trimmed());
    field(QStringLiteral("设　　计："), project.designer.trimmed());
    field(QStringLiteral("校　　对："), project.checker.trimmed());
    // The project's own date, when given, wins over the printing date.
    field(QStringLiteral("日　　期："), project.date.trimmed().isEmpty()
                                            ? m_header.date.toString(QStringLiteral("yyyy-MM-dd"))
                                            : project.date.trimmed());
    field(QStringLiteral("省　　市："), place);
    field(QStringLiteral("公　　式："), m_header.formula);
    field(QStringLiteral("公式出处："), m_header.formulaSource);
    field(QStringLiteral("适用地区："), m_header.formulaArea);
    const PrintParagraph titleLine = layoutParagraph(m_header.title, title, width, device);

    // Must match the drawing below: title, 2 mm, header lines, then 1.5 mm to the rule and 2.5 mm
    // more to the body, 4 mm in all.
    double firstHeaderHeight = titleLine.height + 2 * mm;
    for (const PrintParagraph &p : headerLines)
        firstHeaderHeight += p.height;
    firstHeaderHeight += 4 * mm;
    // Same height as the running line's strip; the rule sits 1.5 mm below the small line and the
    // body starts 2.5 mm below the rule.
    const double runningHeaderHeight = pageLineHeight(device);
    const double footerHeight = pageLineHeight(device);

    // the warnings open the body, then a blank line, then the report
    std::vector<PrintParagraph> bodyLines;
    bodyLines.reserve(m_warnings.size() + 1 + m_lines.size());
    for (const QString &warning : m_warnings)
        bodyLines.push_back(layoutParagraph(warning, printFont(kBodyPoints, true), width, device));
    // Counts the warnings alone, not the blank line after them, so only warnings are drawn in red.
    const size_t warningLines = bodyLines.size();
    if (warningLines > 0)
        bodyLines.push_back(layoutParagraph(QString(), body, width, device));
    for (const QString &line : m_lines)
        bodyLines.push_back(layoutParagraph(line, body, width, device));

    // pages as ranges of report lines; a page holds at least one line, so none is lost
    std::vector<std::pair<size_t, size_t>> pages;
    size_t next = 0;
    // do/while gives at least one page even for a body of one empty line.
    do {
        const double top = pages.empty() ? firstHeaderHeight : runningHeaderHeight;
        double y = top;
        size_t end = next;
        // Lines fill down to the footer's reserved strip.
        while (end < bodyLines.size() && (end == next || y + bodyLines[end].height <= height - footerHeight)) {
            y += bodyLines[end].height;
            ++end;
        }
        pages.emplace_back(next, end);
        next = end;
    } while (next < bodyLines.size());

    const QString program = m_header.programName + QLatin1Char(' ') + m_header.version;
    const QPen rule(Qt::black, 0.3 * mm);
    for (size_t page = 0; page < pages.size(); ++page) {
        // Every page after the first needs its own newPage.
        if (page > 0)
            device->newPage();
        double y = 0;
        painter.setFont(small);
        if (page == 0) {
            titleLine.layout->draw(&painter, QPointF(0, y));
            // The program name sits at the right end of the title's line, in the small font set
            // above.
            painter.drawText(QRectF(0, y, width, titleLine.height), Qt::AlignRight | Qt::AlignBottom, program);
            y += titleLine.height + 2 * mm;
            for (const PrintParagraph &p : headerLines) {
                p.layout->draw(&painter, QPointF(0, y));
                y += p.height;
            }
            y += 1.5 * mm;
        } else {
            drawRunningLine(painter, width, m_header.title + QStringLiteral("　") + place, program);
            y = smallMetrics.lineSpacing() + 1.5 * mm;
        }
        painter.setPen(rule);
        painter.drawLine(QPointF(0, y), QPointF(width, y));
        painter.setPen(Qt::black);
        // Restarts at the top the pagination used, so each line lands where it was measured.
        y = page == 0 ? firstHeaderHeight : runningHeaderHeight;
        for (size_t i = pages[page].first; i < pages[page].second; ++i) {
            painter.setPen(i < warningLines ? kWarningText : QColor(Qt::black));
            bodyLines[i].layout->draw(&painter, QPointF(0, y));
            y += bodyLines[i].height;
        }
        // The total is known because every page was laid out before drawing began.
        drawPageNumber(painter, width, height, int(page + 1), int(pages.size()));
    }
    painter.end();
    return int(pages.size());
}

bool ReportDocument::writePdf(const QString &path, QString *error) const
{
    // A4 portrait, 20 mm side and 15 mm top/bottom margins; no subject is passed, so the PDF's
    // subject falls back to its title.
    return writePdfFile(
        path,
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 20, 15),
                    QPageLayout::Millimeter),
        m_header.programName + QLatin1Char(' ') + m_header.version, pdfTitle(m_header),
        [this](QPagedPaintDevice *device) { return paint(device); }, error);
}

/*
 * Lays out and paints a calculation report on pages. The header comes from the calculator, the
 * report text is split into lines, and each line becomes its own wrapped QTextLayout in the window
 * font at fixed point sizes. paint measures everything first, then splits the lines into page
 * ranges: the first page keeps room for the full header, later pages for a one-line running
 * header. Each page is then drawn with a rule under its header and a page counter at the bottom.
 * writePdf paints onto an A4 QPdfWriter over a QSaveFile, so the target file is replaced only when
 * painting and commit both succeed.
 */
#include "app/print/ReportDocument.h"

#include "app/Calculator.h"
#include "app/font/ReportFont.h"
#include "common/FileErrors.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>
#include <QTextOption>

#include <memory>
#include <vector>

namespace {

constexpr double kBodyPoints = 10;
constexpr double kTitlePoints = 16;
constexpr double kSmallPoints = 8.5;

QFont reportFont(double points, bool bold = false)
{
    QFont f = mainWindowFont();
    f.setPointSizeF(points);
    f.setBold(bold);
    // the report is padded with spaces measured in the window font: keep outline widths
    f.setHintingPreference(QFont::PreferNoHinting);
    // Together with no hinting, this keeps widths as measured for the window's padding, so
    // space-aligned columns stay aligned on paper.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// One paragraph broken into lines of at most `width` device units.
struct Paragraph {
    std::unique_ptr<QTextLayout> layout;
    double height = 0;
};

// Each line is placed below the previous one and adds its height plus the font's leading. Width is
// in device units; for the A4 writer with 20 mm side margins at 600 dpi it is about 170 mm, near
// 4016 units.
Paragraph layoutParagraph(const QString &text, const QFont &font, double width, QPaintDevice *device)
{
    Paragraph p;
    p.layout = std::make_unique<QTextLayout>(text, font, device);
    QTextOption option;
    // Words wrap at spaces where possible; text without spaces, such as Chinese, can break
    // anywhere.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.layout->setTextOption(option);
    p.layout->beginLayout();
    double y = 0;
    const double leading = QFontMetricsF(font, device).leading();
    for (QTextLine line = p.layout->createLine(); line.isValid(); line = p.layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
    }
    p.layout->endLayout();
    // an empty report line still takes a line, as in the window
    p.height = y > 0 ? y : QFontMetricsF(font, device).lineSpacing();
    return p;
}

} // namespace

// Formula, source and area stay empty when there is no current formula; paint then leaves those
// header fields out.
ReportHeader reportHeaderOf(const Calculator &calculator, const QDate &date)
{
    ReportHeader h;
    h.programName = QStringLiteral("澜禾雨算");
    h.version = QString::fromLatin1(Calculator::kProgramVersion);
    h.date = date;
    h.province = calculator.state().province.selectedText();
    h.city = calculator.state().city.selectedText();
    if (const FormulaRecord *f = calculator.currentFormula()) {
        h.formula = f->displayText;
        h.formulaSource = f->source;
        h.formulaArea = f->area;
    }
    return h;
}

ReportDocument::ReportDocument(ReportHeader header, QString reportText) : m_header(std::move(header))
{
    // CRLF becomes LF and one trailing newline is dropped, so "a\nb\n" gives the two lines "a" and
    // "b"; an empty text still gives one empty line.
    reportText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (reportText.endsWith(QLatin1Char('\n')))
        reportText.chop(1);
    m_lines = reportText.split(QLatin1Char('\n'));
}

int ReportDocument::paint(QPagedPaintDevice *device) const
{
    QPainter painter;
    // 0 pages means nothing was painted; writePdf treats that as failure.
    if (!device || !painter.begin(device))
        return 0;
    const double width = device->width();
    const double height = device->height();
    // Device units per millimetre; at 600 dpi this is about 23.6.
    const double mm = device->logicalDpiY() / 25.4;

    const QFont body = reportFont(kBodyPoints);
    const QFont title = reportFont(kTitlePoints, true);
    const QFont small = reportFont(kSmallPoints);
    const QFontMetricsF smallMetrics(small, device);
    const QString place = m_header.province + QStringLiteral(" - ") + m_header.city;

    // the first page carries the whole header, later pages a running line
    std::vector<Paragraph> headerLines;
    // Blank values are left out; a null date formats as empty, but the place field always has its
    // " - ", so it is always shown.
    auto field = [&](const QString &caption, const QString &value) {
        if (!value.trimmed().isEmpty())
            headerLines.push_back(layoutParagraph(caption + value, body, width, device));
    };
    field(QStringLiteral("日　　期："), m_header.date.toString(QStringLiteral("yyyy-MM-dd")));
    field(QStringLiteral("省　　市："), place);
    field(QStringLiteral("公　　式："), m_header.formula);
    field(QStringLiteral("公式出处："), m_header.formulaSource);
    field(QStringLiteral("适用地区："), m_header.formulaArea);
    const Paragraph titleLine = layoutParagraph(QStringLiteral("雨水计算书"), title, width, device);

    // Title, 2 mm, the fields, then 4 mm. The drawing puts the rule 1.5 mm below the fields, so
    // the body starts 2.5 mm under the rule.
    double firstHeaderHeight = titleLine.height + 2 * mm;
    for (const Paragraph &p : headerLines)
        firstHeaderHeight += p.height;
    firstHeaderHeight += 4 * mm;
    // The running header and the footer each take one small line plus 4 mm.
    const double runningHeaderHeight = smallMetrics.lineSpacing() + 4 * mm;
    const double footerHeight = smallMetrics.lineSpacing() + 4 * mm;

    std::vector<Paragraph> bodyLines;
    bodyLines.reserve(m_lines.size());
    for (const QString &line : m_lines)
        bodyLines.push_back(layoutParagraph(line, body, width, device));

    // pages as ranges of report lines; a page holds at least one line, so none is lost
    std::vector<std::pair<size_t, size_t>> pages;
    size_t next = 0;
    do {
        const double top = pages.empty() ? firstHeaderHeight : runningHeaderHeight;
        double y = top;
        size_t end = next;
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
        // A new page is started before every page but the first; the device begins with one.
        if (page > 0)
            device->newPage();
        double y = 0;
        painter.setFont(small);
        if (page == 0) {
            titleLine.layout->draw(&painter, QPointF(0, y));
            // The program name is in the small font, right-aligned at the bottom of the title's
            // box; the title layout carries its own bold font.
            painter.drawText(QRectF(0, y, width, titleLine.height), Qt::AlignRight | Qt::AlignBottom, program);
            y += titleLine.height + 2 * mm;
            for (const Paragraph &p : headerLines) {
                p.layout->draw(&painter, QPointF(0, y));
                y += p.height;
            }
            y += 1.5 * mm;
        } else {
            // Later pages carry the title and place on the left and the program name on the right
            // in one small line.
            painter.drawText(QRectF(0, 0, width, smallMetrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("雨水计算书　") + place);
            painter.drawText(QRectF(0, 0, width, smallMetrics.lineSpacing()), Qt::AlignRight | Qt::AlignVCenter,
                             program);
            y = smallMetrics.lineSpacing() + 1.5 * mm;
        }
        painter.setPen(rule);
        painter.drawLine(QPointF(0, y), QPointF(width, y));
        painter.setPen(Qt::black);
        // The body restarts at the height reserved during pagination, so each page holds exactly
        // the lines counted for it.
        y = page == 0 ? firstHeaderHeight : runningHeaderHeight;
        for (size_t i = pages[page].first; i < pages[page].second; ++i) {
            bodyLines[i].layout->draw(&painter, QPointF(0, y));
            y += bodyLines[i].height;
        }
        painter.setFont(small);
        // Footer "page X of N", centred in the last small line of the page.
        painter.drawText(QRectF(0, height - smallMetrics.lineSpacing(), width, smallMetrics.lineSpacing()),
                         Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("第 %1 页　共 %2 页").arg(page + 1).arg(pages.size()));
    }
    painter.end();
    return int(pages.size());
}

bool ReportDocument::writePdf(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file; the target changes only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = fileErrorReason(file);
        return false;
    }
    {
        QPdfWriter writer(&file);
        // A4 portrait with 20 mm left and right and 15 mm top and bottom margins; paint works
        // inside them.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(20, 15, 20, 15), QPageLayout::Millimeter));
        writer.setResolution(600);
        writer.setCreator(m_header.programName + QLatin1Char(' ') + m_header.version);
        writer.setTitle(QStringLiteral("雨水计算书 %1 - %2").arg(m_header.province, m_header.city));
        if (paint(&writer) == 0) {
            // Cancelling drops the temporary file, so an existing file at path is left as it was.
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("无法生成PDF");
            return false;
        }
    }
    // Commit can still fail, for example on a full disk, and the reason goes back through error.
    if (!file.commit()) {
        if (error)
            *error = fileErrorReason(file);
        return false;
    }
    return true;
}

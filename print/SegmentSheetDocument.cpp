#include "print/SegmentSheetDocument.h"

#include "presenter/CalculatorPresenter.h"
#include "presenter/DetailedLine.h"
#include "print/BranchProfilePainter.h"
#include "print/PageFrame.h"
#include "common/NumberText.h"
#include "detail/SegmentGrid.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <vector>

namespace {

constexpr double kTitlePoints = 15;
constexpr double kHeadingPoints = 9.5;
constexpr double kTablePoints = 7.5;
constexpr int kMaterialColumn = 13;
// the workbook's mark: dark red on light red
const QColor kMarkFill(255, 199, 206);
const QColor kMarkText(156, 0, 6);
const QColor kHeaderFill(232, 232, 232);

int cellFlags(int column)
{
    return (column == kMaterialColumn ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter | Qt::TextWrapAnywhere;
}

// Where a piece goes: the header row, data row `index` or check line `index`, at height y.
struct Placed {
    enum Kind { HeaderRow, DataRow, CheckLine } kind;
    int index;
    double y;
};

} // namespace

SegmentSheet segmentSheetOf(const DetailedLine &line, const QDate &date)
{
    SegmentSheet sheet;
    sheet.heading = line.sheetHeading();
    sheet.headers = line.sheetHeaders();
    sheet.rows = line.sheetRows();
    sheet.checks = line.sheetChecks();
    if (line.usesNetwork())
        sheet.profile = line.drawnBranch();
    sheet.program = QStringLiteral("澜禾雨算 ") + QString::fromLatin1(CalculatorPresenter::kProgramVersion);
    sheet.date = date;
    return sheet;
}

QPageLayout SegmentSheetDocument::pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

int SegmentSheetDocument::paint(QPagedPaintDevice *device) const
{
    QPainter painter;
    if (!device || !painter.begin(device))
        return 0;
    const double width = device->width();
    const double height = device->height();
    const double mm = device->logicalDpiY() / 25.4;
    const double pad = 0.8 * mm;
    const WorkbookHeading &h = m_sheet.heading;
    const ProjectHeading &project = h.project;
    const QString place = h.province + QStringLiteral(" - ") + h.city;

    // heading of the first page; the user's date stands for the printing date
    const QFont body = printFont(kHeadingPoints);
    const PrintParagraph title =
        layoutParagraph(QStringLiteral("雨水管道计算表"), printFont(kTitlePoints, true), width, device);
    QStringList people;
    if (!project.designer.trimmed().isEmpty())
        people << QStringLiteral("设　　计：") + project.designer.trimmed();
    if (!project.checker.trimmed().isEmpty())
        people << QStringLiteral("校　　对：") + project.checker.trimmed();
    const QString date =
        project.date.trimmed().isEmpty() ? m_sheet.date.toString(QStringLiteral("yyyy-MM-dd")) : project.date.trimmed();
    std::vector<PrintParagraph> heading;
    for (const QString &text :
         {project.name.trimmed().isEmpty() ? QString() : QStringLiteral("工程名称：") + project.name.trimmed(),
          people.join(QStringLiteral("　　　")), QStringLiteral("日　　期：%1　　　省　　市：%2").arg(date, place),
          QStringLiteral("公　　式：") + h.formulaText,
          QStringLiteral("默认重现期 P=%1 年　　　地面集水时间 t1=%2 分钟　　　默认管材：%3")
              .arg(generalNumberText(h.returnPeriod), generalNumberText(h.inletTime), h.material),
          QStringLiteral("管(沟)总长度：%1 m　　　区域总面积：%2 ha")
              .arg(formatDigits(segmentColumnDecimals(1), h.totalLength),
                   formatDigits(segmentColumnDecimals(2), h.totalArea)),
          h.network})
        if (!text.isEmpty())
            heading.push_back(layoutParagraph(text, body, width, device));
    double headingHeight = title.height + 2 * mm;
    for (const PrintParagraph &p : heading)
        headingHeight += p.height;
    headingHeight += 3 * mm;

    // columns share the width after their widest cell; a header may take two lines
    const QFont tableFont = printFont(kTablePoints);
    const QFont headerFont = printFont(kTablePoints, true);
    const QFontMetricsF cellMetrics(tableFont, device), headerMetrics(headerFont, device);
    const int columns = int(m_sheet.headers.size());
    std::vector<double> widths(size_t(columns), 0.0), left(size_t(columns) + 1, 0.0);
    double natural = 0;
    for (int c = 0; c < columns; ++c) {
        double w = headerMetrics.horizontalAdvance(m_sheet.headers[c]) / 2;
        for (const QStringList &row : m_sheet.rows)
            w = std::max(w, cellMetrics.horizontalAdvance(row.value(c)));
        widths[size_t(c)] = w + 2 * pad;
        natural += widths[size_t(c)];
    }
    for (int c = 0; c < columns; ++c) {
        widths[size_t(c)] *= width / natural;
        left[size_t(c) + 1] = left[size_t(c)] + widths[size_t(c)];
    }
    auto rowHeight = [&](const QStringList &cells, const QFontMetricsF &metrics) {
        double tallest = metrics.height();
        for (int c = 0; c < columns; ++c)
            tallest = std::max(
                tallest,
                metrics.boundingRect(QRectF(0, 0, widths[size_t(c)] - 2 * pad, 1e6), cellFlags(c), cells.value(c))
                    .height());
        return tallest + 2 * pad;
    };
    const double headerHeight = rowHeight(m_sheet.headers, headerMetrics);
    std::vector<double> rowHeights;
    for (const QStringList &row : m_sheet.rows)
        rowHeights.push_back(rowHeight(row, cellMetrics));

    const QStringList checkTexts = h.profileNotes + checkLines(m_sheet.checks);
    std::vector<PrintParagraph> checks;
    for (int i = 0; i < checkTexts.size(); ++i)
        checks.push_back(
            layoutParagraph(checkTexts[i], printFont(kHeadingPoints, i == int(h.profileNotes.size())), width, device));

    // pages: the header row opens the table on every page; a page holds at least one piece
    const double top = pageLineHeight(device), bottom = height - pageLineHeight(device);
    std::vector<std::vector<Placed>> pages(1);
    double y = headingHeight;
    auto put = [&](Placed::Kind kind, int index, double h) {
        if (y + h > bottom && !pages.back().empty() && pages.back().back().kind != Placed::HeaderRow) {
            pages.emplace_back();
            y = top;
            if (kind == Placed::DataRow) {
                pages.back().push_back({Placed::HeaderRow, 0, y});
                y += headerHeight;
            }
        }
        pages.back().push_back({kind, index, y});
        y += h;
    };
    put(Placed::HeaderRow, 0, headerHeight);
    for (int r = 0; r < int(rowHeights.size()); ++r)
        put(Placed::DataRow, r, rowHeights[size_t(r)]);
    y += 3 * mm;
    for (int i = 0; i < int(checks.size()); ++i)
        put(Placed::CheckLine, i, checks[size_t(i)].height);
    const bool drawsProfile = !m_sheet.profile.spans.empty();
    if (drawsProfile)
        pages.emplace_back();

    const QPen rule(Qt::black, 0.3 * mm), grid(Qt::black, 0.15 * mm);
    auto drawRow = [&](const QStringList &cells, double top, double h, int segment) {
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(left[size_t(c)], top, widths[size_t(c)], h);
            const bool marked = segment >= 0 && isMarked(m_sheet.checks, segment, c);
            if (segment < 0 || marked)
                painter.fillRect(cell, marked ? kMarkFill : kHeaderFill);
            painter.setPen(grid);
            painter.drawRect(cell);
            painter.setPen(marked ? kMarkText : QColor(Qt::black));
            painter.drawText(cell.adjusted(pad, pad, -pad, -pad), cellFlags(c), cells.value(c));
        }
    };
    for (size_t page = 0; page < pages.size(); ++page) {
        if (page > 0)
            device->newPage();
        double lineY = 0;
        if (page == 0) {
            title.layout->draw(&painter, QPointF(0, 0));
            painter.setFont(printFont(8.5));
            painter.drawText(QRectF(0, 0, width, title.height), Qt::AlignRight | Qt::AlignBottom, m_sheet.program);
            double at = title.height + 2 * mm;
            for (const PrintParagraph &p : heading) {
                p.layout->draw(&painter, QPointF(0, at));
                at += p.height;
            }
            lineY = at + 1 * mm;
        } else {
            drawRunningLine(painter, width, QStringLiteral("雨水管道计算表　") + place, m_sheet.program);
            lineY = top - 2.5 * mm;
        }
        painter.setPen(rule);
        painter.drawLine(QPointF(0, lineY), QPointF(width, lineY));
        for (const Placed &p : pages[page]) {
            switch (p.kind) {
            case Placed::HeaderRow:
                painter.setFont(headerFont);
                drawRow(m_sheet.headers, p.y, headerHeight, -1);
                break;
            case Placed::DataRow:
                painter.setFont(tableFont);
                drawRow(m_sheet.rows[p.index], p.y, rowHeights[size_t(p.index)], p.index);
                break;
            case Placed::CheckLine:
                painter.setPen(p.index == int(h.profileNotes.size()) ? kMarkText : QColor(Qt::black));
                checks[size_t(p.index)].layout->draw(&painter, QPointF(0, p.y));
                break;
            }
        }
        if (drawsProfile && page + 1 == pages.size())
            paintBranchProfile(painter, QRectF(0, top, width, bottom - top), m_sheet.profile,
                               printFont(kHeadingPoints));
        painter.setPen(Qt::black);
        drawPageNumber(painter, width, height, int(page + 1), int(pages.size()));
    }
    painter.end();
    return int(pages.size());
}

bool SegmentSheetDocument::writePdf(const QString &path, QString *error) const
{
    const WorkbookHeading &h = m_sheet.heading;
    return writePdfFile(
        path, pageLayout(), m_sheet.program, QStringLiteral("雨水管道计算表 %1 - %2").arg(h.province, h.city),
        [this](QPagedPaintDevice *device) { return paint(device); }, error);
}

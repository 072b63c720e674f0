#include "print/SegmentSheetDocument.h"

#include "presenter/CalculatorPresenter.h"
#include "presenter/DetailedLine.h"
#include "print/BranchProfilePainter.h"
#include "print/PageFrame.h"
#include "common/NumberText.h"
#include "detail/SheetSchema.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSet>
#include <QTextOption>

#include <algorithm>
#include <vector>

namespace {

constexpr double kTitlePoints = 15;
constexpr double kHeadingPoints = 9.5;
// The table's print size when its columns fit the page, and the least a checker still reads;
// a table that does not fit at that size is printed in parts side by side, each with the ids.
constexpr double kTablePoints = 7.5;
constexpr double kMinTablePoints = 6;
constexpr double kPointStep = 0.5;
constexpr int kIdColumn = columnIndex(SheetColumn::Id);
constexpr int kMaterialColumn = columnIndex(SheetColumn::Material);
// the workbook's mark: dark red on light red
const QColor kMarkFill(255, 199, 206);
const QColor kMarkText(156, 0, 6);
const QColor kHeaderFill(232, 232, 232);

// A number or an id is never broken; a material's text ("梯形明沟 n=0.025 m=1.50") may break
// between its words.
bool breaksBetweenWords(int column) { return column == kMaterialColumn; }

int cellFlags(int column)
{
    const bool left = sheetColumn(column).align == ColumnAlign::Left;
    const int align = (left ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    return align | (breaksBetweenWords(column) ? Qt::TextWordWrap : Qt::TextSingleLine);
}

QTextOption headerOption()
{
    QTextOption option(Qt::AlignHCenter | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The widest texts of each column, found once in the table's size: the columns' widths at any
// other size are measured from these alone, so trying sizes costs no pass over the rows.
struct ColumnSamples {
    std::vector<int> widestRow;      // the row whose cell is widest; -1 for an empty column
    std::vector<QString> widestWord; // a column that breaks between words: its widest word
};

ColumnSamples columnSamples(const SegmentSheet &sheet, int columns, const QFontMetricsF &metrics)
{
    ColumnSamples samples{std::vector<int>(size_t(columns), -1), std::vector<QString>(size_t(columns))};
    std::vector<double> widest(size_t(columns), -1), widestWord(size_t(columns), -1);
    for (int r = 0; r < int(sheet.rows.size()); ++r) {
        const QStringList &row = sheet.rows[r];
        for (int c = 0; c < columns && c < int(row.size()); ++c) {
            const QString &text = row[c];
            if (text.isEmpty())
                continue;
            const double w = metrics.horizontalAdvance(text);
            if (w > widest[size_t(c)]) {
                widest[size_t(c)] = w;
                samples.widestRow[size_t(c)] = r;
            }
            if (!breaksBetweenWords(c))
                continue;
            for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (const double ww = metrics.horizontalAdvance(word); ww > widestWord[size_t(c)]) {
                    widestWord[size_t(c)] = ww;
                    samples.widestWord[size_t(c)] = word;
                }
        }
    }
    return samples;
}

// The table at one print size: each column's width, and the parts it is printed in (one when it
// fits the page), each part a list of columns beginning with the id column.
struct TableLayout {
    double points = kTablePoints;
    std::vector<double> widths;
    std::vector<std::vector<int>> parts;
};

TableLayout tableLayout(const SegmentSheet &sheet, const ColumnSamples &samples, double points, double pageWidth,
                        double pad, QPainter &painter)
{
    const int columns = int(samples.widestRow.size());
    TableLayout layout;
    layout.points = points;
    if (columns == 0) {
        layout.parts.push_back({});
        return layout;
    }
    const QFont cellFont = printFont(points), headerFont = printFont(points, true);
    const QFontMetricsF cells(cellFont, painter.device()), headers(headerFont, painter.device());
    std::vector<double> natural(static_cast<size_t>(columns)), least(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const int r = samples.widestRow[size_t(c)];
        const double cell = r < 0 ? 0 : cells.horizontalAdvance(sheet.rows[r][c]);
        const double word = breaksBetweenWords(c) ? cells.horizontalAdvance(samples.widestWord[size_t(c)]) : cell;
        // a header takes at most three lines of its column, and never less than its widest character
        const QString header = sheet.headers.value(c);
        const double headerWidth = headers.horizontalAdvance(header);
        double headerLeast = headerWidth / 3;
        for (const QChar ch : header)
            headerLeast = std::max(headerLeast, headers.horizontalAdvance(ch));
        // 1 % for the rounding of glyph advances at the printer's resolution
        natural[size_t(c)] = std::max(cell * 1.01, headerLeast) + 2 * pad;
        least[size_t(c)] = std::max(word * 1.01, headerLeast) + 2 * pad;
    }
    layout.widths = natural;
    // columns after the ids fill a part while they fit beside the ids
    std::vector<int> part{kIdColumn};
    double used = least[kIdColumn];
    for (int c = 0; c < columns; ++c) {
        if (c == kIdColumn)
            continue;
        if (used + least[size_t(c)] > pageWidth && part.size() > 1) {
            layout.parts.push_back(part);
            part = {kIdColumn};
            used = least[kIdColumn];
        }
        part.push_back(c);
        used += least[size_t(c)];
    }
    layout.parts.push_back(part);
    // within a part: a column that may break keeps what the others leave it, then every column
    // shares what is left over in proportion to its width
    for (const std::vector<int> &columnsOfPart : layout.parts) {
        double sum = 0;
        for (const int c : columnsOfPart)
            sum += natural[size_t(c)];
        if (sum > pageWidth)
            for (const int c : columnsOfPart)
                if (breaksBetweenWords(c)) {
                    layout.widths[size_t(c)] = std::max(least[size_t(c)], natural[size_t(c)] - (sum - pageWidth));
                    sum += layout.widths[size_t(c)] - natural[size_t(c)];
                }
        if (sum < pageWidth && sum > 0)
            for (const int c : columnsOfPart)
                layout.widths[size_t(c)] *= pageWidth / sum;
    }
    return layout;
}

// The largest size, down to the least, at which the table fits one part; else the table in the
// fewest parts, at the largest size that keeps that few.
TableLayout chooseTableLayout(const SegmentSheet &sheet, double pageWidth, double pad, QPainter &painter)
{
    const int columns = int(sheet.headers.size());
    const ColumnSamples samples =
        columnSamples(sheet, columns, QFontMetricsF(printFont(kTablePoints), painter.device()));
    std::vector<TableLayout> tried;
    for (double points = kTablePoints; points >= kMinTablePoints - 1e-9; points -= kPointStep) {
        tried.push_back(tableLayout(sheet, samples, points, pageWidth, pad, painter));
        if (tried.back().parts.size() == 1)
            return tried.back();
    }
    for (const TableLayout &layout : tried)
        if (layout.parts.size() == tried.back().parts.size())
            return layout;
    return tried.back();
}

// Where a piece goes on its page: the header row, data row `index` or check line `index`, at height y.
struct Placed {
    enum Kind { HeaderRow, DataRow, CheckLine } kind;
    int index;
    double y;
};

struct SheetPage {
    int part = -1; // the table's part the page shows; -1 for a page of checks or the profile alone
    std::vector<Placed> pieces;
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
    const int totalLengthDigits = columnDecimals(SheetColumn::Length);
    const int totalAreaDigits = columnDecimals(SheetColumn::OwnArea);

    const TableLayout table = chooseTableLayout(m_sheet, width, pad, painter);
    const int parts = int(table.parts.size());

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
              .arg(formatDigits(totalLengthDigits, h.totalLength), formatDigits(totalAreaDigits, h.totalArea)),
          h.network,
          parts > 1 ? QStringLiteral("表格列多，分 %1 部分依次打印，每部分首列为管段编号").arg(parts) : QString()})
        if (!text.isEmpty())
            heading.push_back(layoutParagraph(text, body, width, device));
    double headingHeight = title.height + 2 * mm;
    for (const PrintParagraph &p : heading)
        headingHeight += p.height;
    headingHeight += 3 * mm;

    const QFont tableFont = printFont(table.points);
    const QFont headerFont = printFont(table.points, true);
    const QFontMetricsF cellMetrics(tableFont, device);
    const int columns = int(table.widths.size());
    std::vector<std::vector<double>> lefts; // each part's column edges, in the part's order
    for (const std::vector<int> &part : table.parts) {
        std::vector<double> left{0};
        for (const int c : part)
            left.push_back(left.back() + table.widths[size_t(c)]);
        lefts.push_back(left);
    }

    // every part's header row and rows are as tall as the tallest of all parts, so parts line up
    painter.setFont(headerFont);
    double headerHeight = 0;
    for (int c = 0; c < columns; ++c)
        headerHeight = std::max(headerHeight, painter
                                                  .boundingRect(QRectF(0, 0, table.widths[size_t(c)] - 2 * pad, 1e6),
                                                                m_sheet.headers[c], headerOption())
                                                  .height());
    headerHeight += 2 * pad;
    const double lineHeight = cellMetrics.height() + 2 * pad;
    std::vector<double> rowHeights(size_t(m_sheet.rows.size()), lineHeight);
    for (int c = 0; c < columns; ++c) {
        if (!breaksBetweenWords(c))
            continue;
        const double room = table.widths[size_t(c)] - 2 * pad;
        for (int r = 0; r < int(m_sheet.rows.size()); ++r) {
            const QString text = m_sheet.rows[r].value(c);
            if (!text.isEmpty() && cellMetrics.horizontalAdvance(text) > room)
                rowHeights[size_t(r)] =
                    std::max(rowHeights[size_t(r)],
                             cellMetrics.boundingRect(QRectF(0, 0, room, 1e6), cellFlags(c), text).height() + 2 * pad);
        }
    }

    const QStringList checkTexts = h.profileNotes + checkLines(m_sheet.checks);
    std::vector<PrintParagraph> checks;
    for (int i = 0; i < checkTexts.size(); ++i)
        checks.push_back(
            layoutParagraph(checkTexts[i], printFont(kHeadingPoints, i == int(h.profileNotes.size())), width, device));

    // pages: the rows in bands that fit a page below the header row, each band once per part; the
    // checks after the last; a band holds at least one row
    const double top = pageLineHeight(device), bottom = height - pageLineHeight(device);
    std::vector<SheetPage> pages;
    double y = 0;
    const int rowCount = int(rowHeights.size());
    int next = 0;
    do {
        const double bandTop = pages.empty() ? headingHeight : top;
        const int first = next;
        y = bandTop + headerHeight;
        while (next < rowCount && (next == first || y + rowHeights[size_t(next)] <= bottom))
            y += rowHeights[size_t(next++)];
        for (int part = 0; part < parts; ++part) {
            SheetPage page{part, {{Placed::HeaderRow, 0, bandTop}}};
            double at = bandTop + headerHeight;
            for (int r = first; r < next; ++r) {
                page.pieces.push_back({Placed::DataRow, r, at});
                at += rowHeights[size_t(r)];
            }
            pages.push_back(std::move(page));
        }
    } while (next < rowCount);
    y += 3 * mm;
    for (int i = 0; i < int(checks.size()); ++i) {
        if (y + checks[size_t(i)].height > bottom) {
            pages.push_back({});
            y = top;
        }
        pages.back().pieces.push_back({Placed::CheckLine, i, y});
        y += checks[size_t(i)].height;
    }
    const bool drawsProfile = !m_sheet.profile.spans.empty();
    if (drawsProfile)
        pages.push_back({});

    // looked up per cell: a tree's cover checks can run into the thousands
    QSet<QPair<int, int>> marked;
    for (const SegmentCheck &m : m_sheet.checks)
        marked.insert({m.segment, m.column});
    const QPen rule(Qt::black, 0.3 * mm), grid(Qt::black, 0.15 * mm);
    auto drawRow = [&](int part, const QStringList &cells, double rowTop, double h, int segment) {
        const std::vector<int> &partColumns = table.parts[size_t(part)];
        const std::vector<double> &left = lefts[size_t(part)];
        if (segment < 0)
            painter.fillRect(QRectF(0, rowTop, left.back(), h), kHeaderFill);
        for (size_t k = 0; k < partColumns.size(); ++k) {
            const int c = partColumns[k];
            const QRectF cell(left[k], rowTop, left[k + 1] - left[k], h);
            const bool isMarked = segment >= 0 && marked.contains({segment, c});
            if (isMarked)
                painter.fillRect(cell, kMarkFill);
            painter.setPen(isMarked ? kMarkText : QColor(Qt::black));
            const QString &text = c < cells.size() ? cells[c] : QString();
            if (text.isEmpty())
                continue;
            if (segment < 0)
                painter.drawText(cell.adjusted(pad, pad, -pad, -pad), text, headerOption());
            else
                painter.drawText(cell.adjusted(pad, pad, -pad, -pad), cellFlags(c), text);
        }
        // the cells' rules: the row's top and bottom, and each column's edge
        painter.setPen(grid);
        painter.drawLine(QPointF(0, rowTop), QPointF(left.back(), rowTop));
        painter.drawLine(QPointF(0, rowTop + h), QPointF(left.back(), rowTop + h));
        for (const double x : left)
            painter.drawLine(QPointF(x, rowTop), QPointF(x, rowTop + h));
    };
    for (size_t page = 0; page < pages.size(); ++page) {
        if (page > 0)
            device->newPage();
        const int part = pages[page].part;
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
            QString running = QStringLiteral("雨水管道计算表　") + place;
            if (parts > 1 && part >= 0)
                running += QStringLiteral("　表格第 %1 部分（共 %2 部分）").arg(part + 1).arg(parts);
            drawRunningLine(painter, width, running, m_sheet.program);
            lineY = top - 2.5 * mm;
        }
        painter.setPen(rule);
        painter.drawLine(QPointF(0, lineY), QPointF(width, lineY));
        for (const Placed &p : pages[page].pieces) {
            switch (p.kind) {
            case Placed::HeaderRow:
                painter.setFont(headerFont);
                drawRow(part, m_sheet.headers, p.y, headerHeight, -1);
                break;
            case Placed::DataRow:
                painter.setFont(tableFont);
                drawRow(part, m_sheet.rows[p.index], p.y, rowHeights[size_t(p.index)], p.index);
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

#include "detail/DetailWorkbook.h"

#include "common/CalcError.h"
#include "common/NumberText.h"
#include "common/OutputPath.h"
#include "detail/SheetSchema.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr double kMarginInches = 0.45;    // 11.4 mm, inside what every printer reaches
constexpr qsizetype kMaxCellText = 32767; // characters an Excel cell holds

double columnWidth(int column) { return sheetColumn(column).workbookWidth; }

uint8_t columnAlign(int column)
{
    switch (sheetColumn(column).align) {
    case ColumnAlign::Left:
        return LXW_ALIGN_LEFT;
    case ColumnAlign::Center:
        return LXW_ALIGN_CENTER;
    case ColumnAlign::Right:
        break;
    }
    return LXW_ALIGN_RIGHT;
}

// Lines a wrapped 9-point text takes in a column: words fill a line greedily, a Chinese
// character as wide as two Latin ones. Spreadsheets keep a set row height, so the row is made
// tall enough here or its text overprints the next row.
int wrappedLines(const QString &text, double width)
{
    constexpr double kUnitsPerChar = 0.9; // 9-point 宋体 in the default font's character units
    const double room = std::max(1.0, width - 0.8);
    auto units = [](const QString &word) {
        double n = 0;
        for (QChar ch : word)
            n += ch.unicode() >= 0x2E80 ? 2 * kUnitsPerChar : kUnitsPerChar;
        return n;
    };
    int lines = 0;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        double used = 0;
        int here = 1;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const double w = units(word);
            const double needed = used > 0 ? used + kUnitsPerChar + w : w;
            if (needed <= room) {
                used = needed;
                continue;
            }
            if (used > 0)
                ++here;
            here += int(std::ceil(w / room)) - 1;
            used = std::fmod(w, room);
        }
        lines += here;
    }
    return lines;
}

double rowHeight(const QStringList &texts, double minimum, int columns)
{
    int lines = 1;
    for (int c = 0; c < texts.size() && c < columns; ++c)
        lines = std::max(lines, wrappedLines(texts[c], columnWidth(c)));
    return std::max(minimum, 12.0 * lines + 3);
}

const char *numberFormat(int decimals)
{
    switch (decimals) {
    case 1:
        return "0.0_);[Red]\\(0.0\\)";
    case 2:
        return "0.00_);[Red]\\(0.00\\)";
    case 3:
        return "0.000_);[Red]\\(0.000\\)";
    case 4:
        return "0.0000_);[Red]\\(0.0000\\)";
    default:
        return "General";
    }
}

QString shortened(const QString &text) { return text.size() > 20 ? text.left(20) + QStringLiteral("…") : text; }

// What went wrong, in the user's words; `text` is what was being written, when it matters.
QString failureText(lxw_error e, const QString &text = {})
{
    switch (e) {
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("文字“%1”超过 Excel 单元格的长度上限（32767 个字符）").arg(shortened(text));
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("无法创建临时文件");
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("内存不足");
    default:
        if (e >= LXW_ERROR_ZIP_FILE_OPERATION && e <= LXW_ERROR_ZIP_CLOSE)
            return QStringLiteral("写入文件时出错，磁盘可能已满");
        return QStringLiteral("写入计算表时出错（错误码 %1）").arg(int(e));
    }
}

class Workbook {
public:
    explicit Workbook(const QString &path) : m_path(QFile::encodeName(path))
    {
        m_book = workbook_new(m_path.constData());
        if (!m_book)
            throw CalcError(failureText(LXW_ERROR_CREATING_XLSX_FILE));
        m_sheet = workbook_add_worksheet(m_book, "雨水管道计算表");
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    void close()
    {
        const lxw_error e = workbook_close(m_book);
        m_book = nullptr;
        if (e != LXW_NO_ERROR)
            throw CalcError(failureText(e));
    }
    lxw_workbook *book() const { return m_book; }
    lxw_worksheet *sheet() const { return m_sheet; }
    // Texts stay alive until the workbook is written.
    const char *keep(const QString &text)
    {
        m_texts.push_back(std::make_unique<QByteArray>(text.toUtf8()));
        return m_texts.back()->constData();
    }

private:
    QByteArray m_path;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    std::vector<std::unique_ptr<QByteArray>> m_texts;
};

lxw_format *cellFormat(lxw_workbook *book, int decimals, uint8_t align, bool marked = false)
{
    lxw_format *f = workbook_add_format(book);
    format_set_font_name(f, "宋体");
    format_set_font_size(f, 9);
    format_set_text_wrap(f);
    format_set_border(f, LXW_BORDER_THIN);
    format_set_align(f, align);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (decimals >= 0)
        format_set_num_format(f, numberFormat(decimals));
    if (marked) { // a cell that fails a design check
        format_set_font_color(f, 0x9C0006);
        format_set_bg_color(f, 0xFFC7CE);
        format_set_bold(f);
    }
    return f;
}

void check(lxw_error e, const QString &text = {})
{
    if (e != LXW_NO_ERROR)
        throw CalcError(failureText(e, text));
}

lxw_format *lineFormat(lxw_workbook *book)
{
    lxw_format *line = workbook_add_format(book);
    format_set_font_name(line, "宋体");
    format_set_font_size(line, 10);
    format_set_align(line, LXW_ALIGN_LEFT);
    format_set_align(line, LXW_ALIGN_VERTICAL_CENTER);
    return line;
}

void writeMergedLine(Workbook &wb, int row, const QString &text, lxw_format *f, int lastColumn)
{
    // a merged range drops a text it cannot hold without a word: refused here, as a cell would be
    if (text.toUcs4().size() > kMaxCellText)
        check(LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED, text);
    check(worksheet_merge_range(wb.sheet(), lxw_row_t(row), 0, lxw_row_t(row), lxw_col_t(lastColumn), wb.keep(text), f),
          text);
}

// The project heading's names and date in one line; empty (the row stays as spacing, so the rows
// below keep their places) when none is set.
QString signOffLine(const ProjectHeading &project)
{
    QStringList parts;
    const std::pair<const char *, const QString *> fields[] = {{"工程名称: ", &project.name},
                                                               {"设计: ", &project.designer},
                                                               {"校对: ", &project.checker},
                                                               {"日期: ", &project.date}};
    for (const auto &[caption, value] : fields)
        if (!value->trimmed().isEmpty())
            parts << QString::fromUtf8(caption) + value->trimmed();
    return parts.join(QStringLiteral("    "));
}

// Returns the number of lines written: the table's header row follows them.
int writeHeading(Workbook &wb, const WorkbookHeading &h, int lastColumn)
{
    lxw_format *title = workbook_add_format(wb.book());
    format_set_font_name(title, "华文仿宋");
    format_set_font_size(title, 14);
    format_set_bold(title);
    format_set_align(title, LXW_ALIGN_CENTER);
    format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format *line = lineFormat(wb.book());

    QStringList lines = {
        QStringLiteral("排水管道计算表"),
        signOffLine(h.project),
        QStringLiteral("一、雨水计算："),
        QStringLiteral("雨水设计参数:"),
        QStringLiteral("  默认重现期P(年): P=") + generalNumberText(h.returnPeriod) + QStringLiteral("年  "),
        QStringLiteral("  地面集水时间t1(分钟): t1=") + generalNumberText(h.inletTime) + QStringLiteral("分钟"),
        QStringLiteral("  地区: %1-%2   ").arg(h.province, h.city) + QStringLiteral("   默认管材: ") + h.material,
        QStringLiteral("  暴雨强度公式: ") + h.formulaText + QStringLiteral(" "),
        QStringLiteral("  径流系数：按不同地面组合情况计算确定综合径流系数"),
        QStringLiteral("  管(沟)总长度: %1 m    区域总面积: %2 ha")
            .arg(columnText(SheetColumn::Length, h.totalLength), columnText(SheetColumn::OwnArea, h.totalArea)),
        QStringLiteral("计算结果:"),
        QStringLiteral("重力自流状态计算"),
    };
    if (!h.network.isEmpty())
        lines.insert(10, QStringLiteral("  ") + h.network);
    for (int row = 0; row < int(lines.size()); ++row)
        writeMergedLine(wb, row, lines[row], row == 0 ? title : line, lastColumn);
    return int(lines.size());
}

// The profile's notes, then the checks' summary and every check's text, a merged line each,
// from sheet row `row` on, a blank row below the table; returns the last row written (the
// table's when there is nothing to say).
int writeCheckList(Workbook &wb, int row, const QStringList &notes, const SegmentChecks &checks, int lastColumn)
{
    const QStringList lines = checkLines(checks);
    if (lines.isEmpty() && notes.isEmpty())
        return row - 2; // the table's last row
    lxw_format *summary = lineFormat(wb.book());
    format_set_bold(summary);
    format_set_font_color(summary, 0x9C0006);
    lxw_format *line = lineFormat(wb.book());
    for (const QString &note : notes)
        writeMergedLine(wb, row++, note, line, lastColumn);
    for (int i = 0; i < lines.size(); ++i)
        writeMergedLine(wb, row + i, (i == 0 ? QString() : QStringLiteral("  ")) + lines[i], i == 0 ? summary : line,
                        lastColumn);
    return row + int(lines.size()) - 1;
}

// Moves the finished workbook `written` to `target`. An existing file goes to the trash first,
// so a replaced workbook can be taken back; when there is no trash to use, rename(2) replaces it
// in one step, so it is never gone while the new one is not there.
void writeTable(Workbook &wb, const WorkbookTable &table)
{
    lxw_workbook *book = wb.book();
    lxw_worksheet *ws = workbook_add_worksheet(book, wb.keep(table.name));
    if (!ws)
        throw CalcError(failureText(LXW_ERROR_SHEETNAME_ALREADY_USED, table.name));
    lxw_format *text = cellFormat(book, -1, LXW_ALIGN_CENTER);
    lxw_format *number = cellFormat(book, -1, LXW_ALIGN_RIGHT);
    int row = 0;
    for (const QString &line : table.lines)
        check(worksheet_write_string(ws, lxw_row_t(row++), 0, wb.keep(line), nullptr), line);
    if (!table.lines.isEmpty())
        ++row;
    const int columns = int(table.headers.size());
    check(worksheet_set_row(ws, lxw_row_t(row), rowHeight(table.headers, 30, columns), nullptr));
    for (int c = 0; c < columns; ++c)
        check(worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(c), wb.keep(table.headers[c]), text));
    check(worksheet_set_column(ws, 0, lxw_col_t(std::max(columns - 1, 0)), 11, nullptr));
    for (const QStringList &cells : table.rows) {
        ++row;
        for (int c = 0; c < cells.size(); ++c) {
            double value = 0;
            if (c > 0 && parseNumber(cells[c], value))
                check(worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(c), value, number));
            else
                check(worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(c), wb.keep(cells[c]), text), cells[c]);
        }
    }
}

void putInPlace(const QString &written, const QString &target)
{
    const QByteArray from = QFile::encodeName(written), to = QFile::encodeName(target);
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
        // Qt's trash lies below the data location; without it Qt makes files/ and info/ folders
        // in the current directory instead
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        QFile::moveToTrash(target);
    }
    std::error_code failed;
    std::filesystem::rename(from.toStdString(), to.toStdString(), failed);
    if (failed) {
        QFile::remove(written);
        throw CalcError(QStringLiteral("无法写入文件“%1”，请确定文件是否被占用或有写入权限").arg(target));
    }
}

} // namespace

QString writeDetailWorkbook(const QString &named, const WorkbookHeading &heading, const QVector<QStringList> &rows,
                            const SegmentChecks &checks, const WorkbookTable *second)
{
    const OutputPath output = outputPath(named);
    if (!output.problem.isEmpty() && !QFileInfo(output.path).isDir())
        throw CalcError(output.problem + QStringLiteral("，计算表没有写入"));
    const QString path = output.path;
    const QFileInfo target(path);
    if (target.isDir())
        throw CalcError(QStringLiteral("“%1”是一个文件夹，计算表没有写入").arg(QDir::toNativeSeparators(path)));
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/") + target.completeBaseName() +
                        QStringLiteral("XXXXXX.bin"));
    if (!temp.open())
        throw CalcError(
            QStringLiteral("无法在文件夹“%1”中创建文件").arg(QDir::toNativeSeparators(target.absolutePath())));
    temp.close();
    try {
        Workbook wb(temp.fileName());
        lxw_workbook *book = wb.book();
        lxw_worksheet *ws = wb.sheet();
        lxw_doc_properties props{};
        props.title = const_cast<char *>(wb.keep(QStringLiteral("雨水水力计算表")));
        props.subject = const_cast<char *>(wb.keep(QStringLiteral("雨水水力计算表")));
        check(workbook_set_properties(book, &props));

        // a network's sheet carries the profile columns
        const int columns = sheetColumnCount(!heading.network.isEmpty());
        const int lastColumn = columns - 1;
        const int headerRow = writeHeading(wb, heading, lastColumn);
        const int firstDataRow = headerRow + 1;

        lxw_format *formats[kSheetColumnCount], *marked[kSheetColumnCount];
        for (int c = 0; c < columns; ++c) {
            // the inner diameter is a whole-looking number of any decimals, as the table shows it
            formats[c] = cellFormat(book, columnDecimals(c), columnAlign(c));
            marked[c] = cellFormat(book, columnDecimals(c), columnAlign(c), true);
        }
        lxw_format *header = cellFormat(book, -1, LXW_ALIGN_CENTER);
        lxw_format *widthByDepth = cellFormat(book, -1, LXW_ALIGN_CENTER); // a ditch's "W×H" in column P
        const QStringList headers = workbookHeaders(columns > kChainColumnCount);
        check(worksheet_set_row(ws, lxw_row_t(headerRow), rowHeight(headers, 45, columns), nullptr));
        for (int c = 0; c < columns; ++c)
            check(worksheet_write_string(ws, lxw_row_t(headerRow), lxw_col_t(c), wb.keep(headers[c]), header));
        // a range per run of equal widths
        for (int first = 0, c = 1; c <= columns; ++c)
            if (c == columns || columnWidth(c) != columnWidth(first)) {
                check(worksheet_set_column(ws, lxw_col_t(first), lxw_col_t(c - 1), columnWidth(first), nullptr));
                first = c;
            }

        // looked up per cell: a tree's cover checks can run into the hundreds
        QSet<QPair<int, int>> markedCells;
        for (const SegmentCheck &m : checks)
            markedCells.insert({m.segment, m.column});
        for (int r = 0; r < rows.size(); ++r) {
            const lxw_row_t row = lxw_row_t(firstDataRow + r);
            check(worksheet_set_row(ws, row, rowHeight(rows[r], LXW_DEF_ROW_HEIGHT, columns), nullptr));
            for (int c = 0; c < columns; ++c) {
                const QString text = rows[r].value(c);
                lxw_format *f = markedCells.contains({r, c}) ? marked[c] : formats[c];
                double value = 0;
                if (text.trimmed().isEmpty())
                    check(worksheet_write_blank(ws, row, lxw_col_t(c), f));
                else if (sheetColumn(c).text == ColumnText::Label)
                    check(worksheet_write_string(ws, row, lxw_col_t(c), wb.keep(text), f), text);
                else if (parseNumber(text, value))
                    check(worksheet_write_number(ws, row, lxw_col_t(c), value, f));
                else // no number, such as a ditch's width × depth: a text cell
                    check(worksheet_write_string(
                              ws, row, lxw_col_t(c), wb.keep(text),
                              sheetColumn(c).text == ColumnText::Size && f == formats[c] ? widthByDepth : f),
                          text);
            }
        }
        const int lastTableRow = firstDataRow + std::max<int>(int(rows.size()), 1) - 1;
        const int lastRow = writeCheckList(wb, lastTableRow + 2, heading.profileNotes, checks, lastColumn);

        worksheet_set_paper(ws, 9); // A4
        worksheet_set_landscape(ws);
        worksheet_fit_to_pages(ws, 1, 0);
        worksheet_set_margins(ws, kMarginInches, kMarginInches, kMarginInches + 0.1, kMarginInches + 0.1);
        check(worksheet_repeat_rows(ws, lxw_row_t(headerRow), lxw_row_t(headerRow)));
        check(worksheet_set_footer(ws, "&C第 &P 页，共 &N 页"));
        check(worksheet_print_area(ws, 0, 0, lxw_row_t(lastRow), lxw_col_t(lastColumn)));
        if (second)
            writeTable(wb, *second);
        wb.close();
    } catch (const CalcError &) {
        temp.remove();
        throw;
    }
    // The temporary file is private to its owner; the workbook is for sharing, as a file saved in
    // place would be (or keeps the permissions of the workbook it replaces).
    constexpr QFile::Permissions shared =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(temp.fileName(), target.exists() ? QFile::permissions(path) : shared);
    temp.setAutoRemove(false);
    putInPlace(temp.fileName(), path);
    return path;
}

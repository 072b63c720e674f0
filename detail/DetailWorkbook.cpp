#include "detail/DetailWorkbook.h"

#include "common/CalcError.h"
#include "common/NumberText.h"
#include "detail/SegmentGrid.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kHeaderRow = 12; // row 13, 0-based
constexpr int kFirstDataRow = 13;
constexpr int kLastColumn = kSegmentColumns - 1;

const char *const kSheetHeaders[kSegmentColumns] = {
    "设计管段\n编号", "管长L\n（米）", "本段汇水面积（公顷）", "转输汇水面积（公顷）", "重现期（年）",
    "汇流时间t=t1+t2\n（分钟）", "管内流动时间t2=L/V\n（分钟）", "暴雨强度（升/秒·公顷）", "综合径流系数Ψ",
    "平均径流系数Ψ", "单位面积\n径流量q\n（升/秒·公顷）", "附加流量\n（升·秒）", "设计流量Q\n（升·秒）",
    "管道材质", "设计管径（沟宽m）", "内径mm\n（沟宽×水深m）", "管道坡度I\n（‰）", "计算流速V\n（米/秒）",
    "排水能力Q'\n（升/秒）", "管道坡降I*L\n（m）",
};

// Decimals of each numeric column; -1 for the text columns A, N and O.
const int kDecimals[kSegmentColumns] = {-1, 2, 4, 3, 1, 3, 3, 2, 3, 3, 2, 2, 2, -1, -1, 1, 1, 2, 3, 3};

const char *numberFormat(int decimals)
{
    switch (decimals) {
    case 1:
        return "0.0_);[Red]\\(0.0\\)";
    case 2:
        return "0.00_);[Red]\\(0.00\\)";
    case 3:
        return "0.000_);[Red]\\(0.000\\)";
    default:
        return "0.0000_);[Red]\\(0.0000\\)";
    }
}

class Workbook {
public:
    explicit Workbook(const QString &path) : m_path(QFile::encodeName(path))
    {
        m_book = workbook_new(m_path.constData());
        if (!m_book)
            throw CalcError(QStringLiteral("无法创建文件%1").arg(path));
        m_sheet = workbook_add_worksheet(m_book, "Sheet1");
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
            throw CalcError(QString::fromUtf8(lxw_strerror(e)));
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

lxw_format *cellFormat(lxw_workbook *book, int decimals, uint8_t align)
{
    lxw_format *f = workbook_add_format(book);
    format_set_font_name(f, "宋体");
    format_set_font_size(f, 9);
    format_set_text_wrap(f);
    format_set_border(f, LXW_BORDER_THIN);
    format_set_align(f, align);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (decimals > 0)
        format_set_num_format(f, numberFormat(decimals));
    return f;
}

void check(lxw_error e)
{
    if (e != LXW_NO_ERROR)
        throw CalcError(QString::fromUtf8(lxw_strerror(e)));
}

void writeHeading(Workbook &wb, const WorkbookHeading &h)
{
    lxw_workbook *book = wb.book();
    lxw_worksheet *ws = wb.sheet();
    lxw_format *title = workbook_add_format(book);
    format_set_font_name(title, "华文仿宋");
    format_set_font_size(title, 14);
    format_set_bold(title);
    format_set_align(title, LXW_ALIGN_CENTER);
    format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format *line = workbook_add_format(book);
    format_set_font_name(line, "宋体");
    format_set_font_size(line, 10);
    format_set_align(line, LXW_ALIGN_LEFT);
    format_set_align(line, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format *plain = workbook_add_format(book);
    format_set_font_name(plain, "宋体");
    format_set_font_size(plain, 10);
    lxw_format *underlined = workbook_add_format(book);
    format_set_font_name(underlined, "宋体");
    format_set_font_size(underlined, 10);
    format_set_underline(underlined, LXW_UNDERLINE_SINGLE);

    auto merged = [&](int row, const QString &text, lxw_format *f) {
        check(worksheet_merge_range(ws, lxw_row_t(row), 0, lxw_row_t(row), kLastColumn, wb.keep(text), f));
    };
    // A merged range holding runs: the range first, then the runs into its first cell.
    auto mergedRuns = [&](int row, const QList<QPair<QString, lxw_format *>> &runs) {
        merged(row, QString(), line);
        std::vector<lxw_rich_string_tuple> tuples(size_t(runs.size()));
        std::vector<lxw_rich_string_tuple *> list;
        for (qsizetype i = 0; i < runs.size(); ++i) {
            tuples[size_t(i)] = {runs[i].second, const_cast<char *>(wb.keep(runs[i].first))};
            list.push_back(&tuples[size_t(i)]);
        }
        list.push_back(nullptr);
        check(worksheet_write_rich_string(ws, lxw_row_t(row), 0, list.data(), line));
    };

    merged(0, QStringLiteral("排水管道计算表"), title);
    const QString underscores(12, QLatin1Char('_'));
    mergedRuns(1, {{QStringLiteral("编制单位:"), plain},
                   {QStringLiteral("         股份有限公司"), underlined},
                   {QStringLiteral("    编制日期"), plain},
                   {QStringLiteral(":    年  月"), underlined},
                   {QStringLiteral("    计算人:") + underscores + QStringLiteral("    复核:") + underscores, plain},
                   {QString(94, QLatin1Char(' ')), plain}});
    merged(2, QStringLiteral("一、雨水计算："), line);
    merged(3, QStringLiteral("雨水设计参数:"), line);
    merged(4, QStringLiteral("  默认重现期P(年): P=") + generalNumberText(h.returnPeriod) + QStringLiteral("年  "), line);
    merged(5, QStringLiteral("  管道连接方式:           管道规格按本地区市场供应情况定,圆管最大直径(毫米):"), line);
    mergedRuns(6, {{QStringLiteral("  地区: ") + QStringLiteral("%1-%2   ").arg(h.province, h.city), plain},
                   {QStringLiteral("  "), plain},
                   {QStringLiteral(" 默认管材: ") + h.material, plain}});
    merged(7, QStringLiteral("  暴雨强度公式: ") + h.formulaText + QStringLiteral(" "), line);
    merged(8, QStringLiteral("  径流系数：按不同地面组合情况计算确定综合径流系数"), line);
    merged(9, QString(), line);
    merged(10, QStringLiteral("计算结果:"), line);
    merged(11, QStringLiteral("重力自流状态计算"), line);
}

} // namespace

int workbookMaterialString(int r)
{
    return 3 * r + 28;
}

void writeDetailWorkbook(const QString &path, const WorkbookHeading &heading, const QVector<QStringList> &rows)
{
    const QFileInfo target(path);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/") + target.completeBaseName() +
                        QStringLiteral("XXXXXX.bin"));
    if (!temp.open())
        throw CalcError(temp.errorString());
    temp.close();
    {
        Workbook wb(temp.fileName());
        lxw_workbook *book = wb.book();
        lxw_worksheet *ws = wb.sheet();
        lxw_doc_properties props{};
        props.title = const_cast<char *>(wb.keep(QStringLiteral("雨水水力计算表")));
        props.subject = const_cast<char *>(wb.keep(QStringLiteral("雨水水力计算表")));
        check(workbook_set_properties(book, &props));

        writeHeading(wb, heading);

        lxw_format *formats[kSegmentColumns];
        for (int c = 0; c < kSegmentColumns; ++c) {
            const uint8_t align = c == 13 ? LXW_ALIGN_LEFT : (kDecimals[c] < 0 ? LXW_ALIGN_CENTER : LXW_ALIGN_RIGHT);
            formats[c] = cellFormat(book, kDecimals[c], align);
        }
        lxw_format *header = cellFormat(book, -1, LXW_ALIGN_CENTER);
        lxw_format *widthByDepth = cellFormat(book, -1, LXW_ALIGN_CENTER); // a ditch's "W×H" in column P
        check(worksheet_set_row(ws, kHeaderRow, 45, nullptr));
        for (int c = 0; c < kSegmentColumns; ++c)
            check(worksheet_write_string(ws, kHeaderRow, lxw_col_t(c), kSheetHeaders[c], header));
        worksheet_set_column(ws, 0, kLastColumn, 8.5, nullptr);
        worksheet_set_column(ws, 13, 13, 16, nullptr);
        worksheet_set_column(ws, 14, 15, 11, nullptr);

        for (int r = 0; r < rows.size(); ++r) {
            const lxw_row_t row = lxw_row_t(kFirstDataRow + r);
            for (int c = 0; c < kSegmentColumns; ++c) {
                const QString text = rows[r].value(c);
                if (kDecimals[c] < 0) {
                    check(text.isEmpty() ? worksheet_write_blank(ws, row, lxw_col_t(c), formats[c])
                                         : worksheet_write_string(ws, row, lxw_col_t(c), wb.keep(text), formats[c]));
                    continue;
                }
                double value = 0;
                if (text.trimmed().isEmpty())
                    check(worksheet_write_blank(ws, row, lxw_col_t(c), formats[c]));
                else if (parseNumber(text, value))
                    check(worksheet_write_number(ws, row, lxw_col_t(c), value, formats[c]));
                else // no number, such as a ditch's width × depth: a text cell
                    check(worksheet_write_string(ws, row, lxw_col_t(c), wb.keep(text), widthByDepth));
            }
        }

        worksheet_set_paper(ws, 9); // A4
        worksheet_set_landscape(ws);
        worksheet_fit_to_pages(ws, 1, 0);
        worksheet_set_margins(ws, 0, 0, 0, 0);
        check(worksheet_print_area(ws, 0, 0, lxw_row_t(kFirstDataRow + std::max<int>(int(rows.size()), 1) - 1),
                                   kLastColumn));
        wb.close();
    }
    // The temporary file is private to its owner; the workbook is for sharing, as a file saved in
    // place would be (or keeps the permissions of the workbook it replaces).
    constexpr QFile::Permissions shared =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(temp.fileName(), target.exists() ? QFile::permissions(path) : shared);
    // rename(2) replaces the old workbook in one step: it is never gone while the new one is not there
    std::error_code failed;
    std::filesystem::rename(QFile::encodeName(temp.fileName()).toStdString(),
                            QFile::encodeName(path).toStdString(), failed);
    if (failed) {
        QFile::remove(temp.fileName());
        throw CalcError(QStringLiteral("无法创建文件%1").arg(path));
    }
}

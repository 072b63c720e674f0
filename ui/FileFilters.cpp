/*
 * Keeps one table pairing each FileKind with its file-dialog filter and its accepted suffixes, and
 * answers every lookup with a linear scan of that table. A kind that is not in the table gets an
 * empty filter and no suffixes. fileKinds lists the kinds in table order.
 */
#include "ui/FileFilters.h"

namespace {

struct KindFilter {
    FileKind kind;
    const char *filter;
    QStringList suffixes;
};

// Built on the first call and shared by all later lookups. The filter texts are UTF-8 literals
// that fileFilter converts.
const QList<KindFilter> &kindFilters()
{
    static const QList<KindFilter> filters = {
        {FileKind::DataFile, "文本文件 (*.txt);;所有文件 (*)", {QStringLiteral("txt")}},
        {FileKind::Workbook, "EXCEL表格文件 (*.xlsx);;所有文件 (*)", {QStringLiteral("xlsx")}},
        {FileKind::Pdf, "PDF文件 (*.pdf)", {QStringLiteral("pdf")}},
        {FileKind::SwmmModel, "SWMM输入文件 (*.inp)", {QStringLiteral("inp")}},
        {FileKind::StormTable, "CSV文件 (*.csv)", {QStringLiteral("csv")}},
        {FileKind::StormSwmm, "SWMM输入文件 (*.inp);;文本文件 (*.txt)", {QStringLiteral("inp")}},
        {FileKind::CurvePicture, "PNG图片 (*.png)", {QStringLiteral("png")}},
        {FileKind::IntensityTable, "CSV文件 (*.csv *.txt)", {QStringLiteral("csv"), QStringLiteral("txt")}},
        {FileKind::Drawing, "DXF图形文件 (*.dxf)", {QStringLiteral("dxf")}},
        {FileKind::CoordinateTable,
         "CSV文件 (*.csv *.txt);;所有文件 (*)",
         {QStringLiteral("csv"), QStringLiteral("txt")}},
    };
    return filters;
}

} // namespace

QString fileFilter(FileKind kind)
{
    for (const KindFilter &f : kindFilters())
        if (f.kind == kind)
            return QString::fromUtf8(f.filter);
    return {};
}

QList<FileKind> fileKinds()
{
    QList<FileKind> kinds;
    for (const KindFilter &f : kindFilters())
        kinds << f.kind;
    return kinds;
}

QStringList fileSuffixes(FileKind kind)
{
    // The suffixes come back in table order, for example csv then txt for IntensityTable.
    for (const KindFilter &f : kindFilters())
        if (f.kind == kind)
            return f.suffixes;
    return {};
}

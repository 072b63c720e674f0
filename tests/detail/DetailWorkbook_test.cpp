// Reads the written package back: parts, shared strings, cells, merges, print setup.
#include "detail/DetailWorkbook.h"

#include "common/CalcError.h"
#include "detail/SheetSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

QByteArray readPart(const QString &path, const char *name)
{
    int error = 0;
    zip_t *z = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!z)
        return {};
    QByteArray bytes;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        if (zip_file_t *f = zip_fopen(z, name, 0)) {
            bytes.resize(qsizetype(st.size));
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(z);
    return bytes;
}

struct Cell {
    QString type, value, style;
    bool present = false;
};

struct Style {
    QString numberFormat; // the format code, "" for General
    QString fill;         // the fill's ARGB colour, "" for none
};

struct Package {
    QStringList strings;
    QMap<QString, Cell> cells; // "A14" → cell
    QStringList merges;
    QMap<int, double> rowHeights; // sheet row → height in points, where set
    QVector<QPair<int, int>> columnRanges;
    QMap<QString, double> margins; // "left" → inches
    QVector<Style> styles;         // by the cells' style index
    QByteArray sheet, workbook, core;

    Style styleOf(const QString &ref) const { return styles.value(cells.value(ref).style.toInt()); }
};

// The cell formats of xl/styles.xml as far as the marks and decimals go.
QVector<Style> readStyles(const QByteArray &xml)
{
    QMap<QString, QString> formats;
    QStringList fills;
    QVector<Style> styles;
    QXmlStreamReader r(xml);
    bool inCellXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement() && r.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (!r.isStartElement())
            continue;
        const auto a = r.attributes();
        if (r.name() == QLatin1String("numFmt"))
            formats.insert(a.value("numFmtId").toString(), a.value("formatCode").toString());
        else if (r.name() == QLatin1String("fill"))
            fills << QString();
        else if (r.name() == QLatin1String("fgColor") && !fills.isEmpty())
            fills.last() = a.value("rgb").toString();
        else if (r.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (inCellXfs && r.name() == QLatin1String("xf"))
            styles.append({formats.value(a.value("numFmtId").toString()), fills.value(a.value("fillId").toInt())});
    }
    return styles;
}

Package readPackage(const QString &path)
{
    Package p;
    QXmlStreamReader sst(readPart(path, "xl/sharedStrings.xml"));
    QString current;
    bool inItem = false;
    while (!sst.atEnd()) {
        sst.readNext();
        if (sst.isStartElement() && sst.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (sst.isEndElement() && sst.name() == QLatin1String("si")) {
            inItem = false;
            p.strings << current;
        } else if (inItem && sst.isStartElement() && sst.name() == QLatin1String("t")) {
            current += sst.readElementText();
        }
    }
    p.sheet = readPart(path, "xl/worksheets/sheet1.xml");
    QXmlStreamReader ws(p.sheet);
    QString ref;
    while (!ws.atEnd()) {
        ws.readNext();
        if (!ws.isStartElement())
            continue;
        if (ws.name() == QLatin1String("c")) {
            ref = ws.attributes().value("r").toString();
            Cell &c = p.cells[ref];
            c.present = true;
            c.type = ws.attributes().value("t").toString();
            c.style = ws.attributes().value("s").toString();
        } else if (ws.name() == QLatin1String("v")) {
            p.cells[ref].value = ws.readElementText();
        } else if (ws.name() == QLatin1String("mergeCell")) {
            p.merges << ws.attributes().value("ref").toString();
        } else if (ws.name() == QLatin1String("row") && ws.attributes().hasAttribute("ht")) {
            p.rowHeights.insert(ws.attributes().value("r").toInt(), ws.attributes().value("ht").toDouble());
        } else if (ws.name() == QLatin1String("col")) {
            p.columnRanges.append({ws.attributes().value("min").toInt(), ws.attributes().value("max").toInt()});
        } else if (ws.name() == QLatin1String("pageMargins")) {
            for (const char *side : {"left", "right", "top", "bottom"})
                p.margins.insert(side, ws.attributes().value(side).toDouble());
        }
    }
    p.workbook = readPart(path, "xl/workbook.xml");
    p.core = readPart(path, "docProps/core.xml");
    p.styles = readStyles(readPart(path, "xl/styles.xml"));
    return p;
}

// How many columns the width ranges cover from A on, each once; -1 when they overlap or leave a gap.
int columnsCovered(const Package &p)
{
    int next = 1;
    for (const auto &[first, last] : p.columnRanges) {
        if (first != next || last < first)
            return -1;
        next = last + 1;
    }
    return next - 1;
}

QString text(const Package &p, const QString &ref)
{
    const Cell c = p.cells.value(ref);
    return c.type == QLatin1String("s") ? p.strings.value(c.value.toInt()) : QString();
}

QStringList row(const char *id, const char *material, const char *size, const char *inner)
{
    return {id,     "120.00", "1.0000", "0.0000", "3.0", "10.00", "1.68", "355.474", "0.900", "0.900", "319.926",
            "0.00", "319.93", material, size,     inner, "3.00",  "1.19", "336.31",  "4.12",  "0.36"};
}

WorkbookHeading heading()
{
    WorkbookHeading h;
    h.province = "北京";
    h.city = "北京";
    h.material = "管<材>&甲";
    h.returnPeriod = 3;
    h.formulaText = "q=2001(1+0.811lgP)/(t+8)^0.711";
    h.inletTime = 10;
    h.totalLength = 260;
    h.totalArea = 3;
    return h;
}

QVector<QStringList> threeRows()
{
    QVector<QStringList> rows = {row("1-2", "钢筋混凝土管", "d600", "600"), row("2-3", "管<材>&甲", "DN300", "297.5"),
                                 row("3-4", "梯形明沟 n=0.025 m=1.50", "0.80", "0.80×0.50")};
    rows[0][3] = ""; // a zero transit area the table leaves empty
    return rows;
}

const SegmentChecks kChecks = {
    {1, 18, SegmentRule::Capacity, "管段“2-3”：排水能力 336.31 L/s 小于设计流量 339.93 L/s"},
    {1, 14, SegmentRule::SmallerThanUpstream, "管段“2-3”：管径 297.5 mm 小于上游管段“1-2”的管径 600 mm"},
};

} // namespace

TEST(DetailWorkbook, PackageHoldsTheHeadingTheTableAndThePrintSetup)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("北京-北京 室外详算结果.xlsx");
    writeDetailWorkbook(path, heading(), threeRows());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary file left
    // readable by others, as a saved file is, not private as the temporary file was
    EXPECT_TRUE(QFile::permissions(path) & QFile::ReadOther);
    const Package p = readPackage(path);
    ASSERT_FALSE(p.sheet.isEmpty());

    EXPECT_EQ(text(p, "A1"), "排水管道计算表");
    // no project heading set: no line of blanks to sign on, the row stays as spacing
    EXPECT_TRUE(text(p, "A2").trimmed().isEmpty()) << text(p, "A2").toStdString();
    EXPECT_EQ(text(p, "A5"), "  默认重现期P(年): P=3年  ");
    EXPECT_EQ(text(p, "A6"), "  地面集水时间t1(分钟): t1=10分钟");
    EXPECT_EQ(text(p, "A7"), "  地区: 北京-北京      默认管材: 管<材>&甲");
    EXPECT_EQ(text(p, "A8"), "  暴雨强度公式: q=2001(1+0.811lgP)/(t+8)^0.711 ");
    EXPECT_EQ(text(p, "A10"), "  管(沟)总长度: 260.00 m    区域总面积: 3.0000 ha");
    for (const QString &s : p.strings) // no placeholder of a company or of an unknown fitting
        EXPECT_FALSE(s.contains("有限公司") || s.contains("管道连接方式")) << s.toStdString();
    EXPECT_EQ(text(p, "A13"), "设计管段\n编号");
    EXPECT_EQ(text(p, "L13"), "附加流量\n（升/秒）");
    EXPECT_EQ(text(p, "M13"), "设计流量Q\n（升/秒）");
    EXPECT_EQ(text(p, "U13"), "管道坡降I*L\n（m）");
    for (int r = 1; r <= 12; ++r)
        EXPECT_TRUE(p.merges.contains(QStringLiteral("A%1:U%1").arg(r))) << r;
    EXPECT_EQ(p.merges.size(), 12); // every segment passes: no check list

    EXPECT_EQ(text(p, "A14"), "1-2");
    EXPECT_EQ(text(p, "A16"), "3-4");
    EXPECT_EQ(text(p, "N15"), "管<材>&甲");
    EXPECT_EQ(text(p, "O14"), "d600");
    EXPECT_EQ(p.cells["B14"].value, "120");
    EXPECT_EQ(p.cells["H14"].value, "355.474");
    EXPECT_EQ(p.cells["P15"].value, "297.5");
    EXPECT_TRUE(p.cells["D14"].present);
    EXPECT_TRUE(p.cells["D14"].value.isEmpty());
    EXPECT_EQ(text(p, "P16"), "0.80×0.50"); // a text cell, not a number holding text
    EXPECT_FALSE(p.cells.contains("A17"));

    EXPECT_TRUE(p.workbook.contains("name=\"雨水管道计算表\""));
    EXPECT_TRUE(p.workbook.contains("'雨水管道计算表'!$A$1:$U$16")) << p.workbook.toStdString();
    // the header row on every printed page
    EXPECT_TRUE(p.workbook.contains("_xlnm.Print_Titles"));
    EXPECT_TRUE(p.workbook.contains("'雨水管道计算表'!$13:$13"));
    EXPECT_TRUE(p.sheet.contains("orientation=\"landscape\""));
    EXPECT_TRUE(p.sheet.contains("paperSize=\"9\""));
    EXPECT_TRUE(p.sheet.contains("fitToPage=\"1\""));
    for (const char *side : {"left", "right", "top", "bottom"})
        EXPECT_GE(p.margins.value(side) * 25.4, 10) << side; // mm
    EXPECT_GE(p.rowHeights.value(13), 45);
    EXPECT_TRUE(p.core.contains("<dc:title>雨水水力计算表</dc:title>"));
    EXPECT_TRUE(p.core.contains("<dc:subject>雨水水力计算表</dc:subject>"));
}

TEST(DetailWorkbook, TheProjectHeadingsNamesAndDateStandUnderTheTitle)
{
    const struct {
        ProjectHeading project;
        const char *line;
    } cases[] = {
        {{"某小区雨水工程", "张三", "李四", "2026-12-01"},
         "工程名称: 某小区雨水工程    设计: 张三    校对: 李四    日期: 2026-12-01"},
        {{"", " 张三 ", "", ""}, "设计: 张三"},
        {{"", "", "", "2026年12月"}, "日期: 2026年12月"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("sheet.xlsx");
        WorkbookHeading h = heading();
        h.project = c.project;
        writeDetailWorkbook(path, h, threeRows());
        const Package p = readPackage(path);
        EXPECT_EQ(text(p, "A2"), QString::fromUtf8(c.line));
        for (const QString &s : p.strings)
            EXPECT_FALSE(s.contains("____")) << s.toStdString();
        EXPECT_EQ(text(p, "A5"), "  默认重现期P(年): P=3年  "); // the rows below keep their places
    }
}

TEST(DetailWorkbook, ColumnsShowTheWindowsDecimalsInRangesThatDoNotOverlap)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.xlsx");
    writeDetailWorkbook(path, heading(), threeRows());
    const Package p = readPackage(path);
    // a data cell's format carries as many decimals as the window's text of that column
    const QVector<QStringList> rows = threeRows();
    for (int c = 1; c < kChainColumnCount; ++c) {
        const QString ref = QString(QChar('A' + c)) + "14";
        const QString shown = rows[0][c];
        const QString format = p.styleOf(ref).numberFormat;
        if (shown.isEmpty())
            continue; // a blank cell in the column's format
        if (c == 13 || c == 14 || c == 15) {
            EXPECT_TRUE(format.isEmpty()) << ref.toStdString() << " " << format.toStdString();
            continue;
        }
        const int decimals = int(shown.size() - shown.indexOf('.') - 1);
        EXPECT_TRUE(format.startsWith("0." + QString(decimals, '0') + "_"))
            << ref.toStdString() << " " << format.toStdString();
    }
    EXPECT_EQ(columnsCovered(p), kChainColumnCount);
}

TEST(DetailWorkbook, WrappedTextGetsATallerRowAndChecksAreMarkedAndListed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.xlsx");
    QVector<QStringList> rows = threeRows();
    rows[1][13] = QString(30, QChar(0x7BA1)); // a long material name wraps over several lines
    writeDetailWorkbook(path, heading(), rows, kChecks);
    const Package p = readPackage(path);

    // a row is as tall as its most wrapped text needs, never the default 15 points
    EXPECT_GE(p.rowHeights.value(15), 3 * 12);
    EXPECT_GT(p.rowHeights.value(15), p.rowHeights.value(14));

    // failing cells carry the red mark; their neighbours and the same column of a passing
    // segment do not, and a marked number keeps its decimals
    for (const char *ref : {"S15", "O15"})
        EXPECT_EQ(p.styleOf(ref).fill, "FFFFC7CE") << ref;
    for (const char *ref : {"S14", "R15", "O14", "N15"})
        EXPECT_TRUE(p.styleOf(ref).fill.isEmpty()) << ref;
    EXPECT_EQ(p.styleOf("S15").numberFormat, p.styleOf("S14").numberFormat);

    // under the table, after a blank row: the summary, then each check
    EXPECT_FALSE(p.cells.contains("A17"));
    EXPECT_EQ(text(p, "A18"), "1 个管段不满足设计要求");
    EXPECT_EQ(text(p, "A19"), "  " + kChecks[0].text);
    EXPECT_EQ(text(p, "A20"), "  " + kChecks[1].text);
    EXPECT_TRUE(p.merges.contains("A20:U20"));
    EXPECT_TRUE(p.workbook.contains("'雨水管道计算表'!$A$1:$U$20")); // the list is printed too
}

TEST(DetailWorkbook, ATreeSheetAddsTheOptionsLineTheProfileColumnsAndItsNotes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tree.xlsx");
    WorkbookHeading h = heading();
    h.network = "管道连接方式：管顶平接  下游设计流量不小于上游：否  最小覆土深度：0.70 m";
    h.profileNotes = {"覆土按管内顶计算，未计管壁厚度", "节点“3”：管段“2-3”跌水 1.20 m，宜设跌水井"};
    QVector<QStringList> rows = threeRows();
    for (QStringList &r : rows)
        r << "10.000"
          << "9.800"
          << "8.750"
          << "8.500"
          << "1.25"
          << "1.30"
          << "0.65"
          << "0.70"
          << "1.00";
    rows[2][columnIndex(SheetColumn::Fill)] = "0.50"; // a ditch's water depth
    const SegmentChecks checks = {{1, columnIndex(SheetColumn::UpstreamCover), SegmentRule::MinimumCover,
                                   "管段“2-3”：上端覆土 0.65 m 小于最小覆土深度 0.70 m"}};
    writeDetailWorkbook(path, h, rows, checks);
    const Package p = readPackage(path);
    ASSERT_FALSE(p.sheet.isEmpty());

    // the heading gains the options' line before the results; the rest moves down one row
    EXPECT_EQ(text(p, "A10"), "  管(沟)总长度: 260.00 m    区域总面积: 3.0000 ha");
    EXPECT_EQ(text(p, "A11"), "  " + h.network);
    EXPECT_EQ(text(p, "A12"), "计算结果:");
    for (int r = 1; r <= 13; ++r)
        EXPECT_TRUE(p.merges.contains(QStringLiteral("A%1:AD%1").arg(r))) << r;
    EXPECT_EQ(text(p, "A14"), "设计管段\n编号");
    EXPECT_EQ(text(p, "U14"), "管道坡降I*L\n（m）");
    EXPECT_EQ(text(p, "V14"), "上端地面标高\n（米）");
    EXPECT_EQ(text(p, "X14"), "上端管内底标高\n（米）");
    EXPECT_EQ(text(p, "AD14"), "充满度h/D\n（沟：水深m）");

    // the profile's cells are numbers in the window's decimals; the failing cover is marked
    EXPECT_EQ(text(p, "A15"), "1-2");
    EXPECT_EQ(p.cells["V15"].value, "10");
    EXPECT_EQ(p.cells["X15"].value, "8.75");
    EXPECT_TRUE(p.styleOf("X15").numberFormat.startsWith("0.000_"));
    EXPECT_TRUE(p.styleOf("AB15").numberFormat.startsWith("0.00_"));
    EXPECT_EQ(p.cells["AD17"].value, "0.5");
    EXPECT_EQ(p.styleOf("AB16").fill, "FFFFC7CE");
    for (const char *ref : {"AB15", "AC16", "AA16"})
        EXPECT_TRUE(p.styleOf(ref).fill.isEmpty()) << ref;

    // under the table: the notes, then the checks, all printed
    EXPECT_FALSE(p.cells.contains("A18"));
    EXPECT_EQ(text(p, "A19"), h.profileNotes[0]);
    EXPECT_EQ(text(p, "A20"), h.profileNotes[1]);
    EXPECT_EQ(text(p, "A21"), "1 个管段不满足设计要求");
    EXPECT_EQ(text(p, "A22"), "  " + checks[0].text);
    EXPECT_TRUE(p.workbook.contains("'雨水管道计算表'!$A$1:$AD$22")) << p.workbook.toStdString();
    EXPECT_TRUE(p.workbook.contains("'雨水管道计算表'!$14:$14"));
    EXPECT_EQ(columnsCovered(p), kSheetColumnCount);
}

// Replacing what is at the target: the new workbook is complete before anything old moves, an
// old workbook goes to the trash (or is replaced in one rename), a folder is never touched, and a
// failure keeps the old workbook and says why in Chinese.
TEST(DetailWorkbook, ReplacesAnOldWorkbookOnlyWithACompleteNewOne)
{
    enum class Old { None, File, Directory };
    const struct {
        const char *name;
        Old old;
        int cityLength;      // 40 000 exceeds what an Excel cell holds
        const char *message; // empty: written
    } cases[] = {
        {"no old file", Old::None, 2, ""},
        {"old workbook", Old::File, 2, ""},
        {"old directory", Old::Directory, 2, "是一个文件夹"},
        {"failing write over an old workbook", Old::File, 40000, "超过 Excel 单元格的长度上限"},
    };
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QString savedCurrent = QDir::currentPath();
    for (const auto &c : cases) {
        QTemporaryDir dir;
        // a data location that does not exist yet, and a current folder to see stray trash in
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("home/share")));
        ASSERT_TRUE(QDir(dir.path()).mkpath("current"));
        QDir::setCurrent(dir.filePath("current"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
        const QString target = dir.filePath("out/表.xlsx");
        const QByteArray oldBytes = "an old workbook";
        if (c.old == Old::File) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(oldBytes);
        } else if (c.old == Old::Directory) {
            ASSERT_TRUE(QDir(dir.path()).mkpath("out/表.xlsx/inside"));
        }
        WorkbookHeading h = heading();
        h.city = QString(c.cityLength, QChar(0x5317));
        QString message;
        try {
            writeDetailWorkbook(target, h, threeRows());
        } catch (const CalcError &e) {
            message = e.message();
        }
        QDir::setCurrent(savedCurrent);

        if (*c.message) {
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << c.name << ": " << message.toStdString();
            if (c.old == Old::File) {
                QFile f(target);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
                EXPECT_EQ(f.readAll(), oldBytes) << c.name;
            } else {
                EXPECT_TRUE(QFileInfo(target).isDir()) << c.name;
                EXPECT_TRUE(QFileInfo::exists(target + "/inside")) << c.name;
            }
        } else {
            EXPECT_TRUE(message.isEmpty()) << c.name << ": " << message.toStdString();
            EXPECT_EQ(text(readPackage(target), "A14"), "1-2") << c.name;
        }
        // nothing beside the target but the target, no trash folders in the current folder
        const QStringList left = QDir(dir.filePath("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_EQ(left, QStringList{"表.xlsx"}) << c.name << ": " << left.join(' ').toStdString();
        EXPECT_TRUE(QDir(dir.filePath("current")).isEmpty()) << c.name;
        if (c.old == Old::File && !*c.message) { // the old workbook can be taken back from the trash
            QFile trashed(dir.filePath("home/share/Trash/files/表.xlsx"));
            if (trashed.open(QIODevice::ReadOnly)) {
                EXPECT_EQ(trashed.readAll(), oldBytes) << c.name;
            }
        }
    }
    if (savedData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData);
}

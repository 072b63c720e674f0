// Reads the written package back: parts, shared strings, cells, merges, print setup.
#include "detail/DetailWorkbook.h"

#include <QFile>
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

struct Package {
    QStringList strings;
    QMap<QString, Cell> cells; // "A14" → cell
    QStringList merges;
    QByteArray sheet, workbook, core;
};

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
        }
    }
    p.workbook = readPart(path, "xl/workbook.xml");
    p.core = readPart(path, "docProps/core.xml");
    return p;
}

QString text(const Package &p, const QString &ref)
{
    const Cell c = p.cells.value(ref);
    return c.type == QLatin1String("s") ? p.strings.value(c.value.toInt()) : QString();
}

QStringList row(const char *id, const char *material, const char *size, const char *inner)
{
    return {id, "120.00", "1.0000", "0.0000", "3.0", "10.00", "1.68", "355.474", "0.900", "0.900", "319.926", "0.00",
            "319.93", material, size, inner, "3.00", "1.19", "336.31", "0.36"};
}

} // namespace

TEST(DetailWorkbook, PackageHoldsTheHeadingTheTableAndThePrintSetup)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("北京-北京 室外详算结果.xlsx");
    WorkbookHeading h{"北京", "北京", "管<材>&甲", 3, "q=2001(1+0.811lgP)/(t+8)^0.711"};
    QVector<QStringList> rows = {row("1-2", "钢筋混凝土管", "d600", "600"),
                                 row("2-3", "管<材>&甲", "DN300", "298"),
                                 row("3-4", "矩形明沟 n=0.013", "0.80", "0.80×0.50")};
    rows[0][3] = ""; // a zero transit area the table leaves empty
    writeDetailWorkbook(path, h, rows);
    EXPECT_TRUE(dir.isValid());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary file left
    // readable by others, as a saved file is, not private as the temporary file was
    EXPECT_TRUE(QFile::permissions(path) & QFile::ReadOther);
    const Package p = readPackage(path);
    ASSERT_FALSE(p.sheet.isEmpty());

    EXPECT_EQ(text(p, "A1"), "排水管道计算表");
    EXPECT_EQ(text(p, "A2").size(), QString("编制单位:         股份有限公司    编制日期:    年  月").size() +
                                          QString("    计算人:____________    复核:____________").size() + 94);
    EXPECT_EQ(text(p, "A5"), "  默认重现期P(年): P=3年  ");
    EXPECT_EQ(text(p, "A7"), "  地区: 北京-北京      默认管材: 管<材>&甲");
    EXPECT_EQ(text(p, "A8"), "  暴雨强度公式: q=2001(1+0.811lgP)/(t+8)^0.711 ");
    EXPECT_EQ(text(p, "A13"), "设计管段\n编号");
    EXPECT_EQ(text(p, "T13"), "管道坡降I*L\n（m）");
    for (int r = 1; r <= 12; ++r)
        EXPECT_TRUE(p.merges.contains(QStringLiteral("A%1:T%1").arg(r))) << r;
    EXPECT_EQ(p.merges.size(), 12);

    EXPECT_EQ(text(p, "A14"), "1-2");
    EXPECT_EQ(text(p, "A16"), "3-4");
    EXPECT_EQ(text(p, "N15"), "管<材>&甲");
    EXPECT_EQ(text(p, "O14"), "d600");
    EXPECT_EQ(p.cells["B14"].value, "120");
    EXPECT_EQ(p.cells["H14"].value, "355.474");
    EXPECT_EQ(p.cells["P15"].value, "298");
    EXPECT_TRUE(p.cells["D14"].present);
    EXPECT_TRUE(p.cells["D14"].value.isEmpty());
    EXPECT_EQ(text(p, "P16"), "0.80×0.50"); // a text cell, not a number holding text
    EXPECT_FALSE(p.cells.contains("A17"));

    EXPECT_TRUE(p.workbook.contains("name=\"Sheet1\""));
    EXPECT_TRUE(p.workbook.contains("Sheet1!$A$1:$T$16"));
    EXPECT_TRUE(p.sheet.contains("orientation=\"landscape\""));
    EXPECT_TRUE(p.sheet.contains("paperSize=\"9\""));
    EXPECT_TRUE(p.sheet.contains("fitToPage=\"1\""));
    EXPECT_TRUE(p.sheet.contains("<pageMargins left=\"0\" right=\"0\" top=\"0\" bottom=\"0\""));
    EXPECT_TRUE(p.sheet.contains("<row r=\"13\" spans=\"1:20\" ht=\"45\""));
    EXPECT_TRUE(p.core.contains("<dc:title>雨水水力计算表</dc:title>"));
    EXPECT_TRUE(p.core.contains("<dc:subject>雨水水力计算表</dc:subject>"));
}

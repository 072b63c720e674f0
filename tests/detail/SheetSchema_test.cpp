// The sheet's columns as every output lays them out: the schema's order, headers and decimals.
#include "detail/SheetSchema.h"

#include "common/NumberText.h"
#include "tests/cli_runner.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// The function reads one entry of a zip archive whole, sizing the buffer from zip_stat. It returns
// empty bytes when the archive or the entry cannot be opened.
QByteArray zipPart(const QString &path, const char *name)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return {};
    QByteArray bytes;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0)
        if (zip_file_t *f = zip_fopen(z, name, 0)) {
            bytes.resize(qsizetype(st.size));
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
        }
    zip_close(z);
    return bytes;
}

// The texts of one worksheet row, column by column (shared strings resolved).
QStringList workbookRow(const QString &path, int sheetRow)
{
    QStringList strings;
    // Each si entry is collected in file order, so a cell's shared-string index selects its text.
    QXmlStreamReader s(zipPart(path, "xl/sharedStrings.xml"));
    while (!s.atEnd())
        if (s.readNext() == QXmlStreamReader::StartElement && s.name() == QLatin1String("si"))
            strings << s.readElementText(QXmlStreamReader::IncludeChildElements);
    QStringList cells;
    QXmlStreamReader r(zipPart(path, "xl/worksheets/sheet1.xml"));
    bool inRow = false;
    QString type;
    int column = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("row")) {
            // Each row start resets the flag, so cells are taken only from the row numbered
            // sheetRow.
            inRow = r.attributes().value("r").toInt() == sheetRow;
        } else if (inRow && r.isStartElement() && r.name() == QLatin1String("c")) {
            type = r.attributes().value("t").toString();
            column = 0; // "AB14" → 27
            // Digits in the reference are skipped, and only the letters build the 1-based column
            // number.
            for (QChar ch : r.attributes().value("r").toString())
                if (ch.isLetter())
                    column = column * 26 + (ch.unicode() - 'A' + 1);
            --column;
            // The list is padded so that cells absent from the XML still keep later cells at their
            // column index.
            while (cells.size() <= column)
                cells << QString();
        } else if (inRow && r.isStartElement() && r.name() == QLatin1String("v")) {
            const QString v = r.readElementText();
            // With t="s" the value is an index into the shared strings. Any other value is taken
            // as it stands.
            cells[column] = type == QLatin1String("s") ? strings.value(v.toInt()) : v;
        }
    }
    return cells;
}

// All whitespace is removed, so a header wrapped over several lines in the PDF text still matches.
QString bare(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); }

} // namespace

TEST(SheetSchema, ColumnsAreListedOnceInSheetOrder)
{
    QStringList headers, sheet;
    // Each column's index must round-trip through columnIndex. The profile group must be exactly
    // the columns from kChainColumnCount on. Decimals must be given only for number columns, and
    // every column must have a workbook width.
    for (int c = 0; c < kSheetColumnCount; ++c) {
        const SheetColumnDefinition &column = sheetColumn(c);
        EXPECT_EQ(columnIndex(column.column), c);
        EXPECT_EQ(column.group == ColumnGroup::Profile, c >= kChainColumnCount) << c;
        EXPECT_EQ(column.text == ColumnText::Number, column.decimals >= 0) << c;
        EXPECT_GT(column.workbookWidth, 0) << c;
        headers << QString::fromUtf8(column.header);
        sheet << QString::fromUtf8(column.sheetHeader);
    }
    // The header sets must be as large as the column count, which rules out any repeated header.
    EXPECT_EQ(QSet<QString>(headers.begin(), headers.end()).size(), kSheetColumnCount);
    EXPECT_EQ(QSet<QString>(sheet.begin(), sheet.end()).size(), kSheetColumnCount);
    EXPECT_EQ(sheetHeaders(true), headers);
    // Without the profile, the headers are only the chain columns, which lead the sheet.
    EXPECT_EQ(sheetHeaders(false), headers.mid(0, kChainColumnCount));
    EXPECT_EQ(workbookHeaders(true), sheet);
    // a value is compared as its cell shows it
    EXPECT_EQ(columnText(SheetColumn::Velocity, 0.795), "0.80");
    EXPECT_DOUBLE_EQ(shownValue(SheetColumn::Runoff, 0.6556), 0.656);
    EXPECT_EQ(columnText(SheetColumn::InnerSize, 32.5), "32.5");
}

// One calculated tree through the command line: its table, workbook and PDF carry the schema's
// columns in the schema's order, each number with its column's decimals.
TEST(SheetSchema, EveryOutputShowsTheSchemasColumnsInOrder)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("sheet.xlsx")), pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    const CliRun run = cli({QStringLiteral("detail"), QStringLiteral(YUSUAN_SOURCE_DIR "/tests/golden/detail/tree.txt"),
                            QStringLiteral("--initial"), QStringLiteral("--xlsx"), xlsx, QStringLiteral("--pdf"), pdf});
    // Exit code 0 or 4 is accepted, and either one must still have written the outputs.
    ASSERT_TRUE(run.code == 0 || run.code == 4) << run.err.toStdString();

    // the command line: the table's headers, then rows of as many cells, numbers to their decimals
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    // The output must have the header line plus at least five data rows, which is as many as the
    // loop reads.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0].split(QLatin1Char('\t')), sheetHeaders(true));
    for (int r = 1; r <= 5; ++r) {
        const QStringList cells = lines[r].split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), kSheetColumnCount) << lines[r].toStdString();
        for (int c = 0; c < kSheetColumnCount; ++c) {
            const int decimals = columnDecimals(c);
            double value = 0;
            if (decimals < 0 || !parseNumber(cells[c], value))
                continue; // empty, or a bound such as "> 1 000"
            // A cell with no decimal point counts as zero decimals.
            const qsizetype point = cells[c].indexOf(QLatin1Char('.'));
            EXPECT_EQ(point < 0 ? 0 : cells[c].size() - point - 1, decimals)
                << sheetColumn(c).header << " " << cells[c].toStdString();
        }
    }

    // the workbook: its header row (after the heading lines) in the sheet's words, then the same cells
    int headerRow = 0;
    // The id header is searched for in the first 40 rows, since heading lines come before the
    // table.
    for (int row = 1; row < 40 && !headerRow; ++row)
        if (workbookRow(xlsx, row).value(0) == QString::fromUtf8(sheetColumn(SheetColumn::Id).sheetHeader))
            headerRow = row;
    ASSERT_GT(headerRow, 0);
    EXPECT_EQ(workbookRow(xlsx, headerRow), workbookHeaders(true));
    const QStringList first = workbookRow(xlsx, headerRow + 1), printed = lines[1].split(QLatin1Char('\t'));
    ASSERT_EQ(first.size(), kSheetColumnCount);
    for (int c = 0; c < kSheetColumnCount; ++c) {
        double value = 0;
        // The workbook stores numbers in full. Each one is formatted to its column's decimals
        // before being compared with the printed text, while text cells must match exactly.
        if (sheetColumn(c).text == ColumnText::Number && parseNumber(first[c], value))
            EXPECT_EQ(formatDigits(columnDecimals(c), value), printed[c]) << sheetColumn(c).header;
        else
            EXPECT_EQ(first[c], printed[c]) << sheetColumn(c).header;
    }

    // the PDF: content order keeps a cell's lines together, so the headers read in sheet order
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The skip comes after the table and workbook checks, so only the PDF part is left out.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed (scripts/install-deps.sh installs it)";
    QProcess p;
    // The -raw option keeps the text in content order, which this check relies on to read the
    // headers.
    p.start(pdftotext, {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = bare(QString::fromUtf8(p.readAllStandardOutput()));
    // The search resumes after each header found, so the headers must appear in sheet order and
    // not merely be present.
    qsizetype at = 0;
    for (const QString &header : sheetHeaders(true)) {
        const qsizetype found = text.indexOf(bare(header), at);
        ASSERT_GE(found, 0) << header.toStdString();
        at = found + bare(header).size();
    }
}

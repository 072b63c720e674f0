// The printed segment sheet keeps every number and id of a row whole: a table too wide for the
// page at the least print size goes on in parts, each beginning with the ids.
#include "print/SegmentSheetDocument.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString pdfText(const QString &pdftotext, const QString &pdf)
{
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    return p.waitForFinished(60000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// A sheet of `columns` columns of wide numbers: too wide for one landscape page at 6 points.
SegmentSheet wideSheet(int columns, int rows)
{
    SegmentSheet sheet;
    sheet.heading.province = QStringLiteral("北京");
    sheet.heading.city = QStringLiteral("北京");
    sheet.program = QStringLiteral("澜禾雨算 2.30");
    sheet.date = QDate(2026, 12, 1);
    for (int c = 0; c < columns; ++c)
        sheet.headers << (c == 0 ? QStringLiteral("管段编号") : QStringLiteral("列%1").arg(c));
    for (int r = 0; r < rows; ++r) {
        QStringList row{QStringLiteral("YS%1-YS%2").arg(101 + r).arg(102 + r)};
        for (int c = 1; c < columns; ++c)
            row << QStringLiteral("%1.%2").arg(100000 + 37 * r + c).arg(1000 + c);
        sheet.rows << row;
    }
    return sheet;
}

} // namespace

TEST(SegmentSheetDocument, ATableTooWideForThePageGoesOnInPartsWithTheIds)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed (scripts/install-deps.sh installs it)";
    const SegmentSheet sheet = wideSheet(29, 4);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
    ASSERT_TRUE(SegmentSheetDocument(sheet).writePdf(pdf));
    const QString text = pdfText(pdftotext, pdf);
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("部分依次打印"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("表格第 2 部分"))) << pages[1].toStdString();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QStringList &row : sheet.rows) {
        QStringList words;
        int parts = 0;
        for (const QString &line : lines) {
            const QStringList lineWords = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (lineWords.isEmpty() || lineWords[0] != row[0])
                continue;
            ++parts;
            words += lineWords.mid(1);
        }
        EXPECT_GE(parts, 2) << row[0].toStdString();
        // every cell whole, once, in the table's order
        EXPECT_EQ(words, row.mid(1)) << row[0].toStdString() << "\n" << text.toStdString();
    }
}

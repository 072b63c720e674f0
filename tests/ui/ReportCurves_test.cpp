// The report on paper and the intensity–duration curves as a user meets them: 工具 > 暴雨强度曲线
// draws the main window's city, unit and log axes switch, the picture is saved; a long report runs
// over pages that are all numbered.
#include "print/ReportDocument.h"
#include "ui/CurveWindow.h"
#include "ui/StormWindow.h"
#include "ui/FitWindow.h"
#include "tests/formula_table_fixture.h"
#include "common/NumberText.h"
#include "ui/MainWindow.h"
#include "tests/ui/window_fixture.h"

#include <QAction>
#include <QAreaSeries>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QImage>
#include <QLineSeries>
#include <QGraphicsSimpleTextItem>
#include <QLogValueAxis>
#include <QSet>
#include <QProcess>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>

namespace {

void pick(QComboBox *box, int row)
{
    ASSERT_GE(row, 0);
    box->showPopup();
    box->view()->setCurrentIndex(box->model()->index(row, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
}

QList<QLineSeries *> curvesOf(QChart *chart)
{
    QList<QLineSeries *> lines;
    for (QAbstractSeries *s : chart->series())
        if (s->type() == QAbstractSeries::SeriesTypeLine)
            lines << static_cast<QLineSeries *>(s);
    return lines;
}

TEST(CurveWindow, DrawsTheMainWindowsCityAndSavesIt)
{
    QTemporaryDir program, home;
    // Each test builds its own window over two fresh temporary folders, so no settings or files
    // carry over from one test to another; whatever the window would show as a message is
    // collected in messages instead.
    RecordingWindow window(program.path(), home.filePath(QStringLiteral("zantero/Yusuan")));
    window.show();
    ASSERT_TRUE(waitUntilStarted(window));
    auto *province = window.findChild<QComboBox *>(QStringLiteral("cbb_Province"));
    const CalculatorPresenter &presenter = window.presenter();

    // Two cities are walked through in turn, and one curve window is opened and closed for each.
    const struct {
        const char *province, *city;
    } cities[] = {{"北京", "北京"}, {"广东", "深圳西部流域"}};
    for (const auto &c : cities) {
        // the city is chosen through the boxes, as a user does
        auto *city = window.findChild<QComboBox *>(QStringLiteral("cbb_City"));
        pick(province, province->findText(QString::fromUtf8(c.province)));
        pick(city, city->findText(QString::fromUtf8(c.city)));
        ASSERT_EQ(presenter.state().city.selectedText(), QString::fromUtf8(c.city));
        // Taken before the curves are opened, so that the check below can show that drawing them
        // leaves the main window's report as it was.
        const QString reportBefore = presenter.state().report;

        window.findChild<QAction *>(QStringLiteral("menu_IntensityCurves"))->trigger();
        auto *curves = window.findChild<CurveWindow *>();
        ASSERT_TRUE(curves);
        ASSERT_TRUE(curves->isVisible());
        // the curves never disturb the main window's calculation
        EXPECT_EQ(presenter.state().report, reportBefore);
        EXPECT_TRUE(window.messages.isEmpty()) << window.messages.join(QLatin1Char('\n')).toStdString();

        // curvesOf keeps only the line series, in the chart's order, so the scatter mark does not
        // shift the indices and 0 to 7 stay the eight return periods.
        QList<QLineSeries *> lines = curvesOf(curves->chart());
        ASSERT_EQ(lines.size(), 8);
        EXPECT_EQ(lines[0]->name(), QStringLiteral("P=1年"));
        EXPECT_EQ(lines[7]->name(), QStringLiteral("P=100年"));
        for (QLineSeries *line : lines)
            EXPECT_EQ(line->count(), 176) << line->name().toStdString();
        // P 5 at t 5, the main window's own inputs, lies on its curve and is marked
        const double q = presenter.record().intensity.lsha;
        // The tolerance is relative to the intensity itself: for q = 200 the first point may
        // differ by at most 2e-7.
        EXPECT_NEAR(lines[3]->at(0).y(), q, 1e-9 * q);
        QScatterSeries *mark = nullptr;
        for (QAbstractSeries *s : curves->chart()->series())
            if (s->type() == QAbstractSeries::SeriesTypeScatter)
                mark = static_cast<QScatterSeries *>(s);
        ASSERT_TRUE(mark);
        // The mark sits at duration 5 on the x axis, at the height of curve 3's first point.
        EXPECT_EQ(mark->at(0), QPointF(5, lines[3]->at(0).y()));

        auto *unit = curves->findChild<QComboBox *>(QStringLiteral("cbb_Unit"));
        unit->setCurrentIndex(2); // mm/h
        lines = curvesOf(curves->chart());
        // After the unit switch the same first point must match the record's mm/h value, so the
        // curves are rebuilt from the same calculation rather than only relabelled.
        EXPECT_NEAR(lines[3]->at(0).y(), presenter.record().intensity.mmH, 1e-9 * q);
        // every return period its own colour
        QSet<QRgb> colours;
        for (QLineSeries *line : lines)
            colours.insert(line->pen().color().rgb());
        // A set keeps each colour only once, so its size equals the number of curves only if no
        // two curves share a pen colour.
        EXPECT_EQ(colours.size(), lines.size());
        curves->findChild<QCheckBox *>(QStringLiteral("chk_LogAxes"))->setChecked(true);
        EXPECT_EQ(curves->chart()->axes(Qt::Vertical).value(0)->type(), QAbstractAxis::AxisTypeLogValue);
        // the duration axis is labelled between its powers of ten, not at 10 and 100 alone
        QStringList labels;
        // Axis labels are found as the chart's simple text items; the check below only asks that
        // the listed durations appear among them.
        for (QGraphicsItem *item : curves->chart()->childItems())
            if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item))
                labels << text->text();
        for (const char *t : {"5", "20", "30", "50"})
            EXPECT_TRUE(labels.contains(QString::fromUtf8(t))) << t << ": " << labels.join(' ').toStdString();
        // Unit and axes go back to the first unit and linear axes before saving, so the picture
        // shows the default view and the next city starts from the same state.
        unit->setCurrentIndex(0);
        curves->findChild<QCheckBox *>(QStringLiteral("chk_LogAxes"))->setChecked(false);

        const QString png = program.filePath(QStringLiteral("curves.png"));
        ASSERT_TRUE(curves->savePng(png));
        const QImage picture(png);
        EXPECT_GE(picture.width(), 600);
        EXPECT_GE(picture.height(), 400);
        // a person looks at these: YUSUAN_KEEP_PICTURES=<folder> keeps a copy
        const QString keep = qEnvironmentVariable("YUSUAN_KEEP_PICTURES");
        if (!keep.isEmpty())
            picture.save(keep + QStringLiteral("/curves-%1.png").arg(QString::fromUtf8(c.city)));
        // Escape hides the window; on the next pass the menu action shows it again and findChild
        // finds it once more.
        QTest::keyClick(curves, Qt::Key_Escape);
        EXPECT_FALSE(curves->isVisible());
    }
}

TEST(ReportDocument, LongReportRunsOverNumberedPages)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Without pdftotext the PDF cannot be read back as text, so the test is skipped rather than
    // failed.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed (scripts/install-deps.sh installs it)";
    QString text;
    // 150 short lines with CRLF endings, each carrying its own number: for i = 3 the line is "第3段
    // 管道流量 = 4.5(L/s)". There are enough of them to need at least three pages.
    for (int i = 1; i <= 150; ++i)
        text += QStringLiteral("第%1段 管道流量 = %2(L/s)\r\n").arg(i).arg(i * 1.5);
    ReportHeader header;
    header.programName = QStringLiteral("澜禾雨算");
    header.version = QStringLiteral("2.30");
    header.date = QDate(2026, 3, 1);
    header.province = QStringLiteral("北京");
    header.city = QStringLiteral("北京");
    const ReportDocument document(header, text);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    ASSERT_TRUE(document.writePdf(pdf));
    QProcess p;
    // -layout keeps each page's lines in place, and "-" sends the text to standard output;
    // pdftotext separates the pages with form feeds, which the split below relies on.
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    // as in the command-line PDF test: spacing dropped, radicals sharing a glyph mapped back
    auto bare = [](QString s) {
        s.replace(QChar(0x2EDA), QChar(0x9875)); // ⻚ 页
        s = s.normalized(QString::NormalizationForm_KC);
        s.remove(QRegularExpression(QStringLiteral("\\s")));
        return s;
    };
    // SkipEmptyParts drops the empty piece after the last form feed; a page left with only
    // whitespace becomes empty under bare, and removeAll drops it as well.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    for (QString &page : pages)
        page = bare(page);
    pages.removeAll(QString());
    const QString out = pages.join(QString());
    ASSERT_GE(pages.size(), 3);
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(pages[i].contains(bare(QStringLiteral("第%1页共%2页").arg(i + 1).arg(pages.size())))) << i;
    EXPECT_TRUE(pages[0].contains(bare(QStringLiteral("日期：2026-03-01"))));
    // The heading is looked for on the second page, so it has to be printed again after the first
    // page and not just once at the top of the document.
    EXPECT_TRUE(pages[1].contains(bare(QStringLiteral("雨水计算书北京-北京"))));
    // every line once, in order, none lost at a page break
    qsizetype at = 0;
    for (int i = 1; i <= 150; ++i) {
        // Each search starts just past the previous find, so the lines must come in order. The
        // trailing "管道流量=" keeps "第1段" from matching inside "第10段".
        const qsizetype found = out.indexOf(bare(QStringLiteral("第%1段管道流量=").arg(i)), at);
        ASSERT_GE(found, 0) << i;
        at = found + 1;
    }
}

} // namespace

TEST(StormWindow, BuildsTheMainWindowsCityStormAndRefusesABadShape)
{
    QTemporaryDir program, home;
    RecordingWindow window(program.path(), home.filePath(QStringLiteral("zantero/Yusuan")));
    window.show();
    ASSERT_TRUE(waitUntilStarted(window));
    const CalculatorPresenter &presenter = window.presenter();
    // Captured before the storm window opens, to show that building the storm leaves the main
    // window's report alone.
    const QString reportBefore = presenter.state().report;

    window.findChild<QAction *>(QStringLiteral("menu_DesignStorm"))->trigger();
    auto *storm = window.findChild<StormWindow *>();
    ASSERT_TRUE(storm);
    ASSERT_TRUE(storm->isVisible());
    EXPECT_EQ(presenter.state().report, reportBefore);
    // the main window's P, 120 minutes in 5-minute steps
    ASSERT_TRUE(storm->outcome().storm.has_value()) << storm->outcome().problem.toStdString();
    auto *table = storm->findChild<QTableWidget *>(QStringLiteral("tbl_Storm"));
    // 120 minutes in 5-minute steps gives 24 rows.
    ASSERT_EQ(table->rowCount(), 24);
    const Hyetograph &h = *storm->outcome().storm;
    // The last row's sixth column must equal the storm's total depth written with three decimals.
    EXPECT_EQ(table->item(23, 5)->text(), formatFixedDecimals(h.totalDepth(), 3));
    auto *bars = qobject_cast<QAreaSeries *>(storm->chart()->series().value(0));
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->upperSeries()->count(), 48); // two corners per step
    EXPECT_TRUE(
        storm->findChild<QLabel *>(QStringLiteral("lbl_StormDescription"))
            ->text()
            .contains(QStringLiteral("芝加哥雨型：重现期 P=%1 年").arg(presenter.input(InputBox::ReturnPeriod))));

    const QString csv = program.filePath(QStringLiteral("storm.csv"));
    ASSERT_TRUE(storm->saveCsv(csv));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved file must match stormCsvFile for the same hyetograph byte for byte.
    EXPECT_EQ(file.readAll(), stormCsvFile(h));

    // a peak ratio outside (0, 1): the reason shown, nothing to save
    auto *ratio = storm->findChild<QLineEdit *>(QStringLiteral("edt_PeakRatio"));
    ratio->setText(QStringLiteral("1.5"));
    // Return applies the new ratio, as a user would do after typing it.
    QTest::keyClick(ratio, Qt::Key_Return);
    EXPECT_FALSE(storm->outcome().storm.has_value());
    EXPECT_TRUE(storm->findChild<QLabel *>(QStringLiteral("lbl_StormDescription"))
                    ->text()
                    .contains(QStringLiteral("雨峰位置系数 r 应大于 0 且小于 1")));
    // Once the shape is refused, saving is disabled and the table is emptied, so nothing from the
    // earlier storm is left on show.
    EXPECT_FALSE(storm->findChild<QPushButton *>(QStringLiteral("btn_SaveCsv"))->isEnabled());
    EXPECT_EQ(table->rowCount(), 0);

    QTest::keyClick(storm, Qt::Key_Escape);
    EXPECT_FALSE(storm->isVisible());
    EXPECT_TRUE(window.messages.isEmpty()) << window.messages.join(QLatin1Char('\n')).toStdString();
}

TEST(FitWindow, FitsAPastedTableAndShowsTheFittedValuesBesideIt)
{
    QTemporaryDir program, home;
    RecordingWindow window(program.path(), home.filePath(QStringLiteral("zantero/Yusuan")));
    window.show();
    ASSERT_TRUE(waitUntilStarted(window));
    window.findChild<QAction *>(QStringLiteral("menu_FormulaFit"))->trigger();
    auto *fit = window.findChild<FitWindow *>();
    ASSERT_TRUE(fit);

    // Beijing's formula tabulated in L/(s·hm²), as a spreadsheet pastes it
    QString table = beijingIntensityTable({2, 5, 10}, {5, 10, 15, 20, 30, 45, 60, 90, 120});
    fit->setTableText(table);
    fit->findChild<QPushButton *>(QStringLiteral("btn_Fit"))->click();
    ASSERT_TRUE(fit->result().general.has_value()) << fit->result().problem.toStdString();
    const QString summary = fit->findChild<QLabel *>(QStringLiteral("lbl_FitSummary"))->text();
    // The fitted parameters appear rounded in the summary text.
    EXPECT_TRUE(summary.contains(QStringLiteral("A1=2001 C=0.811 b=8 n=0.711"))) << summary.toStdString();
    auto *grid = fit->findChild<QTableWidget *>(QStringLiteral("tbl_Fit"));
    ASSERT_EQ(grid->rowCount(), 9);
    ASSERT_EQ(grid->columnCount(), 7);
    EXPECT_EQ(grid->item(0, 0)->text(), "5");
    // Columns 5 and 6 of the last row hold a tabulated value and the fitted one beside it, and
    // they must agree to within 0.001.
    EXPECT_NEAR(grid->item(8, 6)->text().toDouble(), grid->item(8, 5)->text().toDouble(), 0.001);

    // a cell that is no number: the row and column named, nothing shown as a fit
    fit->setTableText(table.replace(QStringLiteral("\n10\t"), QStringLiteral("\n10\tx")));
    fit->findChild<QPushButton *>(QStringLiteral("btn_Fit"))->click();
    EXPECT_FALSE(fit->result().fitted());
    EXPECT_TRUE(
        fit->findChild<QLabel *>(QStringLiteral("lbl_FitSummary"))->text().contains(QStringLiteral("第 3 行第 2 列")));
    // A refused fit also empties the grid, so no earlier fit is left on show beside the bad table.
    EXPECT_EQ(grid->rowCount(), 0);
}

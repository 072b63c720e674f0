// 海绵城市与调蓄计算 as a user meets it: the site's weighted ψ sent into the main window changes the
// report, the design rainfall of a daily series drawn and carried into the volume tabs, refused
// files leaving nothing computed, and the report written to PDF with the project heading.
#include "ui/MainWindow.h"
#include "ui/SpongeWindow.h"
#include "ui/DetailPanel.h"
#include "presenter/DetailedLine.h"
#include "detail/SheetSchema.h"
#include "tests/ui/window_fixture.h"
#include "sponge/SurfaceCoefficients.h"
#include "common/TextFiles.h"

#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QRadioButton>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// A sponge window whose file dialogs the test answers.
class AnsweredSpongeWindow : public SpongeWindow {
public:
    using SpongeWindow::SpongeWindow;
    // The paths the overridden dialog questions answer with. Each test sets them before clicking
    // the button that asks, so no file dialog ever opens.
    QString rainfallPath, pdfPath;

protected:
    // The flag passed in is ignored: every question about a rainfall file is answered with
    // rainfallPath.
    QString askRainfallPath(bool) override { return rainfallPath; }
    QString askPdfPath() override { return pdfPath; }
};

// Writes the bytes under name inside dir and returns the full path. A failed open is recorded as a
// test failure, but the path is still returned, so the step that reads the file fails on its own.
QString writeFile(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile f(path);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot be used in a
    // function that returns a QString.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Scans column 0 for an exact match with name and returns the first matching row. When nothing
// matches, it records a failure and returns 0, so the caller goes on with row 0 instead of
// stopping.
int rowOf(QTableWidget *table, const QString &name)
{
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0)->text() == name)
            return r;
    ADD_FAILURE() << "no row " << name.toStdString();
    return 0;
}

// Column 3 of SG_Surfaces is the area the weighing reads. The row is found by the surface's
// displayed name, not by its position, so reordering the default surfaces does not break the
// tests.
void setArea(QTableWidget *table, const QString &name, const QString &area)
{
    table->item(rowOf(table, name), 3)->setText(area);
}

class SpongeMainWindowTest : public WindowFixture<> {};

TEST_F(SpongeMainWindowTest, WeightedPsiSentToTheMainWindowChangesItsReport)
{
    start();
    ASSERT_TRUE(started);
    // The sponge window is reached the way a user reaches it, through the menu action found by its
    // object name. It is then found as a child of the main window, which is what makes btn_SendPsi
    // reach that main window.
    auto *action = window->findChild<QAction *>(QStringLiteral("menu_SpongeTool"));
    ASSERT_TRUE(action);
    action->trigger();
    auto *sponge = window->findChild<SpongeWindow *>();
    ASSERT_TRUE(sponge);
    EXPECT_TRUE(sponge->isVisible());
    EXPECT_EQ(sponge->windowTitle(), "海绵城市与调蓄计算");

    // roof 1000 m² (ψm 1.0), road 600 m² (0.9), green 400 m² (0.25):
    // ψm = (1000 + 540 + 100) / 2000 = 0.82, ψc = (900 + 540 + 60) / 2000 = 0.75
    auto *table = findControl<QTableWidget>(sponge, "SG_Surfaces");
    setArea(table, QStringLiteral("硬屋面、未铺石子的平屋面、沥青屋面"), QStringLiteral("1000"));
    setArea(table, QStringLiteral("混凝土和沥青路面"), QStringLiteral("600"));
    setArea(table, QStringLiteral("绿地"), QStringLiteral("400"));
    // Weighing reads every row's area. Rows left without an area add nothing to ΣFi, so only the
    // three areas set above count.
    findControl<QPushButton>(sponge, "btn_WeighSite")->click();
    EXPECT_EQ(findControl<QLabel>(sponge, "lbl_SiteResult")->text(),
              "综合雨量径流系数 ψc = 0.750　综合流量径流系数 ψm = 0.820");
    // The report memo shows the working and not just the result: 1000×1.0 + 600×0.9 + 400×0.25 =
    // 1640 over ΣFi = 2000.
    EXPECT_TRUE(findControl<QPlainTextEdit>(sponge, "Memo_Result")
                    ->toPlainText()
                    .contains("综合流量径流系数 ψm = Σ(Fi·ψmi) / ΣFi = 1640 / 2000 = 0.820"));
    // ψc goes on to the volume method
    EXPECT_EQ(sponge->presenter().state().volumeTexts[0].value(1), "0.750");

    // The report is captured before sending, so the test can show that sending re-ran the main
    // calculation rather than only filling the runoff box.
    const QString before = window->presenter().state().report;
    ASSERT_FALSE(before.contains("综合径流系数 ψ = 0.82"));
    auto *send = findControl<QPushButton>(sponge, "btn_SendPsi");
    // Checked before clicking, so the test only presses what a user could see.
    ASSERT_TRUE(send->isVisible());
    send->click();
    // Sending carries the flow coefficient ψm (0.820), not the volume coefficient ψc. The edit box
    // and the presenter's input both hold the same three-decimal text.
    EXPECT_EQ(findControl<QLineEdit>(window.get(), "EditRunoffCoefficient")->text(), "0.820");
    EXPECT_EQ(window->presenter().input(InputBox::RunoffCoefficient), "0.820");
    const QString after = window->presenter().state().report;
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.contains("综合径流系数 ψ = 0.82")) << after.toStdString();
}

// ψm into one segment of the detailed sheet: that segment alone changes, as an edit the user can
// take back; a segment deleted meanwhile is named, and nothing else is touched.
TEST_F(SpongeMainWindowTest, WeightedPsiSentToASegmentChangesThatSegmentOnly)
{
    start();
    ASSERT_TRUE(started);
    // RadioButton4 switches the main window to the detailed outdoor sheet, which is where the
    // DetailPanel with its DetailedLine lives.
    findControl<QRadioButton>(window.get(), "RadioButton4")->click(); // 室外详算
    auto *panel = window->findChild<DetailPanel *>("DetailPanel");
    ASSERT_TRUE(panel);
    DetailedLine &line = panel->line();
    // Two segments, 40 and 60 long and both at ψ 0.65, are added straight through DetailedLine,
    // without its dialog. Each must be accepted for the rest of the test to mean anything.
    for (const char *length : {"40", "60"}) {
        SegmentForm f = line.addForm();
        f.length = QString::fromUtf8(length);
        f.runoff = "0.65";
        ASSERT_TRUE(line.confirmSegment(SegmentDialogMode::Add, 0, f).accepted);
    }
    // The segments were added behind the panel's back, so its grid is refreshed to show them
    // before the sponge window lists them.
    panel->refresh();

    window->findChild<QAction *>(QStringLiteral("menu_SpongeTool"))->trigger();
    auto *sponge = window->findChild<SpongeWindow *>();
    ASSERT_TRUE(sponge);
    auto *table = findControl<QTableWidget>(sponge, "SG_Surfaces");
    setArea(table, QStringLiteral("硬屋面、未铺石子的平屋面、沥青屋面"), QStringLiteral("1000"));
    setArea(table, QStringLiteral("混凝土和沥青路面"), QStringLiteral("600"));
    setArea(table, QStringLiteral("绿地"), QStringLiteral("400"));
    // cbx_Segment offers the sheet's segments. With two added it has two entries, and index 1
    // picks the second (60) one.
    auto *segments = findControl<QComboBox>(sponge, "cbx_Segment");
    ASSERT_TRUE(segments->isVisible());
    ASSERT_EQ(segments->count(), 2);
    segments->setCurrentIndex(1);
    // The chosen segment's displayed name is kept, because the later refusal must quote it word
    // for word.
    const QString second = segments->currentText();
    findControl<QPushButton>(sponge, "btn_SendPsiSegment")->click();
    // An empty lbl_Problem is how an accepted send shows itself.
    EXPECT_TRUE(findControl<QLabel>(sponge, "lbl_Problem")->text().isEmpty());
    // Segment 0 keeps 0.65 and only the chosen one takes ψm 0.82. This is how the test shows the
    // send touches one segment.
    EXPECT_EQ(line.segments()[0].runoffCoefficient, 0.65);
    EXPECT_EQ(line.segments()[1].runoffCoefficient, 0.82);
    auto *grid = window->findChild<QTableWidget *>("SG_DetailCalc");
    ASSERT_EQ(grid->rowCount(), 2);
    // The detailed grid shows the new coefficient with three decimals in the Runoff column of row
    // 1.
    EXPECT_EQ(grid->item(1, columnIndex(SheetColumn::Runoff))->text(), "0.820");
    // A single undo brings back 0.65, so the send was recorded as one undoable edit on the line.
    ASSERT_TRUE(line.undo());
    EXPECT_EQ(line.segments()[1].runoffCoefficient, 0.65);

    // the chosen segment deleted behind the window's back: named, nothing changed
    line.deleteSegment(2);
    findControl<QPushButton>(sponge, "btn_SendPsiSegment")->click();
    EXPECT_EQ(findControl<QLabel>(sponge, "lbl_Problem")->text(),
              "出错：管段“" + second + "”已不在室外详算表中，请重新选择");
    EXPECT_EQ(line.segments()[0].runoffCoefficient, 0.65);
    EXPECT_EQ(segments->count(), 1);
}

class SpongeWindowTest : public ::testing::Test {
protected:
    // Three temporary folders are used: the program folder and the user folder the window is built
    // on, and a separate folder for input files and the PDF. Saved tables therefore land in the
    // user folder, where the table test looks for them.
    void SetUp() override
    {
        // Asserting here stops the test before a window is built on a folder that could not be
        // created.
        ASSERT_TRUE(program.isValid() && user.isValid() && files.isValid());
        window = std::make_unique<AnsweredSpongeWindow>(program.path(), user.path());
        window->show();
    }
    // Memo_Result holds the computed report. lbl_Problem holds the single line of warning or
    // error, prefixed 警告 or 出错.
    QString report() { return findControl<QPlainTextEdit>(window.get(), "Memo_Result")->toPlainText(); }
    QString problem() { return findControl<QLabel>(window.get(), "lbl_Problem")->text(); }

    QTemporaryDir program, user, files;
    std::unique_ptr<AnsweredSpongeWindow> window;
};

// Kept, sorted: 3, 4, 5, 5, 6, 8, 10, 12, 20, 27 mm (Σ 100); 75 % lies between α(10) = 71 % and
// α(12) = 77 %: H = 10 + 4/6 × 2 = 11.3 mm.
const QByteArray kHandSeries = "日期,降雨量mm\n2020-06-01,3\n2020-06-02,0\n2020-06-03,4\n2020-06-04,5\n"
                               "2020-06-05,1.2\n2020-06-06,5\n2020-06-07,6\n2020-06-08,2.0\n2020-06-09,8\n"
                               "2020-06-10,10\n2020-06-11,12\n2020-06-12,20\n2020-06-13,27\n";

TEST_F(SpongeWindowTest, DesignRainfallIsDrawnAndCarriedIntoTheVolumes)
{
    // The tab is chosen first, so the capture-depth controls the test looks up by name are on the
    // visible page.
    window->tabs()->setCurrentIndex(int(SpongeTab::CaptureDepth));
    window->rainfallPath = writeFile(files, "daily.csv", kHandSeries);
    findControl<QPushButton>(window.get(), "btn_LoadDaily")->click();
    // The 11.3 worked out above is printed with one decimal.
    EXPECT_TRUE(report().contains("年径流总量控制率 75% 对应的设计降雨量 H = 11.3 mm")) << report().toStdString();
    // All 13 dated rows count as days, including the dry ones and those under 2 mm that are not
    // kept, and a record that short draws a warning but is still computed.
    EXPECT_TRUE(problem().startsWith("警告：资料只有 13 天")) << problem().toStdString();
    auto *chart = findControl<QChartView>(window.get(), "chart_Capture");
    // each depth label names its grid line: whole-number ticks from 0
    const auto *depthAxis = qobject_cast<QValueAxis *>(chart->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(depthAxis);
    EXPECT_EQ(depthAxis->min(), 0);
    // For each label to sit on a grid line, max / (tickCount − 1) must be whole. For example, a
    // maximum of 28 with 5 ticks gives steps of 7.
    const double tick = depthAxis->max() / (depthAxis->tickCount() - 1);
    EXPECT_EQ(tick, std::round(tick)) << depthAxis->max() << " / " << depthAxis->tickCount() - 1;
    // 27 × 0.99 = 26.73, so the axis must reach at least the depth where the curve reaches 99 %.
    EXPECT_GE(depthAxis->max(), 27 * 0.99) << "the curve's part up to 99 %";
    const auto series = chart->chart()->series();
    // Two series are expected: series 0 is the capture curve and series 1 is the scatter point for
    // the chosen rate.
    ASSERT_EQ(series.size(), 2);
    const auto *curve = qobject_cast<QLineSeries *>(series[0]);
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->count(), 10); // (0, 0) and nine distinct depths
    // Index 6 counts (0, 0), then 3, 4, 5, 6, 8, and lands on 10 mm at α = 71 %.
    EXPECT_EQ(curve->at(6), QPointF(10, 71));
    const auto *target = qobject_cast<QScatterSeries *>(series[1]);
    ASSERT_EQ(target->count(), 1);
    // The point keeps the unrounded depth, 10 + 4/6 × 2 = 34/3 ≈ 11.333; only the report rounds it
    // to 11.3.
    EXPECT_NEAR(target->at(0).x(), 34.0 / 3, 1e-9);
    EXPECT_NEAR(target->at(0).y(), 75, 1e-9);

    // another rate, and the inverse
    findControl<QLineEdit>(window.get(), "edt_Rate")->setText("85");
    findControl<QLineEdit>(window.get(), "edt_Depth")->setText("15");
    // One click answers both directions, rate to depth and depth to rate. With each day capped at
    // 20 mm, α(20) = 3+4+5+5+6+8+10+12+20+20 = 93 %. So 85 % gives H = 12 + (85 − 77)/(93 − 77) ×
    // 8 = 16.0, and 15 mm gives α = 77 + 3/8 × 16 = 83.0 %.
    findControl<QPushButton>(window.get(), "btn_FindDepth")->click();
    EXPECT_TRUE(report().contains("年径流总量控制率 85% 对应的设计降雨量 H = 16.0 mm"));
    EXPECT_TRUE(report().contains("设计降雨量 15 mm 对应的年径流总量控制率 α = 83.0%"));

    // H goes into the volume method: V = 10 × 16 × 0.75 × 2 = 240
    window->tabs()->setCurrentIndex(int(SpongeTab::CaptureVolume));
    QWidget *tab = window->tabs()->currentWidget();
    // The volume tab takes the latest design rainfall, 16.0 from the 85 % rate, not the 11.3 of
    // the first load.
    EXPECT_EQ(findControl<QLineEdit>(tab, "edt_H")->text(), "16.0");
    findControl<QPushButton>(tab, "btn_Calc")->click();
    // Only H came from the capture tab. The other factors are the volume tab's preset values.
    EXPECT_TRUE(report().contains("V = 10 × 16 × 0.75 × 2 = 240.00 m³")) << report().toStdString();

    // a target the curve cannot take: refused, the last result stays in its tab
    window->tabs()->setCurrentIndex(int(SpongeTab::CaptureDepth));
    findControl<QLineEdit>(window.get(), "edt_Rate")->setText("100");
    findControl<QPushButton>(window.get(), "btn_FindDepth")->click();
    // The rate must lie strictly between 0 and 100, so 100 is refused and the message repeats the
    // value given.
    EXPECT_EQ(problem(), "出错：年径流总量控制率须大于 0 且小于 100%：100%");
}

TEST_F(SpongeWindowTest, RefusedSeriesLeavesNothingComputed)
{
    window->tabs()->setCurrentIndex(int(SpongeTab::CaptureDepth));
    window->rainfallPath = writeFile(files, "daily.csv", kHandSeries);
    // A good load comes first, so there is a result for the refused file to clear.
    findControl<QPushButton>(window.get(), "btn_LoadDaily")->click();
    ASSERT_FALSE(report().isEmpty());
    // Both rows carry the same date and the file has no header line. The duplicate is reported
    // with both row numbers, counted from 1.
    window->rainfallPath = writeFile(files, "bad.csv", "2020-06-01,3\n2020-06-01,4\n");
    findControl<QPushButton>(window.get(), "btn_LoadDaily")->click();
    EXPECT_TRUE(problem().endsWith("日期 2020-06-01 重复（第 1、2 行）")) << problem().toStdString();
    // A refused file clears everything: the report, the curve's points and the file label. No
    // earlier result is left showing against a file that was not taken.
    EXPECT_TRUE(report().isEmpty());
    EXPECT_EQ(qobject_cast<QLineSeries *>(findControl<QChartView>(window.get(), "chart_Capture")->chart()->series()[0])
                  ->count(),
              0);
    EXPECT_EQ(findControl<QLabel>(window.get(), "lbl_RainfallFile")->text(), "（未载入）");
}

TEST_F(SpongeWindowTest, VolumeTabsRefuseNamedInputsAndWarn)
{
    window->tabs()->setCurrentIndex(int(SpongeTab::StorageTank));
    QWidget *tab = window->tabs()->currentWidget();
    // Only D is changed, and every other box keeps its preset. That gives 10 × 10 × 2 × 0.9 × 1.2
    // = 216, and an emptying time of 216 / 36 = 6 h, since 3.6 × 20 × 0.5 = 36.
    findControl<QLineEdit>(tab, "edt_D")->setText("10");
    findControl<QPushButton>(tab, "btn_Calc")->click();
    EXPECT_TRUE(report().contains("V = 10 × 10 × 2 × 0.9 × 1.2 = 216.00 m³"));
    EXPECT_TRUE(report().contains("t = 216.00 / (3.6 × 20 × 0.5) = 6.00 h"));
    // An out-of-range D draws a 警告 but is still computed. Only an 出错 stops the calculation.
    EXPECT_TRUE(problem().startsWith("警告：调蓄量 D = 10 mm 超出")) << problem().toStdString();

    findControl<QLineEdit>(tab, "edt_psi")->setText("1.5");
    findControl<QPushButton>(tab, "btn_Calc")->click();
    // Ψ must lie within 0 to 1, so 1.5 is refused and named in the message.
    EXPECT_EQ(problem(), "出错：径流系数 Ψ 须在 0～1 之间：1.5");
    // Focus goes back to the refused box. A window that is not active cannot take focus, so in
    // that case only the message is checked.
    EXPECT_TRUE(findControl<QLineEdit>(tab, "edt_psi")->hasFocus() || !window->isActiveWindow());
}

TEST_F(SpongeWindowTest, SavedTableIsReadBackAndReportGoesToPdf)
{
    auto *table = findControl<QTableWidget>(window.get(), "SG_Surfaces");
    // Column 1 is the first of the surface's two coefficients. The saved line below shows it in
    // the first field after the name, ahead of the unchanged 0.4.
    table->item(rowOf(table, QStringLiteral("透水铺装")), 1)->setText("0.25");
    findControl<QPushButton>(window.get(), "btn_SaveTable")->click();
    // The table is saved under a fixed name in the user folder, not in the program folder.
    const QString saved = QDir(user.path()).filePath(QStringLiteral("下垫面径流系数.txt"));
    ASSERT_TRUE(QFile::exists(saved)) << problem().toStdString();
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // a new table file is GBK with CR LF, as the custom formula file
    EXPECT_TRUE(fromGbk(bytes).contains("\r\n透水铺装|0.25|0.4|\r\n")) << bytes.toStdString();
    // Parsing the saved lines gives back exactly as many surfaces as the defaults, so saving
    // neither drops nor adds a row.
    EXPECT_EQ(SurfaceTableFile::fromLines(fromGbk(bytes).split("\r\n")).surfaces.size(), defaultSurfaceTypes().size());
    // A second window on the same folders reads the saved table when it is built, which shows the
    // edit survives a reopening.
    AnsweredSpongeWindow reopened(program.path(), user.path());
    auto *reread = findControl<QTableWidget>(&reopened, "SG_Surfaces");
    EXPECT_EQ(reread->item(rowOf(reread, QStringLiteral("透水铺装")), 1)->text(), "0.25");

    setArea(table, QStringLiteral("绿地"), QStringLiteral("100"));
    // The project heading is set before export, so the PDF is written with it.
    window->setProjectHeading(
        {QStringLiteral("某小区"), QStringLiteral("张三"), QString(), QStringLiteral("2026-12-01")});
    findControl<QPushButton>(window.get(), "btn_WeighSite")->click();
    window->pdfPath = files.filePath("sponge.pdf");
    findControl<QPushButton>(window.get(), "btn_ExportPdf")->click();
    QFile pdf(window->pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << problem().toStdString();
    // Only the PDF signature is checked, not what the pages hold.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

} // namespace

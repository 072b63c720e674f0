// The segment panel of the detailed mode as a user drives it: toolbar, dialog, 初算/复算, F11.
#include "ui/DetailPanel.h"
#include "ui/MainWindow.h"
#include "tests/ui/window_fixture.h"
#include "ui/SegmentDialog.h"
#include "ui/BranchProfileWindow.h"
#include "ui/WindowPlacement.h"
#include "print/SegmentSheetDocument.h"
#include "common/TextFiles.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Screenshots for a person to look at, when YUSUAN_SCREENSHOTS names a folder.
void snapshot(QWidget *w, const char *name)
{
    const QString folder = qEnvironmentVariable("YUSUAN_SCREENSHOTS");
    if (!folder.isEmpty())
        w->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// A started window switched to the detailed mode, with its table and panel.
struct DetailedWindow {
    QTemporaryDir program, home;
    RecordingWindow window{program.path(), home.filePath("user")};
    QTableWidget *grid = nullptr;
    DetailPanel *panel = nullptr;

    bool open()
    {
        window.resize(1100, 760);
        window.show();
        if (!waitUntilStarted(window))
            return false;
        window.findChild<QRadioButton *>("RadioButton4")->click();
        grid = window.findChild<QTableWidget *>("SG_DetailCalc");
        panel = window.findChild<DetailPanel *>("DetailPanel");
        return grid && panel;
    }
};

} // namespace

TEST(DetailPanelWindow, ChainTypedInTheDialogIsCalculatedAndShown)
{
    DetailedWindow w;
    ASSERT_TRUE(w.open());
    RecordingWindow &window = w.window;
    QTableWidget *grid = w.grid;
    DetailPanel *panel = w.panel;
    window.findChild<QPushButton *>("btn_XiangSuan1")->click();
    SegmentDialog *dialog = panel->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "添加数据");
    EXPECT_FALSE(dialog->rowShown(SegmentField::Size)); // add mode: the calculation chooses the size

    const struct {
        const char *material, *length;
    } segments[] = {{"钢筋混凝土管", "120"}, {"钢筋混凝土管", "80"}, {"矩形明沟", "60"}};
    for (const auto &s : segments) {
        QComboBox *material = dialog->materialBox();
        material->setCurrentIndex(material->findText(QString::fromUtf8(s.material)));
        dialog->field(SegmentField::Length)->setText(QString::fromUtf8(s.length));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    }
    EXPECT_TRUE(dialog->rowShown(SegmentField::Width));
    EXPECT_FALSE(dialog->rowShown(SegmentField::Depth));
    snapshot(dialog, "segment-dialog");
    dialog->field(SegmentField::Length)->setText("1..2");
    dialog->confirm();
    EXPECT_EQ(dialog->lastBalloon(), "出错：[管段长度]数值有误，请检查！");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(2, 0)->text(), "3-4");
    EXPECT_EQ(grid->item(2, 13)->text(), "矩形明沟 n=0.013");
    dialog->close();

    window.findChild<QPushButton *>("btn_XiangSuan4")->click(); // 初  算
    EXPECT_TRUE(window.messages.isEmpty()) << window.messages.join("|").toStdString();
    EXPECT_FALSE(grid->item(0, 14)->text().isEmpty());
    EXPECT_FALSE(grid->item(2, 15)->text().isEmpty());
    EXPECT_EQ(window.findChild<QLineEdit *>("edt_TotalPipeLength")->text(), "260.00");
    EXPECT_EQ(window.findChild<QLineEdit *>("edt_TotalAreaNum")->text(), "0.3000");
    window.findChild<QPushButton *>("btn_XiangSuan6")->click(); // 复  算
    EXPECT_TRUE(window.messages.isEmpty()) << window.messages.join("|").toStdString();
    snapshot(&window, "main-window-detail");

    // 复制 (Ctrl+C, shown in the menu): the selected rows, or all, with the header row
    QAction *copy = panel->contextMenu()->findChild<QAction *>("mni_Copy");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text(), "复制");
    EXPECT_EQ(copy->shortcut(), QKeySequence(QKeySequence::Copy));
    auto rowText = [grid](int r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (!grid->isColumnHidden(c)) // a plain line copies what it shows
                cells << grid->item(r, c)->text();
        return cells.join('\t');
    };
    const QString header = panel->line().grid().row(0).join('\t');
    grid->clearSelection();
    grid->selectRow(2);
    grid->selectionModel()->select(grid->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), header + "\n" + rowText(0) + "\n" + rowText(2) + "\n");
    grid->clearSelection();
    copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              header + "\n" + rowText(0) + "\n" + rowText(1) + "\n" + rowText(2) + "\n");
    // spreadsheets take the HTML table: ids stay text, so "1-2" is no date
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied && copied->hasHtml());
    EXPECT_EQ(copied->html(), panel->line().copyHtml({}));
    EXPECT_TRUE(copied->html().contains("'\\@';\">1-2</td>"));
    for (int c = 0; c < grid->columnCount(); ++c)
        EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), sheetHeaders(true)[c]);

    // 撤销 and 重做 take an edit back and make it again
    const QString lengthBefore = grid->item(1, columnIndex(SheetColumn::Length))->text();
    grid->setCurrentCell(1, 0);
    panel->moveUp();
    EXPECT_NE(grid->item(1, columnIndex(SheetColumn::Length))->text(), lengthBefore);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(grid->item(1, columnIndex(SheetColumn::Length))->text(), lengthBefore);
    QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_NE(grid->item(1, columnIndex(SheetColumn::Length))->text(), lengthBefore);
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    window.findChild<QPushButton *>("btn_XiangSuan6")->click(); // 复  算: the results belong to the rows again

    // modify reads the row back, with the size row
    grid->setCurrentCell(0, 0);
    panel->openDialog(SegmentDialogMode::Modify);
    ASSERT_TRUE(panel->dialog());
    EXPECT_EQ(panel->dialog()->windowTitle(), "修改数据");
    EXPECT_TRUE(panel->dialog()->rowShown(SegmentField::Size));
    EXPECT_EQ(panel->dialog()->sizeBox()->currentText(), grid->item(0, 14)->text());
    panel->dialog()->close();

    // F11 in the table opens the table window; F11 again puts the panel back where it was
    QWidget *home0 = grid->parentWidget()->parentWidget();
    const QRect place = grid->parentWidget()->geometry();
    bool wasAway = false;
    QTimer::singleShot(200, [&] {
        QWidget *top = grid->window();
        wasAway = top != &window && top->windowTitle() == "室外详算";
        snapshot(top, "table-window");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F11);
    });
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F11);
    EXPECT_TRUE(wasAway);
    EXPECT_EQ(grid->parentWidget()->parentWidget(), home0);
    EXPECT_EQ(grid->parentWidget()->geometry(), place);
}

namespace {

// A started window in the detailed mode with a calculated line of two pipes.
struct CalculatedLine : DetailedWindow {
    bool start()
    {
        if (!open())
            return false;
        DetailedLine &line = panel->line();
        for (const char *length : {"120", "80"}) {
            SegmentForm f = line.addForm();
            f.material = int(window.presenter().state().pipes.items.indexOf("钢筋混凝土管"));
            f.length = QString::fromUtf8(length);
            if (!line.confirmSegment(SegmentDialogMode::Add, 0, f).accepted)
                return false;
        }
        panel->refresh();
        window.findChild<QPushButton *>("btn_XiangSuan4")->click(); // 初  算
        return window.messages.isEmpty() && line.resultsCurrent();
    }
};

} // namespace

TEST(DetailPanelWindow, ResultsGoGreyTheMomentAnInputChangesAndNoOutputTakesThem)
{
    CalculatedLine w;
    ASSERT_TRUE(w.start()) << w.window.messages.join("|").toStdString();
    auto *status = w.window.findChild<QLabel *>("SegmentStatus");
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isHidden());
    const QColor normal = w.grid->item(0, 7)->foreground().color();

    auto *inletTime = w.window.findChild<QLineEdit *>("EditStormTime"); // t1 in this mode
    inletTime->setFocus();
    inletTime->selectAll();
    QTest::keyClicks(inletTime, "12");
    EXPECT_EQ(status->text(), "结果已过期，请重新计算");
    EXPECT_FALSE(status->isHidden());
    EXPECT_NE(w.grid->item(0, 7)->foreground().color(), normal); // 暴雨强度 greyed
    EXPECT_EQ(w.grid->item(0, 1)->foreground().color(), normal); // the length is an input
    snapshot(&w.window, "detail-out-of-date");

    w.window.messages.clear();
    w.window.findChild<QPushButton *>("btn_XiangSuan5")->click(); // 输出结果
    EXPECT_EQ(w.window.messages, QStringList{"提示: 结果已过期，请重新计算"});

    w.window.findChild<QPushButton *>("btn_XiangSuan6")->click(); // 复  算
    EXPECT_TRUE(w.panel->line().resultsCurrent());
    EXPECT_EQ(w.grid->item(0, 7)->foreground().color(), normal);
    EXPECT_EQ(w.grid->item(0, 5)->text(), "12.00"); // computed with the t1 on screen
}

TEST(DetailPanelWindow, FailingChecksAreMarkedAndSummed)
{
    CalculatedLine w;
    ASSERT_TRUE(w.start()) << w.window.messages.join("|").toStdString();
    // the second pipe one size smaller than the first: 复算 overloads it and breaks the order
    DetailedLine &line = w.panel->line();
    SegmentForm m = line.modifyForm(2);
    ASSERT_GT(m.size, 0);
    m.size -= 1;
    ASSERT_TRUE(line.confirmSegment(SegmentDialogMode::Modify, 2, m).accepted);
    SegmentForm first = line.modifyForm(1);
    first.size += 1;
    ASSERT_TRUE(line.confirmSegment(SegmentDialogMode::Modify, 1, first).accepted);
    w.window.findChild<QPushButton *>("btn_XiangSuan6")->click(); // 复  算
    ASSERT_FALSE(line.checks().isEmpty());
    auto *status = w.window.findChild<QLabel *>("SegmentStatus");
    EXPECT_EQ(status->text(), checkSummary(line.checks()));
    EXPECT_TRUE(status->toolTip().contains("小于上游管段“1-2”的管径"));
    EXPECT_EQ(w.grid->item(1, 14)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(w.grid->item(0, 14)->foreground().color(), w.grid->item(0, 1)->foreground().color());
    snapshot(&w.window, "detail-checks");

    // at the window's least width the totals stay whole; the status line gives way
    w.window.resize(w.window.minimumSize());
    QTest::qWait(0);
    for (const char *name : {"edt_TotalPipeLength", "edt_TotalAreaNum"}) {
        auto *total = w.window.findChild<QLineEdit *>(name);
        EXPECT_GE(total->width(), total->fontMetrics().horizontalAdvance(total->text()) + 8) << name;
    }
    EXPECT_EQ(status->text(), checkSummary(line.checks())) << "the whole text, shown cut if need be";
}

TEST(DetailPanelWindow, QuittingWithUnsavedWorkAsksAndCancelKeepsEverything)
{
    CalculatedLine w;
    ASSERT_TRUE(w.start()) << w.window.messages.join("|").toStdString();
    EXPECT_TRUE(w.window.isWindowModified());
    const QString caption = w.window.presenter().state().windowCaption;
    EXPECT_EQ(w.window.windowTitle(), "未命名[*] - " + caption);

    w.window.saveAnswer = RecordingWindow::SaveAnswer::Cancel;
    EXPECT_FALSE(w.window.close());
    EXPECT_EQ(w.window.saveQuestions, 1);
    EXPECT_TRUE(w.window.isVisible());
    EXPECT_EQ(w.grid->rowCount(), 2);
    EXPECT_EQ(w.grid->item(1, 1)->text(), "80.00");

    // 保存 with a file chosen: saved, named in the title, then the window closes
    w.window.saveAnswer = RecordingWindow::SaveAnswer::Save;
    w.window.dataSavePath = w.home.filePath("管网");
    EXPECT_TRUE(w.window.close());
    EXPECT_EQ(w.window.saveQuestions, 2);
    EXPECT_TRUE(QFile::exists(w.home.filePath("管网.txt")));
    EXPECT_FALSE(w.window.isWindowModified());
    EXPECT_EQ(w.window.windowTitle(), "管网.txt[*] - " + caption);
    EXPECT_EQ(w.window.presenter().state().recentDataFiles.value(0),
              QFileInfo(w.home.filePath("管网.txt")).absoluteFilePath());
}

// 打印计算书 and 导出PDF in the detailed mode are the segment table's: before a calculation they
// ask for one, as 输出结果 does, not for the other modes' report.
TEST(DetailPanelWindow, PrintAndPdfInTheDetailedModeAskForTheTable)
{
    DetailedWindow w;
    ASSERT_TRUE(w.open());
    RecordingWindow &window = w.window;
    for (const char *name : {"menu_PrintReport", "menu_ExportPdf"}) {
        auto *action = window.findChild<QAction *>(name);
        ASSERT_TRUE(action) << name;
        window.messages.clear();
        action->trigger();
        EXPECT_EQ(window.messages, QStringList{"提示: 请先计算，然后再输出结果！"}) << name;
    }
}

TEST(DetailPanelWindow, TreeTypedInTheDialogShowsTheProfileColumnsAndTheDrawing)
{
    DetailedWindow w;
    ASSERT_TRUE(w.open());
    RecordingWindow &window = w.window;
    QTableWidget *grid = w.grid;
    DetailPanel *panel = w.panel;
    ASSERT_EQ(grid->columnCount(), kSheetColumnCount);
    EXPECT_EQ(grid->horizontalHeaderItem(kChainColumnCount)->text(), "上端地面标高m");
    EXPECT_TRUE(grid->isColumnHidden(kChainColumnCount)); // a plain line reads as it always did

    window.findChild<QPushButton *>("btn_XiangSuan1")->click();
    SegmentDialog *dialog = panel->dialog();
    ASSERT_TRUE(dialog);
    // two branches into Y3, then Y3 to the outfall Y4
    const struct {
        const char *up, *down, *groundUp, *groundDown;
    } tree[] = {{"Y1", "Y3", "10.2", "9.9"}, {"X1", "Y3", "10.1", "9.9"}, {"Y3", "Y4", "9.9", "9.6"}};
    for (const auto &t : tree) {
        dialog->field(SegmentField::Length)->setText("50");
        dialog->field(SegmentField::UpstreamNode)->setText(t.up);
        dialog->field(SegmentField::DownstreamNode)->setText(t.down);
        dialog->field(SegmentField::UpstreamGround)->setText(t.groundUp);
        dialog->field(SegmentField::DownstreamGround)->setText(t.groundDown);
        dialog->confirm();
        EXPECT_TRUE(dialog->lastBalloon().isEmpty()) << dialog->lastBalloon().toStdString();
    }
    dialog->field(SegmentField::UpstreamGround)->setText("9.9.");
    dialog->confirm();
    EXPECT_EQ(dialog->lastBalloon(), "出错：[上游地面标高]数值有误，请检查！");
    snapshot(dialog, "segment-dialog-tree");
    dialog->close();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_FALSE(grid->isColumnHidden(kChainColumnCount));
    EXPECT_EQ(grid->item(1, 0)->text(), "X1-Y3");
    EXPECT_EQ(grid->item(1, kChainColumnCount)->text(), "10.100");

    window.findChild<QPushButton *>("btn_XiangSuan4")->click(); // 初  算
    EXPECT_TRUE(window.messages.isEmpty()) << window.messages.join("|").toStdString();
    for (int r = 0; r < 3; ++r)
        EXPECT_FALSE(grid->item(r, kChainColumnCount + 2)->text().isEmpty()) << r; // inverts
    snapshot(&window, "main-window-tree");

    panel->showProfile();
    BranchProfileWindow *profile = panel->profileWindow();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->branchBox()->count(), 4); // the main line and each segment
    EXPECT_EQ(profile->view()->branch().title, "纵断面示意：Y1-Y3 至出水口 Y4");
    ASSERT_EQ(profile->view()->branch().spans.size(), 2u);
    profile->branchBox()->setCurrentIndex(2); // from X1-Y3
    EXPECT_EQ(profile->view()->branch().manholes.front().node, "X1");
    snapshot(profile, "branch-profile");
    // the drawing saved as SVG and as PNG, the manholes named in both
    QTemporaryDir pictures;
    QString error;
    const QString svg = pictures.filePath("profile.svg"), png = pictures.filePath("profile.png");
    ASSERT_TRUE(saveBranchProfilePicture(profile->view()->branch(), profile->view()->font(), profile->view()->size(),
                                         svg, &error))
        << error.toStdString();
    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QString svgText = QString::fromUtf8(svgFile.readAll());
    EXPECT_TRUE(svgText.contains("<svg"));
    // the band's names: an SVG text span holds one font's run, so "桩号m" is two spans
    for (const char *node : {"X1", "Y3", "Y4", "井号", "桩号", "埋深"})
        EXPECT_TRUE(svgText.contains(QString::fromUtf8(node))) << node;
    ASSERT_TRUE(saveBranchProfilePicture(profile->view()->branch(), profile->view()->font(), profile->view()->size(),
                                         png, &error));
    const QImage saved(png);
    EXPECT_EQ(saved.size(), profile->view()->size() * 2);
    EXPECT_FALSE(saveBranchProfilePicture(profile->view()->branch(), profile->view()->font(), profile->view()->size(),
                                          pictures.filePath("no-folder/profile.png"), &error));
    EXPECT_FALSE(error.isEmpty());
    // closed and opened again: the size the user gave it, not the first one
    profile->resize(900, 560);
    const QSize chosen = profile->size();
    profile->close();
    panel->showProfile();
    ASSERT_EQ(panel->profileWindow(), profile);
    EXPECT_EQ(profile->size(), chosen);
    EXPECT_EQ(profile->view()->branch().manholes.front().node, "X1"); // the branch chosen before
    // and in the next session: the size is kept in options.ini
    const QString settings = w.home.filePath("user/options.ini");
    EXPECT_EQ(readWindowSize(settings, "PROFILEWINDOW"), std::optional<QSize>(chosen));
    EXPECT_EQ(BranchProfileWindow(panel->line(), settings, &window).size(), chosen);
    profile->close();

    // saved, cleared and loaded again: the same columns come back after the automatic 复算
    const QString folder = qEnvironmentVariable("YUSUAN_SCREENSHOTS", w.home.path());
    const QString data = QDir(folder).filePath("tree.txt");
    ASSERT_TRUE(panel->line().saveData(data));
    const QString inverts = grid->item(2, kChainColumnCount + 3)->text();
    panel->line().clearAll();
    panel->refresh();
    EXPECT_TRUE(grid->isColumnHidden(kChainColumnCount));
    ASSERT_TRUE(panel->line().loadData(data));
    panel->refresh();
    EXPECT_FALSE(grid->isColumnHidden(kChainColumnCount));
    EXPECT_EQ(grid->item(2, kChainColumnCount + 3)->text(), inverts);
    ASSERT_TRUE(panel->line().exportWorkbook(QDir(folder).filePath("tree.xlsx")));
    EXPECT_TRUE(SegmentSheetDocument(segmentSheetOf(panel->line())).writePdf(QDir(folder).filePath("tree.pdf")));
}

// 另存为 writes the file named in the dialog; only a name without a suffix gets ".txt", and then a
// file of that name, which the dialog never checked, is replaced only when the user says so.
TEST(DetailPanelWindow, SaveAsWritesTheNamedFileAndAsksBeforeACompletedNameReplacesOne)
{
    CalculatedLine w;
    ASSERT_TRUE(w.start()) << w.window.messages.join("|").toStdString();
    QAction *saveAs = w.window.findChild<QAction *>("menu_SaveDetailDataAs");
    ASSERT_TRUE(saveAs);
    w.window.dataSavePath = w.home.filePath("工程.v2");
    saveAs->trigger();
    EXPECT_TRUE(QFile::exists(w.home.filePath("工程.v2")));
    EXPECT_FALSE(QFile::exists(w.home.filePath("工程.txt")));
    EXPECT_TRUE(w.window.questions.isEmpty()); // the dialog asked about the name it showed

    QFile old(w.home.filePath("管网.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    w.window.dataSavePath = w.home.filePath("管网");
    w.window.confirmAnswer = false;
    saveAs->trigger();
    ASSERT_EQ(w.window.questions.size(), 1);
    EXPECT_EQ(w.window.questions[0],
              "文件“" + QDir::toNativeSeparators(w.home.filePath("管网.txt")) + "”已存在，要替换它吗？");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    old.close();
    EXPECT_TRUE(w.window.messages.isEmpty()) << w.window.messages.join("|").toStdString();

    w.window.confirmAnswer = true;
    saveAs->trigger();
    EXPECT_EQ(w.window.questions.size(), 2);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_GT(old.readAll().size(), 100) << "replaced once the user agreed";
}

// 输出结果 writes the workbook named and opens it; a desktop without a launcher for it is told in
// the window, with the file's path, instead of a line on stderr nobody sees.
TEST(DetailPanelWindow, AWrittenWorkbookWithoutALauncherIsNamedInTheWindow)
{
    CalculatedLine w;
    ASSERT_TRUE(w.start()) << w.window.messages.join("|").toStdString();
    w.window.workbookPath = w.home.filePath("结果.v2");
    w.window.hasLauncher = false;
    w.panel->toolbar(5);
    const QString written = QFileInfo(w.home.filePath("结果.v2")).absoluteFilePath();
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_EQ(w.window.launched, QStringList{written});
    ASSERT_EQ(w.window.messages.size(), 1);
    EXPECT_EQ(w.window.messages[0], "提示: 没有找到打开该文件的程序（系统没有设置默认程序），请自行打开：\n" +
                                        QDir::toNativeSeparators(written));
}

// 导出纵断面图 DXF… from the sheet's menu and from the profile window: one export, the file named as
// every output names it (the suffix added, a completed name that exists asked about), nothing
// written without current results.
TEST(DetailPanelWindow, ProfileDrawingIsExportedFromTheSheetAndFromTheProfileWindow)
{
    DetailedWindow w;
    ASSERT_TRUE(w.open());
    RecordingWindow &window = w.window;
    ASSERT_FALSE(w.panel->profileWindow()); // so the window's action is the only one of that name
    auto *sheetExport = window.findChild<QAction *>("menu_ExportProfileDxf");
    ASSERT_TRUE(sheetExport);
    const QDir home(w.home.path());
    window.drawingPath = home.filePath("drawing");
    sheetExport->trigger();
    EXPECT_EQ(window.messages, QStringList{"提示: 请先计算，然后再输出结果！"});
    EXPECT_EQ(window.drawingQuestions, 0);
    EXPECT_FALSE(QFile::exists(home.filePath("drawing.dxf")));

    ASSERT_TRUE(w.panel->line().loadData(QStringLiteral(YUSUAN_SOURCE_DIR "/tests/golden/detail/tree-drawing.txt")));
    w.panel->refresh();
    window.messages.clear();
    sheetExport->trigger();
    EXPECT_TRUE(window.messages.isEmpty()) << window.messages.join('|').toStdString();
    QFile drawn(home.filePath("drawing.dxf"));
    ASSERT_TRUE(drawn.open(QIODevice::ReadOnly)) << "the suffix is added to a name without one";
    const QByteArray dxf = drawn.readAll();
    drawn.close();
    EXPECT_TRUE(dxf.startsWith("  0\r\nSECTION") || dxf.startsWith("  0\nSECTION")) << dxf.left(20).toStdString();
    EXPECT_TRUE(dxf.contains("EOF"));

    // the same name again: that file was never named by the user, so the export asks first
    window.confirmAnswer = false;
    window.drawingRequest = DrawingRequest{};
    window.drawingRequest->allBranches = true;
    sheetExport->trigger();
    ASSERT_EQ(window.questions.size(), 1);
    EXPECT_TRUE(window.questions[0].contains("drawing.dxf")) << window.questions[0].toStdString();
    QFile kept(home.filePath("drawing.dxf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), dxf) << "refused: nothing written";

    // the profile window's menu runs the same export
    w.panel->showProfile();
    BranchProfileWindow *profile = w.panel->profileWindow();
    ASSERT_TRUE(profile);
    auto *profileExport = profile->findChild<QAction *>("menu_ExportProfileDxf");
    ASSERT_TRUE(profileExport);
    EXPECT_TRUE(profileExport->isEnabled());
    const int asked = window.drawingQuestions;
    window.drawingPath = home.filePath("from-profile.dxf");
    profileExport->trigger();
    EXPECT_EQ(window.drawingQuestions, asked + 1);
    QFile fromProfile(home.filePath("from-profile.dxf"));
    ASSERT_TRUE(fromProfile.open(QIODevice::ReadOnly));
    EXPECT_GT(fromProfile.size(), dxf.size()) << "every branch drawn";
    profile->close();
}

// Coordinates typed in the dialog and imported from the menus reach the line; a refused one points
// the balloon at its field.
TEST(DetailPanelWindow, NodeCoordinatesAreTypedInTheDialogAndImportedFromTheMenus)
{
    DetailedWindow w;
    ASSERT_TRUE(w.open());
    RecordingWindow &window = w.window;
    DetailPanel *panel = w.panel;
    window.findChild<QPushButton *>("btn_XiangSuan1")->click();
    SegmentDialog *dialog = panel->dialog();
    ASSERT_TRUE(dialog);
    for (SegmentField f :
         {SegmentField::UpstreamX, SegmentField::UpstreamY, SegmentField::DownstreamX, SegmentField::DownstreamY})
        ASSERT_TRUE(dialog->field(f) && dialog->field(f)->isVisibleTo(dialog));
    dialog->field(SegmentField::Length)->setText("50");
    dialog->field(SegmentField::UpstreamNode)->setText("Y1");
    dialog->field(SegmentField::DownstreamNode)->setText("Y2");
    // a minus sign can be typed: coordinates may lie below zero
    QTest::keyClicks(dialog->field(SegmentField::UpstreamX), "-3512345.12");
    EXPECT_EQ(dialog->field(SegmentField::UpstreamX)->text(), "-3512345.12");
    dialog->confirm();
    EXPECT_EQ(dialog->lastBalloon(), "出错：[Y坐标]应与X坐标同时填写，请检查！");
    dialog->field(SegmentField::UpstreamY)->setText("512345.5");
    dialog->confirm();
    EXPECT_TRUE(dialog->lastBalloon().isEmpty()) << dialog->lastBalloon().toStdString();
    snapshot(dialog, "segment-dialog-coordinates");
    dialog->close();
    EXPECT_EQ(panel->line().coordinates().value("Y1"), (PlanPoint{-3512345.12, 512345.5}));

    QTemporaryDir files;
    window.coordinatePath = files.filePath("coordinates.csv");
    writeFileAtomically(window.coordinatePath, encodeTextLines({"井号,X,Y", "Y2,10,20"}, TextEncoding::Utf8));
    QAction *fromMenu = window.findChild<QAction *>("menu_ImportNodeCoordinates");
    ASSERT_TRUE(fromMenu);
    fromMenu->trigger();
    EXPECT_EQ(panel->line().coordinates().value("Y2"), (PlanPoint{10, 20}));
    EXPECT_EQ(window.messages.last(), "提示: 已导入1个检查井的坐标");
    writeFileAtomically(window.coordinatePath, encodeTextLines({"Y2,30,40"}, TextEncoding::Gbk));
    QAction *fromTable = panel->contextMenu()->findChild<QAction *>("mni_ImportCoordinates");
    ASSERT_TRUE(fromTable);
    fromTable->trigger();
    EXPECT_EQ(panel->line().coordinates().value("Y2"), (PlanPoint{30, 40}));
    // undone from the table's menu as the other edits
    panel->undo();
    EXPECT_EQ(panel->line().coordinates().value("Y2"), (PlanPoint{10, 20}));
}

// 导入公式表 and 保存为自定义公式 as a user meets them: a pasted table of ten formulas with two bad
// rows saves eight and the main window lists them; 取消 saves nothing; a fit saved under a
// province and city the user names.
#include "tests/formula_table_fixture.h"
#include "tests/ui/window_fixture.h"
#include "ui/FitWindow.h"
#include "ui/FormulaImportWindow.h"

#include "common/TextFiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Adds two helpers to the main-window fixture: one reads back the custom formula file in the
// program folder, and one opens the import dialog through the main window's menu action. Every
// test checks what was saved by reading that file, not by trusting the window's own report.
class FormulaImportWindowTest : public WindowFixture<> {
protected:
    QStringList savedLines() const
    {
        QStringList lines;
        // Each call reads the file again from disk. A test can therefore count lines before and
        // after a step and see exactly what that step wrote.
        readTextLines(program.filePath(QStringLiteral("自定义暴雨强度公式.txt")), lines);
        return lines;
    }
    FormulaImportWindow *openImport()
    {
        get<QAction>("menu_ImportFormulas")->trigger();
        // The dialog is found as a child of the main window after the action has run. If the
        // action made no dialog, this returns null, and every caller stops on it with ASSERT_TRUE.
        return window->findChild<FormulaImportWindow *>();
    }
};

} // namespace

TEST_F(FormulaImportWindowTest, PastingTenRowsWithTwoBadSavesEightAndListsThem)
{
    start();
    ASSERT_TRUE(started);
    FormulaImportWindow *import = openImport();
    ASSERT_TRUE(import);
    // With no table yet there is nothing to save, so the button starts disabled.
    EXPECT_FALSE(findControl<QPushButton>(import, "btn_Save")->isEnabled()) << "nothing to save yet";
    // The paste button reads the table from the system clipboard, so the clipboard is filled
    // first.
    QApplication::clipboard()->setText(tenFormulaTable());
    findControl<QPushButton>(import, "btn_Paste")->click();

    auto *grid = findControl<QTableWidget>(import, "tbl_Import");
    // All ten pasted rows are listed, the two bad ones included; only saving leaves them out.
    ASSERT_EQ(grid->rowCount(), 10);
    EXPECT_EQ(findControl<QLabel>(import, "lbl_ImportSummary")->text(),
              QStringLiteral("共 10 行：8 行可保存，2 行有误（不保存）"));
    // The last column holds each row's verdict, and the column before it holds a figure computed
    // from that row's formula.
    const int check = grid->columnCount() - 1;
    EXPECT_EQ(grid->item(0, check)->text(), QStringLiteral("可保存"));
    EXPECT_FALSE(grid->item(0, check - 1)->text().isEmpty()) << "q(5,10) of a good row";
    // A bad cell is reported by the name of its column together with the text it holds. The cell
    // "2O01" has a letter O where a digit belongs.
    EXPECT_EQ(grid->item(3, check)->text(), QStringLiteral("“A1”列：“2O01”不是数值"));
    // A row whose numbers all parse can still be refused for how the formula behaves at some
    // return period P. Such a row's verdict starts with that phrase.
    EXPECT_TRUE(grid->item(7, check)->text().startsWith(QStringLiteral("公式在重现期P=")));

    findControl<QPushButton>(import, "btn_Save")->click();
    // Events are processed so that work queued by the save, such as the message and the refresh of
    // the main window, is done before the checks run.
    QApplication::processEvents();
    EXPECT_EQ(savedLines().size(), 8);
    // Exactly one message is shown, and it gives the count of formulas saved.
    ASSERT_EQ(window->messages.size(), 1);
    EXPECT_TRUE(window->messages[0].contains(QStringLiteral("8 个公式已保存到"))) << window->messages[0].toStdString();
    // After the save, the main window switches to the province of the imported formulas. It lists
    // the eight saved cities and selects the first of them.
    EXPECT_EQ(get<QComboBox>("cbb_Province")->currentText(), QStringLiteral("样表省"));
    EXPECT_EQ(get<QComboBox>("cbb_City")->currentText(), QStringLiteral("一"));
    EXPECT_EQ(get<QComboBox>("cbb_City")->count(), 8);
}

TEST_F(FormulaImportWindowTest, CancelSavesNothing)
{
    start();
    ASSERT_TRUE(started);
    FormulaImportWindow *import = openImport();
    ASSERT_TRUE(import);
    import->setTableText(tenFormulaTable());
    findControl<QPushButton>(import, "btn_Cancel")->click();
    QApplication::processEvents();
    // Cancel writes nothing to the file and shows no message.
    EXPECT_TRUE(savedLines().isEmpty());
    EXPECT_TRUE(window->messages.isEmpty());
}

TEST_F(FormulaImportWindowTest, AFitIsSavedAsACustomFormulaOfTheNamedCity)
{
    start();
    ASSERT_TRUE(started);
    get<QAction>("menu_FormulaFit")->trigger();
    auto *fit = window->findChild<FitWindow *>();
    ASSERT_TRUE(fit);
    // Intensities for return periods of 2, 5 and 10 years at nine durations from 5 to 120 min.
    // These ranges reappear in the saved line below as P=2~10 and t=5~120.
    const QString table = beijingIntensityTable({2, 5, 10}, {5, 10, 15, 20, 30, 45, 60, 90, 120});
    auto *save = findControl<QPushButton>(fit, "btn_SaveFormula");
    // Saving is only possible once a fit has succeeded.
    EXPECT_FALSE(save->isEnabled());
    fit->setTableText(table);
    ASSERT_TRUE(fit->fit());
    EXPECT_TRUE(save->isEnabled());
    // A city name is required. With an empty one, the save is refused and the file stays
    // untouched.
    EXPECT_FALSE(fit->saveAsCustomFormula(QStringLiteral("拟合省"), QString()));
    EXPECT_TRUE(savedLines().isEmpty());

    ASSERT_TRUE(fit->saveAsCustomFormula(QStringLiteral("拟合省"), QStringLiteral("拟合市")));
    ASSERT_EQ(savedLines().size(), 1);
    // The saved line uses the pipe-separated layout of the custom formula file. Its note and its
    // quoted limits P≥2, P≤10, T≥5 and T≤120 come from the row and column ranges of the table
    // above.
    EXPECT_TRUE(
        savedLines()[0].startsWith(QStringLiteral("50001|拟合省|拟合市|4369|2001|0.811||8|0.711|拟合公式(P=2~10年,t=5~"
                                                  "120min)|\"P≥2|P≤10|T≥5|T≤120\"|拟合（粘贴的强度表；")))
        << savedLines()[0].toStdString();
    // The main window then selects the new city, just as it does after an import.
    EXPECT_EQ(get<QComboBox>("cbb_City")->currentText(), QStringLiteral("拟合市"));
    EXPECT_TRUE(findControl<QLabel>(fit, "lbl_SaveStatus")->text().contains(QStringLiteral("1 个公式已保存到")));

    // what is saved belongs to the unit and the table on screen
    auto *unit = findControl<QComboBox>(fit, "cbb_FitUnit");
    const double rmsAsLsha = fit->result().accuracy.meanAbsoluteRms; // mm/min
    // Changing the unit fits again at once, with no call to fit(). 1 mm/min over a hectare is
    // 10000/60 ≈ 166.7 L/s. The check below scales the new error by 60/10000 and expects it to
    // match the first fit within 0.1%.
    unit->setCurrentIndex(1); // the same numbers read as mm/min: fitted anew, figures in mm/min again
    ASSERT_TRUE(fit->result().general);
    EXPECT_NEAR(fit->result().accuracy.meanAbsoluteRms * 60 / 10000, rmsAsLsha, rmsAsLsha * 1e-3);
    // Even a trailing newline counts as an edited table. It drops the fitted result, so a formula
    // from the old table cannot be saved against new text.
    fit->setTableText(table + QStringLiteral("\n"));
    EXPECT_FALSE(fit->result().general) << "an edited table has not been fitted";
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(fit->saveAsCustomFormula(QStringLiteral("拟合省"), QStringLiteral("拟合市")));
    // The refused save leaves the one line already written.
    EXPECT_EQ(savedLines().size(), 1);
}

// A custom formula file that cannot be read (here a folder in its place) is told, not thrown:
// the import offers no row, the fit is not saved, and the window stays.
TEST_F(FormulaImportWindowTest, AnUnreadableCustomFormulaFileIsToldAndNothingIsSaved)
{
    start();
    ASSERT_TRUE(started);
    // A folder made under the file's own name makes the file impossible to read as text.
    ASSERT_TRUE(QDir(program.path()).mkdir(QStringLiteral("自定义暴雨强度公式.txt")));
    FormulaImportWindow *import = openImport();
    ASSERT_TRUE(import);
    import->setTableText(tenFormulaTable());
    // When the custom formula file cannot be read, no row is offered. The summary names the file
    // instead.
    EXPECT_EQ(findControl<QTableWidget>(import, "tbl_Import")->rowCount(), 0);
    EXPECT_TRUE(findControl<QLabel>(import, "lbl_ImportSummary")->text().contains(QStringLiteral("自定义公式文件")));
    EXPECT_FALSE(findControl<QPushButton>(import, "btn_Save")->isEnabled());
    import->reject();

    get<QAction>("menu_FormulaFit")->trigger();
    auto *fit = window->findChild<FitWindow *>();
    ASSERT_TRUE(fit);
    fit->setTableText(beijingIntensityTable({2, 5, 10}, {5, 10, 15, 20, 30, 45, 60, 90, 120}));
    ASSERT_TRUE(fit->fit());
    // The fit still succeeds; only the save fails, and the reason appears in the fit window's
    // status label rather than as an exception.
    EXPECT_FALSE(fit->saveAsCustomFormula(QStringLiteral("拟合省"), QStringLiteral("拟合市")));
    EXPECT_TRUE(
        findControl<QLabel>(fit, "lbl_SaveStatus")->text().contains(QStringLiteral("拟合的公式未保存：自定义公式文件")))
        << findControl<QLabel>(fit, "lbl_SaveStatus")->text().toStdString();
}

// The main window by keyboard: the Tab order in each panel layout, Enter to the next input,
// replacing a box's text, the report read and copied by keys, and Qt's own texts in Chinese.
#include "ui/ChineseQtTexts.h"
#include "ui/MainWindow.h"
#include "tests/ui/window_fixture.h"
#include "common/NumberText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

namespace {

class KeyboardTest : public WindowFixture<> {
protected:
    // Each step depends on the one before. The window must be started before it can be activated,
    // and it must be active before key clicks reach its focus widget. A fatal ASSERT here stops
    // gtest from running the test body.
    void SetUp() override
    {
        WindowFixture::SetUp();
        start();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(started);
        // a city with one formula: the formula box takes part in the Tab order
        choose(get<QComboBox>("cbb_Province"), QStringLiteral("北京"));
        choose(get<QComboBox>("cbb_City"), QStringLiteral("北京"));
        ASSERT_TRUE(get<QComboBox>("ComboBoxFormulaInCity")->isEnabled());
        // Choosing from the popups can leave another window active, so this makes the main window
        // active again before any key is sent.
        activate();
    }
    QLineEdit *edit(const char *name) { return get<QLineEdit>(name); }

    // Goes through the popup and a Return key instead of setCurrentIndex, so the box treats it as
    // a user's pick and emits activated.
    void choose(QComboBox *box, const QString &entry)
    {
        // indexOf gives -1 for an entry the box does not list, and the ASSERT below then names
        // that entry.
        const int row = int(itemsOf(box).indexOf(entry));
        // A failed ASSERT inside this void helper only returns from choose; the calling test goes
        // on unless it checks for fatal failures.
        ASSERT_GE(row, 0) << entry.toStdString();
        box->showPopup();
        box->view()->setCurrentIndex(box->model()->index(row, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
        // Confirms the pick took, since a Return on the wrong row would select some other entry
        // without any error.
        ASSERT_EQ(box->currentText(), entry);
    }
    // back to the main window, as after the applicability picture opened beside it
    void activate()
    {
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void clickMode(int tag)
    {
        // Builds the radio button's object name from the tag, e.g. 3 gives "RadioButton3"; click()
        // checks it as a mouse click would.
        get<QRadioButton>(QStringLiteral("RadioButton%1").arg(tag).toLatin1().constData())->click();
    }

    // The control that has the focus, by its object name (a search box for its line).
    static QString focusName()
    {
        QWidget *w = QApplication::focusWidget();
        if (!w)
            return QStringLiteral("<none>");
        // Steps up only one level, so an unnamed inner widget, such as the line edit of an
        // editable combo box, reports its parent's name.
        if (w->objectName().isEmpty() && w->parentWidget())
            w = w->parentWidget();
        // A widget with no object name is reported by its class name.
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    }
    // Where the focus goes with n presses of a key, starting at `from`.
    QStringList visits(QWidget *from, int n, Qt::Key key = Qt::Key_Tab, Qt::KeyboardModifiers mods = {})
    {
        from->setFocus(Qt::OtherFocusReason);
        // The list starts with the starting widget, so n presses give n + 1 names.
        QStringList out{focusName()};
        for (int i = 0; i < n; ++i) {
            // Each press goes to the widget that has the focus now, because the focus moves after
            // every key.
            QTest::keyClick(QApplication::focusWidget(), key, mods);
            out << focusName();
        }
        return out;
    }
};

TEST_F(KeyboardTest, TabVisitsWhatTheUserEditsOrChoosesInReadingOrder)
{
    // These are the stops before the mode's own inputs. The last one stands for the checked mode
    // button and is replaced in each case below.
    const QStringList head = {"cbb_Province", "cbb_City", "ComboBoxFormulaInCity", "chk_ShowMainFOnly", "RadioButton1"};
    const struct {
        int mode;
        QString material;   // empty: the mode's own
        QStringList inputs; // after the mode buttons, up to and with what follows the inputs
    } cases[] = {
        {1,
         {},
         {"EditRepeatYear", "EditStormTime", "EditFlowArea", "EditRunoffCoefficient", "EditHengGuanPoDu", "EditPipeNum",
          "cbb_Pipe", "chk_CalcByInner", "EditFlowK", "Memo_Result", "cbb_Province"}},
        {2,
         {},
         {"EditRepeatYear", "EditStormTime", "EditFlowArea", "EditRunoffCoefficient", "EditHengGuanPoDu", "EditPipeNum",
          "cbb_Pipe", "chk_CalcByInner", "EditFlowK", "EditXuanDiaoGuanPoDu", "Memo_Result"}},
        {3,
         {},
         {"EditRepeatYear", "EditStormTime", "EditFlowArea", "EditRunoffCoefficient", "EditHengGuanPoDu", "EditPipeNum",
          "cbb_Pipe", "chk_CalcByInner", "Memo_Result", "cbb_Province"}},
        {3,
         "梯形明沟",
         {"EditRepeatYear", "EditStormTime", "EditFlowArea", "EditRunoffCoefficient", "EditHengGuanPoDu", "EditPipeNum",
          "cbb_Pipe", "EditBianPoXiShu", "EditGouKuan", "EditGouCuCaoXiShu", "Memo_Result"}},
        {4,
         {},
         {"EditRepeatYear", "EditStormTime", "cbb_Pipe", "chk_CalcByInner", "EditHengGuanPoDu", "btn_XiangSuan1",
          "btn_XiangSuan2", "btn_XiangSuan3", "btn_XiangSuan4", "btn_XiangSuan6", "btn_XiangSuan5", "SG_DetailCalc"}},
        {4,
         "梯形明沟",
         {"EditRepeatYear", "EditStormTime", "cbb_Pipe", "EditGouKuan", "EditGouCuCaoXiShu", "EditHengGuanPoDu",
          "EditBianPoXiShu", "btn_XiangSuan1"}},
    };
    // Each case switches the mode, and for some cases the material, then walks the whole Tab cycle
    // from the province box.
    for (const auto &c : cases) {
        // Labels any failure with its mode and material, since several cases share one mode.
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.material.toStdString());
        clickMode(c.mode);
        // An empty material keeps whatever pipe the mode selects for itself.
        if (!c.material.isEmpty())
            choose(get<QComboBox>("cbb_Pipe"), c.material);
        activate();
        QStringList expected = head;
        // Only the checked radio button is expected as a stop, e.g. mode 2 turns the last head
        // entry into "RadioButton2".
        expected.last() = QStringLiteral("RadioButton%1").arg(c.mode);
        expected << c.inputs;
        // Mode 1 expects 5 + 11 = 16 names, so 15 presses. The last press comes back to
        // cbb_Province, which checks that the cycle closes.
        const QStringList seen = visits(get<QComboBox>("cbb_Province"), int(expected.size()) - 1);
        // The sequences are compared as joined strings, so a failure prints the whole order seen
        // against the whole order expected.
        EXPECT_EQ(seen.join(' ').toStdString(), expected.join(' ').toStdString());
    }
    // Shift+Tab walks the same way back
    clickMode(1);
    // Three Shift+Tab presses from EditFlowArea give four names, the first mode-1 stops in reverse
    // order.
    EXPECT_EQ(visits(edit("EditFlowArea"), 3, Qt::Key_Backtab, Qt::ShiftModifier).join(' ').toStdString(),
              "EditFlowArea EditStormTime EditRepeatYear RadioButton1");
    // the label buttons stay clickable, but never take the focus
    for (QToolButton *label : window->findChildren<QToolButton *>())
        if (label->objectName().startsWith("btn_")) {
            // Tool buttons whose names start with "btn_" must have the NoFocus policy, so none of
            // them becomes a Tab stop.
            EXPECT_EQ(label->focusPolicy(), Qt::NoFocus) << label->objectName().toStdString();
        }
}

TEST_F(KeyboardTest, EnterGoesOnToTheNextInputAfterTheValueCounts)
{
    clickMode(1);
    QLineEdit *period = edit("EditRepeatYear");
    period->setFocus(Qt::TabFocusReason);
    // Ctrl+A selects the old value, so the typed "10" replaces it instead of being appended.
    QTest::keyClick(period, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(period, "10");
    QTest::keyClick(period, Qt::Key_Return);
    // After Return, the focus must have moved on and the value must already be in the report, so
    // the value is committed before the focus moves.
    EXPECT_EQ(focusName(), "EditStormTime");
    EXPECT_EQ(period->text(), "10");
    const QString report = get<QPlainTextEdit>("Memo_Result")->toPlainText();
    EXPECT_TRUE(report.contains("重现期 P = 10年")) << report.toStdString();
    // the box reached by Enter holds its whole text selected, ready to be typed over
    EXPECT_EQ(edit("EditStormTime")->selectedText(), edit("EditStormTime")->text());
    // The keypad Enter, which arrives with KeypadModifier, must move on just like Return.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(focusName(), "EditFlowArea");
    // No error messages should have been recorded along the way.
    EXPECT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();
}

TEST_F(KeyboardTest, TypingReplacesTheSelectedText)
{
    clickMode(1);
    QLineEdit *area = edit("EditFlowArea");
    ASSERT_EQ(area->text(), "500");
    area->setFocus(Qt::OtherFocusReason);
    // Puts the caret at the end with no selection, so only the Ctrl+A below can select the text.
    area->end(false);

    // Ctrl+A selects the box's text, and a digit typed then replaces it
    QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(area->selectedText(), "500");
    QTest::keyClicks(area, "5");
    EXPECT_EQ(area->text(), "5");
    // The replaced value shows up in the report at once.
    EXPECT_TRUE(get<QPlainTextEdit>("Memo_Result")->toPlainText().contains("汇水面积 F = 5 m²"));

    // a click into the box that has the focus selects it all; the next click places the caret
    area->setText("500");
    area->end(false);
    QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    EXPECT_EQ(area->selectedText(), "500");
    QTest::keyClicks(area, "7");
    EXPECT_EQ(area->text(), "7");
    // With all the text selected already, a second click must drop the selection instead of
    // keeping it.
    area->setText("500");
    area->selectAll();
    QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    EXPECT_FALSE(area->hasSelectedText());

    // a click that brings the focus places the caret, as ever
    QLineEdit *slope = edit("EditHengGuanPoDu");
    // This precondition makes sure the click below is the one that brings the focus.
    ASSERT_FALSE(slope->hasFocus());
    QTest::mouseClick(slope, Qt::LeftButton, {}, slope->rect().center());
    EXPECT_TRUE(slope->hasFocus());
    EXPECT_FALSE(slope->hasSelectedText());

    // other control characters stay out of the box
    QTest::keyClick(slope, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(slope, "-,x");
    EXPECT_EQ(slope->text(), "10.0");
}

TEST_F(KeyboardTest, TheReportIsReachedScrolledAndCopiedByKeysButNotEdited)
{
    clickMode(2);
    auto *report = get<QPlainTextEdit>("Memo_Result");
    const QString text = report->toPlainText();
    // This precondition only holds if the mode-2 report is taller than its box; otherwise the
    // scroll checks below would prove nothing.
    ASSERT_GT(report->verticalScrollBar()->maximum(), 0) << "the report should be longer than its box";
    report->setFocus(Qt::TabFocusReason);
    // Ctrl+End must move the caret to the end and scroll the view, so the caret's rectangle lies
    // inside the viewport.
    QTest::keyClick(report, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(report->textCursor().atEnd());
    EXPECT_GT(report->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(report->viewport()->rect().contains(report->cursorRect()));
    // Ctrl+Home must scroll back to the top.
    QTest::keyClick(report, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(report->verticalScrollBar()->value(), 0);

    // Ctrl+A then Ctrl+C must put the whole report on the clipboard.
    QTest::keyClick(report, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(report, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    // Typing and Delete must change nothing, because the report is read-only.
    QTest::keyClicks(report, "x");
    QTest::keyClick(report, Qt::Key_Delete);
    EXPECT_EQ(report->toPlainText(), text);
    EXPECT_TRUE(report->isReadOnly());
}

TEST_F(KeyboardTest, TheFormulaListOpensWideEnoughForItsLongestEntry)
{
    // This province and city must offer a formula title wider than the closed box, as the ASSERT
    // below requires.
    choose(get<QComboBox>("cbb_Province"), QStringLiteral("重庆"));
    choose(get<QComboBox>("cbb_City"), QStringLiteral("北碚"));
    activate();
    auto *formulas = get<QComboBox>("ComboBoxFormulaInCity");
    ASSERT_TRUE(formulas->isEnabled());
    // Finds the widest title in pixels using the popup view's font. The strict > keeps the first
    // row when two titles are equally wide.
    int longest = 0, longestRow = 0;
    const QFontMetrics fm(formulas->view()->font());
    for (int i = 0; i < formulas->count(); ++i)
        if (fm.horizontalAdvance(formulas->itemText(i)) > longest) {
            longest = fm.horizontalAdvance(formulas->itemText(i));
            longestRow = i;
        }
    ASSERT_GT(longest, formulas->width()) << "a title that the closed box cuts";
    choose(formulas, formulas->itemText(longestRow));
    // The tooltip holds the full title of the chosen formula, which the closed box cuts off.
    EXPECT_EQ(formulas->toolTip(), formulas->itemText(longestRow));

    formulas->showPopup();
    const QAbstractItemView *list = formulas->view();
    // Both the open list's viewport and the row of the longest title must be at least as wide as
    // that title's text.
    EXPECT_GE(list->viewport()->width(), longest);
    EXPECT_GE(list->visualRect(list->model()->index(longestRow, 0)).width(), longest);
    formulas->hidePopup();
}

// Qt's own texts in Chinese; the number boxes and the number reading keep to digits and ".".
class ChineseTextsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Removes the translator that installChineseQtTexts left on the application and resets the
        // default locale. Otherwise both would carry into later tests in the same process.
        if (auto *t = qApp->findChild<QTranslator *>(QStringLiteral("qtbase_zh_CN"))) {
            QCoreApplication::removeTranslator(t);
            // removeTranslator only detaches the translator, so it is deleted here.
            delete t;
        }
        QLocale::setDefault(QLocale::c());
    }
};

TEST_F(ChineseTextsTest, StandardButtonsAndTheContextMenuSpeakChinese)
{
    // The returned path is empty when the translation file was not found.
    const QString file = installChineseQtTexts(*qApp);
    ASSERT_FALSE(file.isEmpty()) << "qtbase_zh_CN.qm not found";
    EXPECT_NE(qApp->findChild<QTranslator *>(QStringLiteral("qtbase_zh_CN")), nullptr);

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), "确定");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "取消");

    QPlainTextEdit report(QStringLiteral("计算过程："));
    report.setReadOnly(true);
    // createStandardContextMenu returns a menu that the caller owns, so unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(report.createStandardContextMenu());
    QStringList captions;
    // Separators have no caption and are skipped.
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            captions << a->text();
    // The translated Copy caption must be present and the English one absent.
    EXPECT_TRUE(captions.join(' ').contains("复制")) << captions.join(' ').toStdString();
    EXPECT_FALSE(captions.join(' ').contains("Copy")) << captions.join(' ').toStdString();
}

TEST_F(ChineseTextsTest, TheChineseLocaleLeavesNumbersAlone)
{
    installChineseQtTexts(*qApp);
    // installChineseQtTexts also sets the default locale, which QLocale() returns here.
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    // group separators are neither written nor read where the locale is used
    EXPECT_EQ(QLocale().toString(12345.5, 'f', 1), "12345.5");
    bool ok = true;
    QLocale().toDouble(QStringLiteral("1,000"), &ok);
    EXPECT_FALSE(ok);

    const struct {
        const char *text;
        bool valid;
        double value;
    } cases[] = {
        {"1.5", true, 1.5}, {"1,5", false, 0}, {"1,000", false, 0}, {"1 000", false, 0}, {"0.013", true, 0.013}};
    for (const auto &c : cases) {
        double v = 0;
        // parseNumber reports whether the text is valid and writes the value into v.
        EXPECT_EQ(parseNumber(QString::fromLatin1(c.text), v), c.valid) << c.text;
        // The value is checked only for valid texts, since v is not checked on failure.
        if (c.valid) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    // generalNumberText must also write 12345.5 without grouping.
    EXPECT_EQ(generalNumberText(12345.5), "12345.5");
}

} // namespace

// The main window over the built-in catalogue: start-up, search boxes, modes, input keys,
// input errors, the formula fraction and settings across two runs.
#include "common/IniFile.h"
#include "ui/InputWidgets.h"
#include "ui/MainWindow.h"
#include "tests/ui/window_fixture.h"
#include "drainage/DitchKinds.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// QRect::bottom() is top + height - 1, so adding 1 gives the first row below the widget, e.g. y 10
// and height 20 give 30.
int bottomEdge(const QWidget *w) { return w->geometry().bottom() + 1; }

class WindowTest : public WindowFixture<> {
protected:
    QLineEdit *edit(const char *name) { return get<QLineEdit>(name); }
    // isVisible is true only when the widget and all its ancestors are shown, so a control hidden
    // with its panel also counts as not shown.
    bool shown(const char *name) { return get<QWidget>(name)->isVisible(); }

    // Picks an entry from a combo box's own list, as a mouse or the keyboard would.
    void pick(QComboBox *box, int row)
    {
        box->showPopup();
        box->view()->setCurrentIndex(box->model()->index(row, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
    }
    void clickMode(int tag)
    {
        get<QRadioButton>(QStringLiteral("RadioButton%1").arg(tag).toLatin1().constData())->click();
    }
    // Replaces what a search box holds by typed letters, key by key.
    void typeInto(QComboBox *box, const QString &letters)
    {
        // Selecting all and pressing Backspace empties the box first, so each letter then goes
        // through the box's key handling one at a time. Empty letters leave the box empty.
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(box->lineEdit(), letters);
    }
};

TEST_F(WindowTest, ShowsFirstAndStartsInRoofModeWithTheFirstProvinceCityAndFormula)
{
    // Builds the window directly instead of calling start(), so the state before start-up finishes
    // can be checked.
    window = std::make_unique<RecordingWindow>(program.path(), userFolder());
    window->show();
    // the catalogue opens only once the window is on screen
    EXPECT_FALSE(get<QComboBox>("cbb_Province")->isEnabled());
    EXPECT_FALSE(get<QComboBox>("cbb_City")->isEnabled());
    EXPECT_EQ(window->windowTitle(), "澜禾雨算");
    EXPECT_EQ(window->centralWidget()->size(), QSize(465, 623));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    // From here on the window has finished starting, and its title carries the version.
    ASSERT_TRUE(waitUntilStarted(*window));

    const CalculatorPresenter &presenter = window->presenter();
    EXPECT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();
    EXPECT_EQ(window->windowTitle(), "澜禾雨算Ver2.30");
    auto *province = get<QComboBox>("cbb_Province"), *city = get<QComboBox>("cbb_City");
    EXPECT_EQ(itemsOf(province), presenter.provinceNames());
    EXPECT_EQ(province->currentIndex(), 0);
    EXPECT_EQ(province->currentText(), presenter.provinceNames().value(0));
    EXPECT_EQ(itemsOf(city), presenter.cityNames());
    EXPECT_EQ(city->currentText(), presenter.cityNames().value(0));
    auto *formulas = get<QComboBox>("ComboBoxFormulaInCity");
    ASSERT_GT(formulas->count(), 0);
    EXPECT_TRUE(formulas->itemText(0).startsWith("公式一 "));
    EXPECT_EQ(formulas->currentIndex(), 0);
    EXPECT_EQ(formulas->toolTip(), formulas->itemText(0));
    // The notice names the province and city and counts the city's formulas. The suffix is added
    // only when the formula box is disabled.
    EXPECT_EQ(get<QLabel>("Label_Notice")->text(), QString("[%1-%2] 共包括%3个公式")
                                                           .arg(province->currentText(), city->currentText())
                                                           .arg(presenter.cityFormulas().size()) +
                                                       (formulas->isEnabled() ? "" : " [按P-t自动选择]"));
    EXPECT_TRUE(get<QPlainTextEdit>("Memo_Result")->toPlainText().startsWith("计算类型："));

    EXPECT_TRUE(get<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_EQ(edit("EditRepeatYear")->text(), "5");
    EXPECT_EQ(edit("EditRunoffCoefficient")->text(), "1.00");
    EXPECT_EQ(edit("EditHengGuanPoDu")->text(), "10.0");
    // Mode 1 starts with pipe material row 3.
    EXPECT_EQ(get<QComboBox>("cbb_Pipe")->currentIndex(), 3);
    for (const char *name :
         {"EditFlowArea", "EditPipeNum", "EditFlowK", "btn_FlowK", "chk_CalcByInner", "Memo_Result", "PanelFormula"})
        EXPECT_TRUE(shown(name)) << name;
    for (const char *name : {"EditXuanDiaoGuanPoDu", "btn_XuanDiaoGuanPoDu", "EditGouKuan", "EditGouCuCaoXiShu",
                             "EditBianPoXiShu", "ComboBoxRepeatYear"})
        EXPECT_FALSE(shown(name)) << name;
    // built when the detailed mode is first shown
    EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("Panel_CalcDetail")), nullptr);
}

TEST_F(WindowTest, InitialLetterSearchNarrowsTheProvinceBoxAndAPickLoadsItsCities)
{
    start();
    ASSERT_TRUE(started);
    auto *province = get<QComboBox>("cbb_Province");
    // The search box's completer; its popup is the narrowed list checked below.
    QCompleter *list = province->findChild<QCompleter *>();
    ASSERT_NE(list, nullptr);
    const QStringList all = window->presenter().provinceNames();

    // Emptying the box must offer every province and keep the popup open.
    typeInto(province, "");
    EXPECT_EQ(itemsOf(province), all) << "an emptied box offers every name again";
    EXPECT_TRUE(list->popup()->isVisible());

    const struct {
        const char *typed;
        QStringList listed;
    } cases[] = {{"gd", {"广东"}}, {"cq", {"重庆"}}, {"zq", {}}, {"GD", {"广东"}}};
    for (const auto &c : cases) {
        typeInto(province, c.typed);
        EXPECT_EQ(itemsOf(province), c.listed) << c.typed;
        // Typed letters are not a pick, so the box has no current entry while searching.
        EXPECT_EQ(province->currentIndex(), -1) << c.typed;
        EXPECT_EQ(province->lineEdit()->text(), c.typed);
        // The caret stays after the typed letters, e.g. "cq" puts it at 2.
        EXPECT_EQ(province->lineEdit()->cursorPosition(), int(strlen(c.typed)));
        EXPECT_EQ(list->popup()->isVisible(), !c.listed.isEmpty()) << c.typed;
    }

    typeInto(province, "gd");
    // Down then Return in the completer's popup picks the first listed name.
    QTest::keyClick(list->popup(), Qt::Key_Down);
    QTest::keyClick(list->popup(), Qt::Key_Return);
    EXPECT_EQ(province->currentText(), "广东");
    EXPECT_EQ(itemsOf(province), QStringList{"广东"}) << "the pick keeps the narrowed list";
    auto *city = get<QComboBox>("cbb_City");
    // Picking a province reloads the city list with that province's cities and selects the first
    // of them.
    EXPECT_EQ(itemsOf(city), window->presenter().cityNames());
    EXPECT_EQ(city->currentIndex(), 0);
    EXPECT_TRUE(get<QLabel>("Label_Notice")->text().startsWith("[广东-" + city->currentText() + "]"));

    // opening the list after a pick offers every province again, the shown name stays
    province->showPopup();
    EXPECT_EQ(itemsOf(province), all);
    EXPECT_EQ(province->lineEdit()->text(), "广东");
    province->hidePopup();
    EXPECT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();
}

TEST_F(WindowTest, ModesSetTheirValuesAndLayOutPipesAndDitches)
{
    start();
    ASSERT_TRUE(started);
    auto *pipe = get<QComboBox>("cbb_Pipe");
    auto *memo = get<QWidget>("Memo_Result");
    const QStringList ditches = ditchKinds();

    clickMode(3);
    // The values mode 3 sets in its input boxes.
    for (const auto &[name, value] : {std::pair{"EditRepeatYear", "3"},
                                      {"EditStormTime", "20"},
                                      {"EditRunoffCoefficient", "0.65"},
                                      {"EditHengGuanPoDu", "5.0"},
                                      {"EditPipeNum", "1"},
                                      {"EditGouKuan", "0.40"},
                                      {"EditGouCuCaoXiShu", "0.013"}})
        EXPECT_EQ(edit(name)->text(), value) << name;
    // Mode 3 selects pipe material row 7.
    EXPECT_EQ(pipe->currentIndex(), 7);
    // The ditch kinds must be the last entries, in ditchKinds() order. This equality can only pass
    // if ditchKinds() returns four kinds.
    EXPECT_EQ(itemsOf(pipe).mid(pipe->count() - 4), ditches);
    EXPECT_FALSE(shown("EditFlowK"));
    EXPECT_EQ(get<QToolButton>("btn_HengGuanPoDu")->text(), "坡度(‰)：");

    const struct {
        const char *material;
        bool sideSlope;
    } ditchCases[] = {{"矩形明沟", false}, {"梯形暗沟", true}};
    for (const auto &d : ditchCases) {
        pick(pipe, int(itemsOf(pipe).indexOf(d.material)));
        EXPECT_EQ(pipe->currentText(), d.material);
        EXPECT_TRUE(shown("EditGouKuan") && shown("EditGouCuCaoXiShu")) << d.material;
        EXPECT_FALSE(shown("chk_CalcByInner")) << d.material;
        EXPECT_EQ(shown("EditBianPoXiShu"), d.sideSlope) << d.material;
        EXPECT_EQ(get<QToolButton>("btn_HengGuanPoDu")->text(), "沟渠坡度(‰)：");
        EXPECT_EQ(get<QToolButton>("btn_CalcAreaNum")->text(), "沟渠数量n：");
        EXPECT_TRUE(get<QPlainTextEdit>("Memo_Result")->toPlainText().contains(d.material));
        // typing in a ditch box recalculates and leaves the caret there
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        edit("EditGouKuan")->setFocus();
        // Selecting all makes the typed "0.55" replace the old width.
        edit("EditGouKuan")->selectAll();
        QTest::keyClicks(edit("EditGouKuan"), "0.55");
        // The box must keep the focus while the report is recalculated.
        EXPECT_TRUE(edit("EditGouKuan")->hasFocus()) << d.material;
        EXPECT_TRUE(get<QPlainTextEdit>("Memo_Result")->toPlainText().contains("沟渠底宽 = 0.55 m")) << d.material;
        // a taller window gives the report the room
        const int height = memo->height();
        // The report must take all 40 extra pixels of height, e.g. a report 200 high becomes 240.
        window->resize(window->width(), window->height() + 40);
        EXPECT_EQ(memo->height(), height + 40) << d.material;
    }

    clickMode(1);
    // Going back to mode 1 restores that mode's values and row 3, and removes every ditch kind
    // from the pipe list.
    for (const auto &[name, value] : {std::pair{"EditRepeatYear", "5"},
                                      {"EditStormTime", "5"},
                                      {"EditRunoffCoefficient", "1.00"},
                                      {"EditHengGuanPoDu", "10.0"},
                                      {"EditPipeNum", "1"},
                                      {"EditFlowK", "1.0"}})
        EXPECT_EQ(edit(name)->text(), value) << name;
    EXPECT_EQ(pipe->currentIndex(), 3);
    for (const QString &d : ditches)
        EXPECT_FALSE(itemsOf(pipe).contains(d)) << d.toStdString();
    EXPECT_FALSE(shown("EditGouKuan") || shown("EditGouCuCaoXiShu") || shown("EditBianPoXiShu"));
    EXPECT_TRUE(shown("chk_CalcByInner") && shown("EditFlowK"));
    EXPECT_EQ(get<QToolButton>("btn_HengGuanPoDu")->text(), "排出管坡度(‰)：");

    // Mode 4 hides the report and the area inputs, renames the labels and shows the detail panel.
    clickMode(4);
    for (const char *name :
         {"EditFlowArea", "EditRunoffCoefficient", "EditPipeNum", "EditXuanDiaoGuanPoDu", "EditFlowK", "Memo_Result"})
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_EQ(get<QToolButton>("btn_StormTime")->text(), "地面集水t1(分钟)：");
    EXPECT_EQ(get<QToolButton>("btn_Pipe")->text(), "默认管道材质：");
    EXPECT_TRUE(shown("Panel_CalcDetail"));
    // All six detail buttons must be enabled once the detail panel has been built.
    for (int tag = 1; tag <= 6; ++tag)
        EXPECT_TRUE(get<QPushButton>(QStringLiteral("btn_XiangSuan%1").arg(tag).toLatin1().constData())->isEnabled())
            << "the detailed line is built";

    clickMode(3);
    // Returning to mode 3 after mode 4 must not add the ditch kinds a second time.
    EXPECT_EQ(itemsOf(pipe).count("矩形明沟"), 1) << "the ditch kinds are appended once";
    EXPECT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();
}

// Every mode with every material: the visible controls of the input panel stay inside it and
// apart, and the report (the segment panel in the detailed mode) starts below the last of them.
TEST_F(WindowTest, InputPanelKeepsControlsApartAndTheReportBelowThem)
{
    start();
    ASSERT_TRUE(started);
    auto *group = get<QWidget>("GroupBox2");
    auto *pipe = get<QComboBox>("cbb_Pipe");
    // The pipe count changes from mode to mode, so it is read again on every pass of the inner
    // loop.
    for (int mode = 1; mode <= 4; ++mode) {
        clickMode(mode);
        // The widget that must sit below all the other controls: the detail panel in mode 4, the
        // report otherwise.
        QWidget *lower = get<QWidget>(mode == 4 ? "Panel_CalcDetail" : "Memo_Result");
        for (int row = 0; row < pipe->count(); ++row) {
            pick(pipe, row);
            const std::string where = QStringLiteral("mode %1, %2").arg(mode).arg(pipe->currentText()).toStdString();
            ASSERT_TRUE(lower->isVisible()) << where;
            QList<QWidget *> controls;
            // Takes only the group's direct children that are visible, leaving out the lower
            // widget, which is checked on its own below.
            for (QWidget *w : group->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (w->isVisible() && w != lower)
                    controls << w;
            int lowest = 0;
            for (qsizetype i = 0; i < controls.size(); ++i) {
                // group->rect() and a child's geometry are both in the group's coordinates, so
                // containment can be tested directly.
                EXPECT_TRUE(group->rect().contains(controls[i]->geometry()))
                    << where << " " << controls[i]->objectName().toStdString();
                lowest = qMax(lowest, bottomEdge(controls[i]));
                // Starting j at i + 1 checks each pair once, so n controls give n(n - 1)/2 overlap
                // checks.
                for (qsizetype j = i + 1; j < controls.size(); ++j)
                    EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                        << where << ": " << controls[i]->objectName().toStdString() << " and "
                        << controls[j]->objectName().toStdString();
            }
            // Since lowest is the first row below the controls, the lower widget needs at least
            // one pixel of gap, e.g. lowest 30 needs y of 31 or more.
            EXPECT_GT(lower->y(), lowest) << where;
            EXPECT_TRUE(group->rect().contains(lower->geometry())) << where;
        }
    }
    EXPECT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();
}

TEST_F(WindowTest, InputBoxesTakeDigitsPointAndBackspaceOnly)
{
    start();
    ASSERT_TRUE(started);
    QLineEdit *area = edit("EditFlowArea");
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *after;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, "500"},       {Qt::Key_Minus, Qt::NoModifier, "500"},
        {Qt::Key_Comma, Qt::NoModifier, "500"},   {Qt::Key_Space, Qt::NoModifier, "500"},
        {Qt::Key_V, Qt::ControlModifier, "500"},  {Qt::Key_1, Qt::NoModifier, "5001"},
        {Qt::Key_Period, Qt::NoModifier, "500."}, {Qt::Key_Backspace, Qt::NoModifier, "50"},
    };
    // With "12" on the clipboard, Ctrl+V would visibly add text if it were not filtered out.
    QApplication::clipboard()->setText("12");
    for (const auto &c : cases) {
        // setText puts the caret at the end, so "1" gives "5001" and Backspace gives "50".
        area->setText("500");
        QTest::keyClick(area, c.key, c.modifiers);
        EXPECT_EQ(area->text(), c.after) << "key " << c.key;
    }

    // a paste (keyboard shortcuts are filtered, the context menu is not) brings in digits and points only
    for (const auto &[clip, after] : {std::pair{"12.5", "50012.5"}, {"1a", "500"}, {"-3", "500"}}) {
        QApplication::clipboard()->setText(clip);
        area->setText("500");
        area->paste();
        EXPECT_EQ(area->text(), after) << clip;
    }
    // a box holding other characters (from an edited settings file) can still be corrected
    area->setText("5x");
    QTest::keyClick(area, Qt::Key_Backspace);
    QTest::keyClick(area, Qt::Key_Backspace);
    QTest::keyClick(area, Qt::Key_7);
    EXPECT_EQ(area->text(), "7");
}

TEST_F(WindowTest, AZeroShowsTheBalloonUnderItsBoxAndEmptiesTheReport)
{
    start();
    ASSERT_TRUE(started);
    QLineEdit *area = edit("EditFlowArea");
    auto *memo = get<QPlainTextEdit>("Memo_Result");
    auto *balloon = get<BalloonHint>("BalloonHint1");
    ASSERT_FALSE(memo->toPlainText().isEmpty());

    area->selectAll();
    // With the text selected, the key replaces "500" with "0".
    QTest::keyClick(area, Qt::Key_0);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->text(), "出错：[汇水面积F]数值有误，请检查！");
    // The balloon's top-left corner is at the box's lower-left corner in global coordinates.
    EXPECT_EQ(balloon->pos(), area->mapToGlobal(QPoint(0, area->height())));
    EXPECT_TRUE(memo->toPlainText().isEmpty());

    // A mouse press in the box hides the balloon. The release that follows completes the click.
    QTest::mousePress(area, Qt::LeftButton);
    EXPECT_FALSE(balloon->isVisible());
    QTest::mouseRelease(area, Qt::LeftButton);

    // any key released recalculates, an arrow key as well
    area->setText("800");
    QTest::keyClick(area, Qt::Key_Left);
    EXPECT_TRUE(memo->toPlainText().contains("800 m²"));
    EXPECT_FALSE(balloon->isVisible());
}

TEST_F(WindowTest, FractionCentresBaseAndExponentUnderTheNumeratorUntilAResize)
{
    start();
    ASSERT_TRUE(started);
    auto *top = get<QLabel>("LabelFormulaTop");
    auto *base = get<QLabel>("LabelFormulaBottom1");
    auto *exponent = get<QLabel>("LabelFormulaBottom2");
    auto *mid = get<QWidget>("PanelMid");
    ASSERT_FALSE(top->text().isEmpty());
    ASSERT_FALSE(exponent->text().isEmpty());
    // Pixel widths of the two label texts in their own fonts.
    const int w1 = QFontMetrics(base->font()).horizontalAdvance(base->text());
    const int w2 = QFontMetrics(exponent->font()).horizontalAdvance(exponent->text());
    EXPECT_EQ(base->font().pixelSize(), 14);
    EXPECT_EQ(exponent->font().pixelSize(), 11);
    // The base text is measured from the label's right edge and the exponent from its left. Both
    // points are mapped into PanelMid, where top's geometry is taken to lie.
    const int baseLeft = base->mapTo(mid, QPoint(base->width() - w1, 0)).x();
    const int exponentRight = exponent->mapTo(mid, QPoint(w2, 0)).x();
    const int leftGap = baseLeft - top->x();
    const int rightGap = top->x() + top->width() - exponentRight;
    // The two gaps may differ by one pixel, to allow for rounding when centring, e.g. 20 and 21
    // pass.
    EXPECT_LE(std::abs(leftGap - rightGap), 1) << leftGap << " " << rightGap;
    EXPECT_GT(leftGap, 0);

    // After a resize the labels are expected to follow plain halves instead, e.g. a panel 60 high
    // gives top a height of 29.
    window->resize(window->width() + 60, window->height());
    auto *panel = get<QWidget>("PanelFormula");
    EXPECT_EQ(top->height(), panel->height() / 2 - 1);
    EXPECT_EQ(base->width(), get<QWidget>("PanelBottom")->width() / 2);
}

TEST_F(WindowTest, ClosingSavesEverySettingAndTheNextRunRestoresThem)
{
    start();
    ASSERT_TRUE(started);
    clickMode(3);
    auto *province = get<QComboBox>("cbb_Province");
    typeInto(province, "cq");
    // Down then Return in the completer's popup picks the first match for "cq".
    QTest::keyClick(province->findChild<QCompleter *>()->popup(), Qt::Key_Down);
    QTest::keyClick(province->findChild<QCompleter *>()->popup(), Qt::Key_Return);
    ASSERT_EQ(province->currentText(), "重庆");
    auto *city = get<QComboBox>("cbb_City");
    // At least two cities are needed so that row 1 can be picked.
    ASSERT_GT(city->count(), 1);
    pick(city, 1);
    auto *formulas = get<QComboBox>("ComboBoxFormulaInCity");
    // A formula is picked only when the list is enabled and has more than one entry; formula
    // records whatever is current either way.
    if (formulas->isEnabled() && formulas->count() > 1)
        pick(formulas, formulas->count() - 1);
    const QString cityName = city->currentText();
    const int formula = formulas->currentIndex();
    QLineEdit *area = edit("EditFlowArea");
    area->selectAll();
    // Selecting all first makes "1234" replace the area.
    QTest::keyClicks(area, "1234");
    // Toggles the check box; the next run must bring back the toggled, unchecked state.
    get<QCheckBox>("chk_CalcByInner")->click();

    // Closing is what writes options.ini into the user folder read below.
    window->close();
    const QString ini = userFolder() + "/options.ini";
    IniFile settings(ini);
    settings.load();
    for (const char *key :
         {"只显示总公式", "按内径计算", "省", "市", "公式编号", "重现期", "降雨历时", "流量校正系数", "汇水面积",
          "综合径流系数", "横管坡度", "悬吊管坡度", "管道数量", "管材序号", "明沟宽", "明沟粗糙系数", "计算类型序号"})
        EXPECT_NE(settings.readString("LASTDATA", QString::fromUtf8(key), "<none>"), "<none>") << key;
    for (const char *key : {"显示适用范围图示", "计算书滚动至末尾"})
        EXPECT_NE(settings.readString("OPTIONS", QString::fromUtf8(key), "<none>"), "<none>") << key;

    // The second start() must restore from the saved settings the mode, the area, the check box,
    // the province, city and formula, and a report built from them.
    start();
    ASSERT_TRUE(started);
    EXPECT_TRUE(get<QRadioButton>("RadioButton3")->isChecked());
    EXPECT_FALSE(shown("EditFlowK"));
    EXPECT_EQ(edit("EditFlowArea")->text(), "1234");
    EXPECT_FALSE(get<QCheckBox>("chk_CalcByInner")->isChecked());
    EXPECT_EQ(get<QComboBox>("cbb_Province")->currentText(), "重庆");
    EXPECT_EQ(get<QComboBox>("cbb_City")->currentText(), cityName);
    EXPECT_EQ(get<QComboBox>("ComboBoxFormulaInCity")->currentIndex(), formula);
    EXPECT_TRUE(get<QPlainTextEdit>("Memo_Result")->toPlainText().contains("1234 m²"));
    EXPECT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();
}

TEST_F(WindowTest, ExplanationButtonsOpenTheirWindowTitledWithoutTheColon)
{
    start();
    ASSERT_TRUE(started);
    clickMode(2);
    // A label button opens the explanation dialog named FormMyHint.
    get<QToolButton>("btn_XuanDiaoGuanPoDu")->click();
    auto *hint = get<QDialog>("FormMyHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    // The dialog's title is the button's caption without its trailing colon.
    EXPECT_EQ(hint->windowTitle(), "悬吊管坡度(‰)");
    // The two slope buttons carry the same Tag value, and the dialog takes over that Tag.
    EXPECT_EQ(hint->property("Tag"), get<QToolButton>("btn_HengGuanPoDu")->property("Tag"));
    hint->reject();
}

} // namespace

TEST_F(WindowTest, StrategyCitiesAndTheMainFormulaOption)
{
    start();
    ASSERT_TRUE(started);
    auto *province = get<QComboBox>("cbb_Province"), *city = get<QComboBox>("cbb_City");
    auto *formulas = get<QComboBox>("ComboBoxFormulaInCity");
    auto *mainOnly = get<QCheckBox>("chk_ShowMainFOnly");
    auto *memo = get<QPlainTextEdit>("Memo_Result");
    pick(province, itemsOf(province).indexOf("广东"));
    pick(city, itemsOf(city).indexOf("广州中心城区"));
    // the calculation chooses: the list is disabled and shows the formula it took
    EXPECT_FALSE(formulas->isEnabled());
    EXPECT_EQ(formulas->itemText(formulas->count() - 1), "临时");
    EXPECT_TRUE(get<QLabel>("Label_Notice")->text().endsWith(" [按P-t自动选择]"));
    EXPECT_FALSE(get<QPushButton>("ButtonModify")->isEnabled());
    QLineEdit *duration = edit("EditStormTime");
    // setText sends no key, so the Left key's release makes a 300-minute duration select the
    // long-duration formula.
    duration->setText("300");
    QTest::keyClick(duration, Qt::Key_Left);
    EXPECT_TRUE(formulas->currentText().contains("长历时公式")) << formulas->currentText().toStdString();
    EXPECT_TRUE(memo->toPlainText().contains("适用条件：长历时公式"));

    // no main formula here: the option is cancelled with a warning
    mainOnly->click();
    EXPECT_FALSE(mainOnly->isChecked());
    ASSERT_EQ(window->messages.size(), 1);
    EXPECT_EQ(window->messages[0], "注意: 广东-广州中心城区 不包含总公式!\r\n总公式优先选项已取消！");

    // a city with a main formula keeps it and lets the user choose
    pick(city, itemsOf(city).indexOf("广州花都区"));
    mainOnly->click();
    EXPECT_TRUE(mainOnly->isChecked());
    EXPECT_TRUE(formulas->isEnabled());
    EXPECT_EQ(formulas->count(), 1);
    EXPECT_TRUE(formulas->itemText(0).contains("总公式"));
    EXPECT_TRUE(memo->toPlainText().contains("暴雨强度公式："));
    // Still one message in total, so this city raised no new warning.
    EXPECT_EQ(window->messages.size(), 1);

    // the scroll option puts the end of the report in view
    window->findChild<QAction *>("menu_ScrollCalcBookToBotoom")->trigger();
    QTest::keyClick(duration, Qt::Key_Left);
    EXPECT_GT(memo->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(memo->textCursor().atEnd());
    EXPECT_TRUE(memo->viewport()->rect().contains(memo->cursorRect()));
}

TEST_F(WindowTest, MovingFocusNeverChangesAChoice)
{
    start();
    ASSERT_TRUE(started);
    auto *province = get<QComboBox>("cbb_Province"), *city = get<QComboBox>("cbb_City");
    auto *formulas = get<QComboBox>("ComboBoxFormulaInCity");
    pick(province, itemsOf(province).indexOf("重庆"));
    pick(city, itemsOf(city).indexOf("沙坪坝"));
    ASSERT_GE(formulas->count(), 2);
    pick(formulas, 1);
    const QString report = get<QPlainTextEdit>("Memo_Result")->toPlainText();
    auto *mainOnly = get<QCheckBox>("chk_ShowMainFOnly");
    mainOnly->setFocus();
    // Tab away from the check box and Shift+Tab back to it must leave the formula, the report and
    // the unchecked state as they were.
    QTest::keyClick(mainOnly, Qt::Key_Tab);
    QTest::keyClick(mainOnly, Qt::Key_Backtab);
    EXPECT_EQ(formulas->currentIndex(), 1);
    EXPECT_EQ(get<QPlainTextEdit>("Memo_Result")->toPlainText(), report);
    EXPECT_FALSE(mainOnly->isChecked());
}

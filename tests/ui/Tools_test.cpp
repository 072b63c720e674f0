// The hydraulic tools as a user meets them: the rain-pipe tool and the ditch tool opened from the
// 工具 menu, the pipe parameter editor from the 文件 menu, and what a saved or refused section does
// to the main window. The command-line tools give the windows' result lines.
#include "ui/DitchToolWindow.h"
#include "ui/InputWidgets.h"
#include "ui/MainWindow.h"
#include "tests/ui/window_fixture.h"
#include "ui/PipeEditorWindow.h"
#include "ui/PipeToolWindow.h"
#include "ui/ProjectHeadingDialog.h"
#include "common/NumberText.h"
#include "drainage/DitchKinds.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class RecordingPipeTool : public PipeToolWindow {
public:
    using PipeToolWindow::PipeToolWindow;
    QStringList messages;

protected:
    void showMessage(const QString &text, const QString &caption, QMessageBox::Icon) override
    {
        // Messages are kept as "caption: text" instead of being shown, so a test can compare them
        // without a box blocking it.
        messages << caption + QStringLiteral(": ") + text;
    }
};

// Answers every message box that comes up while it lives, and keeps what they said.
class MessageBoxAnswerer {
public:
    // A timer polls every 10 ms for the active modal widget. Each QMessageBox it finds is recorded
    // as "title: text" and answered with the chosen button, or with its first button when it lacks
    // that one. Polling also reaches boxes opened inside another modal's event loop.
    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) : m_answer(answer)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            said << box->windowTitle() + QStringLiteral(": ") + box->text();
            QAbstractButton *button = box->button(m_answer);
            (button ? button : box->buttons().value(0))->click();
        });
        m_timer.start(10);
    }
    // The answer can be changed mid-test; the next box found gets the new one.
    void answer(QMessageBox::StandardButton a) { m_answer = a; }
    QStringList said;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

template <class T> T *child(QWidget *parent, const char *name) { return findControl<T>(parent, name); }

// The popup is opened and Return pressed on the chosen row, as a user would. Unlike
// setCurrentIndex, this makes the combo emit activated, which is where the windows react.
void pick(QComboBox *box, int row)
{
    box->showPopup();
    box->view()->setCurrentIndex(box->model()->index(row, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
}

// Types text key by key, Chinese characters included (as an input method hands them over).
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

void setText(QLineEdit *edit, const QString &text)
{
    // Select-all then Backspace clears the box through key events, so the clearing passes through
    // the same handlers as the typing.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(edit, text);
}

QString cliLine(const QStringList &args)
{
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/yusuan-cli");
    QProcess p;
    p.start(cli, args);
    // The process is given 60 s. On timeout a marker line is returned, so the comparison fails
    // with readable output instead of hanging.
    if (!p.waitForFinished(60000))
        return QStringLiteral("[did not finish]");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class ToolsTest : public WindowFixture<> {
protected:
    // Wraps the fixture's start so every test here checks that the window came up and gets it back
    // by reference.
    RecordingWindow &start()
    {
        WindowFixture::start();
        EXPECT_TRUE(started);
        return *window;
    }

    QAction *menuAction(const char *name) { return window->findChild<QAction *>(QLatin1String(name)); }

    // Opens a modal window from a menu command, lets `drive` work in it, then closes it.
    template <class Dialog> void whileOpen(const char *action, const std::function<void(Dialog *)> &drive)
    {
        // The single-shot timer is queued before the trigger, so it fires inside the modal loop of
        // whatever the trigger opened. It drives the dialog only when the dialog is of the
        // expected type, then closes any modal so the trigger can return. driven records whether
        // the expected dialog ever appeared.
        bool driven = false;
        QTimer::singleShot(0, window.get(), [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *d = qobject_cast<Dialog *>(modal)) {
                drive(d);
                driven = true;
            }
            if (modal)
                modal->close();
        });
        QAction *a = menuAction(action);
        ASSERT_NE(a, nullptr) << action;
        // A disabled action would trigger nothing, and driven would fail for a less obvious
        // reason.
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
        EXPECT_TRUE(driven) << action;
    }

    QComboBox *mainMaterials() { return child<QComboBox>(window.get(), "cbb_Pipe"); }
    QString report() { return child<QPlainTextEdit>(window.get(), "Memo_Result")->toPlainText(); }
    // The presenter's path for custom pipe sections, where the editor's 保存 writes.
    QString customPipeFile() const { return window->presenter().paths().customPipeFile; }
};

// ---------------------------------------------------------------- report heading

TEST_F(ToolsTest, ReportHeadingPageWritesTheHeadingIntoTheReport)
{
    start();
    whileOpen<ProjectHeadingDialog>("menu_ReportHeading", [&](ProjectHeadingDialog *d) {
        // The surrounding spaces are there to show that the name is trimmed before it is kept.
        child<QLineEdit>(d, "editProjectName")->setText(QStringLiteral(" 某办公楼 "));
        child<QLineEdit>(d, "editChecker")->setText(QStringLiteral("李四"));
        d->accept();
    });
    EXPECT_EQ(window->presenter().state().project.name, "某办公楼");
    EXPECT_EQ(window->presenter().state().project.checker, "李四");
    const QString shown = report();
    // The heading lines come after the 计算类型 line and before 计算过程, with the project name ahead of
    // the checker.
    EXPECT_TRUE(shown.startsWith("计算类型：")) << shown.toStdString();
    EXPECT_LT(shown.indexOf("工程名称：某办公楼"), shown.indexOf("校对：李四"));
    EXPECT_LT(shown.indexOf("校对：李四"), shown.indexOf("计算过程："));

    // cancelled: the heading stays as it was
    whileOpen<ProjectHeadingDialog>("menu_ReportHeading",
                                    [&](ProjectHeadingDialog *d) { child<QLineEdit>(d, "editProjectName")->clear(); });
    EXPECT_EQ(window->presenter().state().project.name, "某办公楼");
}

// ---------------------------------------------------------------- rain-pipe tool

TEST_F(ToolsTest, PipeToolOpensWithTheMainWindowsMaterialSlopeAndFlow)
{
    start();
    const CalculatorPresenter &c = window->presenter();
    whileOpen<PipeToolWindow>("menu_PipeTool", [&](PipeToolWindow *tool) {
        EXPECT_EQ(tool->windowTitle(), "雨水管优化计算");
        EXPECT_EQ(tool->size(), QSize(335, 231));
        // The tool opens with the main window's list and choice of material, its slope text, and
        // its flow per pipe rounded to 2 digits and formatted by formatG, always in L/s.
        auto *materials = child<QComboBox>(tool, "cbb_Pipe");
        EXPECT_EQ(itemsOf(materials), c.state().pipes.items);
        EXPECT_EQ(materials->currentIndex(), c.state().pipes.index);
        EXPECT_EQ(child<QLineEdit>(tool, "edt_PoDu")->text(), c.input(InputBox::Slope));
        EXPECT_EQ(child<QLineEdit>(tool, "edt_Flow")->text(), formatG(roundDigits(2, c.record().flowPerPipe.ls)));
        EXPECT_EQ(child<QComboBox>(tool, "cbb_Flow")->currentText(), "L/s");
        EXPECT_TRUE(child<QCheckBox>(tool, "chk_CalcByInner")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(tool, "rb_ByPoDu")->isChecked());
        EXPECT_TRUE(child<QLineEdit>(tool, "edt_PoDu")->isEnabled());
        EXPECT_FALSE(child<QComboBox>(tool, "cbb_Diameter")->isEnabled());
        // computed once at opening: a size of the list is chosen and named
        auto *sizes = child<QComboBox>(tool, "cbb_Diameter");
        ASSERT_GE(sizes->currentIndex(), 0);
        EXPECT_TRUE(
            child<QLabel>(tool, "lbl_RealFlow")->text().startsWith("管径：" + sizes->currentText() + "；排水能力："));
    });
}

TEST_F(ToolsTest, PipeToolOffersNoDitchKindsWhenTheMainWindowShowsOne)
{
    start();
    // RadioButton3 brings the ditch kinds into the main material list, and the last entry is 梯形暗沟.
    child<QRadioButton>(window.get(), "RadioButton3")->click();
    pick(mainMaterials(), mainMaterials()->count() - 1);
    ASSERT_EQ(mainMaterials()->currentText(), "梯形暗沟");
    whileOpen<PipeToolWindow>("menu_PipeTool", [&](PipeToolWindow *tool) {
        QStringList expected = window->presenter().state().pipes.items;
        // The tool's expected list is the main window's list with toggleDitchKinds applied. Since
        // the main window's choice is not offered, the tool falls back to index 0.
        toggleDitchKinds(expected, true);
        auto *materials = child<QComboBox>(tool, "cbb_Pipe");
        EXPECT_EQ(itemsOf(materials), expected);
        EXPECT_EQ(materials->currentIndex(), 0);
    });
}

class PipeToolWindowTest : public ToolsTest {
protected:
    RecordingPipeTool &open(const QString &material, double flowLs = 10, const QString &slope = QStringLiteral("10"))
    {
        start();
        const ComboState &pipes = window->presenter().state().pipes;
        // The preset is built straight from the main window's list, with the material's index, the
        // slope text and a flow in L/s, so each test can pick its own starting point without the
        // menu.
        const PipeToolPreset preset{pipes.items, int(pipes.items.indexOf(material)), slope, flowLs};
        tool = std::make_unique<RecordingPipeTool>(window->presenter().pipeCatalogue(), preset);
        tool->show();
        return *tool;
    }
    template <class T> T *get(const char *name) { return child<T>(tool.get(), name); }
    QString resultLine() { return get<QLabel>("lbl_RealFlow")->text(); }
    void calculate() { QTest::mouseClick(get<QPushButton>("btn_Calc"), Qt::LeftButton); }

    std::unique_ptr<RecordingPipeTool> tool;
};

TEST_F(PipeToolWindowTest, FlowIn36CubicMetresAnHourIsTenLitresASecond)
{
    open(QStringLiteral("PVC-U排水管"));
    const QString tenLitres = resultLine();
    ASSERT_TRUE(tenLitres.startsWith("管径：dn")) << tenLitres.toStdString();
    // 36 m³/h is 36 000 L over 3 600 s, or 10 L/s, the same as the preset flow. Index 2 of
    // cbb_Flow is the per-hour unit.
    setText(get<QLineEdit>("edt_Flow"), QStringLiteral("36"));
    get<QComboBox>("cbb_Flow")->setCurrentIndex(2);
    EXPECT_EQ(resultLine(), tenLitres) << "a unit change computes nothing by itself";
    // 72 is computed first so the result line really changes, and going back to 36 then has to
    // reproduce the 10 L/s line.
    setText(get<QLineEdit>("edt_Flow"), QStringLiteral("72"));
    calculate();
    EXPECT_NE(resultLine(), tenLitres);
    setText(get<QLineEdit>("edt_Flow"), QStringLiteral("36"));
    calculate();
    EXPECT_EQ(resultLine(), tenLitres);
    EXPECT_TRUE(tool->messages.isEmpty()) << tool->messages.join('\n').toStdString();
}

TEST_F(PipeToolWindowTest, BoxesTakeDigitsAndPointOnly)
{
    open(QStringLiteral("PVC-U排水管"));
    auto *flow = get<QLineEdit>("edt_Flow");
    flow->clear();
    // The box's validator drops the minus sign and the letters and keeps only digits and the
    // point.
    QTest::keyClicks(flow, QStringLiteral("-1a2.5x"));
    EXPECT_EQ(flow->text(), "12.5");
    EXPECT_EQ(flow->alignment(), Qt::AlignCenter);
}

TEST_F(PipeToolWindowTest, RefusedFlowShowsItsBalloonAndKeepsTheResult)
{
    open(QStringLiteral("PVC-U排水管"));
    const QString before = resultLine();
    // A zero flow is refused on calculate. The balloon names the field, the old result stays, and
    // focus goes back to the box.
    setText(get<QLineEdit>("edt_Flow"), QStringLiteral("0"));
    calculate();
    auto *balloon = get<BalloonHint>("BalloonHint1");
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->text(), "出错：[雨水流量]数值有误，请检查！");
    EXPECT_EQ(resultLine(), before);
    EXPECT_EQ(tool->focusWidget(), get<QLineEdit>("edt_Flow"));
    // With a valid flow and a zero slope, it is the slope that is named.
    setText(get<QLineEdit>("edt_PoDu"), QStringLiteral("0"));
    setText(get<QLineEdit>("edt_Flow"), QStringLiteral("10"));
    calculate();
    EXPECT_EQ(balloon->text(), "出错：[管道坡度]数值有误，请检查！");
    EXPECT_EQ(resultLine(), before);
}

TEST_F(PipeToolWindowTest, SizeKnownWithNoSizeChosenSearchesTheLargestAndShowsIt)
{
    open(QStringLiteral("排水铸铁管"));
    auto *sizes = get<QComboBox>("cbb_Diameter");
    // a change of material refills the list with nothing chosen
    pick(get<QComboBox>("cbb_Pipe"), get<QComboBox>("cbb_Pipe")->findText(QStringLiteral("球墨铸铁管")));
    EXPECT_EQ(itemsOf(sizes).first(), "DN100");
    EXPECT_EQ(sizes->currentIndex(), 1) << "the slope-known result chose the size it found";
    get<QRadioButton>("rb_ByDiameter")->click();
    EXPECT_FALSE(get<QLineEdit>("edt_PoDu")->isEnabled());
    EXPECT_TRUE(sizes->isEnabled());
    // Under rb_ByDiameter, choosing a material with no size selected makes the tool search with
    // the largest size. The slope it finds, 2.00 ‰, is written back to edt_PoDu.
    pick(get<QComboBox>("cbb_Pipe"), get<QComboBox>("cbb_Pipe")->findText(QStringLiteral("排水铸铁管")));
    EXPECT_EQ(sizes->currentIndex(), sizes->count() - 1) << "the largest size was searched";
    EXPECT_TRUE(resultLine().startsWith("坡度：2.00‰；排水能力：")) << resultLine().toStdString();
    EXPECT_EQ(get<QLineEdit>("edt_PoDu")->text(), "2.00");

    pick(sizes, 0); // DN75, inner 76: 10 L/s needs a steep slope
    calculate();
    const QString line = resultLine();
    ASSERT_TRUE(line.startsWith("坡度：")) << line.toStdString();
    // The slope in the result line is the same text written back into edt_PoDu.
    EXPECT_EQ(line, QStringLiteral("坡度：%1‰；").arg(get<QLineEdit>("edt_PoDu")->text()) +
                        line.mid(line.indexOf("排水能力")));
    EXPECT_TRUE(tool->messages.isEmpty());
}

TEST_F(PipeToolWindowTest, PlasticPipeFailsWithTheVelocityMessage)
{
    open(QStringLiteral("PVC-U排水管"), 10);
    get<QRadioButton>("rb_ByDiameter")->click();
    // For 10 L/s through an inner 46 mm, v = 0.010 / (π × 0.023²) ≈ 6.0 m/s, which is above the 5
    // m/s allowed for non-metal pipe.
    pick(get<QComboBox>("cbb_Diameter"), 0); // dn50, inner 46
    const QString before = resultLine();
    calculate();
    // The refusal comes as a message box, not a balloon, and the last result line stays.
    EXPECT_EQ(tool->messages, QStringList{"出错: 管径太小，超出流速限制：金属管10m/s;非金属管5m/s"});
    EXPECT_EQ(resultLine(), before);

    // the same size of steel may run to 10 m/s
    tool->messages.clear();
    pick(get<QComboBox>("cbb_Pipe"), get<QComboBox>("cbb_Pipe")->findText(QStringLiteral("焊接钢管")));
    pick(get<QComboBox>("cbb_Diameter"), 0); // DN50
    calculate();
    EXPECT_TRUE(tool->messages.isEmpty()) << tool->messages.join('\n').toStdString();
    EXPECT_TRUE(resultLine().startsWith("坡度："));
}

// ---------------------------------------------------------------- ditch tool

TEST_F(ToolsTest, DitchToolOpensWithTheDefaultsResult)
{
    start();
    whileOpen<DitchToolWindow>("menu_DitchTool", [&](DitchToolWindow *tool) {
        EXPECT_EQ(tool->windowTitle(), "矩形(梯形)明沟计算");
        EXPECT_EQ(tool->size(), QSize(351, 291));
        EXPECT_EQ(itemsOf(child<QComboBox>(tool, "cbb_GouStyleList")), ditchKinds());
        EXPECT_EQ(child<QComboBox>(tool, "cbb_GouStyleList")->currentText(), "矩形明沟");
        // 93.75 L/s × 3.6 = 337.50 m³/h; both are shown with the velocity.
        EXPECT_EQ(child<QLabel>(tool, "lbl_Result")->text(), "流量：93.75 L/s (337.50 m3/h) 流速：1.17 m/s");
        // A rectangle hides the side-slope box, and depth-known mode disables the flow box and its
        // unit.
        EXPECT_FALSE(child<QWidget>(tool, "edt_BianPoXiShu")->isVisible());
        EXPECT_FALSE(child<QWidget>(tool, "edt_LiuLiang")->isEnabled());
        EXPECT_FALSE(child<QWidget>(tool, "cbb_LiuLiang")->isEnabled());
    });
}

TEST(DitchToolWindow, KindsSideSlopeAndBothDirections)
{
    DitchToolWindow tool;
    tool.show();
    auto result = [&] { return child<QLabel>(&tool, "lbl_Result")->text(); };
    auto calculate = [&] { QTest::mouseClick(child<QPushButton>(&tool, "btn_Calc"), Qt::LeftButton); };
    auto *kind = child<QComboBox>(&tool, "cbb_GouStyleList");
    auto *sideSlope = child<QLineEdit>(&tool, "edt_BianPoXiShu");
    auto *balloon = child<BalloonHint>(&tool, "BalloonHint1");
    const QString openRectangle = result();

    // a rectangle ignores the side-slope box even when it holds 0
    setText(sideSlope, QStringLiteral("0"));
    calculate();
    EXPECT_EQ(result(), openRectangle);
    EXPECT_FALSE(balloon->isVisible());

    pick(kind, 1); // 梯形明沟
    EXPECT_TRUE(sideSlope->isVisible());
    EXPECT_EQ(result(), openRectangle) << "a change of kind computes nothing by itself";
    // The side-slope 0 still in the box is refused now that a trapezoid needs it, and the earlier
    // result stays.
    calculate();
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->text(), "出错：[边坡系数]数值有误，请检查！");
    EXPECT_EQ(result(), openRectangle);

    // a closed ditch carries less at the same depth
    pick(kind, 2); // 矩形暗沟
    EXPECT_FALSE(sideSlope->isVisible());
    calculate();
    EXPECT_FALSE(balloon->isVisible());
    ASSERT_TRUE(result().startsWith("流量："));
    // mid(3, …) skips the three characters of 流量： and reads the number up to " L/s".
    const double closedLs = result().mid(3, result().indexOf(" L/s") - 3).toDouble();
    EXPECT_GT(closedLs, 0);
    EXPECT_LT(closedLs, 93.75);

    // the flow known: the depth that carries it
    pick(kind, 0);
    child<QRadioButton>(&tool, "rb_ByLiuLiang")->click();
    EXPECT_FALSE(child<QLineEdit>(&tool, "edt_ShuiShen")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(&tool, "edt_LiuLiang")->isEnabled());
    // 72 m³/h is 20 L/s. Flow-known mode finds the depth that carries it, and disables the depth
    // box.
    setText(child<QLineEdit>(&tool, "edt_LiuLiang"), QStringLiteral("72"));
    child<QComboBox>(&tool, "cbb_LiuLiang")->setCurrentIndex(2); // m3/h
    calculate();
    EXPECT_EQ(result(), "有效水深：0.068 m  流速：0.75 m/s");
    setText(child<QLineEdit>(&tool, "edt_LiuLiang"), QStringLiteral("0"));
    calculate();
    EXPECT_EQ(balloon->text(), "出错：[流量]数值有误，请检查！");
    EXPECT_EQ(result(), "有效水深：0.068 m  流速：0.75 m/s");

    // the slope is in ‰ as everywhere else; a steep one is warned of beside the result
    auto *warning = child<QLabel>(&tool, "lbl_Warning");
    child<QRadioButton>(&tool, "rb_ByShuiShen")->click();
    // 5 ‰ gives back the opening result, so the box is read in per mille, as the pipe tool's slope
    // is.
    setText(child<QLineEdit>(&tool, "edt_ShuiLiPoJiang"), QStringLiteral("5"));
    calculate();
    EXPECT_EQ(result(), openRectangle);
    EXPECT_TRUE(warning->text().isEmpty());
    // A very steep slope is still computed; the high velocity only adds a warning in lbl_Warning.
    setText(child<QLineEdit>(&tool, "edt_ShuiLiPoJiang"), QStringLiteral("5000"));
    calculate();
    EXPECT_TRUE(warning->text().startsWith("警告：沟渠流速 v=")) << warning->text().toStdString();
    setText(child<QLineEdit>(&tool, "edt_ShuiLiPoJiang"), QStringLiteral("0"));
    calculate();
    EXPECT_EQ(balloon->text(), "出错：[水力坡降]数值有误，请检查！");
}

// ---------------------------------------------------------------- pipe parameter editor

class EditorTest : public ToolsTest {
protected:
    static QTableWidget *grid(PipeEditorWindow *e) { return child<QTableWidget>(e, "StringGrid1"); }
    static void click(PipeEditorWindow *e, const char *button)
    {
        QTest::mouseClick(child<QPushButton>(e, button), Qt::LeftButton);
    }
    static void setCell(PipeEditorWindow *e, int row, int column, const QString &text)
    {
        grid(e)->item(row, column)->setText(text);
    }
    // Reads column c of every row top to bottom, so whole columns can be compared before and after
    // a row operation.
    static QStringList column(PipeEditorWindow *e, int c)
    {
        QStringList out;
        for (int r = 0; r < grid(e)->rowCount(); ++r)
            out << grid(e)->item(r, c)->text();
        return out;
    }
};

TEST_F(EditorTest, OpensWithoutDitchKindsAndKeepsItsStateBetweenUses)
{
    start();
    child<QRadioButton>(window.get(), "RadioButton3")->click();
    const QString selected = mainMaterials()->currentText();
    PipeEditorWindow *first = nullptr;
    whileOpen<PipeEditorWindow>("menu_PipeInfo", [&](PipeEditorWindow *e) {
        // The first dialog is kept so the second opening can be shown to bring back the same
        // window, with the material chosen last.
        first = e;
        EXPECT_EQ(e->windowTitle(), "编辑管道参数");
        auto *materials = child<QComboBox>(e, "cbb_Pipe");
        // The editor never offers the ditch kinds, even when the main window lists them.
        for (const QString &kind : ditchKinds())
            EXPECT_EQ(materials->findText(kind), -1) << kind.toStdString();
        EXPECT_EQ(materials->currentText(), selected);
        EXPECT_EQ(child<QLineEdit>(e, "edt_Pre")->text(), "d");
        EXPECT_EQ(child<QLineEdit>(e, "edt_HW")->text(), "0.013");
        EXPECT_EQ(child<QComboBox>(e, "cbb_PipeType")->currentText(), "塑料管");
        EXPECT_EQ(column(e, 0).first(), "200");
        pick(materials, materials->findText(QStringLiteral("焊接钢管")));
        // The pipe type follows the chosen material, 塑料管 for PVC-U and 钢管 for welded steel.
        EXPECT_EQ(child<QComboBox>(e, "cbb_PipeType")->currentText(), "钢管");
    });
    whileOpen<PipeEditorWindow>("menu_PipeInfo", [&](PipeEditorWindow *e) {
        EXPECT_EQ(e, first);
        EXPECT_EQ(child<QComboBox>(e, "cbb_Pipe")->currentText(), "焊接钢管");
    });
}

TEST_F(EditorTest, RowOperations)
{
    start();
    MessageBoxAnswerer answers(QMessageBox::Cancel);
    whileOpen<PipeEditorWindow>("menu_PipeInfo", [&](PipeEditorWindow *e) {
        const QStringList sizes = column(e, 0);
        ASSERT_GE(sizes.size(), 3);
        grid(e)->setCurrentCell(0, 0);
        // Moving the first row up and the last row down leave the table unchanged.
        click(e, "Button5"); // 上移 on the first row
        EXPECT_EQ(column(e, 0), sizes);
        grid(e)->setCurrentCell(int(sizes.size()) - 1, 0);
        click(e, "Button4"); // 下移 on the last row
        EXPECT_EQ(column(e, 0), sizes);

        grid(e)->setCurrentCell(0, 0);
        click(e, "Button4");
        EXPECT_EQ(column(e, 0).mid(0, 2), QStringList({sizes[1], sizes[0]}));
        EXPECT_EQ(grid(e)->currentRow(), 1) << "the moved row stays current";
        click(e, "Button5");
        EXPECT_EQ(column(e, 0), sizes);

        click(e, "Button3"); // 删除, answered Cancel
        ASSERT_EQ(answers.said.size(), 1);
        // Deleting asks for confirmation, naming the row's size and inner diameter, and Cancel
        // leaves the table as it was.
        EXPECT_EQ(answers.said[0],
                  QStringLiteral("确认: 确定删除[直径-%1 计算内径-%2]吗？").arg(sizes[0], column(e, 1)[0]));
        EXPECT_EQ(column(e, 0), sizes);
        answers.answer(QMessageBox::Ok);
        // Once the answer is Ok, the current first row is removed.
        click(e, "Button3");
        EXPECT_EQ(column(e, 0), sizes.mid(1));

        // 增加 appends an empty row at the end and makes it current.
        click(e, "Button2"); // 增加
        EXPECT_EQ(grid(e)->rowCount(), sizes.size());
        EXPECT_EQ(grid(e)->currentRow(), grid(e)->rowCount() - 1);
        EXPECT_EQ(column(e, 0).last(), "");
    });
}

TEST_F(EditorTest, SavedSectionChangesTheNextCalculationAtOnce)
{
    start();
    ASSERT_EQ(mainMaterials()->currentText(), "PVC-U排水管");
    const QString before = report();
    ASSERT_TRUE(before.contains("最小管径 = dn")) << before.toStdString();
    MessageBoxAnswerer answers;
    whileOpen<PipeEditorWindow>("menu_PipeInfo", [&](PipeEditorWindow *e) {
        ASSERT_EQ(child<QComboBox>(e, "cbb_Pipe")->currentText(), "PVC-U排水管");
        setText(child<QLineEdit>(e, "edt_Pre"), QStringLiteral("De"));
        // Saving writes the custom pipe file and confirms with its native path. The main window
        // recalculates at once, so its report shows the new prefix De.
        click(e, "Button6"); // 保存
    });
    EXPECT_EQ(answers.said, QStringList{"确认: 保存成功：" + QDir::toNativeSeparators(customPipeFile())});
    EXPECT_TRUE(QFile::exists(customPipeFile()));
    EXPECT_NE(report(), before);
    EXPECT_TRUE(report().contains("最小管径 = De")) << report().toStdString();
    EXPECT_EQ(mainMaterials()->currentText(), "PVC-U排水管");
    EXPECT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();
}

TEST_F(EditorTest, RefusedSectionChangesNothing)
{
    start();
    const QString before = report();
    const QStringList materials = itemsOf(mainMaterials());
    MessageBoxAnswerer answers;
    whileOpen<PipeEditorWindow>("menu_PipeInfo", [&](PipeEditorWindow *e) {
        // Row index 1 is reported as 第2行, counting from 1, with the column's header and the
        // refused value.
        setCell(e, 1, 1, QStringLiteral("abc"));
        click(e, "Button6");
        auto *name = child<QComboBox>(e, "cbb_Pipe");
        // A name not in the list empties the fields, so the second save has an empty size table
        // and is refused too. Neither save writes the file.
        setText(name->lineEdit(), QStringLiteral("新管材"));
        EXPECT_EQ(grid(e)->rowCount(), 0) << "a new name starts from empty fields";
        click(e, "Button6");
    });
    ASSERT_EQ(answers.said.size(), 2);
    EXPECT_TRUE(answers.said[0].startsWith("错误: 出错：第2行“计算内径(mm)”的值“abc”"))
        << answers.said[0].toStdString();
    EXPECT_TRUE(answers.said[1].contains("管径表为空")) << answers.said[1].toStdString();
    EXPECT_FALSE(QFile::exists(customPipeFile()));
    EXPECT_EQ(report(), before);
    EXPECT_EQ(itemsOf(mainMaterials()), materials);
}

TEST_F(EditorTest, NewMaterialIsOfferedAtOnce)
{
    start();
    const QStringList before = itemsOf(mainMaterials());
    const int selected = mainMaterials()->currentIndex();
    MessageBoxAnswerer answers;
    whileOpen<PipeEditorWindow>("menu_PipeInfo", [&](PipeEditorWindow *e) {
        auto *name = child<QComboBox>(e, "cbb_Pipe");
        // A new material starts with empty prefix and roughness and the 塑料管 type.
        setText(name->lineEdit(), QStringLiteral("自备塑料管"));
        EXPECT_TRUE(child<QLineEdit>(e, "edt_Pre")->text().isEmpty());
        EXPECT_TRUE(child<QLineEdit>(e, "edt_HW")->text().isEmpty());
        EXPECT_EQ(child<QComboBox>(e, "cbb_PipeType")->currentText(), "塑料管");
        setText(child<QLineEdit>(e, "edt_Pre"), QStringLiteral("dn"));
        setText(child<QLineEdit>(e, "edt_HW"), QStringLiteral("0.009"));
        for (const auto &row : {QStringList{"110", "103.6"}, QStringList{"160", "152"}}) {
            click(e, "Button2");
            setCell(e, grid(e)->rowCount() - 1, 0, row[0]);
            setCell(e, grid(e)->rowCount() - 1, 1, row[1]);
        }
        // correcting the name keeps what was entered for it
        QTest::keyClick(name->lineEdit(), Qt::Key_Backspace);
        typeText(name->lineEdit(), QStringLiteral("管"));
        EXPECT_EQ(grid(e)->rowCount(), 2);
        click(e, "Button6");
        // The saved material is appended at the end of the editor's list.
        EXPECT_EQ(name->findText(QStringLiteral("自备塑料管")), name->count() - 1);
    });
    EXPECT_EQ(answers.said, QStringList{"确认: 保存成功：" + QDir::toNativeSeparators(customPipeFile())});
    // The main window offers the new material at once, after the existing ones, without changing
    // its current choice.
    EXPECT_EQ(itemsOf(mainMaterials()), before + QStringList{"自备塑料管"});
    EXPECT_EQ(mainMaterials()->currentIndex(), selected);

    pick(mainMaterials(), mainMaterials()->count() - 1);
    EXPECT_TRUE(report().contains("管道材质 = 自备塑料管")) << report().toStdString();
    EXPECT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();
}

// ---------------------------------------------------------------- the command line agrees

TEST_F(PipeToolWindowTest, CommandLineGivesTheWindowsResultLines)
{
    if (!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/yusuan-cli")))
        GTEST_SKIP() << "yusuan-cli is not built beside the window tests";
    open(QStringLiteral("HDPE排水管"), 12.5, QStringLiteral("5"));
    // The CLI runs on the same program folder as the window, so both read the same pipe catalogue.
    const QStringList common = {"--program-folder", program.path(), "pipe-tool", "--pipe", "HDPE排水管"};
    EXPECT_EQ(cliLine(common + QStringList{"--flow", "12.5", "--slope", "5"}), resultLine());

    get<QCheckBox>("chk_CalcByInner")->setChecked(false);
    setText(get<QLineEdit>("edt_Flow"), QStringLiteral("180"));
    get<QComboBox>("cbb_Flow")->setCurrentIndex(2);
    get<QRadioButton>("rb_ByDiameter")->click();
    pick(get<QComboBox>("cbb_Diameter"), get<QComboBox>("cbb_Diameter")->findText(QStringLiteral("dn200")));
    calculate();
    ASSERT_TRUE(resultLine().startsWith("坡度："));
    // Switching chk_CalcByInner off corresponds to --inner 0. 180 m³/h is 50 L/s, checked against
    // dn200 in size-known mode.
    EXPECT_EQ(cliLine(common + QStringList{"--flow", "180", "--unit", "m3/h", "--inner", "0", "--size", "200"}),
              resultLine());

    DitchToolWindow ditch;
    pick(child<QComboBox>(&ditch, "cbb_GouStyleList"), 3); // 梯形暗沟
    setText(child<QLineEdit>(&ditch, "edt_GouKuan"), QStringLiteral("0.6"));
    setText(child<QLineEdit>(&ditch, "edt_BianPoXiShu"), QStringLiteral("1.5"));
    // The ditch is computed directly. The CLI's other arguments stand for the boxes left at their
    // defaults, apart from the kind, width and side slope set here.
    ditch.calculate();
    EXPECT_EQ(cliLine({"ditch-tool", "--kind", "梯形暗沟", "--width", "0.6", "--n", "0.013", "--slope", "0.005",
                       "--side-slope", "1.5", "--depth", "0.20"}),
              child<QLabel>(&ditch, "lbl_Result")->text());
}

} // namespace

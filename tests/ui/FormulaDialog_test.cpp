// The custom formula dialog, the window's add / modify / delete commands over the built-in
// catalogue, sharing from the window, and the formula picture.
#include "ui/FormulaDialog.h"
#include "ui/FormulaPicture.h"
#include "ui/MainWindow.h"
#include "tests/ui/window_fixture.h"
#include "common/CalcError.h"
#include "common/TextFiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Short alias used throughout these tests to look up a control of type T inside w by its object
// name; the lookup itself is findControl's.
template <class T> T *child(QWidget *w, const char *name) { return findControl<T>(w, name); }

// Fills a named line edit directly, the way each test types a formula's fields before accepting
// the dialog.
void setText(QWidget *dialog, const char *name, const QString &text) { child<QLineEdit>(dialog, name)->setText(text); }

// Dialogs answered by the test, outside programs recorded.
class ScriptedWindow : public MainWindow {
public:
    using MainWindow::MainWindow;
    // Records "caption: text" instead of showing a box, so a test can check how a message begins;
    // a failed share, for instance, is expected as "错误: 出错：…".
    void showMessage(const QString &text, const QString &caption, MessageIcon) override
    {
        messages << caption + QStringLiteral(": ") + text;
    }
    // Runs the dialog without a modal loop: show it, let the test's script fill or cancel it, then
    // accept. The result is read back rather than assumed, because accept leaves it Rejected when
    // the fields fail their checks. The balloon text is taken before hiding so a test can read why
    // a formula was refused.
    bool runFormulaDialog(FormulaDialog &dialog) override
    {
        dialog.show();
        if (fillDialog)
            fillDialog(dialog);
        dialog.accept();
        const bool accepted = dialog.result() == QDialog::Accepted;
        dialogBalloon = dialog.balloonText();
        dialog.hide();
        return accepted;
    }
    // Records the question and answers with the test's chosen reply, so delete commands go ahead
    // or stop without a box.
    bool confirm(const QString &text, const QString &) override
    {
        questions << text;
        return answer;
    }
    // filterIndex works both ways: the window's proposed type index is recorded on the way in, and
    // the test's chosen index replaces it on the way out, together with the typed path.
    QString askPicturePath(const QString &proposedName, int &filterIndex) override
    {
        proposed = proposedName;
        proposedFilter = filterIndex;
        filterIndex = chosenFilter;
        return chosenPath;
    }
    // Records the path that would be opened and reports success, so the picture tests can check
    // which file the window opened.
    bool launchDefaultProgram(const QString &path) override
    {
        opened << path;
        return true;
    }
    // Returns the member that SetUp edits, which is how the unreachable upload address and short
    // timeouts reach the window.
    ShareSettings shareSettings() const override { return share; }

    // When empty, the dialog is accepted exactly as it opened.
    std::function<void(FormulaDialog &)> fillDialog;
    QString dialogBalloon;
    QStringList messages, questions, opened;
    bool answer = true;
    QString proposed, chosenPath;
    // proposedFilter starts at −1, an index no case expects, so a stale value is told apart from a
    // real proposal.
    int proposedFilter = -1, chosenFilter = 0;
    ShareSettings share;
};

// Builds a ScriptedWindow in place of the fixture's usual window, so every dialog, question and
// outside program is under the test's control.
class FormulaWindowTest : public WindowFixture<ScriptedWindow> {
protected:
    // The base SetUp runs first because the window is built from its program folder and user
    // folder.
    void SetUp() override
    {
        WindowFixture::SetUp();
        // the sharing settings are in place before the deferred start-up runs
        window = std::make_unique<ScriptedWindow>(program.path(), userFolder());
        window->share.uploadUrl = QUrl(QStringLiteral("http://127.0.0.1:1/upload.php")); // nobody listens
        // Short timeouts keep a share to the dead address from slowing the test.
        window->share.connectTimeoutMs = window->share.responseTimeoutMs = 300;
        // A folder of its own under the test's home, created up front, lets the failed-share test
        // check afterwards that the share left nothing behind in it.
        window->share.temporaryFolder = home.filePath(QStringLiteral("temp"));
        QDir().mkpath(window->share.temporaryFolder);
        window->show();
        // An assertion here stops every test on this fixture if the window never finishes
        // starting.
        ASSERT_TRUE(waitUntilStarted(*window));
    }
    QAction *action(const char *name) { return get<QAction>(name); }
    // Reads the custom formula file in the program folder, one record per line. The tests compare
    // it whole with the expected '|'-separated records.
    QStringList fileLines() const
    {
        QStringList lines;
        readTextLines(QDir(program.path()).filePath(QStringLiteral("自定义暴雨强度公式.txt")), lines);
        return lines;
    }
    // Fills a new formula and unticks sharing unless asked.
    static std::function<void(FormulaDialog &)> newFormula(const QString &province, const QString &city,
                                                           const QString &a1, bool share = false)
    {
        // Captures by value, so the texts outlive the call. c, b and n are fixed at 0.811, 8 and
        // 0.711, which is why they appear unchanged in every stored record.
        return [=](FormulaDialog &d) {
            setText(&d, "EditProvince", province);
            setText(&d, "EditCity", city);
            setText(&d, "Edit_a1_1", a1);
            setText(&d, "Edit_c_1", QStringLiteral("0.811"));
            setText(&d, "Edit_b_1", QStringLiteral("8"));
            setText(&d, "Edit_n_1", QStringLiteral("0.711"));
            child<QCheckBox>(&d, "CheckBoxShare")->setChecked(share);
        };
    }
};

} // namespace

// Each case sets the unit, style and log lists and checks the symbol, brackets, placeholders and
// log text. For example, unit 0 with style 1 shows " + " with no closing bracket and asks for
// "167A1C" in the c field.
TEST(FormulaDialog, LabelsAndPlaceholdersFollowTheThreeLists)
{
    FormulaDialog d;
    const struct {
        int unit, style, log;
        const char *symbol, *left, *right, *a1, *c, *logText;
    } cases[] = {
        {0, 0, 0, "q=", "(1+", ")", "167A1", "C", "lgP"},
        {1, 0, 1, "i=", "(1+", ")", "A1", "C", "lnP"},
        {0, 1, 0, "q=", " + ", "", "167A1", "167A1C", "lgP"},
        {2, 1, 1, "i=", " + ", "", "A1", "C", "lnP"},
    };
    for (const auto &c : cases) {
        child<QComboBox>(&d, "ComboBoxType_DanWei")->setCurrentIndex(c.unit);
        child<QComboBox>(&d, "ComboBoxType_YangShi")->setCurrentIndex(c.style);
        child<QComboBox>(&d, "ComboBoxType_DuiShu")->setCurrentIndex(c.log);
        // A tag such as "0/1/0" names the failing combination in the output.
        const auto row = QStringLiteral("%1/%2/%3").arg(c.unit).arg(c.style).arg(c.log).toStdString();
        EXPECT_EQ(child<QLabel>(&d, "Label_qi_1")->text(), QString::fromUtf8(c.symbol)) << row;
        EXPECT_EQ(child<QLabel>(&d, "Label_LeftBracket_1")->text(), QString::fromUtf8(c.left)) << row;
        EXPECT_EQ(child<QLabel>(&d, "Label_RightBracket_1")->text(), QString::fromUtf8(c.right)) << row;
        EXPECT_EQ(child<QLineEdit>(&d, "Edit_a1_1")->placeholderText(), QString::fromUtf8(c.a1)) << row;
        EXPECT_EQ(child<QLineEdit>(&d, "Edit_c_1")->placeholderText(), QString::fromUtf8(c.c)) << row;
        EXPECT_EQ(child<QLabel>(&d, "Label_LGLN_1")->text(), QString::fromUtf8(c.logText)) << row;
        // the type word the lists make is the one the custom file stores
        EXPECT_EQ(d.fields().type, customFormulaType(c.unit, c.style, c.log)) << row;
    }
}

// The dialog's height follows the share group: with the group hidden it ends 8 pixels below the OK
// button, and with it shown 8 pixels below the group. geometry().bottom() is the last pixel row,
// so +1 is the first row past it.
TEST(FormulaDialog, SharingIsUntickedOnEveryOpeningAndSaysWhatGoesWhere)
{
    FormulaDialog d;
    d.setShareDestination(QUrl(QStringLiteral("https://example.org/upload.php")));
    auto *share = child<QCheckBox>(&d, "CheckBoxShare");
    auto *group = child<QGroupBox>(&d, "GroupBox_Share");
    d.show();
    EXPECT_FALSE(share->isChecked());
    EXPECT_FALSE(group->isVisible());
    EXPECT_EQ(d.height(), child<QPushButton>(&d, "ButtonOK")->geometry().bottom() + 1 + 8);
    share->setChecked(true);
    EXPECT_TRUE(group->isVisible());
    EXPECT_EQ(d.height(), group->geometry().bottom() + 1 + 8);
    const QString notice = child<QLabel>(&d, "Label_ShareNotice")->text();
    for (const char *part : {"自定义暴雨强度公式.txt", "留言", "出处", "附件", "https://example.org/upload.php"})
        EXPECT_TRUE(notice.contains(QString::fromUtf8(part))) << part << '\n' << notice.toStdString();
    setText(&d, "EditMemo", QStringLiteral("留言"));
    // The repeated path is kept once, while the same file name in another folder is still added.
    d.addAttachments({QStringLiteral("/a/x.png"), QStringLiteral("/a/x.png"), QStringLiteral("/b/x.png")});
    EXPECT_EQ(d.attachments(), QStringList({QStringLiteral("/a/x.png"), QStringLiteral("/b/x.png")}));
    share->setChecked(false);
    EXPECT_FALSE(group->isVisible());
    EXPECT_EQ(d.height(), child<QPushButton>(&d, "ButtonOK")->geometry().bottom() + 1 + 8);
    share->setChecked(true);
    // Hiding and showing again resets sharing, memo and attachments, even though sharing was
    // ticked just before.
    d.hide();
    d.show();
    EXPECT_FALSE(share->isChecked());
    EXPECT_FALSE(group->isVisible());
    EXPECT_TRUE(d.memo().isEmpty());
    EXPECT_TRUE(d.attachments().isEmpty());
}

TEST(FormulaDialog, RefusesEmptyFieldsBarsLeadingQuotesAndFormulasThatDoNotCompute)
{
    FormulaDialog d;
    // The trial returns an error text for a formula that cannot be computed and an empty string
    // for one that can; here only a1 = 999 fails.
    d.setTrial(
        [](const FormulaRecord &f) { return f.a1 == QLatin1String("999") ? QStringLiteral("不是正数") : QString(); });
    d.prepareAdd();
    d.show();
    const struct {
        const char *field;
        QString text;
        const char *balloon;
    } cases[] = {
        {"EditProvince", QString(), "出错：[省/直辖市]数值有误，请检查！"},
        {"EditCity", QStringLiteral("  "), "出错：[市/地]数值有误，请检查！"},
        {"Edit_a1_1", QString(), "出错：[167A1]数值有误，请检查！"},
        {"Edit_n_1", QString(), "出错：[n]数值有误，请检查！"},
        {"EditCity", QStringLiteral("某|市"), "出错：[市/地]不能含有“|”"},
        {"Edit_b_1", QStringLiteral("\"8"), "出错：[b]不能以双引号开头"},
        {"Edit_a1_1", QStringLiteral("999"), "出错：不是正数"},
    };
    // Every field is reset to a valid value first, so each case makes exactly one field bad. A
    // city of two spaces counts as empty.
    for (const auto &c : cases) {
        setText(&d, "EditProvince", QStringLiteral("某省"));
        setText(&d, "EditCity", QStringLiteral("某市"));
        setText(&d, "Edit_a1_1", QStringLiteral("2001"));
        setText(&d, "Edit_c_1", QStringLiteral("0.811"));
        setText(&d, "Edit_b_1", QStringLiteral("8"));
        setText(&d, "Edit_n_1", QStringLiteral("0.711"));
        setText(&d, c.field, c.text);
        // The result is set to Rejected before each accept so that an earlier Accepted cannot
        // carry over and hide a refusal.
        d.setResult(QDialog::Rejected);
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Rejected) << c.balloon;
        // A refused accept keeps the dialog open with the reason in its balloon.
        EXPECT_TRUE(d.isVisible()) << c.balloon;
        EXPECT_EQ(d.balloonText(), QString::fromUtf8(c.balloon));
    }
    // The last case left a1 at 999, so restoring it makes every field valid and accept goes
    // through.
    setText(&d, "Edit_a1_1", QStringLiteral("2001"));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(FormulaWindowTest, AddModifyAndDeleteThroughTheWindow)
{
    // 我有新公式 starts the add operation like the button
    window->fillDialog = newFormula(QStringLiteral("新省"), QStringLiteral("新市"), QStringLiteral("3000"));
    QTest::mouseClick(get<QLabel>("LabelGoShare"), Qt::LeftButton);
    // A new formula is stored as id|province|city|type|a1|c||b|n; the first custom one here gets
    // id 50001.
    EXPECT_EQ(fileLines(), QStringList{QStringLiteral("50001|新省|新市|4369|3000|0.811||8|0.711")});
    EXPECT_EQ(get<QComboBox>("cbb_Province")->currentText(), QStringLiteral("新省"));
    EXPECT_EQ(get<QComboBox>("cbb_City")->currentText(), QStringLiteral("新市"));
    EXPECT_EQ(get<QComboBox>("ComboBoxFormulaInCity")->currentText(), QStringLiteral("公式一 自定义"));
    // Adding also selects the new formula in the three lists and computes with it.
    EXPECT_TRUE(window->presenter().state().intensityComputed);
    EXPECT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();

    // modify: an mm/h formula opens as such, the fields hold its texts
    window->fillDialog = [](FormulaDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("修改"));
        EXPECT_FALSE(child<QLineEdit>(&d, "EditProvince")->isEnabled());
        EXPECT_EQ(child<QLineEdit>(&d, "Edit_a1_1")->text(), QStringLiteral("3000"));
        child<QComboBox>(&d, "ComboBoxType_DanWei")->setCurrentIndex(2);
        setText(&d, "Edit_a1_1", QStringLiteral("90"));
        child<QCheckBox>(&d, "CheckBoxShare")->setChecked(false);
    };
    get<QPushButton>("ButtonModify")->click();
    // Changing only the unit list to index 2 changes the stored type from 4369 to 4402, and a1
    // becomes 90.
    EXPECT_EQ(fileLines(), QStringList{QStringLiteral("50001|新省|新市|4402|90|0.811||8|0.711")});
    window->fillDialog = [](FormulaDialog &d) {
        EXPECT_EQ(child<QComboBox>(&d, "ComboBoxType_DanWei")->currentText(), QStringLiteral("暴雨强度 i (mm/h)"));
        d.reject();
    };
    // Cancelling the modify dialog leaves the record as it was.
    action("menu_modify")->trigger();
    EXPECT_EQ(fileLines(), QStringList{QStringLiteral("50001|新省|新市|4402|90|0.811||8|0.711")});
    // the formula display's own 编辑公式 opens the same modify dialog
    window->fillDialog = [](FormulaDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("修改"));
        EXPECT_EQ(child<QLineEdit>(&d, "Edit_a1_1")->text(), QStringLiteral("90"));
        setText(&d, "Edit_a1_1", QStringLiteral("95"));
        child<QCheckBox>(&d, "CheckBoxShare")->setChecked(false);
    };
    ASSERT_TRUE(action("Menu_EditCurrentFormula")->isEnabled());
    action("Menu_EditCurrentFormula")->trigger();
    EXPECT_EQ(fileLines(), QStringList{QStringLiteral("50001|新省|新市|4402|95|0.811||8|0.711")});

    // delete, after a question that names the formula; Cancel keeps it
    window->answer = false;
    action("menu_Del")->trigger();
    ASSERT_EQ(window->questions.size(), 1);
    EXPECT_TRUE(window->questions.first().startsWith(QStringLiteral("即将删除\"新省-新市 公式一 自定义\"\r\n")));
    EXPECT_EQ(fileLines().size(), 1);
    window->answer = true;
    // The other delete action, answered yes, empties the file and removes the province from the
    // list.
    action("Menu_DelCurrentFormula")->trigger();
    EXPECT_TRUE(fileLines().isEmpty());
    EXPECT_FALSE(get<QComboBox>("cbb_Province")->findText(QStringLiteral("新省")) >= 0);
}

TEST_F(FormulaWindowTest, AFormulaFailingBelowItsRangeIsRefusedBeforeSaving)
{
    // b = −8 computes at P = 2, t = 10 but not for t ≤ 8, which the unstated range (t from 1) covers
    window->fillDialog = [](FormulaDialog &d) {
        newFormula(QStringLiteral("新省"), QStringLiteral("新市"), QStringLiteral("3000"))(d);
        setText(&d, "Edit_b_1", QStringLiteral("-8"));
    };
    get<QPushButton>("buttonAdd")->click();
    EXPECT_TRUE(fileLines().isEmpty());
    // The check tries the start of the range, P=1 and t=1, where t+b = −7, and refuses the formula
    // before anything is written.
    EXPECT_TRUE(window->dialogBalloon.startsWith(QStringLiteral("出错：公式在重现期P=1年、降雨历时t=1min时无法计算：")))
        << window->dialogBalloon.toStdString();
    EXPECT_EQ(window->dialogBalloon.count(QStringLiteral("P=")), 1) << "where it breaks is said once";
    EXPECT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();
}

TEST_F(FormulaWindowTest, DeletingACatalogueFormulaHidesIt)
{
    // Taken before deleting, since the deletion clears this selection.
    const QString id = window->presenter().editableFormula()->id;
    const QString province = window->presenter().state().province.selectedText();
    const QString city = window->presenter().state().city.selectedText();
    action("menu_Del")->trigger();
    // A built-in formula cannot be removed from the catalogue, so deleting one stores a hiding
    // record "0|" plus its id.
    EXPECT_EQ(fileLines(), QStringList{QStringLiteral("0|") + id});
    // its city had only this formula: the province stays chosen, the city is no longer offered
    EXPECT_EQ(get<QComboBox>("cbb_Province")->currentText(), province);
    EXPECT_EQ(get<QComboBox>("cbb_City")->findText(city), -1) << city.toStdString();
    EXPECT_TRUE(window->presenter().cityFormulas().empty());
}

TEST_F(FormulaWindowTest, AddingAFormulaSendsNothingUnlessSharingIsTicked)
{
    // the dialog as it opens: the upload address is unreachable, so a share would end in a message
    window->fillDialog = [](FormulaDialog &d) {
        setText(&d, "EditProvince", QStringLiteral("新省"));
        setText(&d, "EditCity", QStringLiteral("新市"));
        for (const auto &[name, text] :
             {std::pair{"Edit_a1_1", "3000"}, {"Edit_c_1", "0.811"}, {"Edit_b_1", "8"}, {"Edit_n_1", "0.711"}})
            setText(&d, name, QString::fromUtf8(text));
        // The notice names the unreachable address, yet sharing starts unticked, so accepting
        // sends nothing and shows no message.
        EXPECT_TRUE(child<QLabel>(&d, "Label_ShareNotice")->text().contains("127.0.0.1"));
    };
    get<QPushButton>("buttonAdd")->click();
    EXPECT_EQ(fileLines().size(), 1);
    EXPECT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();
}

TEST_F(FormulaWindowTest, AFailedShareSaysSoAndTheFormulaStaysSaved)
{
    // The last argument ticks sharing, so the add tries the dead upload address after saving.
    window->fillDialog = newFormula(QStringLiteral("新省"), QStringLiteral("新市"), QStringLiteral("3000"), true);
    get<QPushButton>("buttonAdd")->click();
    ASSERT_EQ(window->messages.size(), 1);
    EXPECT_TRUE(window->messages.first().startsWith(QStringLiteral("错误: 出错：")))
        << window->messages.first().toStdString();
    EXPECT_EQ(fileLines().size(), 1);
    EXPECT_EQ(get<QComboBox>("cbb_City")->currentText(), QStringLiteral("新市"));
    // The failure is reported once as an error, but the saved record and the city selection
    // remain.
    EXPECT_TRUE(QDir(window->share.temporaryFolder).isEmpty()); // its working folder is gone
}

TEST_F(FormulaWindowTest, PictureIsSavedInTheChosenTypeAndOpened)
{
    const QString folder = home.filePath(QStringLiteral("pictures"));
    QDir().mkpath(folder);
    const struct {
        int tag;
        int chosenFilter;
        const char *typed;
        const char *saved;
        const char *format;
    } cases[] = {
        {1, 0, "a.bmp", "a.bmp", "bmp"},
        {2, 1, "a.png", "a.jpg", "jpeg"}, // the chosen type decides the extension
        {3, 2, "b", "b.png", "png"},
    };
    // Action names indexed by tag−1; the cases check that each action proposes its own type as the
    // filter index.
    const char *names[] = {"BMP1", "mniJPG2", "PNG1"};
    for (const auto &c : cases) {
        window->chosenFilter = c.chosenFilter;
        window->chosenPath = QDir(folder).filePath(QString::fromUtf8(c.typed));
        QAction *item = action(names[c.tag - 1]);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        EXPECT_EQ(window->proposedFilter, c.tag - 1);
        const QString path = QDir(folder).filePath(QString::fromUtf8(c.saved));
        // QList::value gives an empty string when nothing was opened, so the check fails instead
        // of reading past the list.
        ASSERT_EQ(window->opened.value(window->opened.size() - 1), path);
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray(c.format));
        EXPECT_FALSE(reader.read().isNull());
    }
    const CalculatorState &st = window->presenter().state();
    // After the loop this is the last action's proposal, with the list texts joined and '/'
    // replaced by '_'.
    EXPECT_EQ(window->proposed, QStringLiteral("暴雨强度公式(%1-%2-%3).png")
                                    .arg(st.province.selectedText(), st.city.selectedText(), st.formulas.selectedText())
                                    .replace(QLatin1Char('/'), QLatin1Char('_')));

    // an unknown extension cannot come from the dialog's types, but a failed write can
    const int opened = window->opened.size();
    window->chosenFilter = 0;
    // A path in a missing folder makes the write fail: nothing is opened and an error message is
    // added.
    window->chosenPath = home.filePath(QStringLiteral("no/such/folder/a.bmp"));
    action("BMP2")->trigger();
    EXPECT_EQ(window->opened.size(), opened);
    ASSERT_FALSE(window->messages.isEmpty());
    EXPECT_TRUE(window->messages.last().startsWith(QStringLiteral("错误: 出错：")));
}

TEST(FormulaPicture, SizeFollowsTheTextsAndTheBarSpansTheWiderPart)
{
    QTemporaryDir dir;
    FormulaPanel panel;
    panel.visible = true;
    panel.left = QStringLiteral("q=");
    panel.right = QStringLiteral("(L/s.ha)");
    panel.bottom1 = QStringLiteral("(t+8)");
    panel.bottom2 = QStringLiteral("0.711");
    // Metrics are taken against a 1×1 image so the sizes follow an image's resolution rather than
    // the screen's, which is what the saved picture measures by.
    QImage probe(1, 1, QImage::Format_RGB888);
    QFont f20, f16;
    f20.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
                     QStringLiteral("Noto Sans SC"), QStringLiteral("WenQuanYi Micro Hei")});
    f16 = f20;
    f20.setPointSize(20);
    f16.setPointSize(16);
    const QFontMetrics m20(f20, &probe), m16(f16, &probe);
    // The long top is wider than the bottom line, while "167" is narrower than it, so both ways of
    // choosing the bar width are covered.
    for (const QString &top : {QStringLiteral("2001(1+0.811lgP)"), QStringLiteral("167")}) {
        panel.top = top;
        // The bar and middle column span the wider of the top text and the two bottom pieces, the
        // second measured at 16 points.
        const int wide = std::max(m20.horizontalAdvance(top),
                                  m20.horizontalAdvance(panel.bottom1) + m16.horizontalAdvance(panel.bottom2));
        const int wL = m20.horizontalAdvance(QStringLiteral("q= ")),
                  wR = m20.horizontalAdvance(QStringLiteral(" (L/s.ha)"));
        for (const char *ext : {"bmp", "jpg", "png"}) {
            const QString path = dir.filePath(QStringLiteral("f.") + QLatin1String(ext));
            saveFormulaPicture(path, panel);
            const QImage image(path);
            ASSERT_FALSE(image.isNull()) << ext;
            // Width is the left text, the middle, the right text and 8 pixels; height is two
            // 20-point lines and 8 pixels.
            EXPECT_EQ(image.size(), QSize(wL + wide + wR + 8, 2 * m20.height() + 8)) << ext;
            EXPECT_EQ(image.pixelColor(1, 1).lightness() > 240, true) << ext; // white ground
            // the bar: the longest dark run on the middle row
            const int y = image.height() / 2;
            int longest = 0, run = 0, start = 0, longestStart = 0;
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).lightness() < 100) {
                    // run++ == 0 marks the first dark pixel of a new run as its start.
                    if (run++ == 0)
                        start = x;
                    if (run > longest) {
                        longest = run;
                        longestStart = start;
                    }
                } else {
                    run = 0;
                }
            }
            // The bar's length must equal the wider part within a pixel, and it starts 4 pixels
            // past the left text.
            EXPECT_NEAR(longest, wide, 1) << ext << " " << top.toStdString();
            EXPECT_NEAR(longestStart, wL + 4, 1) << ext;
        }
    }
    // An extension outside bmp, jpg and png throws and leaves no file behind.
    EXPECT_THROW(saveFormulaPicture(dir.filePath(QStringLiteral("f.gif")), panel), CalcError);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("f.gif"))));
}

TEST(FormulaPicture, NamesAndExtensions)
{
    // Index 2 gives .jpg and index 1 gives .bmp. Characters a file name cannot hold, such as '/',
    // ':', '*', '?', '"', '<', '>', '|' and '\', each become '_'.
    EXPECT_EQ(proposedPictureName(QStringLiteral("上海"), QStringLiteral("上海"),
                                  QStringLiteral("公式一 总公式(DB31/T 1043-2017)"), 2),
              QStringLiteral("暴雨强度公式(上海-上海-公式一 总公式(DB31_T 1043-2017)).jpg"));
    EXPECT_EQ(proposedPictureName(QStringLiteral("a"), QStringLiteral("b:c"), QStringLiteral("d*?\"<>|\\"), 1),
              QStringLiteral("暴雨强度公式(a-b_c-d_______).bmp"));
    // An existing extension is replaced by the chosen type's, and a missing one is added. The dot
    // in the folder name "x.y" is not taken for an extension.
    EXPECT_EQ(withPictureExtension(QStringLiteral("/x/a.png"), 1), QStringLiteral("/x/a.jpg"));
    EXPECT_EQ(withPictureExtension(QStringLiteral("/x.y/a"), 2), QStringLiteral("/x.y/a.png"));
}

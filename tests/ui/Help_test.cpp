// The 帮助 menu: the about box over the built-in catalogue, the user manual in the program folder,
// the web commands set by options.ini, and the explanation pages behind the input labels.
#include "ui/AboutBox.h"
#include "ui/ExplanationWindow.h"
#include "ui/HelpLinks.h"
#include "ui/InputExplanations.h"
#include "ui/MainWindow.h"
#include "tests/ui/window_fixture.h"
#include "catalogue/FormulaDatabase.h"
#include "common/IniFile.h"
#include "tests/test_support.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Files and addresses handed to other programs are recorded instead.
class HelpWindow : public MainWindow {
public:
    using MainWindow::MainWindow;
    // Records the caption and text as "caption: text" instead of showing a dialog, so tests can
    // match on how a message starts.
    void showMessage(const QString &text, const QString &caption, MessageIcon) override
    {
        messages << caption + QStringLiteral(": ") + text;
    }
    // Records the path, and answers with hasLauncher. Setting hasLauncher to false stands for a
    // desktop with no program to open the file.
    bool launchDefaultProgram(const QString &path) override
    {
        openedFiles << path;
        return hasLauncher;
    }
    // Records the address instead of opening a browser.
    void openWebAddress(const QUrl &url) override { openedAddresses << url.toString(); }

    QStringList messages, openedFiles, openedAddresses;
    bool hasLauncher = true;
};

class HelpTest : public WindowFixture<HelpWindow> {
protected:
    // The tests call this before start(), so the window reads these addresses when it starts. The
    // folder is created first, because the settings file may not exist yet.
    void writeSettings(const QString &webSite, const QString &qqGroup)
    {
        QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
        IniFile ini(settingsFile());
        ini.writeString(QStringLiteral("OPTIONS"), QStringLiteral("官网地址"), webSite);
        ini.writeString(QStringLiteral("OPTIONS"), QStringLiteral("QQ讨论群地址"), qqGroup);
        ini.save();
    }

    // Creates an empty file under the program folder; a failed open ends only this helper, through
    // ASSERT_TRUE.
    void touch(const QString &name)
    {
        QFile f(QDir(program.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

// The tests compare centres with a tolerance of 4 pixels, measured as the Manhattan length of
// their difference.
QPoint centreOf(const QWidget *w) { return w->geometry().center(); }

// ---------------------------------------------------------------- about box

TEST_F(HelpTest, AboutBoxShowsVersionAndTheCatalogueItWasStartedWith)
{
    QTemporaryDir dir;
    FormulaDatabase db;
    // Opens the same built-in catalogue the program starts with, so the about box can be checked
    // against its own row count and the date it stores.
    db.open(extractEmbeddedCatalogue(dir), catalogueKey());
    const QString count = db.query(QStringLiteral("SELECT count(*) FROM storm")).rows.value(0).value(0).toString();
    const QString date = db.query(QStringLiteral("SELECT value FROM options")).rows.value(1).value(0).toString();
    ASSERT_GT(count.toInt(), 0);
    ASSERT_FALSE(date.isEmpty());

    start();
    ASSERT_TRUE(started);
    get<QAction>("Menu_About")->trigger();
    auto *about = get<AboutBox>("FormAbout");
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), "关于");
    EXPECT_TRUE(about->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(about->findChild<QLabel *>("Label_Product")->text(), "澜禾雨算");
    EXPECT_TRUE(about->findChild<QLabel *>("Label_Product")->font().bold());
    EXPECT_EQ(about->findChild<QLabel *>("Label_Version")->text(), "版本：Ver2.30");
    EXPECT_EQ(about->findChild<QLabel *>("Label_FormulaNum")->text(), "公式总数：" + count);
    EXPECT_EQ(about->findChild<QLabel *>("Label_LastUpdateDate")->text(), "最后更新：" + date);
    EXPECT_FALSE(about->findChild<QLabel *>("LinkLabel1")->isVisible()) << "no web site set";
    // The about box is centred on the main window.
    EXPECT_LE((centreOf(about) - centreOf(window.get())).manhattanLength(), 4);

    about->findChild<QPushButton *>("ButtonOK")->click();
    EXPECT_FALSE(about->isVisible());
    // Triggering the menu again shows the same box again; no second one is made.
    get<QAction>("Menu_About")->trigger();
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(window->findChildren<AboutBox *>().size(), 1) << "made once and kept";
    about->accept();
}

TEST_F(HelpTest, AboutBoxLinksToTheWebSiteWhenOneIsSet)
{
    writeSettings(QStringLiteral("https://www.example.com/yusuan/"), QString());
    start();
    ASSERT_TRUE(started);
    get<QAction>("Menu_About")->trigger();
    auto *about = get<AboutBox>("FormAbout");
    ASSERT_NE(about, nullptr);
    auto *link = about->findChild<QLabel *>("LinkLabel1");
    EXPECT_TRUE(link->isVisible());
    EXPECT_TRUE(link->text().contains("https://www.example.com/yusuan/"));
    // Emitting the signal stands in for a click on the link. The address must reach openWebAddress
    // unchanged.
    emit link->linkActivated(QStringLiteral("https://www.example.com/yusuan/"));
    EXPECT_EQ(window->openedAddresses, QStringList{"https://www.example.com/yusuan/"});
    about->accept();
}

// ---------------------------------------------------------------- user manual

TEST_F(HelpTest, HelpOpensTheFirstManualInTheProgramFolderAndNothingWithoutOne)
{
    start();
    ASSERT_TRUE(started);
    QAction *help = get<QAction>("Menu_help1");
    help->trigger();
    // With no manual in the folder, nothing is handed to the launcher.
    EXPECT_TRUE(window->openedFiles.isEmpty());

    // neither a folder nor a file without an extension nor one in a subfolder is a manual
    QDir(program.path()).mkpath(QStringLiteral("软件说明书.d"));
    QDir(program.path()).mkpath(QStringLiteral("doc"));
    touch(QStringLiteral("软件说明书"));
    touch(QStringLiteral("doc/软件说明书.html"));
    touch(QStringLiteral("说明书.pdf"));
    help->trigger();
    EXPECT_TRUE(window->openedFiles.isEmpty());

    touch(QStringLiteral("软件说明书.pdf"));
    touch(QStringLiteral("软件说明书.docx"));
    // Of the .pdf and the .docx, the .docx is opened, which is the one that sorts first by name.
    // Only one file is opened per trigger.
    help->trigger();
    ASSERT_EQ(window->openedFiles.size(), 1);
    EXPECT_EQ(QFileInfo(window->openedFiles[0]).fileName(), "软件说明书.docx");
    EXPECT_TRUE(QFileInfo(window->openedFiles[0]).isAbsolute());
    EXPECT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();
}

// Without a desktop launcher Qt only writes to stderr: the window says so, naming the file.
TEST_F(HelpTest, WithoutALauncherTheManualsPathIsShown)
{
    touch(QStringLiteral("软件说明书.pdf"));
    start();
    ASSERT_TRUE(started);
    // Set after start(), so only the launch itself sees a missing launcher.
    window->hasLauncher = false;
    get<QAction>("Menu_help1")->trigger();
    ASSERT_EQ(window->openedFiles.size(), 1);
    ASSERT_EQ(window->messages.size(), 1);
    EXPECT_TRUE(window->messages[0].startsWith("提示: 没有找到打开该文件的程序")) << window->messages[0].toStdString();
    // The message shows the path with the platform's own separators.
    EXPECT_TRUE(window->messages[0].contains(QDir::toNativeSeparators(window->openedFiles[0])))
        << window->messages[0].toStdString();
}

// An installed program (/usr/lib/yusuan) finds the manual with the package's documents
// (/usr/share/doc/yusuan); one beside the program, as in a portable copy, comes first.
TEST_F(HelpTest, AnInstalledProgramOpensTheManualFromTheDocumentFolder)
{
    const QDir prefix(program.path());
    ASSERT_TRUE(prefix.mkpath(QStringLiteral("lib/yusuan")) && prefix.mkpath(QStringLiteral("share/doc/yusuan")));
    const QString installed = prefix.filePath(QStringLiteral("share/doc/yusuan/软件说明书.html"));
    touch(QStringLiteral("share/doc/yusuan/软件说明书.html"));
    // The window is built with its program folder at lib/yusuan under the prefix, so the manual is
    // looked for in share/doc/yusuan beside it.
    window = std::make_unique<HelpWindow>(prefix.filePath(QStringLiteral("lib/yusuan")),
                                          home.filePath(QStringLiteral("user")));
    window->show();
    // The province list becomes enabled once startup has finished. The test waits up to 10 s for
    // that before using any menu.
    ASSERT_TRUE(QTest::qWaitFor([this] { return get<QComboBox>("cbb_Province")->isEnabled(); }, 10000));
    QAction *help = get<QAction>("Menu_help1");
    help->trigger();
    ASSERT_EQ(window->openedFiles.size(), 1);
    // Canonical paths are compared, because the opened path may reach the same file by way of
    // "..".
    EXPECT_EQ(QFileInfo(window->openedFiles[0]).canonicalFilePath(), QFileInfo(installed).canonicalFilePath());
    touch(QStringLiteral("lib/yusuan/软件说明书.pdf"));
    // A manual placed beside the program now comes first, ahead of the installed copy.
    help->trigger();
    ASSERT_EQ(window->openedFiles.size(), 2);
    EXPECT_EQ(QFileInfo(window->openedFiles[1]).fileName(), "软件说明书.pdf");
}

// The window icon main() sets: built in, drawn by the SVG image plugin the package depends on.
TEST(WindowIcon, TheBuiltInIconDraws)
{
    const QImage icon = QIcon(QStringLiteral(":/icons/yusuan.svg")).pixmap(48, 48).toImage();
    ASSERT_FALSE(icon.isNull());
    // The centre pixel of the 48×48 rendering must not be transparent, so the icon is actually
    // drawn and not an empty image.
    EXPECT_NE(icon.pixelColor(24, 24).alpha(), 0);
}

TEST(UserManual, ShippedManualMatchesTheNameTheProgramLooksFor)
{
    // YUSUAN_SOURCE_DIR names the source tree. The manual that ships from packaging must be found
    // by the same lookup the program uses.
    const QString found = findUserManual(QStringLiteral(YUSUAN_SOURCE_DIR "/packaging"));
    ASSERT_FALSE(found.isEmpty());
    QFile manual(found);
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(manual.readAll());
    // every mode, tool and file a user meets is described
    for (const char *topic :
         {"屋面单斗重力流", "屋面多斗重力流", "室外估算", "室外详算", "初算", "复算", "雨水管优化计算",
          "矩形(梯形)明沟计算", "编辑管道参数", "暴雨强度曲线", "自定义暴雨强度公式.txt", "自定义管道.ini",
          "options.ini", "检查更新", "yusuan-cli", "导出PDF"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
}

// ---------------------------------------------------------------- web commands

TEST(HelpLinks, OnlyWebAddressesCount)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("options.ini"));
    const struct {
        const char *webSite, *qqGroup;
        // Each case lists the two settings, followed by the address each of the three commands
        // would open.
        const char *home, *formulaList, *qq; // empty: the command is not offered
    } cases[] = {
        {"", "", "", "", ""},
        {"https://www.example.com", "https://qm.qq.com/q/abc", "https://www.example.com?from=4",
         "https://www.example.com/formulas.html", "https://qm.qq.com/q/abc"},
        {"https://www.example.com/yusuan", "", "https://www.example.com/yusuan?from=4",
         "https://www.example.com/yusuan/formulas.html", ""},
        {"https://www.example.com/yusuan/index.html", "", "https://www.example.com/yusuan/index.html?from=4",
         "https://www.example.com/yusuan/formulas.html", ""},
        {"http://example.com/?lang=zh", "", "http://example.com/?lang=zh&from=4", "http://example.com/formulas.html",
         ""},
        {"  www.example.com  ", "", "http://www.example.com?from=4", "http://www.example.com/formulas.html", ""},
        // what would have the default program open or run a local file is no address
        {"file:///usr/bin/xterm", "/usr/bin/xterm", "", "", ""},
        {"javascript:alert(1)", "mailto:someone@example.com", "", "", ""},
    };
    // Every case rewrites the same options.ini file, so no value carries over from the case
    // before.
    for (const auto &c : cases) {
        IniFile ini(file);
        ini.writeString(QStringLiteral("OPTIONS"), QStringLiteral("官网地址"), QString::fromUtf8(c.webSite));
        ini.writeString(QStringLiteral("OPTIONS"), QStringLiteral("QQ讨论群地址"), QString::fromUtf8(c.qqGroup));
        ini.save();
        const HelpLinks links = helpLinksFrom(file);
        SCOPED_TRACE(c.webSite);
        EXPECT_EQ(links.homePage().toString(), QString::fromUtf8(c.home));
        EXPECT_EQ(links.formulaListPage().toString(), QString::fromUtf8(c.formulaList));
        EXPECT_EQ(links.qqGroup.toString(), QString::fromUtf8(c.qq));
    }
    // A settings file that does not exist gives no web site.
    EXPECT_TRUE(helpLinksFrom(dir.filePath(QStringLiteral("missing.ini"))).webSite.isEmpty());
}

TEST_F(HelpTest, WebCommandsAreHiddenWithoutAnAddress)
{
    start();
    ASSERT_TRUE(started);
    for (const char *name : {"menu_VisitWeb", "menuVisitCity", "Menu_AddQQ"})
        EXPECT_FALSE(get<QAction>(name)->isVisible()) << name;
    // The command keeps its text and its W accelerator while hidden.
    EXPECT_EQ(get<QAction>("menu_VisitWeb")->text(), "访问官网(W)");
}

TEST_F(HelpTest, WebCommandsOpenTheAddressesOfTheSettings)
{
    writeSettings(QStringLiteral("https://www.example.com/yusuan/"), QStringLiteral("https://qm.qq.com/q/abc"));
    start();
    ASSERT_TRUE(started);
    for (const char *name : {"menu_VisitWeb", "menuVisitCity", "Menu_AddQQ"})
        EXPECT_TRUE(get<QAction>(name)->isVisible()) << name;
    get<QAction>("menu_VisitWeb")->trigger();
    get<QAction>("menuVisitCity")->trigger();
    get<QAction>("Menu_AddQQ")->trigger();
    // The addresses come in the order of the triggers. A site ending in a slash gets "?from=4"
    // straight after that slash.
    EXPECT_EQ(window->openedAddresses,
              (QStringList{"https://www.example.com/yusuan/?from=4", "https://www.example.com/yusuan/formulas.html",
                           "https://qm.qq.com/q/abc"}));
}

TEST_F(HelpTest, QqGroupAloneShowsOnlyItsCommand)
{
    writeSettings(QString(), QStringLiteral("https://qm.qq.com/q/abc"));
    start();
    ASSERT_TRUE(started);
    EXPECT_FALSE(get<QAction>("menu_VisitWeb")->isVisible());
    EXPECT_FALSE(get<QAction>("menuVisitCity")->isVisible());
    EXPECT_TRUE(get<QAction>("Menu_AddQQ")->isVisible());
}

// ---------------------------------------------------------------- explanations

TEST_F(HelpTest, EveryLabelButtonExplainsItsInput)
{
    start();
    ASSERT_TRUE(started);
    // 室外估算 with a trapezoidal ditch shows the ditch inputs; the roof-only buttons are clicked
    // in mode 2, where all of them show
    const struct {
        int mode;
        const char *button;
        int tag;
        InputTopic topic;
        const char *caption;
        const char *says; // a fact the page must state
    } cases[] = {
        {2, "btn_RepeatYear", 1, InputTopic::ReturnPeriod, "重现期P(年)", "表5.2.4"},
        {2, "btn_StormTime", 2, InputTopic::StormTime, "降雨历时t(分钟)", "5～10 min"},
        {2, "btn_FlowK", 3, InputTopic::FlowFactor, "流量校正系数k", "2.5%"},
        {2, "btn_FlowArea", 4, InputTopic::Area, "汇水面积F(m²)", "水平投影面积"},
        {2, "btn_RunoffCoefficient", 5, InputTopic::RunoffCoefficient, "综合径流系数ψ", "绿化屋面"},
        {2, "btn_CalcAreaNum", 6, InputTopic::PipeCount, "管道数量n", "Q/n"},
        {2, "btn_HengGuanPoDu", 7, InputTopic::Slope, "排出管坡度(‰)", "0.75 m/s"},
        {2, "btn_XuanDiaoGuanPoDu", 7, InputTopic::Slope, "悬吊管坡度(‰)", "充满度 0.8"},
        {2, "btn_Pipe", 8, InputTopic::Material, "管道材质", "10.0 m/s"},
        {3, "btn_BianPoXiShu", 9, InputTopic::SideSlope, "边坡系数", "m = B/H"},
        {3, "btn_GouKuan", 9, InputTopic::DitchWidth, "沟渠底宽(m)", "0.3 m"},
        {3, "btn_GouCuCaoXiShu", 9, InputTopic::DitchRoughness, "沟渠粗糙系数", "浆砌块石渠道"},
        {3, "btn_HengGuanPoDu", 7, InputTopic::Slope, "沟渠坡度(‰)", "明渠"},
        {3, "btn_CalcAreaNum", 6, InputTopic::PipeCount, "沟渠数量n", "Q/n"},
    };
    auto *material = get<QComboBox>("cbb_Pipe");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        // Clicking the mode button runs every case, including the second one in the same mode.
        get<QRadioButton>(c.mode == 2 ? "RadioButton2" : "RadioButton3")->click();
        if (c.mode == 3) {
            const int trapezoid = material->findText(QStringLiteral("梯形明沟"));
            ASSERT_GE(trapezoid, 0);
            material->setCurrentIndex(trapezoid);
            // setCurrentIndex alone does not emit activated, which QComboBox only sends on user
            // choice. The signal is emitted by hand so that the window switches to the ditch
            // inputs.
            emit material->activated(trapezoid);
        }
        auto *button = get<QToolButton>(c.button);
        ASSERT_TRUE(button->isVisible());
        button->click();
        auto *hint = get<ExplanationWindow>("FormMyHint");
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_TRUE(hint->isModal());
        EXPECT_EQ(hint->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(hint->property("Tag").toInt(), c.tag);
        EXPECT_EQ(hint->topic(), c.topic);
        auto *page = hint->findChild<QTextBrowser *>("HintPage");
        const QString text = page->toPlainText();
        // More than 150 characters, so the page holds more than its caption.
        EXPECT_GT(text.size(), 150) << "more than the caption";
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        // sized to its page and centred on the main window; a page taller than the screen scrolls
        EXPECT_LE(hint->width(), 600);
        EXPECT_GE(hint->width(), 360) << "Chinese text squeezed into a column";
        // The +1 allows for rounding. Either the whole document fits in the view, or the scroll
        // bar is there to reach the rest.
        EXPECT_TRUE(page->document()->size().height() <= page->viewport()->height() + 1 ||
                    page->verticalScrollBar()->isVisible());
        EXPECT_LE((centreOf(hint) - centreOf(window.get())).manhattanLength(), 4);
        // A click anywhere on the page closes it.
        QTest::mouseClick(page->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_FALSE(hint->isVisible()) << "a click closes it";
    }
    // One explanation window serves all fourteen cases.
    EXPECT_EQ(window->findChildren<ExplanationWindow *>().size(), 1) << "made once and kept";
    EXPECT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();
}

TEST_F(HelpTest, EscapeClosesTheExplanation)
{
    start();
    ASSERT_TRUE(started);
    get<QToolButton>("btn_RunoffCoefficient")->click();
    auto *hint = get<ExplanationWindow>("FormMyHint");
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->isVisible());
    // Escape is sent to the explanation window itself.
    QTest::keyClick(hint, Qt::Key_Escape);
    EXPECT_FALSE(hint->isVisible());
}

TEST(InputExplanations, EveryTagHasItsOwnPageAndTheSideSlopeItsSketch)
{
    QSet<QString> pages;
    // Tags 1 to 9 each map to a topic that has a page.
    for (int tag = 1; tag <= 9; ++tag) {
        const QString html = inputExplanationHtml(inputTopicForTag(tag));
        EXPECT_FALSE(html.isEmpty()) << tag;
        pages.insert(html);
    }
    pages.insert(inputExplanationHtml(InputTopic::DitchWidth));
    pages.insert(inputExplanationHtml(InputTopic::DitchRoughness));
    // 11 distinct pages, so the nine tag pages and the two ditch pages are all different from each
    // other.
    EXPECT_EQ(pages.size(), 11);
    // Tags outside 1 to 9 map to no topic.
    EXPECT_EQ(inputTopicForTag(0), InputTopic::None);
    EXPECT_EQ(inputTopicForTag(10), InputTopic::None);

    // the side-slope page draws its sketch, and the sketch is more than a blank image
    ExplanationWindow window;
    window.showTopic(InputTopic::SideSlope, QStringLiteral("边坡系数"));
    auto *page = window.findChild<QTextBrowser *>("HintPage");
    // The sketch is an image resource that the page's document loads by this URL.
    const QImage sketch = page->document()
                              ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("sketch:trapezoid-ditch")))
                              .value<QImage>();
    ASSERT_FALSE(sketch.isNull());
    int inked = 0;
    for (int y = 0; y < sketch.height(); ++y)
        for (int x = 0; x < sketch.width(); ++x)
            inked += sketch.pixel(x, y) != qRgb(255, 255, 255);
    // More than one pixel in fifty must be non-white. For example, a 200×100 sketch needs over 400
    // inked pixels.
    EXPECT_GT(inked, sketch.width() * sketch.height() / 50);
    // An unknown sketch name gives a null image.
    EXPECT_TRUE(explanationPicture(QUrl(QStringLiteral("sketch:unknown"))).isNull());
    // Closes the dialog, which was never shown modally in this test.
    window.reject();
}

} // namespace

// Where the main window opens: the placement rule on a table of screens, the window's section of
// options.ini, and the window itself remembering, restoring and resizing.
#include "ui/MainWindow.h"
#include "ui/WindowPlacement.h"
#include "common/IniFile.h"
#include "common/TextFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each row gives a frame, the screens and the frame expected back, with a 60-pixel header. A frame
// whose header lies on a screen is kept; otherwise it is moved onto the nearest screen and shrunk
// to fit. On a screen that is gone, x 2500 becomes 1920 − 480 = 1440. Far below, y 5000 becomes
// 1040 − 690 = 350.
TEST(PlaceOnScreens, KeepsAReachablePlaceAndOtherwiseFitsTheNearestScreen)
{
    const QRect wide(0, 0, 1920, 1040);       // 1920 × 1080 with a task bar
    const QRect halfHigh(0, 0, 640, 500);     // 1280 × 1000 at scale factor 2
    const QRect right(1920, 0, 1280, 984);    // a second screen, less high
    const QRect left(-1280, 200, 1280, 1024); // a screen left of the first, lower down
    const int header = 60;                    // title bar and menu bar
    // Where the lower screen ends, the header spans 950 to 1010, past that screen's height of 984,
    // so y becomes 984 − 690 = 294. In the notch, the header spans 50 to 110, above the left
    // screen's top at 200, so y becomes 200. With no screens the frame comes back unchanged.
    const struct {
        const char *what;
        QRect frame;
        QList<QRect> screens;
        QRect expected;
    } cases[] = {
        {"fits where it is", {700, 200, 480, 690}, {wide}, {700, 200, 480, 690}},
        {"bottom below the screen, header on it", {700, 600, 480, 690}, {wide}, {700, 600, 480, 690}},
        {"across two screens, header on both", {1700, 100, 480, 690}, {wide, right}, {1700, 100, 480, 690}},
        {"title bar above the screen", {700, -20, 480, 690}, {wide}, {700, 0, 480, 690}},
        {"taller than the screen (scale factor 2)", {88, -146, 480, 792}, {halfHigh}, {88, 0, 480, 500}},
        {"larger than the screen both ways", {-50, -50, 900, 900}, {halfHigh}, {0, 0, 640, 500}},
        {"on a screen that is gone", {2500, 300, 480, 690}, {wide}, {1440, 300, 480, 690}},
        {"far below every screen", {300, 5000, 480, 690}, {wide, right}, {300, 350, 480, 690}},
        {"bottom below the lower screen, header on it", {2000, 900, 480, 690}, {wide, right}, {2000, 900, 480, 690}},
        {"header across where the lower screen ends", {2000, 950, 480, 690}, {wide, right}, {2000, 294, 480, 690}},
        {"header in the notch above the left screen", {-600, 50, 480, 690}, {wide, left}, {-600, 200, 480, 690}},
        {"mostly on the left screen, header reachable", {-400, 250, 480, 690}, {wide, left}, {-400, 250, 480, 690}},
        {"no screen known", {-5000, -5000, 480, 690}, {}, {-5000, -5000, 480, 690}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(placeOnScreens(c.frame, header, c.screens), c.expected) << c.what;
}

// Each test works on options.ini in its own temporary folder, read and written as raw bytes so
// line ends and encoding are compared exactly.
class WindowSectionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path() const { return dir.filePath(QStringLiteral("options.ini")); }
    QByteArray bytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // ASSERT_TRUE here returns only from this helper, so the calling test goes on with the file
    // unwritten.
    void writeBytes(const QByteArray &b) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    QTemporaryDir dir;
};

TEST_F(WindowSectionTest, WritesItsOwnSectionAndLeavesEveryOtherLine)
{
    const QByteArray before = "; kept\r\n[OPTIONS]\r\nX=1\r\n\r\n[LASTDATA]\r\nY = \"two\"\r\n";
    writeBytes(before);
    EXPECT_FALSE(readWindowGeometry(path()));
    writeWindowGeometry(path(), {{-8, 31}, {700, 800}});
    const QByteArray after = bytes();
    // Every earlier byte, including the comment and the CRLF line ends, stays as it was, because
    // the window section is only added after them.
    EXPECT_TRUE(after.startsWith(before)) << after.toStdString();
    IniFile ini(path());
    ini.load();
    EXPECT_EQ(ini.sections(), QStringList({"OPTIONS", "LASTDATA", "WINDOW"}));
    const auto read = readWindowGeometry(path());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->framePosition, QPoint(-8, 31));
    EXPECT_EQ(read->size, QSize(700, 800));

    // a second write changes the values in place
    writeWindowGeometry(path(), {{10, 20}, {500, 650}});
    // The whole file is now the original bytes plus exactly one section in the toGbk encoding,
    // with its four keys in a fixed order. So the second write rewrote the section instead of
    // adding another one.
    EXPECT_EQ(bytes(), before + toGbk(QStringLiteral("[WINDOW]\r\n左=10\r\n上=20\r\n宽=500\r\n高=650\r\n")));
}

// Each section spoils one value: a missing height, a zero or negative width, or a non-numeric
// first key. Each must yield no geometry.
TEST_F(WindowSectionTest, IgnoresAnIncompleteOrNonsensicalSection)
{
    const char *sections[] = {
        "[WINDOW]\r\n左=10\r\n上=20\r\n宽=500\r\n",         // no height
        "[WINDOW]\r\n左=10\r\n上=20\r\n宽=0\r\n高=650\r\n", // no width
        "[WINDOW]\r\n左=abc\r\n上=20\r\n宽=500\r\n高=650\r\n",
        "[WINDOW]\r\n左=10\r\n上=20\r\n宽=-500\r\n高=650\r\n",
    };
    // Each round erases the previous round's section and saves before appending, so the file holds
    // only the section under test.
    for (const char *s : sections) {
        IniFile ini(path());
        ini.load();
        ini.eraseSection(QStringLiteral("WINDOW"));
        ini.save();
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Appending raw bytes keeps the faulty values away from IniFile's writer, so
        // readWindowGeometry sees them exactly as written.
        f.write(toGbk(QString::fromUtf8(s)));
        f.close();
        EXPECT_FALSE(readWindowGeometry(path())) << s;
    }
}

// Messages are recorded as "caption: text" instead of shown, so a message box cannot stop a test.
class RememberingWindow : public MainWindow {
public:
    using MainWindow::MainWindow;
    void showMessage(const QString &text, const QString &caption, MessageIcon) override
    {
        messages << caption + QStringLiteral(": ") + text;
    }
    QStringList messages;
};

class WindowPlaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(program.isValid() && home.isValid()); }
    QString userFolder() const { return home.filePath(QStringLiteral("zantero/Yusuan")); }
    QString settings() const { return userFolder() + QStringLiteral("/options.ini"); }
    // Any earlier window is destroyed before the next is built, so a restart reads what the
    // previous run stored. started is false when the province box is not enabled within ten
    // seconds; that box is the sign used here that start-up has run.
    RememberingWindow &start()
    {
        window.reset();
        window = std::make_unique<RememberingWindow>(program.path(), userFolder());
        window->show();
        started = QTest::qWaitFor(
            [this] { return window->findChild<QComboBox *>(QStringLiteral("cbb_Province"))->isEnabled(); }, 10000);
        return *window;
    }
    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // What the platform adds around the window once it is shown, which the placement before
    // showing cannot know.
    QMargins frame() const { return window->windowHandle()->frameMargins(); }

    QTemporaryDir program, home;
    std::unique_ptr<RememberingWindow> window;
    bool started = false;
};

TEST_F(WindowPlaceTest, TheReportGrowsWithTheWindowAndTheInputsStayPut)
{
    start();
    ASSERT_TRUE(started);
    auto *report = window->findChild<QPlainTextEdit *>(QStringLiteral("Memo_Result"));
    auto *catalogue = window->findChild<QGroupBox *>(QStringLiteral("GroupBox1"));
    auto *period = window->findChild<QLineEdit *>(QStringLiteral("EditRepeatYear"));
    auto *formulas = window->findChild<QComboBox *>(QStringLiteral("ComboBoxFormulaInCity"));
    const QRect report0 = report->geometry(), period0 = period->geometry(), formulas0 = formulas->geometry();
    const int catalogueHeight = catalogue->height();
    // At start the window is at its minimum size, so it can grow beyond the design but not shrink
    // below it.
    EXPECT_EQ(window->minimumSize(), window->size()) << "the design size is the least";

    window->resize(window->size() + QSize(300, 200));
    QTest::qWait(0);
    EXPECT_EQ(report->geometry().size(), report0.size() + QSize(300, 200));
    EXPECT_EQ(report->geometry().topLeft(), report0.topLeft());
    EXPECT_EQ(period->geometry(), period0);
    EXPECT_EQ(catalogue->height(), catalogueHeight);
    // Only the formula box widens, by the full 300, keeping its height and top-left.
    EXPECT_EQ(formulas->geometry(), formulas0.adjusted(0, 0, 300, 0)) << "the formula box shows more of its title";

    // a range warning takes its place between the inputs and the report, which moves down for it
    auto *warning = window->findChild<QLabel *>(QStringLiteral("RangeWarning"));
    ASSERT_NE(warning, nullptr);
    window->findChild<QLineEdit *>(QStringLiteral("EditRunoffCoefficient"))->setText(QStringLiteral("1.5"));
    QTest::keyClick(window->findChild<QLineEdit *>(QStringLiteral("EditRunoffCoefficient")), Qt::Key_End);
    ASSERT_TRUE(warning->isVisible()) << "ψ above 1 is warned of";
    const QWidget *lastInput = window->findChild<QWidget *>(QStringLiteral("btn_FlowK"));
    EXPECT_GT(warning->geometry().top(), lastInput->geometry().bottom());
    EXPECT_GT(report->geometry().top(), warning->geometry().bottom());
    // The label is as high as its wrapped text needs at its current width, so no line is cut.
    EXPECT_EQ(warning->height(), warning->heightForWidth(warning->width())) << "all its lines";
    // The report's bottom stays 200 below where it started, so the report gives up height to the
    // warning and the window does not grow.
    EXPECT_EQ(report->geometry().bottom(), report0.bottom() + 200);
}

TEST_F(WindowPlaceTest, TheWindowOpensWhereItWasClosedOrCentredOnTheScreen)
{
    start();
    ASSERT_TRUE(started);
    // The frame less the platform margins. The centres may differ by one pixel of rounding plus
    // the margin on that side, which the placement before showing could not count.
    const QRect centred = window->frameGeometry().marginsRemoved(frame());
    EXPECT_LE(qAbs(centred.center().x() - available().center().x()), 1 + frame().left());
    EXPECT_LE(qAbs(centred.center().y() - available().center().y()), 1 + frame().top());
    EXPECT_EQ(window->centralWidget()->size(), QSize(465, 623));

    window->resize(720, 820);
    window->move(40, 30);
    const QPoint place = window->pos();
    // Closing writes the window section of options.ini in the user folder. Its stored frame
    // position is pos(), the outer top-left.
    window->close();
    const auto stored = readWindowGeometry(settings());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->framePosition, place);
    EXPECT_EQ(stored->size, QSize(720, 820));

    start();
    ASSERT_TRUE(started);
    EXPECT_EQ(window->pos(), place);
    EXPECT_EQ(window->size(), QSize(720, 820));
    EXPECT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();
}

// Stored places that would hide the header, run past the screen or fall below the minimum size are
// corrected on start. The window must then lie inside the available area at no less than its
// minimum size.
TEST_F(WindowPlaceTest, ARememberedPlaceOffTheScreensIsBroughtBack)
{
    start();
    ASSERT_TRUE(started);
    window->close();
    const struct {
        const char *what;
        QPoint place;
        QSize size;
    } cases[] = {
        {"above the screen", {100, -400}, {600, 700}},
        {"far right of it", {30000, 100}, {600, 700}},
        {"larger than the screen", {0, 0}, {5000, 5000}},
        {"smaller than the design", {10, 10}, {100, 100}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeWindowGeometry(settings(), {c.place, c.size});
        start();
        ASSERT_TRUE(started);
        // Moving back by the left and top margins and then removing all margins keeps the frame's
        // top-left but takes the margins off the size. Only the window's own size is then held
        // against the screen.
        const QRect placed =
            window->frameGeometry().translated(-frame().left(), -frame().top()).marginsRemoved(frame());
        EXPECT_TRUE(available().contains(placed))
            << placed.x() << "," << placed.y() << " " << placed.width() << "×" << placed.height();
        EXPECT_GE(window->width(), window->minimumWidth());
        EXPECT_GE(window->height(), window->minimumHeight());
        window->close();
    }
}

TEST_F(WindowPlaceTest, SettingsThatWereNotReadAreNotWrittenBack)
{
    // an options.ini the program cannot read stays as it is, the window's place included
    QDir().mkpath(userFolder());
    QFile f(settings());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length 15 is given because the literal holds a NUL, where the char-pointer constructor
    // would stop. It counts ten bytes of header, CRLF, the NUL and CRLF.
    f.write(QByteArray("[LASTDATA]\r\n\0\r\n", 15));
    f.close();
    const QByteArray before = [this] {
        QFile g(settings());
        return g.open(QIODevice::ReadOnly) ? g.readAll() : QByteArray();
    }();
    start();
    ASSERT_TRUE(started);
    window->close();
    QFile g(settings());
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    // The window wrote neither its place nor anything else into a file it could not read.
    EXPECT_EQ(g.readAll(), before);
}

} // namespace

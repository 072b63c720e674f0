// The applicability picture window: default and zoomed size, a user's file before the drawn
// picture, an unreadable file, docking as the main window moves, the menu item, and dragging.
#include "ui/AreaPictureDrawing.h"
#include "ui/AreaPictureWindow.h"
#include "ui/MainWindow.h"
#include "tests/ui/window_fixture.h"
#include "common/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

void writeImage(const QString &path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

class AreaPictureTest : public WindowFixture<> {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        QDir(program.path()).mkdir(QStringLiteral("res"));
    }
    QString res(const QString &name) const { return QDir(program.path()).filePath(QStringLiteral("res/") + name); }

    RecordingWindow &start()
    {
        WindowFixture::start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_TRUE(started);
        return *window;
    }
    AreaPictureWindow *picture() const { return window->findChild<AreaPictureWindow *>(); }
    QAction *menuItem() const { return window->findChild<QAction *>(QStringLiteral("menu_ShowAreaDefine")); }
    // A pick from the province and city boxes, as the user makes it.
    void choose(const QString &province, const QString &city)
    {
        emit window->findChild<QComboBox *>(QStringLiteral("cbb_Province"))->textActivated(province);
        emit window->findChild<QComboBox *>(QStringLiteral("cbb_City"))->textActivated(city);
    }
    // Moves the main window and waits until the move has been handled.
    void moveWindow(QPoint to)
    {
        window->move(to);
        // a window manager may refuse the move: the tests compare positions afterwards
        (void)QTest::qWaitFor([&] { return window->pos() == to; }, 2000);
        QCoreApplication::processEvents();
    }
    QPoint rightOfWindow() const
    {
        const QRect f = window->frameGeometry();
        return {f.x() + f.width(), f.y()};
    }
};

} // namespace

TEST_F(AreaPictureTest, ZoomTogglesTheNaturalAndTheDefaultSize)
{
    QWidget owner;
    auto *w = new AreaPictureWindow(&owner);
    ASSERT_EQ(w->logicalDpiX(), 96);
    EXPECT_EQ(w->size(), QSize(300, 350));
    EXPECT_EQ(w->toolTip(), "双击放大");
    writeImage(res("湖北-黄石.png"), {600, 400});
    QString error;
    ASSERT_TRUE(w->showFile(res("湖北-黄石.png"), error));
    w->show();
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(w->size(), QSize(600, 400));
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(w->size(), QSize(300, 350));

    // a zoomed window stays zoomed when the picture changes
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(100, 100));
    AreaPicture drawn;
    drawn.heading = QStringLiteral("湖北 黄石");
    w->showDrawing(drawn);
    EXPECT_EQ(w->size(), QSize(600, 400));
    EXPECT_TRUE(w->file().isEmpty());
    // and a double click now goes to the drawing's own size
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(w->size(), w->drawing()->naturalSize());
}

TEST_F(AreaPictureTest, DraggingThePictureMovesTheWindow)
{
    QWidget owner;
    auto *w = new AreaPictureWindow(&owner);
    w->move(100, 100);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QPoint before = w->pos();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(w, QPoint(70, 50));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(70, 50));
    // the offscreen platform has no system move loop: the window follows the pointer itself
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->pos() == before + QPoint(50, 30); }, 2000)) << w->pos().x();
}

TEST_F(AreaPictureTest, StartShowsTheDrawnPictureBesideTheWindowWithoutTakingTheFocus)
{
    start();
    AreaPictureWindow *w = picture();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    ASSERT_TRUE(w->drawing());
    EXPECT_EQ(w->drawing()->picture().city, window->presenter().state().city.selectedText());
    EXPECT_EQ(w->size(), QSize(300, 350));
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    // the offscreen platform activates every window shown: the focus must come back
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }, 2000));
}

TEST_F(AreaPictureTest, UsersFileComesFirstAndAnUnreadableOneLeavesThePicture)
{
    writeImage(res("广东-广州.png"), {600, 400});
    start();
    choose(QStringLiteral("广东"), QStringLiteral("广州花都区"));
    ASSERT_TRUE(picture());
    EXPECT_EQ(QFileInfo(picture()->file()).fileName(), "广东-广州.png");
    // 深圳 has no file: drawn from the catalogue
    choose(QStringLiteral("广东"), QStringLiteral("深圳西部流域"));
    ASSERT_TRUE(picture()->drawing());
    EXPECT_EQ(picture()->drawing()->picture().city, "深圳西部流域");

    // a damaged file of the province is found first; the message names it, the picture stays
    QFile bad(res("广东.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    window->messages.clear();
    choose(QStringLiteral("广东"), QStringLiteral("广州中心城区"));
    ASSERT_EQ(window->messages.size(), 1) << window->messages.join('\n').toStdString();
    EXPECT_TRUE(window->messages.front().contains(res("广东.jpg"))) << window->messages.front().toStdString();
    ASSERT_TRUE(picture()->drawing());
    EXPECT_EQ(picture()->drawing()->picture().city, "深圳西部流域");
    EXPECT_TRUE(picture()->isVisible());
    // told once while the file stays as it is, again once it has changed
    choose(QStringLiteral("广东"), QStringLiteral("广州番禺区"));
    EXPECT_EQ(window->messages.size(), 1);
    ASSERT_TRUE(bad.open(QIODevice::Append));
    bad.write(" still not");
    bad.close();
    choose(QStringLiteral("广东"), QStringLiteral("广州增城区"));
    EXPECT_EQ(window->messages.size(), 2);
}

TEST_F(AreaPictureTest, MovingTheMainWindowMovesAVisiblePictureOnly)
{
    start();
    AreaPictureWindow *w = picture();
    ASSERT_TRUE(w);
    moveWindow({0, 0});
    EXPECT_EQ(w->pos(), rightOfWindow());
    moveWindow({20, 30});
    EXPECT_EQ(w->pos(), rightOfWindow());

    w->hide();
    const QPoint stays = w->pos();
    moveWindow({40, 10});
    EXPECT_EQ(w->pos(), stays);
}

TEST_F(AreaPictureTest, FollowsTheRightEdgeWhenTheWindowIsResized)
{
    start();
    moveWindow({0, 0});
    ASSERT_TRUE(picture());
    window->resize(window->width() + 120, window->height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return picture()->pos() == rightOfWindow(); }, 2000));
    EXPECT_EQ(picture()->pos(), rightOfWindow());
}

TEST_F(AreaPictureTest, OptionStoredOffShowsNoPictureAfterStart)
{
    const QString settings = home.filePath(QStringLiteral("zantero/Yusuan"));
    ASSERT_TRUE(QDir().mkpath(settings));
    IniFile ini(QDir(settings).filePath(QStringLiteral("options.ini")));
    ini.writeBool(QStringLiteral("OPTIONS"), QStringLiteral("显示适用范围图示"), false);
    ini.save();
    start();
    EXPECT_FALSE(menuItem()->isChecked());
    EXPECT_EQ(picture(), nullptr);
}

TEST_F(AreaPictureTest, ClearingTheMenuItemDestroysTheWindowAndSettingItShowsItAtOnce)
{
    start();
    moveWindow({0, 0});
    ASSERT_TRUE(picture());
    ASSERT_TRUE(menuItem()->isChecked());
    menuItem()->trigger();
    EXPECT_FALSE(window->presenter().state().showAreaPicture);
    EXPECT_EQ(picture(), nullptr);
    // no picture follows a city change while the item is clear
    choose(QStringLiteral("广东"), QStringLiteral("广州花都区"));
    EXPECT_EQ(picture(), nullptr);

    menuItem()->trigger();
    EXPECT_TRUE(window->presenter().state().showAreaPicture);
    ASSERT_TRUE(picture());
    EXPECT_TRUE(picture()->isVisible());
    EXPECT_EQ(picture()->pos(), rightOfWindow());
    ASSERT_TRUE(picture()->drawing());
    EXPECT_EQ(picture()->drawing()->picture().city, "广州花都区");
}

TEST_F(AreaPictureTest, DrawnPictureKeepsTheWindowsShapeAndIsPainted)
{
    start();
    choose(QStringLiteral("广东"), QStringLiteral("广州花都区"));
    ASSERT_TRUE(picture() && picture()->drawing());
    const AreaPictureDrawing &d = *picture()->drawing();
    const QSize natural = d.naturalSize();
    // about the default window's shape, so that it fills the window rather than a strip of it
    EXPECT_GE(natural.height(), natural.width() * 7 / 6);
    EXPECT_LE(natural.height(), natural.width() * 7 / 6 + 60);
    const QImage image = d.toImage();
    ASSERT_EQ(image.size(), natural);
    // the diagram's colours are there, and nothing is painted past the right margin
    int coloured = 0, pastMargin = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            coloured += c.saturation() > 40 ? 1 : 0;
            pastMargin += x >= image.width() - 8 && c != Qt::white ? 1 : 0;
        }
    EXPECT_GT(coloured, 1000);
    EXPECT_EQ(pastMargin, 0);
}

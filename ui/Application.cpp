/*
 * Sets up the process-wide parts the program needs around its main window: the version, the
 * desktop file name, the font and Qt's Chinese texts, then the window icon and the window itself.
 * prepareApplication takes the QApplication, so it runs after that object exists. makeMainWindow
 * reads applicationDirPath, which also needs the application object.
 */
#include "ui/Application.h"

#include "presenter/CalculatorPresenter.h"
#include "presenter/UserFolders.h"
#include "font/ReportFont.h"
#include "ui/ChineseQtTexts.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QIcon>

void prepareApplication(QApplication &app)
{
    QCoreApplication::setApplicationVersion(QString::fromLatin1(CalculatorPresenter::kProgramVersion));
    // the desktop shows the launcher's name and icon for the window (packaging/yusuan.desktop)
    QGuiApplication::setDesktopFileName(QStringLiteral("yusuan"));
    QApplication::setFont(mainWindowFont());
    installChineseQtTexts(app);
}

void installWindowIcon()
{
    // The theme's "yusuan" icon is used when the theme has one, and otherwise the built-in SVG
    // resource.
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("yusuan"), QIcon(QStringLiteral(":/icons/yusuan.svg"))));
}

std::unique_ptr<MainWindow> makeMainWindow()
{
    // The program folder is wherever the executable lies.
    return std::make_unique<MainWindow>(QCoreApplication::applicationDirPath(), standardUserFolders());
}

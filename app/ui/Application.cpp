/*
 * Prepares the Qt application and builds its main window. prepareApplication must run before
 * makeMainWindow: the writable AppDataLocation handed to the window is derived from the
 * organization and application names set there.
 */
#include "app/ui/Application.h"

#include "app/font/ReportFont.h"
#include "app/ui/ChineseQtTexts.h"
#include "app/ui/MainWindow.h"

#include <QApplication>
#include <QStandardPaths>

void prepareApplication(QApplication &app)
{
    // the per-user folder becomes <application data>/zantero/Yusuan
    QCoreApplication::setOrganizationName(QStringLiteral("zantero"));
    QCoreApplication::setApplicationName(QStringLiteral("Yusuan"));
    QApplication::setFont(mainWindowFont());
    installChineseQtTexts(app);
}

std::unique_ptr<MainWindow> makeMainWindow()
{
    return std::make_unique<MainWindow>(QCoreApplication::applicationDirPath(),
                                        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

#include "app/font/ReportFont.h"
#include "app/ui/ChineseQtTexts.h"
#include "app/ui/MainWindow.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // the per-user folder becomes <application data>/zantero/Yusuan
    QCoreApplication::setOrganizationName(QStringLiteral("zantero"));
    QCoreApplication::setApplicationName(QStringLiteral("Yusuan"));
    QApplication::setFont(mainWindowFont());
    installChineseQtTexts(app);
    MainWindow window(QCoreApplication::applicationDirPath(),
                          QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    window.show();
    return app.exec();
}

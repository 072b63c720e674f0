/*
 * Starts the Qt application, prepares it, shows the main window and runs its event loop.
 */
#include "app/ui/Application.h"
#include "app/ui/MainWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    prepareApplication(app);
    const std::unique_ptr<MainWindow> window = makeMainWindow();
    window->show();
    return app.exec();
}

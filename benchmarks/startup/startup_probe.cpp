// The program's start-up as a user sees it: the main window shown and filled (catalogue, stored
// settings, first calculation), built by the same code the program runs.
#include "ui/Application.h"
#include "ui/MainWindow.h"
#include "benchmarks/startup/PaintProbe.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    prepareApplication(app);
    const std::unique_ptr<MainWindow> window = makeMainWindow();
    window->show();
    PaintProbe probe(*window, false);
    QObject::connect(window.get(), &MainWindow::startedUp, &probe, [&probe] { probe.markReady(); });
    return app.exec();
}

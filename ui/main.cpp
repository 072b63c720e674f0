/*
 * Starts the program: --version and --help are answered on stdout before QApplication is built;
 * otherwise the application is prepared, the main window is made and shown, and the event loop
 * runs until it ends.
 */
#include "presenter/CalculatorPresenter.h"
#include "ui/Application.h"
#include "ui/MainWindow.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

// Answered before any window exists, so they work without a display.
bool answerInformationOption(int argc, char **argv)
{
    // The first recognised option among the arguments decides; any other argument is left for Qt.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("yusuan %s\n", CalculatorPresenter::kProgramVersion);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs("用法：yusuan [--version] [--help] [Qt 选项]\n"
                       "澜禾雨算：暴雨强度、设计雨水流量与屋面、室外雨水管渠计算的窗口程序。\n"
                       "不用窗口计算：yusuan-cli help。说明书：帮助 > 帮助，或 man yusuan。\n",
                       stdout);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (answerInformationOption(argc, argv))
        return 0;
    QApplication app(argc, argv);
    prepareApplication(app);
    const std::unique_ptr<MainWindow> window = makeMainWindow();
    window->show();
    return app.exec();
}

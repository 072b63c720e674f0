#pragma once
// The process as the program runs it, shared by the program and its start-up benchmark.
#include <memory>

class QApplication;
class MainWindow;

// Names the per-user folder is made of, the window font and Qt's Chinese texts.
void prepareApplication(QApplication &app);
// The windows' icon, from the icon theme or the program's own. The main window installs it once it
// has been painted: looking through the theme and loading the picture take longer than painting.
void installWindowIcon();
// The main window over the program folder beside the executable and the platform's per-user
// folder, not yet shown.
std::unique_ptr<MainWindow> makeMainWindow();

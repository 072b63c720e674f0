#pragma once
// The process as the program runs it, shared by the program and its start-up benchmark.
#include <memory>

class QApplication;
class MainWindow;

// Names the per-user folder is made of, the window font and Qt's Chinese texts.
void prepareApplication(QApplication &app);
// The main window over the program folder beside the executable and the platform's per-user
// folder, not yet shown.
std::unique_ptr<MainWindow> makeMainWindow();

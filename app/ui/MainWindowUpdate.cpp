// 检查更新...: the update check and installation window.
#include "app/ui/MainWindow.h"

void MainWindow::checkForUpdate()
{
}

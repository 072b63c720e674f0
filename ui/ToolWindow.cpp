/*
 * Closes the window on a plain Esc press; every other key reaches QWidget.
 */
#include "ui/ToolWindow.h"

#include <QKeyEvent>

void ToolWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

#pragma once
// A tool window of its own (curves, storm, fit): Esc closes it, as it closes the dialog tools.
#include <QWidget>

class ToolWindow : public QWidget {
    Q_OBJECT
public:
    explicit ToolWindow(QWidget *parent = nullptr) : QWidget(parent, Qt::Window) {}

protected:
    void keyPressEvent(QKeyEvent *e) override;
};

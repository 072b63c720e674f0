#pragma once
// The main window for tests: messages are recorded instead of shown, so no modal box stops a test.
#include "app/ui/MainWindow.h"

#include <QComboBox>
#include <QStringList>

class RecordingWindow : public MainWindow {
public:
    using MainWindow::MainWindow;
    void showMessage(const QString &text, const QString &caption, MessageIcon) override
    {
        messages << caption + QStringLiteral(": ") + text;
    }
    QStringList messages;
};

inline QStringList itemsOf(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

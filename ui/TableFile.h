#pragma once
// A table the user picks as a file (CSV, or text with tabs), read in whatever encoding it came in.
#include <QString>

class QWidget;

struct OpenedTable {
    QString path;    // empty when the user cancelled
    QString text;    // the lines joined with "\n"
    QString problem; // why the file could not be read, naming it; empty when it was
};

// `what` names the table in the dialog's caption and in the problem ("强度表", "公式表").
OpenedTable openTableFile(QWidget *parent, const QString &what);

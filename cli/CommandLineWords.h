#pragma once
#include <QString>
#include <QStringList>

// The words of one command line as a shell would pass them: blanks separate words, '…' keeps its
// text as written, "…" too except that \" and \\ stand for " and \, and outside quotes a backslash
// takes the next character as it is. An unclosed quote sets `problem` and returns no words.
QStringList splitCommandLine(const QString &line, QString &problem);

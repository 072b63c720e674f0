#pragma once
#include <QString>

#include <cstdio>

// Text for a terminal or for a reader of `--script`'s streams. The record separator (U+001E)
// marks those streams, so text of the user's never carries one out: it is shown as the visible
// symbol for it, "␞".
QString consoleText(const QString &text);
void printText(std::FILE *stream, const QString &text);

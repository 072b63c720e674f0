#include "cli/Console.h"

QString consoleText(const QString &text)
{
    QString shown = text;
    shown.replace(QChar(0x1e), QChar(0x241e));
    return shown;
}

void printText(std::FILE *stream, const QString &text) { std::fputs(consoleText(text).toUtf8().constData(), stream); }

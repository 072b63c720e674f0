/*
 * Writes user text to the standard streams as UTF-8 after the separator swap, and words messages
 * about failed writes.
 */
#include "cli/Console.h"

#include "common/OutputPath.h"

QString consoleText(const QString &text)
{
    QString shown = text;
    shown.replace(QChar(0x1e), QChar(0x241e));
    return shown;
}

void printText(std::FILE *stream, const QString &text) { std::fputs(consoleText(text).toUtf8().constData(), stream); }

void printLinkNote(const QString &named)
{
    if (const QString note = linkNote(outputPath(named)); !note.isEmpty()) {
        // Standard output is flushed first so that the note follows output still buffered.
        std::fflush(stdout);
        printText(stderr, note + QLatin1Char('\n'));
    }
}

QString cannotWrite(const QString &path, const QString &reason)
{
    if (path.trimmed().isEmpty())
        return QStringLiteral("无法写入：") + reason;
    return QStringLiteral("无法写入 %1：%2").arg(path, reason);
}

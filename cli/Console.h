#pragma once
#include <QString>

#include <cstdio>

// Text for a terminal or for a reader of `--script`'s streams. The record separator (U+001E)
// marks those streams, so text of the user's never carries one out: it is shown as the visible
// symbol for it, "␞".
QString consoleText(const QString &text);
void printText(std::FILE *stream, const QString &text);

// "无法写入 文件：原因", or without a name only the reason ("无法写入：没有给出文件名").
QString cannotWrite(const QString &path, const QString &reason);

// For an output written under `named`: the line saying which file was written when a symbolic
// link led elsewhere, on standard error; nothing otherwise.
void printLinkNote(const QString &named);

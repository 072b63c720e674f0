#pragma once
#include <QString>
#include <functional>

// Width of a text in the font the report is shown in, in pixels. Report columns are padded by
// it, so a report reads the same in the window and from the command-line tool.
using TextWidth = std::function<int(const QString &)>;

// Appends blanks until textWidth(text) reaches minWidth; text already that wide is unchanged.
QString padToWidth(const QString &text, int minWidth, const TextWidth &textWidth);

// Width estimate for callers without a window font: 6 px a narrow character, 12 px a wide
// (CJK or full-width) one, close to the report font at its usual size.
int approxTextWidth(const QString &text);

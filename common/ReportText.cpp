#include "common/ReportText.h"

QString padToWidth(const QString &text, int minWidth, const TextWidth &textWidth)
{
    QString out = text;
    // The bound only guards against a width function that never grows.
    for (int k = 0; k < minWidth && textWidth(out) < minWidth; ++k)
        out += QLatin1Char(' ');
    return out;
}

int approxTextWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = u >= 0x2E80 && !(u >= 0xFF61 && u <= 0xFFDC);
        width += wide ? 12 : 6;
    }
    return width;
}

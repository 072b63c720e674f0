#pragma once
// The main window's font, the report's font and the widths of report texts in it. Report columns
// are padded by widths measured in the report font, so the window's report, the printed report and
// the command-line tool measure and draw with it alike.
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>

// 微软雅黑 12 px, with the CJK fonts of other systems as fallback.
QFont mainWindowFont(int pixelSize = 12);

// The report's families: first one whose text a PDF gives back exactly (Qt 6.4's PDF writer maps
// a glyph back to the first code point drawn with it, and Noto CJK draws CJK radicals and
// ideographs with the same glyphs), then the window font's.
QStringList reportFontFamilies();
QFont reportFont(int pixelSize = 12);

// Widths of report texts in the report font. Report columns repeat from one calculation to
// the next, and shaping text is the slow part of a calculation, so widths are remembered.
class ReportWidths {
public:
    ReportWidths();
    int width(const QString &text);

private:
    QFontMetrics m_metrics;
    QHash<QString, int> m_widths;
};

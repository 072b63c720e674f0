#pragma once
// The main window's font and the widths of report texts in it. Report columns are padded by
// widths measured in this font, so the window and the command-line tool measure with it alike.
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>

// 微软雅黑 12 px, with the CJK fonts of other systems as fallback.
QFont mainWindowFont(int pixelSize = 12);

// Widths of report texts in the main window's font. Report columns repeat from one calculation to
// the next, and shaping text is the slow part of a calculation, so widths are remembered.
class ReportWidths {
public:
    ReportWidths();
    int width(const QString &text);

private:
    QFontMetrics m_metrics;
    QHash<QString, int> m_widths;
};

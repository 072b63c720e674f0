#pragma once
#include <QFont>
#include <QStringList>

// The main window's font: 微软雅黑 12 px, with the CJK fonts of other systems as fallback.
// Report columns are padded by widths measured in it, so the window and the command-line tool
// must measure with the same font.
inline QFont MainWindowFont(int pixelSize = 12)
{
    QFont f;
    f.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(pixelSize);
    return f;
}

#include <QFontMetrics>
#include <QHash>

// Widths of report texts in the main window's font. Report columns repeat from one calculation to
// the next, and shaping text is the slow part of a calculation, so widths are remembered.
class TReportWidths {
public:
    TReportWidths() : m_metrics(MainWindowFont()) {}
    int width(const QString &text)
    {
        auto it = m_widths.constFind(text);
        if (it != m_widths.constEnd())
            return *it;
        if (m_widths.size() > 4096)
            m_widths.clear();
        return *m_widths.insert(text, m_metrics.horizontalAdvance(text));
    }

private:
    QFontMetrics m_metrics;
    QHash<QString, int> m_widths;
};

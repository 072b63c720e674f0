/*
 * Builds the window font from a CJK family list and the report font from that list with one family
 * placed first. ReportWidths measures report texts in the report font and caches each width by its
 * text.
 */
#include "font/ReportFont.h"

#include <QStringList>

QFont mainWindowFont(int pixelSize)
{
    QFont f;
    f.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(pixelSize);
    return f;
}

QStringList reportFontFamilies()
{
    return QStringList{QStringLiteral("WenQuanYi Micro Hei")} + mainWindowFont().families();
}

QFont reportFont(int pixelSize)
{
    QFont f = mainWindowFont(pixelSize);
    f.setFamilies(reportFontFamilies());
    return f;
}

ReportWidths::ReportWidths() : m_metrics(reportFont()) {}

int ReportWidths::width(const QString &text)
{
    auto it = m_widths.constFind(text);
    if (it != m_widths.constEnd())
        return *it;
    // Past 4096 entries the whole cache is dropped, which bounds its size; later widths are
    // measured anew.
    if (m_widths.size() > 4096)
        m_widths.clear();
    return *m_widths.insert(text, m_metrics.horizontalAdvance(text));
}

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

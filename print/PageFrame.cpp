#include "print/PageFrame.h"

#include "font/ReportFont.h"
#include "common/FileErrors.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextOption>

namespace {
constexpr double kSmallPoints = 8.5;
}

QFont printFont(double points, bool bold)
{
    QFont f = mainWindowFont();
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

QFont exactTextFont(double points, bool bold)
{
    QFont f = printFont(points, bold);
    // Qt's PDF writer maps a glyph back to the first code point drawn with it; Noto CJK shares
    // glyphs between ideographs and CJK radicals, so copied text would read radicals
    f.setFamilies(QStringList{QStringLiteral("WenQuanYi Micro Hei")} + f.families());
    return f;
}

PrintParagraph layoutParagraph(const QString &text, const QFont &font, double width, QPaintDevice *device)
{
    PrintParagraph p;
    p.layout = std::make_unique<QTextLayout>(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.layout->setTextOption(option);
    p.layout->beginLayout();
    double y = 0;
    const double leading = QFontMetricsF(font, device).leading();
    for (QTextLine line = p.layout->createLine(); line.isValid(); line = p.layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
    }
    p.layout->endLayout();
    // an empty line still takes a line, as in the window
    p.height = y > 0 ? y : QFontMetricsF(font, device).lineSpacing();
    return p;
}

double pageLineHeight(QPagedPaintDevice *device)
{
    return QFontMetricsF(exactTextFont(kSmallPoints), device).lineSpacing() + 4 * device->logicalDpiY() / 25.4;
}

void drawPageNumber(QPainter &painter, double width, double height, int page, int pages)
{
    const QFont small = exactTextFont(kSmallPoints);
    const double line = QFontMetricsF(small, painter.device()).lineSpacing();
    painter.save();
    painter.setFont(small);
    painter.drawText(QRectF(0, height - line, width, line), Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("第 %1 页　共 %2 页").arg(page).arg(pages));
    painter.restore();
}

void drawRunningLine(QPainter &painter, double width, const QString &left, const QString &right)
{
    const QFont small = exactTextFont(kSmallPoints);
    const double line = QFontMetricsF(small, painter.device()).lineSpacing();
    painter.save();
    painter.setFont(small);
    painter.drawText(QRectF(0, 0, width, line), Qt::AlignLeft | Qt::AlignVCenter, left);
    painter.drawText(QRectF(0, 0, width, line), Qt::AlignRight | Qt::AlignVCenter, right);
    painter.restore();
}

bool writePdfFile(const QString &path, const QPageLayout &layout, const QString &creator, const QString &title,
                  const std::function<int(QPagedPaintDevice *)> &paint, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = fileErrorReason(file);
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(layout);
        writer.setResolution(600);
        writer.setCreator(creator);
        writer.setTitle(title);
        if (paint(&writer) == 0) {
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("无法生成PDF");
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = fileErrorReason(file);
        return false;
    }
    return true;
}

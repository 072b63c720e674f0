/*
 * Shared pieces of the printed documents: a print font, word-wrapped paragraphs measured in device
 * units, the small running line at the top of later pages, the page-number footer, and the PDF
 * write. Callers measure with layoutParagraph and reserve pageLineHeight above and below the body,
 * then draw the running line and footer in the same small font, so reserved and drawn heights
 * agree. writePdfFile resolves the path, opens a QSaveFile, lets the caller's callback paint on a
 * 600 dpi QPdfWriter, and commits only when painting returned pages.
 */
#include "print/PageFrame.h"

#include "font/ReportFont.h"
#include "common/FileErrors.h"
#include "common/OutputPath.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextOption>

namespace {
// One size for the running line, the page numbers and pageLineHeight, so the height reserved for
// them is the height they are drawn at.
constexpr double kSmallPoints = 8.5;
}

QFont printFont(double points, bool bold)
{
    QFont f = reportFont();
    f.setPointSizeF(points);
    f.setBold(bold);
    // Unhinted outline widths do not snap to a device's pixel grid, so a width measured at one
    // resolution holds at another.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

PrintParagraph layoutParagraph(const QString &text, const QFont &font, double width, QPaintDevice *device)
{
    PrintParagraph p;
    // Bound to the device, so every line's width and height come out in that device's units.
    p.layout = std::make_unique<QTextLayout>(text, font, device);
    QTextOption option;
    // Breaks at spaces where it can, else anywhere, so a run with no spaces still fits the width
    // instead of overflowing it.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.layout->setTextOption(option);
    p.layout->beginLayout();
    double y = 0;
    const double leading = QFontMetricsF(font, device).leading();
    for (QTextLine line = p.layout->createLine(); line.isValid(); line = p.layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        // Each line advances by its own height plus the font's leading; the sum left in y is the
        // paragraph's height.
        y += line.height() + leading;
    }
    p.layout->endLayout();
    // an empty line still takes a line, as in the window
    p.height = y > 0 ? y : QFontMetricsF(font, device).lineSpacing();
    return p;
}

double pageLineHeight(QPagedPaintDevice *device)
{
    // Small-font line spacing plus a 4 mm gap; at the PDF writer's 600 dpi the gap is 4 × 600 /
    // 25.4 ≈ 94.5 units.
    return QFontMetricsF(printFont(kSmallPoints), device).lineSpacing() + 4 * device->logicalDpiY() / 25.4;
}

void drawPageNumber(QPainter &painter, double width, double height, int page, int pages)
{
    const QFont small = printFont(kSmallPoints);
    const double line = QFontMetricsF(small, painter.device()).lineSpacing();
    // save/restore leaves the caller's font and pen as they were.
    painter.save();
    painter.setFont(small);
    // A strip one line tall at the very bottom of the page, text bottom-aligned within it.
    painter.drawText(QRectF(0, height - line, width, line), Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("第 %1 页　共 %2 页").arg(page).arg(pages));
    painter.restore();
}

void drawRunningLine(QPainter &painter, double width, const QString &left, const QString &right)
{
    const QFont small = printFont(kSmallPoints);
    const double line = QFontMetricsF(small, painter.device()).lineSpacing();
    painter.save();
    painter.setFont(small);
    // Both texts share one full-width strip, one aligned left, the other right.
    painter.drawText(QRectF(0, 0, width, line), Qt::AlignLeft | Qt::AlignVCenter, left);
    painter.drawText(QRectF(0, 0, width, line), Qt::AlignRight | Qt::AlignVCenter, right);
    painter.restore();
}

namespace {
// Qt's PDF writer sets no author, subject or language of its own; the document's XMP metadata does.
QByteArray pdfMetadata(const QString &creator, const QString &title, const QString &subject)
{
    // Wraps a value as a default-language alternative; escaping keeps &, < and quotes in a title
    // from breaking the XML.
    const auto alt = [](const QString &text) {
        return QStringLiteral("<rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt>")
            .arg(text.toHtmlEscaped());
    };
    // The creator fills every %2 (dc:creator, CreatorTool, Producer); an empty subject falls back
    // to the title.
    return QStringLiteral("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                          "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                          "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                          "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                          "<dc:title>%1</dc:title>\n"
                          "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
                          "<dc:description>%3</dc:description>\n"
                          "<dc:language><rdf:Bag><rdf:li>zh-CN</rdf:li></rdf:Bag></dc:language>\n"
                          "<xmp:CreatorTool>%2</xmp:CreatorTool>\n"
                          "<pdf:Producer>%2</pdf:Producer>\n"
                          "</rdf:Description>\n"
                          "</rdf:RDF>\n"
                          "</x:xmpmeta>\n"
                          "<?xpacket end=\"w\"?>")
        .arg(alt(title), creator.toHtmlEscaped(), alt(subject.isEmpty() ? title : subject))
        .toUtf8();
}
} // namespace

bool writePdfFile(const QString &path, const QPageLayout &layout, const QString &creator, const QString &title,
                  const std::function<int(QPagedPaintDevice *)> &paint, QString *error, const QString &subject)
{
    const OutputPath output = outputPath(path);
    // A path problem stops here, before any file is opened or touched.
    if (!output.problem.isEmpty()) {
        if (error)
            *error = output.problem;
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile file(output.path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = fileWriteErrorReason(file);
        return false;
    }
    {
        // The writer lives in its own block so it is destroyed, and done writing into the file,
        // before commit.
        QPdfWriter writer(&file);
        writer.setPageLayout(layout);
        // 600 device units per inch; the painters derive millimetres from this through
        // logicalDpiY.
        writer.setResolution(600);
        writer.setCreator(creator);
        writer.setTitle(title);
        writer.setDocumentXmpMetadata(pdfMetadata(creator, title, subject));
        if (paint(&writer) == 0) {
            // No pages: the temporary is discarded and an existing file stays as it was.
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("无法生成PDF");
            return false;
        }
    }
    // Commit can still fail when replacing the target; the reason comes from the file.
    if (!file.commit()) {
        if (error)
            *error = fileWriteErrorReason(file);
        return false;
    }
    return true;
}

#pragma once
// What the printed documents (the report, the segment sheet) share: their fonts, the running
// line of later pages, the page numbers and the atomic PDF write.
#include <QFont>
#include <QPageLayout>
#include <QString>

#include <QTextLayout>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

// The report font at `points`, with outline widths: texts padded to widths measured in the report
// font keep them on paper, and the PDF's text copies and searches as the characters drawn.
QFont printFont(double points, bool bold = false);

// One paragraph broken into lines of at most `width` device units.
struct PrintParagraph {
    std::unique_ptr<QTextLayout> layout;
    double height = 0;
};
PrintParagraph layoutParagraph(const QString &text, const QFont &font, double width, QPaintDevice *device);

// "第 n 页　共 m 页" centred at the foot of a page `width` × `height` device units.
void drawPageNumber(QPainter &painter, double width, double height, int page, int pages);
// The line at the top of later pages: title and place on the left, program on the right.
void drawRunningLine(QPainter &painter, double width, const QString &left, const QString &right);
// Height of that line, or of the page numbers, with the gap below or above it.
double pageLineHeight(QPagedPaintDevice *device);

// Writes the pages `paint` lays out as a PDF, atomically: a failed write leaves an existing file
// as it was; through a symbolic link, the file it leads to (outputPath). `paint` returns the number of pages, 0 when it
// could not paint. The PDF names the creator (the program) as its author, and its title, subject (the title when empty)
// and language.
bool writePdfFile(const QString &path, const QPageLayout &layout, const QString &creator, const QString &title,
                  const std::function<int(QPagedPaintDevice *)> &paint, QString *error,
                  const QString &subject = QString());

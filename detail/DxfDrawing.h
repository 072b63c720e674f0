#pragma once
// A drawing for CAD as an ASCII DXF file, restricted to what the network drawings use: layers, one
// text style, lines, polylines, circles, filled triangles and single-line texts in model space.
//
// Written here rather than by a library: Debian's libdime (the BSD-licensed candidate) is a 2011
// snapshot that writes strings byte for byte with no code page, so Chinese text would be read as
// the reader's own code page; the maintained DXF libraries in Debian are GPL. The file is DXF R12
// (AC1009), the version every CAD program and viewer reads, with $DWGCODEPAGE ANSI_936: text is
// GBK, as Chinese CAD programs expect, and any character GBK lacks goes as a \U+XXXX escape.
#include <QByteArray>
#include <QHash>
#include <QPointF>
#include <QString>
#include <QVector>
#include <vector>

struct DxfLayer {
    QString name;
    int colour = 7; // AutoCAD colour index: 1 red, 3 green, 5 blue, 7 black/white
};

enum class DxfAlign { Left, Centre, Right }; // horizontal; texts are set on their middle line except Left

class DxfDrawing {
public:
    // The text style every text uses: GB drafting fonts (gbenor.shx for letters and digits, gbcbig.shx for
    // Chinese). kFallbackStyle names the same text in a TrueType font, for programs without the SHX files.
    static const QString kTextStyle, kFallbackStyle;

    explicit DxfDrawing(std::vector<DxfLayer> layers);

    void line(const QString &layer, QPointF a, QPointF b);
    void polyline(const QString &layer, const QVector<QPointF> &points, bool closed = false);
    void rectangle(const QString &layer, QPointF corner, QPointF opposite);
    void circle(const QString &layer, QPointF centre, double radius);
    void triangle(const QString &layer, QPointF a, QPointF b, QPointF c); // filled
    // `at` is the text's left end on its base line (Left) or the middle of its middle line.
    void text(const QString &layer, QPointF at, double height, const QString &text, DxfAlign align = DxfAlign::Left,
              double degrees = 0);

    // The whole file, CR LF lines.
    QByteArray file() const;

private:
    void grow(QPointF p);
    void group(int code, const QByteArray &value);
    void group(int code, double value);
    void point(int code, QPointF p);                    // code, code + 10, and a zero z at code + 20
    const QByteArray &layerValue(const QString &layer); // converted once per layer

    std::vector<DxfLayer> m_layers;
    QHash<QString, QByteArray> m_layerValues;
    QByteArray m_styleValue;
    QByteArray m_entities;
    QPointF m_min, m_max;
    bool m_empty = true;
};

// A text as a DXF value: GBK bytes; characters GBK lacks, control characters and "\" as \U+XXXX
// (so no text is cut or read as a code), and "%" tripled where "%%" would start a special character.
QByteArray dxfTextValue(const QString &text);

/*
 * Builds an R12 DXF file in memory. Each drawing call appends its entity's group codes and values
 * to m_entities straight away, and every point it places widens the extents (m_min, m_max). file()
 * then writes the header with those extents, the tables (line type, layer "0" plus the given
 * layers, two text styles) and the buffered entities, in the order they were drawn. Text values go
 * through dxfTextValue; each layer name is converted once and cached.
 */
#include "detail/DxfDrawing.h"

#include "common/TextFiles.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <tuple>
#include <utility>

const QString DxfDrawing::kTextStyle = QStringLiteral("GB");
const QString DxfDrawing::kFallbackStyle = QStringLiteral("GB_TTF");

namespace {

// Writes a UTF-16 code unit as \U+ followed by four upper-case hex digits, e.g. "\" (0x5C) becomes
// "\U+005C". A surrogate half is written the same way.
QByteArray escaped(char32_t c)
{
    return QByteArray("\\U+") + QByteArray::number(uint(c), 16).toUpper().rightJustified(4, '0');
}

// Fixed decimals, so that the same drawing gives the same file: 0.1 mm at 1:1 in metres. Appended in
// place, as a large drawing writes some hundred thousand of them.
void appendCoordinate(QByteArray &out, double x)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 4).ptr;
    const std::string_view written(text, size_t(end - text));
    out += written == "-0.0000" ? QByteArrayView("0.0000") : QByteArrayView(text, end - text);
}

// Returns a fresh array, for the header's extents, which are written only once per file.
QByteArray coordinate(double x)
{
    QByteArray t;
    appendCoordinate(t, x);
    return t;
}

// Right-aligns the code in three columns, e.g. 8 gives "  8" and 370 gives "370". This is the
// layout the lambda in file() writes for the header and tables.
void appendCode(QByteArray &out, int code)
{
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, code).ptr;
    for (auto pad = 3 - (end - text); pad > 0; --pad)
        out += ' ';
    out += QByteArrayView(text, end - text);
    out += "\r\n";
}

} // namespace

// Has three paths. Pure ASCII with no control character, "\", DEL, surrogate or "%%" goes out as
// its own bytes. Other such plain text is converted in one piece and kept only when converting it
// back returns the same text. Anything else goes character by character below. A character beyond
// the BMP always takes the slow path.
QByteArray dxfTextValue(const QString &text)
{
    const bool percentCodes = text.contains(QStringLiteral("%%"));
    const bool plain = !percentCodes && std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || c == QLatin1Char('\\') || c.unicode() == 0x7F || c.isSurrogate();
    });
    if (plain && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLatin1(); // numbers, most texts of the band
    if (plain) {
        // names are mostly GBK as they stand: one conversion for the whole text
        const QByteArray gbk = toGbk(text);
        if (fromGbk(gbk) == text)
            return gbk;
    }
    QByteArray out;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        if (c == QLatin1Char('%') && percentCodes) {
            // Only in a text that contains "%%" somewhere is every "%" tripled, so "%%" becomes
            // six percent signs. A lone "%" in any other text is left as it is.
            out += "%%%"; // drawn as one "%" where "%%" would start a special character such as %%c
        } else if (c.unicode() < 0x20 || c == QLatin1Char('\\') || c.unicode() == 0x7F) {
            out += escaped(c.unicode());
        } else if (c.unicode() < 0x80) {
            out += char(c.unicode());
        } else if (c.isSurrogate()) {
            // \U+ holds four digits: a character beyond them goes as its two halves
            out += escaped(c.unicode());
        } else {
            const QString one(c);
            const QByteArray gbk = toGbk(one);
            // A character that does not come back unchanged from the conversion is escaped instead
            // of being written as wrong bytes.
            out += fromGbk(gbk) == one ? gbk : escaped(c.unicode());
        }
    }
    return out;
}

// The style name is converted once here, because text() writes it for every text.
DxfDrawing::DxfDrawing(std::vector<DxfLayer> layers)
    : m_layers(std::move(layers)), m_styleValue(dxfTextValue(kTextStyle))
{
}

// The first point sets both corners. m_empty stays true until then, so file() writes zero extents
// for a drawing with nothing in it.
void DxfDrawing::grow(QPointF p)
{
    if (m_empty) {
        m_min = m_max = p;
        m_empty = false;
        return;
    }
    m_min = QPointF(std::min(m_min.x(), p.x()), std::min(m_min.y(), p.y()));
    m_max = QPointF(std::max(m_max.x(), p.x()), std::max(m_max.y(), p.y()));
}

void DxfDrawing::group(int code, const QByteArray &value)
{
    appendCode(m_entities, code);
    m_entities += value;
    m_entities += "\r\n";
}

void DxfDrawing::group(int code, double value)
{
    appendCode(m_entities, code);
    appendCoordinate(m_entities, value);
    m_entities += "\r\n";
}

// The y value goes at code + 10 and z is always 0. Every point widens the extents, including the
// (0,0) that polyline writes, so any polyline also brings the origin into them.
void DxfDrawing::point(int code, QPointF p)
{
    group(code, p.x());
    group(code + 10, p.y());
    group(code + 20, 0.0);
    grow(p);
}

// The returned reference is used at once by group, before a later insert could move the hash's
// storage.
const QByteArray &DxfDrawing::layerValue(const QString &layer)
{
    auto it = m_layerValues.find(layer);
    if (it == m_layerValues.end())
        it = m_layerValues.insert(layer, dxfTextValue(layer));
    return *it;
}

void DxfDrawing::line(const QString &layer, QPointF a, QPointF b)
{
    group(0, "LINE");
    group(8, layerValue(layer));
    point(10, a);
    point(11, b);
}

// Uses the R12 form: 66 "1" announces that VERTEX entities follow, SEQEND closes them, and flag 70
// is 1 for a closed outline. Each vertex repeats the layer.
void DxfDrawing::polyline(const QString &layer, const QVector<QPointF> &points, bool closed)
{
    group(0, "POLYLINE");
    group(8, layerValue(layer));
    group(66, "1");
    point(10, QPointF(0, 0));
    group(70, closed ? "1" : "0");
    for (const QPointF &p : points) {
        group(0, "VERTEX");
        group(8, layerValue(layer));
        point(10, p);
    }
    group(0, "SEQEND");
    group(8, layerValue(layer));
}

// Corners are passed in order around the outline, so the closed polyline has no crossing edges.
void DxfDrawing::rectangle(const QString &layer, QPointF corner, QPointF opposite)
{
    polyline(layer, {corner, QPointF(opposite.x(), corner.y()), opposite, QPointF(corner.x(), opposite.y())}, true);
}

// Widens the extents by the circle's bounding square, not only by its centre.
void DxfDrawing::circle(const QString &layer, QPointF centre, double radius)
{
    group(0, "CIRCLE");
    group(8, layerValue(layer));
    point(10, centre);
    group(40, radius);
    grow(centre - QPointF(radius, radius));
    grow(centre + QPointF(radius, radius));
}

void DxfDrawing::triangle(const QString &layer, QPointF a, QPointF b, QPointF c)
{
    // a SOLID's fourth corner repeats its third for a triangle
    group(0, "SOLID");
    group(8, layerValue(layer));
    point(10, a);
    point(11, b);
    point(12, c);
    point(13, c);
}

// For Centre or Right alignment, 72 sets horizontal justification (1 or 2) and 73 "2" sets middle
// vertical justification, and the alignment point 11 repeats `at`. The reach is taken on both
// sides, since `at` may be the left end, the middle or the right end, and rotation is ignored. For
// example, height 2.5 with 4 characters widens the extents by ±10 across and ±2.5 up and down.
void DxfDrawing::text(const QString &layer, QPointF at, double height, const QString &text, DxfAlign align,
                      double degrees)
{
    group(0, "TEXT");
    group(8, layerValue(layer));
    point(10, at);
    group(40, height);
    group(1, dxfTextValue(text));
    if (degrees != 0)
        group(50, degrees);
    group(7, m_styleValue);
    if (align != DxfAlign::Left) {
        group(72, align == DxfAlign::Centre ? "1" : "2");
        point(11, at);
        group(73, "2");
    }
    // the extents hold the text roughly: a Chinese character is about as wide as it is high
    const double reach = height * double(text.size());
    grow(at + QPointF(reach, height));
    grow(at - QPointF(reach, height));
}

// Layer "0" with colour 7 is put before the given layers, so the layer count is one more than
// m_layers. The style table holds exactly the two styles written below. Group 41 is each style's
// width factor.
QByteArray DxfDrawing::file() const
{
    QByteArray out;
    auto g = [&out](int code, const QByteArray &value) {
        out += QByteArray::number(code).rightJustified(3, ' ') + "\r\n" + value + "\r\n";
    };
    const QPointF low = m_empty ? QPointF() : m_min, high = m_empty ? QPointF() : m_max;
    g(0, "SECTION");
    g(2, "HEADER");
    g(9, "$ACADVER");
    g(1, "AC1009");
    g(9, "$DWGCODEPAGE");
    g(3, "ANSI_936");
    g(9, "$INSBASE");
    g(10, "0.0");
    g(20, "0.0");
    g(30, "0.0");
    g(9, "$EXTMIN");
    g(10, coordinate(low.x()));
    g(20, coordinate(low.y()));
    g(30, "0.0");
    g(9, "$EXTMAX");
    g(10, coordinate(high.x()));
    g(20, coordinate(high.y()));
    g(30, "0.0");
    g(9, "$TEXTSTYLE");
    g(7, dxfTextValue(kTextStyle));
    g(0, "ENDSEC");

    g(0, "SECTION");
    g(2, "TABLES");
    g(0, "TABLE");
    g(2, "LTYPE");
    g(70, "1");
    g(0, "LTYPE");
    g(2, "CONTINUOUS");
    g(70, "0");
    g(3, "Solid line");
    g(72, "65");
    g(73, "0");
    g(40, "0.0");
    g(0, "ENDTAB");

    g(0, "TABLE");
    g(2, "LAYER");
    g(70, QByteArray::number(qsizetype(m_layers.size()) + 1));
    std::vector<DxfLayer> layers{{QStringLiteral("0"), 7}};
    layers.insert(layers.end(), m_layers.begin(), m_layers.end());
    for (const DxfLayer &layer : layers) {
        g(0, "LAYER");
        g(2, dxfTextValue(layer.name));
        g(70, "0");
        g(62, QByteArray::number(layer.colour));
        g(6, "CONTINUOUS");
    }
    g(0, "ENDTAB");

    g(0, "TABLE");
    g(2, "STYLE");
    g(70, "2");
    for (const auto &[name, font, bigFont] :
         {std::tuple{kTextStyle, QByteArray("gbenor.shx"), QByteArray("gbcbig.shx")},
          std::tuple{kFallbackStyle, QByteArray("simfang.ttf"), QByteArray()}}) {
        g(0, "STYLE");
        g(2, dxfTextValue(name));
        g(70, "0");
        g(40, "0.0");
        g(41, name == kTextStyle ? "1.0" : "0.7"); // the SHX fonts are narrow already; 仿宋 is drawn as 长仿宋
        g(50, "0.0");
        g(71, "0");
        g(42, "3.5");
        g(3, font);
        g(4, bigFont);
    }
    g(0, "ENDTAB");
    g(0, "ENDSEC");

    g(0, "SECTION");
    g(2, "ENTITIES");
    out += m_entities;
    g(0, "ENDSEC");
    g(0, "EOF");
    return out;
}

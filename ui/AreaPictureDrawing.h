#pragma once
// The applicability picture drawn from the catalogue. It is laid out once at its natural size
// and painted at whatever scale the window shows it, so its text stays sharp small and zoomed.
#include "presenter/AreaPicture.h"

#include <QImage>
#include <QSize>

class QPainter;

class AreaPictureDrawing {
public:
    explicit AreaPictureDrawing(AreaPicture picture);

    const AreaPicture &picture() const { return m_picture; }
    // Width and height at 96 dpi: wide enough that the content keeps about the 6 : 7 shape of
    // the window's default size, and never cut.
    QSize naturalSize() const { return m_size; }
    // Paints in natural coordinates; the caller scales the painter.
    void paint(QPainter &painter) const;
    // The picture at its natural size times `scale`, on white.
    QImage toImage(qreal scale = 1) const;

private:
    // Lays the content out `width` wide; paints too when a painter is given. Returns the height.
    qreal layOut(QPainter *painter, qreal width) const;

    AreaPicture m_picture;
    QSize m_size;
};

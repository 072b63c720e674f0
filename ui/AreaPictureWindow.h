#pragma once
// The applicability picture window (暴雨强度公式适用范围): borderless and white, owned by the main
// window and docked at its right edge. It shows a user's picture file or the picture drawn
// from the catalogue, scaled to fit with its proportions kept; a double click toggles the
// picture's own size, and dragging the picture moves the window.
#include "presenter/AreaPicture.h"

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <memory>

class AreaPictureDrawing;

class AreaPictureWindow : public QWidget {
    Q_OBJECT
public:
    explicit AreaPictureWindow(QWidget *owner);
    ~AreaPictureWindow() override;

    // Shows a picture file. A file that cannot be read leaves the previous picture and returns
    // false with `error` naming the file and the reason.
    bool showFile(const QString &path, QString &error);
    void showDrawing(AreaPicture picture);
    // The file shown; empty for a drawn picture.
    const QString &file() const { return m_file; }
    const AreaPictureDrawing *drawing() const { return m_drawing.get(); }

    // 300 × 350 scaled by this screen's dpi / 96.
    QSize defaultSize() const;
    // The picture's own size scaled by dpi / 96, made smaller (proportions kept) where it would
    // not fit on the screen.
    QSize zoomedSize() const;
    // Double click: the picture's own size, or from there back to the default size.
    void toggleZoom();
    // Beside the owner's right edge (or where it stays on a screen), shown without taking the
    // keyboard focus from the owner.
    void showBeside(const QWidget *owner);
    void dockBeside(const QWidget *owner);

protected:
    void changeEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    int dpi() const;
    QSize pictureSize() const;
    QVector<QRect> screenAreas() const;

    QImage m_image;
    std::unique_ptr<AreaPictureDrawing> m_drawing;
    QString m_file;
    // a drag: where the button went down, and where the window was then
    bool m_pressed = false, m_dragging = false;
    QPoint m_pressAt, m_windowAt;
};

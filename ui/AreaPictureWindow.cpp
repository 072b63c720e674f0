#include "ui/AreaPictureWindow.h"

#include "ui/AreaPictureDrawing.h"
#include "common/FileErrors.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <cerrno>

namespace {

constexpr QSize kDefaultSize(300, 350); // at 96 dpi
constexpr int kMargin = 2;              // around the picture, where the frame lines go

} // namespace

AreaPictureWindow::AreaPictureWindow(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("FormAreaDefine"));
    setWindowTitle(QStringLiteral("暴雨强度公式适用范围"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("双击放大"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    resize(defaultSize());
}

AreaPictureWindow::~AreaPictureWindow() = default;

bool AreaPictureWindow::showFile(const QString &path, QString &error)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        const int errorNumber = errno;
        QString reason;
        switch (reader.error()) {
        case QImageReader::FileNotFoundError:
            reason = fileErrorReason(path, QFileDevice::ReadError, ENOENT);
            break;
        case QImageReader::DeviceError:
            reason = fileErrorReason(path, QFileDevice::ReadError, errorNumber);
            break;
        case QImageReader::UnsupportedFormatError:
            reason = QStringLiteral("不是可以识别的图片格式");
            break;
        default:
            reason = QStringLiteral("图片数据不完整或已损坏");
            break;
        }
        error = QStringLiteral("无法读取图片文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    m_image = std::move(image);
    m_drawing.reset();
    m_file = path;
    update();
    return true;
}

void AreaPictureWindow::showDrawing(AreaPicture picture)
{
    m_drawing = std::make_unique<AreaPictureDrawing>(std::move(picture));
    m_image = QImage();
    m_file.clear();
    update();
}

int AreaPictureWindow::dpi() const { return logicalDpiX(); }

QSize AreaPictureWindow::defaultSize() const { return scaledForDpi(kDefaultSize, dpi()); }

QSize AreaPictureWindow::pictureSize() const { return m_drawing ? m_drawing->naturalSize() : m_image.size(); }

QSize AreaPictureWindow::zoomedSize() const
{
    QSize size = scaledForDpi(pictureSize(), dpi());
    if (size.isEmpty())
        return defaultSize();
    // a picture larger than the screen is shown as large as the screen allows
    if (const QScreen *s = screen()) {
        const QSize room = s->availableGeometry().size();
        if (size.width() > room.width() || size.height() > room.height())
            size = size.scaled(room, Qt::KeepAspectRatio);
    }
    return size;
}

void AreaPictureWindow::toggleZoom()
{
    resize(width() == zoomedSize().width() ? defaultSize() : zoomedSize());
    // growing to the right or down must not take it off the screen
    move(keptOnScreen(QRect(pos(), size()), frameGeometry(), screenAreas()).topLeft());
}

QVector<QRect> AreaPictureWindow::screenAreas() const
{
    QVector<QRect> areas;
    for (const QScreen *s : QGuiApplication::screens())
        areas << s->availableGeometry();
    return areas;
}

void AreaPictureWindow::dockBeside(const QWidget *owner)
{
    move(dockedPictureRect(owner->frameGeometry(), size(), screenAreas()).topLeft());
}

void AreaPictureWindow::showBeside(const QWidget *owner)
{
    dockBeside(owner);
    show();
}

void AreaPictureWindow::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // The picture takes no keys. Where a platform activates it all the same (on showing it, or
    // on a click), the keyboard focus goes back to the owner.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && parentWidget())
        parentWidget()->activateWindow();
}

void AreaPictureWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);

    const QRect room = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QSize natural = pictureSize();
    if (!natural.isEmpty() && !room.isEmpty()) {
        QSize fit = natural.scaled(room.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), fit);
        target.moveCenter(room.center());
        if (m_drawing) {
            p.save();
            p.setClipRect(room);
            p.translate(target.topLeft());
            p.scale(qreal(target.width()) / natural.width(), qreal(target.height()) / natural.height());
            m_drawing->paint(p);
            p.restore();
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, m_image);
        }
    }

    // four sunken bevel lines along the edges
    const QColor shadow = palette().color(QPalette::Mid), light = palette().color(QPalette::Midlight);
    const QRect r = rect();
    p.setPen(shadow);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
    p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    p.setPen(light);
    p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
    p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void AreaPictureWindow::mouseDoubleClickEvent(QMouseEvent *e)
{
    m_pressed = m_dragging = false;
    toggleZoom();
    e->accept();
}

// The move starts once the pointer has left the press point, so that a double click still
// reaches the window: a system move begun at the press would take the release away from it.
void AreaPictureWindow::mousePressEvent(QMouseEvent *e)
{
    m_pressed = true;
    m_dragging = false;
    m_pressAt = e->globalPosition().toPoint();
    m_windowAt = pos();
    e->accept();
}

void AreaPictureWindow::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_pressed || e->buttons() == Qt::NoButton)
        return;
    const QPoint delta = e->globalPosition().toPoint() - m_pressAt;
    if (!m_dragging) {
        if (delta.manhattanLength() < QApplication::startDragDistance())
            return;
        if (windowHandle() && windowHandle()->startSystemMove()) {
            m_pressed = false; // the window system moves it from here
            return;
        }
        m_dragging = true; // a platform without a move loop: the window follows the pointer
    }
    move(m_windowAt + delta);
    e->accept();
}

void AreaPictureWindow::mouseReleaseEvent(QMouseEvent *e)
{
    m_pressed = m_dragging = false;
    e->accept();
}

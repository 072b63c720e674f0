// The applicability picture beside the main window: shown after a city change while
// 显示适用范围图示 is ticked, destroyed when it is cleared, and kept docked as the window moves.
#include "ui/MainWindow.h"

#include "presenter/AreaPicture.h"
#include "ui/AreaPictureWindow.h"
#include "common/CalcError.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMoveEvent>
#include <QResizeEvent>

void MainWindow::showAreaPicture(const QString &province, const QString &city)
{
    if (!m_painted) {
        // the start shows the main window first; the last city asked for is drawn after it
        m_startupPicture = {province, city};
        return;
    }
    if (province.isEmpty() || city.isEmpty()) {
        if (m_areaPicture)
            m_areaPicture->hide();
        return;
    }
    if (!m_areaPicture)
        m_areaPicture = new AreaPictureWindow(this);
    const QString folder = QDir(m_presenter.paths().programFolder).filePath(QStringLiteral("res"));
    const QString file = findAreaPictureFile(folder, province, city);
    if (!file.isEmpty()) {
        QString error;
        if (!m_areaPicture->showFile(file, error)) {
            // The window keeps the picture it had. One pick can change the city more than once,
            // and every city of a province may lead to the same file: it is reported once
            // until it changes.
            const QFileInfo info(file);
            const QString stamp = file + QString::number(info.size()) + info.lastModified().toString(Qt::ISODateWithMs);
            if (stamp != m_unreadablePicture) {
                m_unreadablePicture = stamp;
                showMessage(error, QStringLiteral("错误"), MessageIcon::Error);
            }
            return;
        }
        m_unreadablePicture.clear();
    } else {
        try {
            m_areaPicture->showDrawing(m_presenter.areaPicture(province, city));
        } catch (const CalcError &e) {
            showMessage(e.message(), QString(), MessageIcon::Error);
            return;
        }
    }
    if (isVisible())
        m_areaPicture->showBeside(this);
}

void MainWindow::areaPictureToggled(bool on)
{
    m_presenter.setShowAreaPicture(on);
    if (!on) {
        closeAreaPicture();
        return;
    }
    if (isVisible()) {
        const CalculatorState &c = m_presenter.state();
        showAreaPicture(c.province.selectedText().trimmed(), c.city.selectedText().trimmed());
    }
}

void MainWindow::moveEvent(QMoveEvent *e)
{
    QMainWindow::moveEvent(e);
    if (m_areaPicture && m_areaPicture->isVisible())
        m_areaPicture->dockBeside(this);
}

void MainWindow::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    // docked at the right edge, which moves when the window is resized
    if (m_areaPicture && m_areaPicture->isVisible())
        m_areaPicture->dockBeside(this);
}

void MainWindow::closeAreaPicture()
{
    if (!m_areaPicture)
        return;
    delete m_areaPicture;
    m_areaPicture = nullptr;
}

/*
 * Shows the segment panel on its own in a dialog. The constructor takes the panel from its home
 * widget, remembering that parent and its geometry, and makes it fill the dialog. Each resize
 * refits the panel and calls relayout, and the destructor puts the panel back where it was.
 */
#include "ui/DetailTableWindow.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>

DetailTableWindow::DetailTableWindow(QWidget *panel, int tableWidth, std::function<void()> relayout, QWidget *parent)
    : QDialog(parent),
      m_panel(panel),
      m_home(panel->parentWidget()),
      m_homeGeometry(panel->geometry()),
      m_relayout(std::move(relayout))
{
    setObjectName(QStringLiteral("FormDetailCalc"));
    setWindowTitle(QStringLiteral("室外详算"));
    resize(tableWidth + 10, 518);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Reparenting hides a widget in Qt, so the panel is shown again once it has its size.
    m_panel->setParent(this);
    if (auto *grid = m_panel->findChild<QTableWidget *>(QStringLiteral("SG_DetailCalc")))
        grid->setFont(QFont(QStringLiteral("微软雅黑"), 9));
    m_panel->setGeometry(rect());
    m_panel->show();
}

DetailTableWindow::~DetailTableWindow()
{
    // the panel goes home whatever ended the window
    m_panel->setParent(m_home);
    // The saved geometry is in the home widget's coordinates. It is valid again only after
    // setParent, which again hides the panel until show().
    m_panel->setGeometry(m_homeGeometry);
    m_panel->show();
    if (m_relayout)
        m_relayout();
}

void DetailTableWindow::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    m_panel->setGeometry(rect());
    if (m_relayout)
        m_relayout();
}

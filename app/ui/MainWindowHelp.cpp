// The 帮助 menu, 访问官网 and the explanations behind the input labels.
#include "app/ui/MainWindow.h"

#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Size of the explanation dialog when it is first created.
constexpr int HintWidth = 320, HintHeight = 160;
}

// Every entry is added disabled. The update action still gets the object name Menu_Update and a
// connection to checkForUpdate, but it cannot trigger while it stays disabled.
void MainWindow::buildHelpMenu()
{
    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    for (const char *caption : {"帮助", "公式城市列表", "加QQ讨论群", "关于"})
        help->addAction(QString::fromUtf8(caption))->setEnabled(false);
    help->addSeparator();
    QAction *update = help->addAction(QStringLiteral("检查更新..."));
    update->setObjectName(QStringLiteral("Menu_Update"));
    update->setEnabled(false);
    connect(update, &QAction::triggered, this, &MainWindow::checkForUpdate);
    menuBar()->addAction(QStringLiteral("访问官网(W)"))->setEnabled(false);
}

void MainWindow::explainInput(QToolButton *sender)
{
    // the ditch width and roughness share tag 9 with the side slope but explain nothing
    if (sender == m_ditchWidthLabel || sender == m_ditchRoughnessLabel)
        return;
    // The dialog is created on first use and then reused, so later calls only change its title,
    // Tag and text.
    if (!m_hintDialog) {
        m_hintDialog = new QDialog(this);
        m_hintDialog->setObjectName(QStringLiteral("FormMyHint"));
        auto *layout = new QVBoxLayout(m_hintDialog);
        auto *picture = new QLabel(m_hintDialog);
        picture->setObjectName(QStringLiteral("HintPicture"));
        picture->setAlignment(Qt::AlignCenter);
        layout->addWidget(picture);
        m_hintDialog->resize(HintWidth, HintHeight);
    }
    // The label captions end in a full-width colon; dropping the last character turns 重现期P(年)：
    // into 重现期P(年).
    const QString caption = sender->text().chopped(1);
    m_hintDialog->setWindowTitle(caption);
    m_hintDialog->setProperty("Tag", sender->property("Tag"));
    m_hintDialog->findChild<QLabel *>(QStringLiteral("HintPicture"))->setText(caption);
    // Centres the dialog over the main window, using both windows' current sizes.
    m_hintDialog->move(x() + (width() - m_hintDialog->width()) / 2, y() + (height() - m_hintDialog->height()) / 2);
    m_hintDialog->open();
}


// The 帮助 menu, 访问官网 and the explanations behind the input labels.
#include "ui/AboutBox.h"
#include "ui/ExplanationWindow.h"
#include "ui/HelpLinks.h"
#include "ui/MainWindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QMenuBar>
#include <QToolButton>

// Builds 帮助, and also adds 访问官网 as an action directly on the menu bar. The three link actions are
// kept as members so that applyHelpLinks can hide them. Each trigger reads its address from the
// settings file again, so an edited file takes effect without a restart.
void MainWindow::buildHelpMenu()
{
    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    QAction *manual = help->addAction(QStringLiteral("帮助"));
    manual->setObjectName(QStringLiteral("Menu_help1"));
    connect(manual, &QAction::triggered, this, &MainWindow::openUserManual);
    m_formulaListAction = help->addAction(QStringLiteral("公式城市列表"));
    m_formulaListAction->setObjectName(QStringLiteral("menuVisitCity"));
    connect(m_formulaListAction, &QAction::triggered, this,
            [this] { openWebAddress(helpLinksFrom(m_presenter.paths().settingsFile).formulaListPage()); });
    m_qqGroupAction = help->addAction(QStringLiteral("加QQ讨论群"));
    m_qqGroupAction->setObjectName(QStringLiteral("Menu_AddQQ"));
    connect(m_qqGroupAction, &QAction::triggered, this,
            [this] { openWebAddress(helpLinksFrom(m_presenter.paths().settingsFile).qqGroup); });
    QAction *about = help->addAction(QStringLiteral("关于"));
    about->setObjectName(QStringLiteral("Menu_About"));
    connect(about, &QAction::triggered, this, &MainWindow::showAboutBox);
    // a distribution's package is updated by its package manager
    if (!YUSUAN_PACKAGE_UPDATES) {
        help->addSeparator();
        QAction *update = help->addAction(QStringLiteral("检查更新..."));
        update->setObjectName(QStringLiteral("Menu_Update"));
        connect(update, &QAction::triggered, this, &MainWindow::checkForUpdate);
    }
    m_visitSiteAction = menuBar()->addAction(QStringLiteral("访问官网(W)"));
    m_visitSiteAction->setObjectName(QStringLiteral("menu_VisitWeb"));
    connect(m_visitSiteAction, &QAction::triggered, this,
            [this] { openWebAddress(helpLinksFrom(m_presenter.paths().settingsFile).homePage()); });
}

void MainWindow::applyHelpLinks()
{
    // without an address a command would lead nowhere, so it is not offered at all
    const HelpLinks links = helpLinksFrom(m_presenter.paths().settingsFile);
    m_visitSiteAction->setVisible(!links.webSite.isEmpty());
    // The formula list page follows the web site address, not a field of its own.
    m_formulaListAction->setVisible(!links.webSite.isEmpty());
    m_qqGroupAction->setVisible(!links.qqGroup.isEmpty());
}

// Looks for the manual in the program folder first. If it is not found there, it looks in the
// documents folder given by YUSUAN_DOC_FROM_PROGRAM relative to the program folder. If neither has
// it, nothing happens.
void MainWindow::openUserManual()
{
    const QString folder = m_presenter.paths().programFolder;
    QString manual = findUserManual(folder);
    if (manual.isEmpty()) // an installed program's manual is with the package's documents
        manual = findUserManual(QDir(folder).filePath(QStringLiteral(YUSUAN_DOC_FROM_PROGRAM)));
    if (!manual.isEmpty())
        openWithDefaultProgram(manual);
}

// An empty address is ignored, so an unset link opens nothing.
void MainWindow::openWebAddress(const QUrl &url)
{
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}

// Built once and reused. The details are refreshed on each opening.
void MainWindow::showAboutBox()
{
    if (!m_aboutBox) {
        m_aboutBox = new AboutBox(this);
        connect(m_aboutBox, &AboutBox::linkActivated, this, &MainWindow::openWebAddress);
    }
    const CalculatorState &c = m_presenter.state();
    m_aboutBox->setDetails(QString::fromLatin1(CalculatorPresenter::kProgramVersion), c.formulaCount, c.dataUpdateDate,
                           helpLinksFrom(m_presenter.paths().settingsFile).webSite);
    m_aboutBox->adjustSize();
    // Centres the box over the main window. For example, a window at x 100 and 800 wide with a
    // 400-wide box puts the box at 100 + (800 - 400) / 2 = 300.
    m_aboutBox->move(x() + (width() - m_aboutBox->width()) / 2, y() + (height() - m_aboutBox->height()) / 2);
    m_aboutBox->open();
}

void MainWindow::explainInput(QToolButton *sender)
{
    // the ditch width and roughness share tag 9 with the side slope but have pages of their own
    const int tag = sender->property("Tag").toInt();
    InputTopic topic = inputTopicForTag(tag);
    if (sender == m_ditchWidthLabel)
        topic = InputTopic::DitchWidth;
    else if (sender == m_ditchRoughnessLabel)
        topic = InputTopic::DitchRoughness;
    if (!m_hintDialog)
        m_hintDialog = new ExplanationWindow(this);
    m_hintDialog->setProperty("Tag", tag);
    // chopped(1) drops the label's last character, so "name:" becomes "name". The tag is stored on
    // the dialog as well.
    m_hintDialog->showTopic(topic, sender->text().chopped(1));
}

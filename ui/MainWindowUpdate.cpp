// 检查更新...: the update check and installation window.
#include "ui/HelpLinks.h"
#include "ui/MainWindow.h"
#include "ui/UpdateWindow.h"
#include "update/UpdateInstaller.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

UpdateSettings MainWindow::updateSettings() const
{
    const AppPaths &paths = m_presenter.paths();
    // Starts from what the settings file holds. The fields after it come from the running program
    // itself: its folder, its executable's file name, its version, and the built-in key and
    // removal list.
    UpdateSettings settings = updateSettingsFrom(paths.settingsFile);
    settings.webSite = helpLinksFrom(paths.settingsFile).webSite;
    settings.programFolder = paths.programFolder;
    settings.programFile = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    settings.runningVersion = QString::fromLatin1(CalculatorPresenter::kProgramVersion);
    settings.publicKey = publisherPublicKey();
    settings.removalList = builtInRemovalList();
    return settings;
}

void MainWindow::checkForUpdate()
{
    auto *window = new UpdateWindow(updateSettings(), this);
    // The window deletes itself on close, and its destroyed signal re-enables the menu command.
    // The command therefore stays disabled for as long as a check window exists.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // one check at a time
    if (auto *command = findChild<QAction *>(QStringLiteral("Menu_Update"))) {
        command->setEnabled(false);
        connect(window, &QObject::destroyed, command, [command] { command->setEnabled(true); });
    }
    connect(window, &UpdateWindow::restartRequested, this, [this, window] {
        // Program and folder are read before close(), while the window is still known to be alive.
        const QString program = window->updater().installedProgram();
        const QString folder = window->updater().settings().programFolder;
        // the normal close saves the settings, which the new program then reads
        if (!close())
            return;
        QString problem;
        // If close() is refused, nothing is started and this program keeps running. Otherwise
        // quit() follows whether or not the new program started.
        if (!startProgram(program, folder, &problem))
            QMessageBox::critical(nullptr, QStringLiteral("错误"),
                                  QStringLiteral("出错：新版本已安装，但无法启动%1：%2").arg(program, problem));
        QCoreApplication::quit();
    });
    window->startCheck();
}

/*
 * Drives the update dialog from the Updater's signals. startCheck sets m_checking and starts the
 * check; offerReceived or updaterFailed then ends it, either by opening the window with the news
 * or by reporting and closing. Pressing 升级 runs upgrade, which offers the download page when
 * installBlocker names a reason and otherwise starts install. The bar combines downloaded bytes
 * with fixed steps for unpacking, installing and restarting, and installed emits restartRequested
 * before accepting. Message boxes and page opening go through the virtual inform, ask and
 * openPage.
 */
#include "ui/UpdateWindow.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The progress range is the archive's size plus this; unpacking, installing and the restart
// fill it (450000, 450000, 100000).
constexpr int kAfterDownload = 1000000;
// The three steps add up to kAfterDownload, so together they fill the bar after the download: a
// 2000000-byte archive gives a maximum of 3000000, reached by 450000 + 450000 + 100000 on top of
// the received bytes.
constexpr int kUnpacked = 450000, kInstalled = 450000, kRestart = 100000;
} // namespace

UpdateWindow::UpdateWindow(const UpdateSettings &settings, QWidget *parent) : QDialog(parent), m_updater(settings)
{
    setObjectName(QStringLiteral("FormUpdate"));
    setWindowTitle(QStringLiteral("自动升级"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("更新内容"), this);
    auto *groupLayout = new QVBoxLayout(group);
    // filled with the news of a newer version, the only case in which the window opens
    m_news = new QPlainTextEdit(group);
    m_news->setObjectName(QStringLiteral("Memo_WhatNew"));
    m_news->setReadOnly(true);
    QPalette tip = m_news->palette();
    tip.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
    tip.setColor(QPalette::Text, palette().color(QPalette::ToolTipText));
    m_news->setPalette(tip);
    groupLayout->addWidget(m_news);
    layout->addWidget(group, 1);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // Until a download total arrives, the whole range belongs to the post-download steps;
    // showDownload widens it once the size is known.
    m_progress->setRange(0, kAfterDownload);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_okButton = new QPushButton(QStringLiteral("升级"), this);
    m_okButton->setObjectName(QStringLiteral("Button_OK"));
    m_okButton->setDefault(true);
    // Stays disabled until offerReceived reports a newer version, so upgrade cannot run before
    // there is an offer.
    m_okButton->setEnabled(false);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("Button_Cancle"));
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);
    resize(420, 300);

    connect(m_okButton, &QPushButton::clicked, this, &UpdateWindow::upgrade);
    connect(m_cancelButton, &QPushButton::clicked, this, &UpdateWindow::reject);
    connect(&m_updater, &Updater::offerReceived, this, &UpdateWindow::offerReceived);
    connect(&m_updater, &Updater::failed, this, &UpdateWindow::updaterFailed);
    connect(&m_updater, &Updater::downloadProgress, this, &UpdateWindow::showDownload);
    connect(&m_updater, &Updater::unpacked, this, [this] { advance(kUnpacked); });
    // advance clamps at the maximum, so the install and restart steps leave the bar full before
    // restartRequested is emitted and the dialog is accepted.
    connect(&m_updater, &Updater::installed, this, [this] {
        advance(kInstalled);
        advance(kRestart);
        emit restartRequested();
        accept();
    });
}

void UpdateWindow::startCheck()
{
    m_checking = true;
    m_updater.check();
}

void UpdateWindow::offerReceived(const UpdateOffer &offer, bool newer)
{
    m_checking = false;
    // Clears any progress left from the check before the news is shown.
    m_progress->setValue(0);
    if (!newer) {
        inform(QStringLiteral("已经是最新版本了"), QStringLiteral("提示"), QMessageBox::Information);
        // The window has not been shown in this case, so inform parents the message box to the
        // parent widget and only the box is seen.
        close();
        return;
    }
    m_news->setPlainText(offer.news);
    m_okButton->setEnabled(true);
    open();
}

void UpdateWindow::updaterFailed(const QString &message)
{
    // m_checking separates a failed check, which closes the window, from a failure during download
    // or install, after which the window stays open with its message.
    if (m_checking) {
        // a check that failed has learnt nothing about versions: it says so and nothing more
        m_checking = false;
        inform(QStringLiteral("检查更新失败：") + message, QStringLiteral("错误"), QMessageBox::Critical);
        close();
        return;
    }
    inform(QStringLiteral("出错：") + message, QStringLiteral("错误"), QMessageBox::Critical);
}

void UpdateWindow::upgrade()
{
    // Disabled first so a second click cannot start a second install; it also stays disabled on
    // the blocker path, whatever the user answers.
    m_okButton->setEnabled(false);
    const QString blocker = m_updater.installBlocker();
    if (!blocker.isEmpty()) {
        if (ask(blocker + QStringLiteral("\r\n是否打开下载页面，手动下载新版本？"), QStringLiteral("询问")))
            openPage(m_updater.downloadPage());
        return;
    }
    inform(QStringLiteral("防护软件可能影响自动升级\r\n如不能正常升级，请关闭防护软件或直接到网站下载"),
           QStringLiteral("提示"), QMessageBox::Information);
    m_updater.install();
}

void UpdateWindow::showDownload(qint64 received, qint64 total)
{
    // The range changes only when it differs, and total plus kAfterDownload is capped at INT_MAX
    // because QProgressBar takes int; a total of 0 or below keeps the current range.
    if (total > 0 && m_progress->maximum() != int(qMin<qint64>(total + kAfterDownload, INT_MAX)))
        m_progress->setRange(0, int(qMin<qint64>(total + kAfterDownload, INT_MAX)));
    // received is clamped to the maximum so the int cast cannot wrap.
    m_progress->setValue(int(qMin<qint64>(received, m_progress->maximum())));
}

void UpdateWindow::advance(int amount)
{
    // The sum is clamped so repeated steps never push the value past the maximum.
    m_progress->setValue(qMin(m_progress->value() + amount, m_progress->maximum()));
}

void UpdateWindow::reject()
{
    // Only a busy updater is cancelled; the dialog then closes as usual either way.
    if (m_updater.isBusy())
        m_updater.cancel();
    QDialog::reject();
}

void UpdateWindow::inform(const QString &text, const QString &caption, QMessageBox::Icon icon)
{
    // While the window is hidden, as after a check, the box is parented to the parent widget
    // instead of this invisible dialog.
    QMessageBox box(icon, caption, text, QMessageBox::Ok, isVisible() ? this : parentWidget());
    box.exec();
}

bool UpdateWindow::ask(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, this);
    // Cancel is the default, so Enter alone does not open the download page.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void UpdateWindow::openPage(const QUrl &url) { QDesktopServices::openUrl(url); }

#pragma once
// 自动升级: shows what the updater reports (the news, the progress) and hands 升级 and 取消 to it.
#include "update/Updater.h"

#include <QDialog>
#include <QMessageBox>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class UpdateWindow : public QDialog {
    Q_OBJECT
public:
    explicit UpdateWindow(const UpdateSettings &settings, QWidget *parent = nullptr);

    // Runs the check. The window opens when a newer version is offered or the check failed;
    // otherwise it says that this is the latest version and closes.
    void startCheck();
    Updater &updater() { return m_updater; }

signals:
    // The new version is in place: the program should end and start it.
    void restartRequested();

public slots:
    void reject() override;

protected:
    // What lies outside the window; the window tests replace these.
    virtual void inform(const QString &text, const QString &caption, QMessageBox::Icon icon);
    virtual bool ask(const QString &text, const QString &caption);
    virtual void openPage(const QUrl &url);

private:
    void offerReceived(const UpdateOffer &offer, bool newer);
    void updaterFailed(const QString &message);
    void upgrade();
    void showDownload(qint64 received, qint64 total);
    void advance(int amount);

    Updater m_updater;
    bool m_checking = false;
    QPlainTextEdit *m_news;
    QProgressBar *m_progress;
    QPushButton *m_okButton, *m_cancelButton;
};

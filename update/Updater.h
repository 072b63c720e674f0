#pragma once
// Checking for and installing a newer version from the publisher, over HTTPS only and
// asynchronously: every request runs on the event loop, so a window stays responsive and can
// cancel. An archive is installed only when its Ed25519 signature (fetched from the archive's
// address with ".sig" added to its path) verifies with the program's public key and the version
// it carries is the one offered and newer than the running one.
#include "update/UpdateArchive.h"
#include "update/UpdateOffer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

struct UpdateSettings {
    QUrl checkUrl;         // 升级检查地址
    QUrl webSite;          // 官网地址, where a user downloads by hand; may be empty
    QString programFolder; // absolute
    QString programFile;   // the program file's name in it, started after the installation
    QString runningVersion;
    QByteArray publicKey; // Ed25519, 32 bytes; empty: nothing can be installed
    QStringList removalList;
    // Certificates to trust instead of the system's (a test's own server); empty: the system's.
    QList<QSslCertificate> trustedCertificates;
    int idleTimeoutMs = 30000; // without any data this long a request fails
    ArchiveLimits limits;
};

// The default check address (settings key 升级检查地址 of section OPTIONS overrides it).
QString defaultUpdateCheckUrl();
// The check address from options.ini; the rest (folder, program file, version, key, removal
// list, web site) is the caller's.
UpdateSettings updateSettingsFrom(const QString &settingsFile);
// The public key this build was configured with (YUSUAN_UPDATE_PUBLIC_KEY); empty when none.
QByteArray publisherPublicKey();

class Updater : public QObject {
    Q_OBJECT
public:
    explicit Updater(UpdateSettings settings, QObject *parent = nullptr);
    ~Updater() override;

    const UpdateSettings &settings() const { return m_settings; }
    const UpdateOffer &offer() const { return m_offer; }
    bool isBusy() const { return m_reply != nullptr; }

    // Asks the check address; ends in offerReceived or failed.
    void check();
    // Why this program cannot install an offer by itself (folder not writable, no key); empty
    // when it can. Asked before downloading, so nothing fails half-way.
    QString installBlocker() const;
    // The page to download the offer by hand: the web site when set, else the archive's site.
    QUrl downloadPage() const;
    // Downloads the offered archive and its signature, verifies, unpacks and installs it; ends
    // in installed, failed or cancelled. The program folder changes only once the archive has
    // been verified and unpacked completely.
    void install();
    // Stops a running request; the partial download is removed. Emits cancelled.
    void cancel();
    // The program file to start once installed: the new version's, in the program folder.
    QString installedProgram() const;

signals:
    // newer: the offer is a newer version than the running one.
    void offerReceived(const UpdateOffer &offer, bool newer);
    void downloadProgress(qint64 received, qint64 total);
    void unpacked();
    void installed();
    void failed(const QString &message);
    void cancelled();

private:
    using Done = std::function<void(const QString &error)>;
    // GET url into sink (at most limit bytes); done gets an empty error on success.
    void get(const QUrl &url, QIODevice *sink, qint64 limit, bool reportProgress, Done done);
    // Writes what the reply holds to the sink; false when nothing came or the request was stopped.
    bool receive(QNetworkReply *reply, qint64 limit);
    void finishRequest(qint64 limit, Done done);
    void checkAnswered(const QString &error);
    void archiveDownloaded(const QString &error);
    void signatureDownloaded(const QString &error);
    void fail(const QString &message);
    QString stagingFolder() const;
    QString archivePath() const;
    void removeStaging() const;

    UpdateSettings m_settings;
    QNetworkAccessManager *m_network;
    QTimer *m_idle;
    QNetworkReply *m_reply = nullptr;
    QIODevice *m_sink = nullptr;
    qint64 m_received = 0;
    bool m_tooLarge = false, m_timedOut = false, m_cancelled = false;
    QString m_writeProblem;
    bool m_installing = false; // the staging folder is this installation's
    QByteArray m_body;         // the check's answer, the signature
    UpdateOffer m_offer;
    bool m_newer = false;
    std::unique_ptr<QIODevice> m_archiveFile;
};

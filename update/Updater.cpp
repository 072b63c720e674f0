/*
 * Drives an update as a chain of asynchronous GET requests, each ending in a callback that starts
 * the next step. check fetches the answer into m_body and ends in offerReceived. install downloads
 * the archive into the staging folder, then its signature into m_body, and then verifies, unpacks
 * and installs. Only one request runs at a time: m_reply marks it, isBusy refuses new work, and
 * get, receive and finishRequest share the per-request flags that finishRequest turns into one
 * error message.
 */
#include "update/Updater.h"

#include "common/CalcError.h"
#include "common/FileErrors.h"
#include "common/IniFile.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateSignature.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace {
// Caps on the check answer (1 MiB) and on the signature file; the archive's cap comes from the
// settings' limits.
constexpr qint64 kMaxCheckAnswerBytes = 1024 * 1024;
constexpr qint64 kMaxSignatureBytes = 4096;
} // namespace

QString defaultUpdateCheckUrl() { return QStringLiteral("https://www.zantero.com/zb_users/upload/yusuan/update.php"); }

UpdateSettings updateSettingsFrom(const QString &settingsFile)
{
    IniFile ini(settingsFile);
    ini.load();
    UpdateSettings s;
    s.checkUrl = QUrl(
        ini.readString(QStringLiteral("OPTIONS"), QStringLiteral("升级检查地址"), defaultUpdateCheckUrl()).trimmed(),
        QUrl::TolerantMode);
    return s;
}

Updater::Updater(UpdateSettings settings, QObject *parent)
    : QObject(parent),
      m_settings(std::move(settings)),
      m_network(new QNetworkAccessManager(this)),
      m_idle(new QTimer(this))
{
    // Single-shot and restarted on every chunk, so it measures silence rather than total time; on
    // timeout it sets m_timedOut so that finishRequest reports the timeout instead of the abort's
    // own error.
    m_idle->setSingleShot(true);
    connect(m_idle, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        m_timedOut = true;
        m_reply->abort();
    });
}

Updater::~Updater()
{
    if (m_reply) {
        // Disconnected first so the finished signal caused by the abort cannot call back into an
        // object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_archiveFile.reset();
        if (m_installing)
            removeStaging();
    }
}

// ---------------------------------------------------------------- requests

void Updater::get(const QUrl &url, QIODevice *sink, qint64 limit, bool reportProgress, Done done)
{
    // Reset for every request because finishRequest reads these to choose its error; a flag left
    // over from the check would otherwise misreport the archive download.
    m_sink = sink;
    m_received = 0;
    m_tooLarge = m_timedOut = false;
    m_writeProblem.clear();

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("LanheUpdate"));
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    // redirects are followed, but never from https to plain http
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The system's CA list is replaced for this request only when certificates are given;
    // otherwise the default configuration applies.
    if (!m_settings.trustedCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(m_settings.trustedCertificates);
        request.setSslConfiguration(ssl);
    }
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    // progress follows the data itself: the reply's own progress signal is held back between
    // bursts, so a download that stalls would show none
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, limit, reportProgress] {
        // start() reuses the interval set at the end of get, so each chunk pushes the idle
        // deadline back by the full timeout.
        m_idle->start();
        if (receive(reply, limit) && reportProgress) {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            emit downloadProgress(m_received, length.isValid() ? length.toLongLong() : -1);
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, m_idle, qOverload<>(&QTimer::start));
    connect(reply, &QNetworkReply::finished, this, [this, limit, done] { finishRequest(limit, done); });
    m_idle->start(m_settings.idleTimeoutMs);
}

bool Updater::receive(QNetworkReply *reply, qint64 limit)
{
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty())
        return false;
    m_received += chunk.size();
    // The total is checked before writing, so the sink never holds more than limit bytes: at
    // exactly limit received, any further non-empty chunk aborts.
    if (m_received > limit) {
        m_tooLarge = true;
        reply->abort();
        return false;
    }
    if (m_sink->write(chunk) != chunk.size()) {
        const auto *file = qobject_cast<QFileDevice *>(m_sink);
        m_writeProblem = file ? fileErrorReason(*file) : QStringLiteral("写入失败");
        reply->abort();
        return false;
    }
    return true;
}

void Updater::finishRequest(qint64 limit, Done done)
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Data can still be waiting when finished arrives, so it is drained once more unless the
    // request was already stopped for a reason.
    if (!m_timedOut && !m_tooLarge && m_writeProblem.isEmpty())
        receive(reply, limit);
    // Cleared before done runs, so isBusy is false and the callback can start the next request.
    m_reply = nullptr;
    m_idle->stop();
    reply->deleteLater();
    if (m_cancelled)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString error;
    // The order picks the reported cause: a stop made here (timeout, size, write) wins over the
    // error the abort produces, and HTTP 400 or above wins over Qt's generic text; the last test
    // catches a redirect that ended on a non-https address without any error.
    if (m_timedOut)
        error = QStringLiteral("服务器%1秒内没有发来数据，已停止").arg(m_settings.idleTimeoutMs / 1000.0);
    else if (m_tooLarge)
        error = QStringLiteral("服务器发来的数据超过%1字节，已停止").arg(limit);
    else if (!m_writeProblem.isEmpty())
        error = QStringLiteral("无法保存下载的数据：%1").arg(m_writeProblem);
    else if (reply->error() == QNetworkReply::InsecureRedirectError)
        error = QStringLiteral("服务器把请求转向了不安全的http地址，已停止");
    else if (status >= 400)
        error = QStringLiteral("服务器回答HTTP %1（%2）").arg(status).arg(reply->url().toString());
    else if (reply->error() != QNetworkReply::NoError)
        error = reply->errorString();
    else if (!isHttpsUrl(reply->url()))
        error = QStringLiteral("服务器把请求转向了不安全的地址，已停止");
    done(error);
}

void Updater::fail(const QString &message) { emit failed(message); }

// ---------------------------------------------------------------- check

void Updater::check()
{
    if (isBusy())
        return;
    m_cancelled = false;
    m_newer = false;
    // Cleared so that a failed check leaves no earlier offer for install to act on.
    m_offer = UpdateOffer();
    if (!isHttpsUrl(m_settings.checkUrl)) {
        fail(QStringLiteral("升级检查地址“%1”不是https地址，未检查").arg(m_settings.checkUrl.toString()));
        return;
    }
    m_body.clear();
    // The buffer writes into m_body and is owned by this; once done runs, m_body holds the whole
    // answer.
    auto *buffer = new QBuffer(&m_body, this);
    buffer->open(QIODevice::WriteOnly);
    get(m_settings.checkUrl, buffer, kMaxCheckAnswerBytes, false, [this, buffer](const QString &error) {
        buffer->deleteLater();
        checkAnswered(error);
    });
}

void Updater::checkAnswered(const QString &error)
{
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    try {
        m_offer = parseUpdateResponse(m_body, m_settings.checkUrl);
        m_newer = isNewerVersion(m_offer.version, m_settings.runningVersion);
        // The archive address is checked only when it will be used; an offer that is not newer may
        // carry any address.
        if (m_newer && !isHttpsUrl(m_offer.archiveUrl))
            throw CalcError(QStringLiteral("升级包地址“%1”不是https地址").arg(m_offer.archiveUrl.toString()));
    } catch (const CalcError &e) {
        m_newer = false;
        fail(e.message());
        return;
    }
    emit offerReceived(m_offer, m_newer);
}

// ---------------------------------------------------------------- installation

QString Updater::installBlocker() const
{
    const QString folder = QDir::toNativeSeparators(m_settings.programFolder);
    if (m_settings.programFolder.isEmpty() || !QDir::isAbsolutePath(m_settings.programFolder))
        return QStringLiteral("程序目录未知，不能自动升级。");
    // The same 32-byte size that verifySignature requires, checked up front so that no archive is
    // downloaded that could never verify.
    if (m_settings.publicKey.size() != 32)
        return QStringLiteral("本程序没有设置升级签名公钥，无法校验升级包，不能自动升级。");
    if (!isWritableFolder(m_settings.programFolder))
        return QStringLiteral("程序目录%1不可写（例如由安装包安装在系统目录中），不能自动升级。").arg(folder);
    return {};
}

QUrl Updater::downloadPage() const
{
    if (!m_settings.webSite.isEmpty())
        return m_settings.webSite;
    QUrl site;
    site.setScheme(QStringLiteral("https"));
    site.setHost(m_offer.archiveUrl.isValid() && !m_offer.archiveUrl.host().isEmpty() ? m_offer.archiveUrl.host()
                                                                                      : m_settings.checkUrl.host());
    site.setPort(m_offer.archiveUrl.isValid() ? m_offer.archiveUrl.port() : m_settings.checkUrl.port());
    site.setPath(QStringLiteral("/"));
    return site;
}

QString Updater::stagingFolder() const { return QDir(m_settings.programFolder).filePath(QStringLiteral("update")); }

QString Updater::archivePath() const { return QDir(stagingFolder()).filePath(QStringLiteral("update.zip")); }

void Updater::removeStaging() const
{
    if (QDir::isAbsolutePath(m_settings.programFolder))
        QDir(stagingFolder()).removeRecursively();
}

QString Updater::installedProgram() const { return QDir(m_settings.programFolder).filePath(m_settings.programFile); }

void Updater::install()
{
    if (isBusy())
        return;
    m_cancelled = false;
    if (!m_newer) {
        fail(QStringLiteral("没有比当前版本更新的版本可以安装"));
        return;
    }
    if (const QString why = installBlocker(); !why.isEmpty()) {
        fail(why);
        return;
    }
    // a staging folder left by an earlier attempt holds nothing of this one
    removeStaging();
    if (!QDir().mkpath(stagingFolder())) {
        fail(QStringLiteral("无法建立文件夹%1").arg(QDir::toNativeSeparators(stagingFolder())));
        return;
    }
    auto file = std::make_unique<QFile>(archivePath());
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("无法保存下载的升级包：%1").arg(fileErrorReason(*file)));
        removeStaging();
        return;
    }
    m_archiveFile = std::move(file);
    // From here on the staging folder is this run's: cancel and the destructor remove it while
    // m_installing is set.
    m_installing = true;
    get(m_offer.archiveUrl, m_archiveFile.get(), m_settings.limits.maxArchiveBytes, true,
        [this](const QString &error) { archiveDownloaded(error); });
}

void Updater::archiveDownloaded(const QString &error)
{
    // Closed first so the whole archive is on disk when signatureDownloaded reads it back.
    m_archiveFile->close();
    m_archiveFile.reset();
    if (!error.isEmpty()) {
        m_installing = false;
        removeStaging();
        fail(error);
        return;
    }
    QUrl signatureUrl = m_offer.archiveUrl;
    // The signature's address is the archive's with ".sig" added to the path only, so /u.zip?x=1
    // gives /u.zip.sig?x=1.
    signatureUrl.setPath(signatureUrl.path() + QStringLiteral(".sig"));
    m_body.clear();
    auto *buffer = new QBuffer(&m_body, this);
    buffer->open(QIODevice::WriteOnly);
    get(signatureUrl, buffer, kMaxSignatureBytes, false, [this, buffer](const QString &error) {
        buffer->deleteLater();
        signatureDownloaded(error);
    });
}

void Updater::signatureDownloaded(const QString &error)
{
    // No request follows this one, so cancel no longer removes the staging folder; each failure
    // below removes it itself.
    m_installing = false;
    if (!error.isEmpty()) {
        removeStaging();
        fail(QStringLiteral("无法取得升级包的签名（%1），未安装").arg(error));
        return;
    }
    const QString staging = stagingFolder();
    UpdateArchive contents;
    try {
        QFile file(archivePath());
        if (!file.open(QIODevice::ReadOnly))
            throw CalcError(QStringLiteral("无法读取下载的升级包：%1").arg(fileErrorReason(file)));
        // what is verified is what is unpacked: one copy in memory, the file goes
        const QByteArray archive = file.readAll();
        file.close();
        QFile::remove(archivePath());
        verifySignature(archive, m_body, m_settings.publicKey);
        contents = inspectUpdateArchive(archive, m_settings.limits);
        // The packed version must be valid, newer than the running one, and numerically equal to
        // the offered one, so offered "2.40" and packed "2.4" agree.
        const std::optional<int> againstRunning = compareVersions(contents.version, m_settings.runningVersion);
        if (!againstRunning)
            throw CalcError(QStringLiteral("升级包的版本号“%1”无效，未安装").arg(contents.version));
        if (*againstRunning <= 0)
            throw CalcError(QStringLiteral("升级包的版本%1不高于当前版本%2，未安装")
                                .arg(contents.version, m_settings.runningVersion));
        if (compareVersions(contents.version, m_offer.version) != 0)
            throw CalcError(QStringLiteral("升级包的版本%1与服务器公布的版本%2不符，未安装")
                                .arg(contents.version, m_offer.version));
        if (!contents.manifest.contains(m_settings.programFile))
            throw CalcError(QStringLiteral("升级包没有安装程序文件%1，未安装").arg(m_settings.programFile));
        extractUpdateArchive(archive, staging, m_settings.limits);
    } catch (const CalcError &e) {
        removeStaging();
        fail(e.message());
        return;
    }
    emit unpacked();
    try {
        installStagedUpdate({QDir::cleanPath(m_settings.programFolder), staging, contents.manifest,
                             m_settings.removalList, m_settings.programFile});
    } catch (const CalcError &e) {
        // installStagedUpdate leaves the program folder as it was when it throws, so only the
        // staging folder is left to remove.
        removeStaging();
        fail(e.message());
        return;
    }
    emit installed();
}

void Updater::cancel()
{
    m_cancelled = true;
    // Detached before the abort so finished never reaches finishRequest; deleteLater because
    // cancel can be reached from a slot of this reply's own readyRead, through downloadProgress.
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        m_idle->stop();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // Closes the partial archive before the staging folder that holds it is removed.
    m_archiveFile.reset();
    if (m_installing) {
        m_installing = false;
        removeStaging();
    }
    emit cancelled();
}

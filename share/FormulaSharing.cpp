/*
 * Packs a formula to share into a zip and posts it to the publisher's upload address. The info
 * file and the attachments are written into one working folder, which zipFolderFiles turns into an
 * archive inside that same folder. uploadShareArchive then sends that archive and waits for the
 * answer in a local event loop. shareFormula runs these two steps in order inside a temporary
 * folder of its own, so both must succeed for a body to come back. Every failure is thrown as
 * CalcError carrying a message for the user.
 */
#include "share/FormulaSharing.h"

#include "common/CalcError.h"
#include "common/FileErrors.h"
#include "common/IniFile.h"
#include "common/TextFiles.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <zip.h>

#include <memory>

namespace {

const QString kInfoFile = QStringLiteral("信息.txt");

// Only the loopback names count here, so plain http is allowed to a server on this computer and to
// nothing else.
bool isThisComputer(const QUrl &url)
{
    const QString host = url.host();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") ||
           host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

struct ZipCloser {
    // Discarding frees an archive without writing it, so an archive left open by an early throw
    // leaves no half-written file behind.
    void operator()(zip_t *z) const { zip_discard(z); }
};

} // namespace

QString defaultShareUrl() { return QStringLiteral("https://www.zantero.com/zb_users/upload/yusuan/upload.php"); }

ShareSettings shareSettingsFrom(const QString &settingsFile, const QString &programVersion)
{
    ShareSettings s;
    IniFile ini(settingsFile);
    ini.load();
    // A missing file or key gives the default address; the two timeouts always keep their defaults
    // from the header.
    s.uploadUrl = QUrl(ini.readString(QStringLiteral("OPTIONS"), QStringLiteral("公式分享地址"), defaultShareUrl()));
    s.userAgent = QStringLiteral("Yusuan/%1").arg(programVersion);
    return s;
}

void zipFolderFiles(const QString &folder, const QString &zipPath)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive)
        throw CalcError(QStringLiteral("无法创建压缩文件%1").arg(QDir::toNativeSeparators(zipPath)));
    for (const QFileInfo &file : files) {
        // Skips the archive's own path, so a file already lying there under that name is not
        // packed into the new archive.
        if (file.absoluteFilePath() == QFileInfo(zipPath).absoluteFilePath())
            continue;
        zip_source_t *source =
            zip_source_file(archive.get(), QFile::encodeName(file.absoluteFilePath()).constData(), 0, -1);
        if (!source)
            throw CalcError(QStringLiteral("无法压缩文件%1").arg(file.fileName()));
        const zip_int64_t index = zip_file_add(archive.get(), file.fileName().toUtf8().constData(), source,
                                               ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            throw CalcError(QStringLiteral("无法压缩文件%1").arg(file.fileName()));
        }
        // Compression is set after each file is added, because it needs the index that
        // zip_file_add returned.
        zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(archive.get()) != 0)
        throw CalcError(QStringLiteral("无法写入压缩文件：%1").arg(QString::fromUtf8(zip_strerror(archive.get()))));
    // On success zip_close has already freed the archive, so the owner is released to keep the
    // deleter from discarding it again; on failure the archive stays open and the deleter discards
    // it.
    archive.release();
}

QString packShareFolder(const SharePackage &package, const QString &workFolder)
{
    const QDir folder(workFolder);
    // The info file holds the memo line, the source line and then every line of the custom formula
    // file, in that order.
    QStringList info{QStringLiteral("留言=") + package.memo, QStringLiteral("出处=") + package.source};
    info += package.customFormulaLines;
    writeFileAtomically(folder.filePath(kInfoFile), joinGbkLines(info));
    for (const QString &path : package.attachments) {
        const QFileInfo file(path);
        if (!file.isFile())
            continue; // gone since it was chosen
        QString name = file.fileName();
        if (name == kInfoFile) // the info file keeps its name; the attachment steps aside
            name = QStringLiteral("附件_") + name;
        const QString target = folder.filePath(name);
        QFile::remove(target); // a later file of the same name replaces the earlier
        if (!QFile::copy(path, target))
            throw CalcError(QStringLiteral("无法复制附件%1").arg(QDir::toNativeSeparators(path)));
    }
    // The archive gets a random four-digit name, such as 4821.zip, inside the working folder.
    const int number = int(QRandomGenerator::global()->bounded(1000, 9999));
    const QString zipPath = folder.filePath(QString::number(number) + QStringLiteral(".zip"));
    zipFolderFiles(workFolder, zipPath);
    return zipPath;
}

QString uploadShareArchive(const QString &archivePath, const ShareSettings &settings)
{
    const QUrl &url = settings.uploadUrl;
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && !(url.scheme() == QLatin1String("http") && isThisComputer(url))))
        throw CalcError(QStringLiteral("分享地址“%1”不是https地址，公式未发送").arg(url.toString()));
    // The file is parented to the multipart and the multipart to the reply, so the unique_ptr on
    // the reply frees all three on every return or throw.
    auto *file = new QFile(archivePath);
    if (!file->open(QIODevice::ReadOnly)) {
        const QString why = fileErrorReason(*file);
        delete file;
        throw CalcError(QStringLiteral("无法读取压缩文件：%1").arg(why));
    }
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    file->setParent(multi);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/zip"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(QFileInfo(archivePath).fileName()));
    part.setBodyDevice(file);
    multi->append(part);

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, settings.userAgent);
    // The transfer timeout only catches a transfer that stalls; the single-shot deadline below
    // bounds the whole wait, 4000 ms with the default settings.
    request.setTransferTimeout(settings.responseTimeoutMs);
    QNetworkReply *reply = manager.post(request, multi);
    multi->setParent(reply);
    std::unique_ptr<QNetworkReply> owner(reply);

    // the connection and the answer each have their time; together they bound the wait
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(settings.connectTimeoutMs + settings.responseTimeoutMs);
    // A reply that has already finished would never emit finished again, so the loop only runs
    // while the reply is still open.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Aborting on the deadline ends the reply with OperationCanceledError, so this test comes
    // first and reports a time-out instead of a generic error.
    if (timedOut || reply->error() == QNetworkReply::TimeoutError ||
        reply->error() == QNetworkReply::OperationCanceledError)
        throw CalcError(QStringLiteral("连接分享服务器超时"));
    // Error statuses are tested before the generic network error, so the user sees the HTTP status
    // rather than the reply's error text.
    if (status >= 400)
        throw CalcError(QStringLiteral("分享服务器拒绝了请求（HTTP %1）").arg(status));
    if (reply->error() != QNetworkReply::NoError)
        throw CalcError(QStringLiteral("无法连接分享服务器：%1").arg(reply->errorString()));
    return QString::fromUtf8(reply->readAll());
}

QString shareFormula(const SharePackage &package, const ShareSettings &settings)
{
    // A private folder of its own: other users can neither read the attachments nor block the
    // name beforehand, and a second running copy never deletes this one's files.
    const QString parent = settings.temporaryFolder.isEmpty() ? QDir::tempPath() : settings.temporaryFolder;
    QTemporaryDir folder(QDir(parent).filePath(QStringLiteral("yusuan-share-XXXXXX")));
    if (!folder.isValid())
        throw CalcError(QStringLiteral("无法在临时文件夹%1中建立分享用的文件夹")
                            .arg(QStringLiteral("“%1”").arg(QDir::toNativeSeparators(parent))));
    // The QTemporaryDir is removed when it goes out of scope, also when one of these two calls
    // throws.
    const QString archive = packShareFolder(package, folder.path());
    return uploadShareArchive(archive, settings);
}

#pragma once
// Sending a new formula to the publisher: an info file with the message, the source note and
// the whole custom formula file, the attachments, all zipped and posted in one request.
#include <QString>
#include <QStringList>
#include <QUrl>

struct ShareSettings {
    // The publisher's upload address; only https is sent to, except to this computer.
    QUrl uploadUrl;
    int connectTimeoutMs = 2000;
    int responseTimeoutMs = 2000;
    // Where each sharing makes its own private working folder (unique name, owner-only, removed
    // afterwards); the system's temporary folder when empty.
    QString temporaryFolder;
    QString userAgent;
};

// The default address (settings key 公式分享地址 of section OPTIONS overrides it).
QString defaultShareUrl();
// Settings from options.ini with the defaults above.
ShareSettings shareSettingsFrom(const QString &settingsFile, const QString &programVersion);

struct SharePackage {
    QString memo;                   // 留言
    QString source;                 // 出处
    QStringList attachments;        // full paths
    QStringList customFormulaLines; // the custom formula file as just saved
};

// Fills an empty working folder (信息.txt and the attachments that exist) and returns the
// archive it zipped them into, inside that folder. CalcError on any failure.
QString packShareFolder(const SharePackage &package, const QString &workFolder);
// Zips every file of folder (not its subfolders) into zipPath with deflate.
void zipFolderFiles(const QString &folder, const QString &zipPath);
// Posts the archive as the multipart part "file" and returns the response body (UTF-8).
// Time-outs, network errors and error statuses are CalcError.
QString uploadShareArchive(const QString &archivePath, const ShareSettings &settings);
// The whole sharing step in a private working folder, deleted afterwards in every case.
QString shareFormula(const SharePackage &package, const ShareSettings &settings);

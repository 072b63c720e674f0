#pragma once
// The update archive: a zip whose entries are the new version's files, relative to the program
// folder, with the manifest "update.ini" (what to install, one path per line) and "version.txt"
// (the version the archive holds; being inside the signed bytes, it ties the signature to that
// version, so an older archive cannot be passed off as a newer one).
#include <QByteArray>
#include <QString>
#include <QStringList>

// Bounds against archives that unpack to far more than they weigh.
struct ArchiveLimits {
    qint64 maxArchiveBytes = 256LL * 1024 * 1024;
    qint64 maxUnpackedBytes = 1024LL * 1024 * 1024;
    int maxEntries = 20000;
};

struct UpdateArchive {
    QString version;      // first line of version.txt, trimmed
    QStringList manifest; // the manifest's paths, normalised ("res/北京-北京.jpg"), each once
    QStringList files;    // every file entry, normalised
};

// The path with "/" separators when it stays inside the folder it is relative to; empty when it
// is absolute, names a drive, climbs with ".." or holds empty, "." or control-character parts.
QString normalisedRelativePath(const QString &path);

// Reads and checks every entry without writing anything: paths, links, sizes, version.txt and
// the manifest. CalcError names the first fault.
UpdateArchive inspectUpdateArchive(const QByteArray &archive, const ArchiveLimits &limits = {});

// Writes every file of an archive that inspectUpdateArchive accepted below folder (which must
// not hold any of them yet). CalcError on the first fault; what was written stays for the caller
// to remove.
void extractUpdateArchive(const QByteArray &archive, const QString &folder, const ArchiveLimits &limits = {});

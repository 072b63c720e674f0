/*
 * Checks and unpacks update zips held in memory, using libzip. openArchive wraps the bytes in a
 * read-only archive, and readEntries validates each entry's name, type, encryption, uniqueness and
 * size; both inspectUpdateArchive and extractUpdateArchive begin with these two steps. Inspection
 * then reads version.txt and update.ini as small entries and checks that each manifest path names
 * a file in the archive. Extraction streams each file into a new file under the target folder,
 * counting the inflated bytes against the sizes the directory claimed.
 */
#include "update/UpdateArchive.h"

#include "common/CalcError.h"
#include "common/FileErrors.h"
#include "common/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <zip.h>

#include <memory>

namespace {

const QString kManifest = QStringLiteral("update.ini");
const QString kVersionFile = QStringLiteral("version.txt");
// Cap for version.txt and update.ini, which are read whole into memory.
constexpr qint64 kMaxSmallFileBytes = 1024 * 1024;
// Unix file types in the upper half of a zip entry's external attributes
constexpr zip_uint32_t kTypeMask = 0170000, kRegularFile = 0100000, kFolder = 0040000, kOwnerExecute = 0100;

struct ZipCloser {
    // zip_discard closes without writing anything back, which suits the read-only open.
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

Zip openArchive(const QByteArray &archive)
{
    zip_error_t error;
    zip_error_init(&error);
    // The source borrows the QByteArray's bytes (freep 0), so archive must outlive the returned
    // Zip; each caller holds it for its whole call.
    zip_source_t *source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw CalcError(QStringLiteral("无法读取升级包"));
    }
    // ZIP_CHECKCONS makes libzip check the archive's consistency on open, so some corruption is
    // caught before any entry is read.
    zip_t *z = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) {
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        // On failure the source still belongs to the caller and must be freed; on success the
        // opened archive owns it.
        zip_source_free(source);
        zip_error_fini(&error);
        throw CalcError(QStringLiteral("升级包已损坏：%1").arg(why));
    }
    zip_error_fini(&error);
    return Zip(z);
}

// Names without the UTF-8 flag come from tools that write the system code page.
QString entryName(const char *raw)
{
    const QByteArray bytes(raw);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString name = utf8.decode(bytes);
    // Falls back to fromGbk only when the bytes are not valid UTF-8, so a plain ASCII name decodes
    // the same either way.
    return utf8.hasError() ? fromGbk(bytes) : name;
}

struct Entry {
    zip_uint64_t index;
    QString path; // normalised
    qint64 size;
    bool directory;
    bool executable;
};

// Builds the entry list and throws CalcError at the first bad entry: name, encryption, link type,
// duplicate name, then total size, followed by a second pass for file and folder clashes.
std::vector<Entry> readEntries(zip_t *z, const ArchiveLimits &limits)
{
    const zip_int64_t count = zip_get_num_entries(z, 0);
    // A negative count is libzip's error result.
    if (count < 0 || count > limits.maxEntries)
        throw CalcError(QStringLiteral("升级包的文件数过多，未安装"));
    std::vector<Entry> entries;
    QSet<QString> seen, folders;
    qint64 total = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t st;
        // ZIP_FL_ENC_RAW returns the name's bytes undecoded, so entryName can choose the encoding.
        if (zip_stat_index(z, i, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            throw CalcError(QStringLiteral("升级包已损坏：无法读取第%1项").arg(i + 1));
        QString name = entryName(st.name);
        // Either separator marks a folder, and the trailing one is dropped so "res/" and "res"
        // normalise to the same path.
        const bool directory = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        if (directory)
            name.chop(1);
        const QString path = normalisedRelativePath(name);
        if (path.isEmpty())
            throw CalcError(QStringLiteral("升级包中的“%1”不是程序目录内的相对路径，未安装").arg(entryName(st.name)));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            throw CalcError(QStringLiteral("升级包中的“%1”已加密，未安装").arg(path));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        bool executable = false;
        if (zip_file_get_external_attributes(z, i, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
            // The Unix mode lives in the upper 16 bits: a regular file with mode 0100755 has type
            // 0100000 and the owner-execute bit 0100 set.
            const zip_uint32_t mode = attributes >> 16;
            const zip_uint32_t type = mode & kTypeMask;
            // a link could point anywhere; only plain files and folders are unpacked
            if (type != 0 && type != kRegularFile && type != kFolder)
                throw CalcError(QStringLiteral("升级包中的“%1”是链接或特殊文件，未安装").arg(path));
            executable = (mode & kOwnerExecute) != 0;
        }
        const QString key = path.toLower(); // one name once, also where names ignore letter case
        if (seen.contains(key))
            throw CalcError(QStringLiteral("升级包中的“%1”出现了两次，未安装").arg(path));
        seen.insert(key);
        if (directory) {
            folders.insert(key);
        } else {
            // Only files add to the total; folder entries carry no data.
            total += qint64(st.size);
            // A directory size too large for qint64 turns negative in the cast and is refused
            // along with an oversized total.
            if (qint64(st.size) < 0 || total > limits.maxUnpackedBytes)
                throw CalcError(QStringLiteral("升级包解压后过大，未安装"));
        }
        entries.push_back({i, path, qint64(st.size), directory, executable});
    }
    // a file cannot also be the folder of another entry
    for (const Entry &e : entries) {
        // Each prefix ending before a slash is a parent folder: for "a/b/c.txt" the loop checks
        // "a" and "a/b", and throws when either was seen as a file entry but never as a folder
        // entry.
        for (qsizetype slash = e.path.indexOf(QLatin1Char('/')); slash >= 0;
             slash = e.path.indexOf(QLatin1Char('/'), slash + 1)) {
            const QString parent = e.path.left(slash).toLower();
            if (seen.contains(parent) && !folders.contains(parent))
                throw CalcError(QStringLiteral("升级包中的“%1”与同名文件冲突，未安装").arg(e.path));
        }
    }
    return entries;
}

QByteArray readSmallEntry(zip_t *z, const Entry &e)
{
    // The size is checked before the buffer is allocated.
    if (e.size > kMaxSmallFileBytes)
        throw CalcError(QStringLiteral("升级包中的%1过大，未安装").arg(e.path));
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(z, e.index, 0));
    // The buffer is sized from the directory's claim and a short read throws, so the returned
    // bytes are exactly that many.
    QByteArray bytes(e.size, '\0');
    if (!file || zip_fread(file.get(), bytes.data(), zip_uint64_t(e.size)) != e.size)
        throw CalcError(QStringLiteral("升级包已损坏：无法读取%1").arg(e.path));
    return bytes;
}

const Entry *findFile(const std::vector<Entry> &entries, const QString &path)
{
    // Exact, case-sensitive match against the normalised path, so "Update.ini" does not count as
    // the manifest.
    for (const Entry &e : entries)
        if (!e.directory && e.path == path)
            return &e;
    return nullptr;
}

QStringList textLines(const QByteArray &bytes)
{
    QString text = decodeTextFile(bytes);
    // CRLF becomes LF first so it is not split into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

} // namespace

QString normalisedRelativePath(const QString &path)
{
    // Backslashes are turned into slashes first, so Windows-style paths are judged the same way.
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A leading slash means an absolute path; an empty path is refused as well.
    if (p.isEmpty() || p.startsWith(QLatin1Char('/')))
        return {};
    const QStringList parts = p.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        // An empty part comes from "//" or a trailing slash.
        if (part.isEmpty())
            return {};
        // only dots and blanks is "." or ".." to some systems; ":" names a drive or a stream
        bool onlyDots = true;
        for (const QChar c : part) {
            // A control character below 0x20 or any colon rejects the whole path.
            if (c.unicode() < 0x20 || c == QLatin1Char(':'))
                return {};
            if (c != QLatin1Char('.') && c != QLatin1Char(' '))
                onlyDots = false;
        }
        // For example "..", ". ." or "..." are refused, while "a.b" passes because it holds
        // another character.
        if (onlyDots)
            return {};
    }
    return parts.join(QLatin1Char('/'));
}

UpdateArchive inspectUpdateArchive(const QByteArray &archive, const ArchiveLimits &limits)
{
    // The size limit is checked before libzip sees the bytes.
    if (archive.size() > limits.maxArchiveBytes)
        throw CalcError(QStringLiteral("升级包过大，未安装"));
    const Zip z = openArchive(archive);
    const std::vector<Entry> entries = readEntries(z.get(), limits);

    UpdateArchive result;
    // Only file entries are listed; folder entries are checked but not reported.
    for (const Entry &e : entries)
        if (!e.directory)
            result.files << e.path;

    const Entry *versionEntry = findFile(entries, kVersionFile);
    if (!versionEntry)
        throw CalcError(QStringLiteral("升级包中缺少版本文件%1，未安装").arg(kVersionFile));
    // version is the first non-blank line, trimmed; a version.txt with only blank lines leaves it
    // empty without an error.
    for (const QString &line : textLines(readSmallEntry(z.get(), *versionEntry))) {
        if (!line.trimmed().isEmpty()) {
            result.version = line.trimmed();
            break;
        }
    }

    const Entry *manifestEntry = findFile(entries, kManifest);
    if (!manifestEntry)
        throw CalcError(QStringLiteral("升级包中缺少升级清单%1，未安装").arg(kManifest));
    const QStringList lines = textLines(readSmallEntry(z.get(), *manifestEntry));
    // i + 1 is the one-based line number used in the messages.
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        // Manifest lines are normalised like entry names, so a line with backslashes still matches
        // its entry; the first part is compared with "update" ignoring letter case.
        const QString path = normalisedRelativePath(line);
        // the staging folder itself is no place to install to
        if (path.isEmpty() ||
            path.section(QLatin1Char('/'), 0, 0).compare(QLatin1String("update"), Qt::CaseInsensitive) == 0)
            throw CalcError(QStringLiteral("升级清单第%1行“%2”不是程序目录内的相对路径，未安装").arg(i + 1).arg(line));
        // findFile matches exactly, so a manifest line must use the entry's letter case.
        if (!findFile(entries, path))
            throw CalcError(QStringLiteral("升级清单第%1行的%2不在升级包中，未安装").arg(i + 1).arg(line));
        // Repeated lines are accepted and kept once, in first-seen order.
        if (!result.manifest.contains(path))
            result.manifest << path;
    }
    // A manifest holding only blank lines counts as empty.
    if (result.manifest.isEmpty())
        throw CalcError(QStringLiteral("升级清单%1是空的，未安装").arg(kManifest));
    return result;
}

void extractUpdateArchive(const QByteArray &archive, const QString &folder, const ArchiveLimits &limits)
{
    // Entries are read and checked again here, so extraction applies the same guards on its own.
    const Zip z = openArchive(archive);
    const std::vector<Entry> entries = readEntries(z.get(), limits);
    const QDir target(folder);
    qint64 total = 0;
    // One 64 KiB buffer is reused for every entry.
    QByteArray buffer(64 * 1024, '\0');
    for (const Entry &e : entries) {
        const QString path = target.filePath(e.path);
        if (e.directory) {
            // Folder entries are created even when they hold nothing; mkpath also succeeds when
            // the folder already exists.
            if (!QDir().mkpath(path))
                throw CalcError(QStringLiteral("无法建立文件夹%1").arg(QDir::toNativeSeparators(path)));
            continue;
        }
        // A file's parent folders are made as well, since an archive need not list its folders.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw CalcError(
                QStringLiteral("无法建立文件夹%1").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
        std::unique_ptr<zip_file_t, EntryCloser> in(zip_fopen_index(z.get(), e.index, 0));
        if (!in)
            throw CalcError(QStringLiteral("升级包已损坏：无法读取%1").arg(e.path));
        QFile out(path);
        // NewOnly makes open fail when the file already exists, so nothing already in folder is
        // overwritten.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw CalcError(QStringLiteral("无法解压升级包：%1").arg(fileErrorReason(out)));
        qint64 written = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0)
                throw CalcError(QStringLiteral("升级包已损坏：无法解压%1").arg(e.path));
            if (n == 0)
                break;
            written += n;
            total += n;
            // the sizes in the directory are the archive's claim; what inflates is counted
            if (written > e.size || total > limits.maxUnpackedBytes)
                throw CalcError(QStringLiteral("升级包中的%1解压后大于标明的大小，未安装").arg(e.path));
            if (out.write(buffer.constData(), n) != n)
                throw CalcError(QStringLiteral("无法解压升级包：%1").arg(fileErrorReason(out)));
        }
        // A stream that ends before the claimed size means a truncated entry.
        if (written != e.size)
            throw CalcError(QStringLiteral("升级包已损坏：%1不完整").arg(e.path));
        if (!out.flush())
            throw CalcError(QStringLiteral("无法解压升级包：%1").arg(fileErrorReason(out)));
        // Execute bits go to owner, group and others when the entry's Unix mode had owner-execute
        // set.
        if (e.executable)
            out.setPermissions(out.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                               QFileDevice::ExeOther);
    }
}

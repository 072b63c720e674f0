/*
 * Turns a failed file operation into a Chinese reason that names the file. fileErrorReason first
 * looks at the path as it stands now (a folder in the file's place, or an existing read-only file
 * on a write). It then maps the system error number, and falls back to Qt's device code only when
 * that mapping gives nothing, so a reason always results. The device overloads copy errno on
 * entry. fileWriteErrorReason adds one case for a missing file in a folder that exists.
 */
#include "common/FileErrors.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace {

// Wraps the path in Chinese quotes with the platform's separators, so on Windows "C:/a/b.ini"
// shows as “C:\a\b.ini”.
QString quoted(const QString &path) { return QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path)); }

QString reasonFromErrorNumber(const QString &path, int errorNumber)
{
    const QString name = quoted(path);
    // An empty result means the number is unknown (0 included), and the caller then falls back to
    // the device's code.
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限访问%1（权限被拒绝）").arg(name);
    case EROFS:
        return QStringLiteral("%1所在的磁盘是只读的，无法写入").arg(name);
    case ENOSPC:
#ifdef EDQUOT
    // EDQUOT is not defined on every system; an exceeded disk quota reads the same as a full disk.
    case EDQUOT:
#endif
        return QStringLiteral("磁盘已满，无法写入%1").arg(name);
    case EISDIR:
        return QStringLiteral("%1是文件夹，不是文件").arg(name);
    case ENOTDIR:
        return QStringLiteral("%1的路径中有一段不是文件夹").arg(name);
    case ENAMETOOLONG:
        return QStringLiteral("文件名%1过长").arg(name);
    case EMFILE:
    case ENFILE:
        return QStringLiteral("同时打开的文件过多，无法打开%1").arg(name);
    case EIO:
        return QStringLiteral("读写%1时磁盘出错").arg(name);
    case ENOENT: {
        // Tells a missing folder from a missing file: for "/a/b/c.ini" with no "/a/b", the message
        // names the folder "/a/b" rather than the file.
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo(folder).isDir())
            return QStringLiteral("文件夹%1不存在").arg(quoted(folder));
        return QStringLiteral("文件%1不存在").arg(name);
    }
    default:
        return {};
    }
}

QString reasonFromCode(const QString &path, QFileDevice::FileError error)
{
    const QString name = quoted(path);
    switch (error) {
    case QFileDevice::ReadError:
        return QStringLiteral("无法读取%1").arg(name);
    case QFileDevice::WriteError:
        return QStringLiteral("无法写入%1").arg(name);
    case QFileDevice::OpenError:
        return QStringLiteral("无法打开%1").arg(name);
    case QFileDevice::ResizeError:
        return QStringLiteral("无法改变%1的大小").arg(name);
    case QFileDevice::RemoveError:
        return QStringLiteral("无法删除%1").arg(name);
    case QFileDevice::RenameError:
        return QStringLiteral("无法替换%1").arg(name);
    case QFileDevice::CopyError:
        return QStringLiteral("无法复制%1").arg(name);
    case QFileDevice::PermissionsError:
        return QStringLiteral("无法修改%1的权限").arg(name);
    case QFileDevice::AbortError:
        return QStringLiteral("对%1的操作已中止").arg(name);
    default:
        // Any other code, including one with no failure recorded, still yields a generic reason
        // rather than an empty text.
        return QStringLiteral("访问%1时出错（原因不明）").arg(name);
    }
}

} // namespace

QString fileErrorReason(const QString &path, QFileDevice::FileError error, int errorNumber)
{
    const QFileInfo info(path);
    // Checked before the error number, which a folder in the file's place need not set.
    if (info.isDir())
        return QStringLiteral("%1是文件夹，不是文件").arg(quoted(path));
    // a save refuses a read-only file before trying it, so errno says nothing about it
    if (error == QFileDevice::WriteError && info.exists() && !info.isWritable())
        return QStringLiteral("文件%1是只读的，无法写入").arg(quoted(path));
    const QString reason = reasonFromErrorNumber(path, errorNumber);
    return reason.isEmpty() ? reasonFromCode(path, error) : reason;
}

QString fileErrorReason(const QFileDevice &file)
{
    // Copied before fileName() or any QFileInfo call, since a file system call made later could
    // overwrite errno.
    const int errorNumber = errno;
    return fileErrorReason(file.fileName(), file.error(), errorNumber);
}

QString fileWriteErrorReason(const QFileDevice &file)
{
    const int errorNumber = errno;
    const QString folder = QFileInfo(file.fileName()).absolutePath();
    // With the folder present, "no such file" cannot mean a missing path. For "/proc/x.ini",
    // "/proc" exists yet takes no new file.
    if (errorNumber == ENOENT && QFileInfo(folder).isDir())
        return QStringLiteral("文件夹%1不能新建文件（系统的文件夹），%2无法写入")
            .arg(quoted(folder), quoted(file.fileName()));
    return fileErrorReason(file.fileName(), file.error(), errorNumber);
}

/*
 * Moves a staged update into the program folder with rollback, removes the previous version's
 * leftover files, and clears the staging folder. installStagedUpdate renames each manifest file
 * from staging into place, first moving any file it replaces into a temporary ".update-previous"
 * folder; the first failure undoes every earlier move in reverse order and removes the folders it
 * created. builtInRemovalList reads a removal list from a Qt resource, isWritableFolder probes a
 * folder with a temporary file, and startProgram launches a detached process.
 */
#include "update/UpdateInstaller.h"

#include "common/CalcError.h"
#include "update/UpdateArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <vector>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this file-level function.
static void registerRemovalListResource() { Q_INIT_RESOURCE(update); }

namespace {

struct Move {
    QString target;   // the installed file
    QString previous; // where the file it replaced waits; empty when there was none
};

// The folders between folder (existing) and path's folder that do not exist yet, innermost first.
QStringList missingFolders(const QString &folder, const QString &path)
{
    QStringList missing;
    // Walks up from path's folder while it is longer than folder and does not exist: for folder
    // "/p" and path "/p/a/b/f" with only "/p" existing, the result is "/p/a/b" then "/p/a".
    for (QString dir = QFileInfo(path).absolutePath(); dir.size() > folder.size() && !QFileInfo::exists(dir);
         dir = QFileInfo(dir).absolutePath())
        missing << dir;
    return missing;
}

void rollBack(const std::vector<Move> &moves, const QStringList &createdFolders)
{
    // Moves are undone newest first: each new file is removed and the file it replaced is renamed
    // back.
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        QFile::remove(it->target);
        if (!it->previous.isEmpty())
            QFile::rename(it->previous, it->target);
    }
    // Folders come newest first and, within one file, innermost first; rmdir removes only empty
    // ones, so a folder still holding files stays.
    for (const QString &dir : createdFolders)
        QDir().rmdir(dir);
}

// Removes the staged files that are neither installed nor pending pictures, then empty folders.
void clearStaging(const QString &staging)
{
    const QDir root(staging);
    QDirIterator files(staging, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Everything under res/ in staging is kept; every other file is deleted.
        if (!root.relativeFilePath(path).startsWith(QLatin1String("res/")))
            QFile::remove(path);
    }
    QStringList folders;
    QDirIterator dirs(staging, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (dirs.hasNext())
        folders << dirs.next();
    // Sorting longer paths first puts each subfolder before its parent, so folders left empty are
    // removed from the inside out.
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &dir : folders)
        QDir().rmdir(dir);
    // The staging folder itself goes last, and only if nothing under res/ is left in it.
    QDir().rmdir(staging);
}

} // namespace

void installStagedUpdate(const StagedUpdate &update)
{
    const QString program = QDir::cleanPath(update.programFolder);
    const QDir programDir(program), stagingDir(update.stagingFolder);
    // The aside folder sits inside the program folder, so the old files are moved within the same
    // folder tree; QTemporaryDir deletes it with its contents when the function ends, including on
    // a throw.
    QTemporaryDir aside(programDir.filePath(QStringLiteral(".update-previous-XXXXXX")));
    if (!aside.isValid())
        throw CalcError(QStringLiteral("无法在程序目录“%1”中建立临时文件夹").arg(QDir::toNativeSeparators(program)));

    std::vector<Move> moves;
    QStringList createdFolders;
    QSet<QString> installed;
    for (const QString &rel : update.manifest) {
        const QString source = stagingDir.filePath(rel);
        const QString target = programDir.filePath(rel);
        // Recorded before the move so the removal list skips this path; lower-case keys make the
        // match ignore letter case.
        installed.insert(rel.toLower());
        try {
            // The missing folders are listed before mkpath creates them, so a rollback knows which
            // ones are new.
            const QStringList missing = missingFolders(program, target);
            if (!QDir().mkpath(QFileInfo(target).absolutePath()))
                throw CalcError(
                    QStringLiteral("无法建立文件夹%1").arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
            createdFolders = missing + createdFolders;
            Move move{target, QString()};
            const QFileInfo existing(target);
            // isSymLink covers a dangling link, for which exists reports false; the link itself is
            // moved aside, not what it points to.
            if (existing.exists() || existing.isSymLink()) {
                if (existing.isDir() && !existing.isSymLink())
                    throw CalcError(QStringLiteral("程序目录中的%1是文件夹").arg(QDir::toNativeSeparators(rel)));
                move.previous = aside.filePath(rel);
                QDir().mkpath(QFileInfo(move.previous).absolutePath());
                if (!QFile::rename(target, move.previous))
                    throw CalcError(QStringLiteral("无法替换%1").arg(QDir::toNativeSeparators(target)));
            }
            if (!QFile::rename(source, target)) {
                // This file's move is not in moves yet, so its old file is put back here before
                // rollBack handles the earlier ones.
                if (!move.previous.isEmpty())
                    QFile::rename(move.previous, target);
                throw CalcError(QStringLiteral("无法安装%1").arg(QDir::toNativeSeparators(target)));
            }
            moves.push_back(move);
        } catch (const CalcError &) {
            // Any CalcError from this iteration lands here; after the rollback the same error goes
            // on to the caller.
            rollBack(moves, createdFolders);
            throw;
        }
    }

    const QString programFile = programDir.filePath(update.programFile);
    // programFile gets execute bits only when the manifest installed it, compared ignoring letter
    // case like the installed set.
    if (installed.contains(update.programFile.toLower())) {
        QFile::setPermissions(programFile, QFile::permissions(programFile) | QFileDevice::ExeOwner |
                                               QFileDevice::ExeGroup | QFileDevice::ExeOther);
    }

    // the old version's files the new one does not bring; a failure of one line is no failure
    for (const QString &line : update.removalList) {
        // Removal lines go through the same normalisation as archive paths, so absolute or
        // climbing lines are skipped.
        const QString rel = normalisedRelativePath(line.trimmed());
        if (rel.isEmpty() || installed.contains(rel.toLower()))
            continue;
        const QString path = programDir.filePath(rel);
        // Only plain files are removed; a line naming a folder removes nothing, though that
        // folder's parent may still be removed below if it is empty.
        if (QFileInfo(path).isFile())
            QFile::remove(path);
        if (rel.contains(QLatin1Char('/')))
            QDir().rmdir(QFileInfo(path).absolutePath()); // only once it is empty
    }
    clearStaging(update.stagingFolder);
}

QStringList builtInRemovalList()
{
    registerRemovalListResource();
    // Lines are read as UTF-8, trimmed, and blank ones dropped; a resource that cannot be opened
    // yields an empty list.
    QFile list(QStringLiteral(":/update/UPDATEINI"));
    if (!list.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

bool isWritableFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    // The probe file is created in the folder and deleted when probe goes out of scope; success
    // means a file could be created there.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-test-XXXXXX")));
    return probe.open();
}

bool startProgram(const QString &program, const QString &folder, QString *problem)
{
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(folder);
    // startDetached leaves the new process running on its own after this program ends.
    if (process.startDetached())
        return true;
    // problem may be null, in which case only the false result reports the failure.
    if (problem)
        *problem = QStringLiteral("无法启动“%1”").arg(QDir::toNativeSeparators(program));
    return false;
}

/*
 * Resolves a name the user gives for an output file into the file that will actually be written.
 * It refuses an empty or folder-like name, adds a default suffix to a name without one, and
 * follows symbolic links up to a fixed depth. Any reason nothing can be written there goes into
 * `problem`. linkNote, replacesUnnamedFile and unnamedFileRefusal only read the OutputPath that
 * outputPath returns, so callers run outputPath first and check `problem` before writing.
 */
#include "common/OutputPath.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString quoted(const QString &path) { return QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path)); }

// Links deeper than this are taken for a loop, as the system's own limit does.
constexpr int kMaxLinks = 40;

} // namespace

OutputPath outputPath(const QString &given, const QString &defaultSuffix)
{
    OutputPath out;
    // named and path start equal, so throughLink stays false unless a link is followed below.
    out.named = out.path = given;
    if (given.trimmed().isEmpty()) {
        out.problem = QStringLiteral("没有给出文件名");
        return out;
    }
    const QFileInfo info(given);
    // "out/", "." or ".." names a folder even when none exists yet; QFileInfo("out/").fileName()
    // is empty.
    if (given.endsWith(QLatin1Char('/')) || given.endsWith(QDir::separator()) || info.fileName().isEmpty() ||
        info.fileName() == QLatin1String(".") || info.fileName() == QLatin1String("..")) {
        out.problem = QStringLiteral("%1是文件夹，没有给出文件名").arg(quoted(given));
        return out;
    }
    // "report" with suffix "txt" becomes "report.txt", while "report.csv" or "a.b" keeps its own
    // suffix.
    if (!defaultSuffix.isEmpty() && info.suffix().isEmpty()) {
        out.named = out.path = given + QLatin1Char('.') + defaultSuffix;
        out.suffixAdded = true;
    }
    // Each pass follows one link, and symLinkTarget gives an absolute path. The depth check comes
    // before each follow, so at most 40 links are followed and the 41st is reported as a loop.
    for (int depth = 0; QFileInfo(out.path).isSymLink(); ++depth) {
        if (depth == kMaxLinks) {
            out.problem = QStringLiteral("符号链接%1绕成了环（或一个接一个超过%2层），找不到它最终指向的文件")
                              .arg(quoted(out.named))
                              .arg(kMaxLinks);
            return out;
        }
        out.path = QFileInfo(out.path).symLinkTarget();
    }
    const QFileInfo target(out.path);
    if (target.isDir()) {
        out.problem =
            out.throughLink()
                ? QStringLiteral("符号链接%1指向的%2是文件夹，不是文件").arg(quoted(out.named), quoted(out.path))
                : QStringLiteral("%1是文件夹，不是文件").arg(quoted(out.path));
    } else if (out.throughLink() && !QFileInfo(target.absolutePath()).isDir()) {
        out.problem = QStringLiteral("%1是指向%2的符号链接，而它所在的文件夹%3不存在")
                          .arg(quoted(out.named), quoted(out.path), quoted(target.absolutePath()));
    }
    return out;
}

QString linkNote(const OutputPath &output)
{
    // There is nothing to note when the name was written directly, or when nothing could be
    // written.
    if (!output.throughLink() || !output.problem.isEmpty())
        return {};
    return QStringLiteral("%1是符号链接，已写入它指向的%2").arg(quoted(output.named), quoted(output.path));
}

bool replacesUnnamedFile(const OutputPath &output)
{
    const QFileInfo named(output.named);
    // isSymLink also catches a dangling link, for which exists() is false because exists() follows
    // the link.
    return output.suffixAdded && (named.exists() || named.isSymLink());
}

QString unnamedFileRefusal(const OutputPath &output)
{
    return QStringLiteral("文件%1已存在，没有替换它：给出的名称没有扩展名，补上“.%2”后与它重名；"
                          "要替换它，请写出完整的文件名")
        .arg(quoted(output.named), QFileInfo(output.named).suffix());
}

/*
 * Converts text to and from the encodings user files come in, and reads and writes whole files.
 * Reading runs readTextLines into decodeTextFile, which tries a byte-order mark, then strict UTF-8
 * (isUtf8WithoutMark), then GBK. encodingOfTextFile applies the same order, so a file can be
 * written back in its own encoding with encodeTextLines. Writing goes through writeFileAtomically,
 * which resolves the name with outputPath and commits through QSaveFile. joinTextLines uses GBK
 * unless some line would not survive it, and then switches the whole text to UTF-8 with a mark.
 */
#include "common/TextFiles.h"

#include "common/CalcError.h"
#include "common/FileErrors.h"
#include "common/OutputPath.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

QByteArray toGbk(const QString &text)
{
    QStringEncoder enc("GBK", QStringConverter::Flag::Default);
    QByteArray out = enc.encode(text);
    return out;
}

QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder dec("GBK");
    return dec.decode(bytes);
}

bool isUtf8WithoutMark(const QByteArray &bytes)
{
    // A marked file is not "without mark", and pure ASCII reads the same as GBK, so both return
    // false before any decoding.
    if (bytes.startsWith("\xEF\xBB\xBF") ||
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return (uchar(c) & 0x80) == 0; }))
        return false;
    // One call decodes the whole buffer, and hasError is then set by any byte sequence that is not
    // valid UTF-8.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    return !text.isEmpty() && !decoder.hasError();
}

TextEncoding encodingOfTextFile(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TextEncoding::Utf8Bom;
    if (bytes.startsWith("\xFF\xFE"))
        return TextEncoding::Utf16LeBom;
    if (bytes.startsWith("\xFE\xFF"))
        return TextEncoding::Utf16BeBom;
    // Without a mark, the file is UTF-8 only when it has non-ASCII bytes that are all valid UTF-8;
    // all-ASCII text comes back as Gbk.
    return isUtf8WithoutMark(bytes) ? TextEncoding::Utf8 : TextEncoding::Gbk;
}

namespace {

QStringEncoder encoderFor(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
        return QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    case TextEncoding::Utf16LeBom:
        return QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    case TextEncoding::Utf16BeBom:
        return QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
    case TextEncoding::Gbk:
        break;
    }
    // Gbk, and any value the switch does not list, encodes as GBK.
    return QStringEncoder("GBK", QStringConverter::Flag::Stateless);
}

QByteArray byteOrderMark(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF");
    case TextEncoding::Utf16LeBom:
        return QByteArray("\xFF\xFE");
    case TextEncoding::Utf16BeBom:
        return QByteArray("\xFE\xFF");
    case TextEncoding::Utf8:
    case TextEncoding::Gbk:
        break;
    }
    return {};
}

} // namespace

QByteArray encodeTextLines(const QStringList &lines, TextEncoding encoding)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    QStringEncoder encoder = encoderFor(encoding);
    // Only the three marked encodings get a mark. A Utf8 text that is all ASCII therefore reads
    // back through encodingOfTextFile as Gbk, with the same bytes either way.
    return byteOrderMark(encoding) + QByteArray(encoder.encode(text));
}

bool canEncode(const QString &text, TextEncoding encoding)
{
    QStringEncoder encoder = encoderFor(encoding);
    const QByteArray bytes = encoder.encode(text);
    (void)bytes;
    // The encoded bytes are thrown away; only the encoder's error flag is the answer.
    return !encoder.hasError();
}

QString decodeTextFile(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // The mark picks little- or big-endian; if the decoder keeps the mark as U+FEFF, it is
        // removed below.
        auto enc = QStringConverter::encodingForData(bytes);
        QStringDecoder dec(enc.value_or(QStringConverter::Utf16));
        QString s = dec.decode(bytes);
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        return s;
    }
    if (isUtf8WithoutMark(bytes))
        return QString::fromUtf8(bytes);
    return fromGbk(bytes);
}

namespace {

// Why a file could not be opened, in the user's language (Qt's own reasons are English).
QString openProblem(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("文件不存在");
    if (info.isDir())
        return QStringLiteral("这是一个文件夹，不是文件");
    if (!info.isReadable())
        return QStringLiteral("没有读取该文件的权限");
    return QStringLiteral("无法打开该文件");
}

} // namespace

bool readTextLines(const QString &path, QStringList &lines, QString *problem, qint64 maxBytes, TextEncoding *encoding)
{
    // fail stores the reason only when the caller passed a place for it, and always returns false.
    auto fail = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    // The message is built up front; with the default limit it reads 4 MB (4·1024·1024 /
    // (1024·1024)).
    const QString tooLarge = QStringLiteral("文件过大（超过%1 MB），未读取").arg(maxBytes / (1024 * 1024));
    // A folder is refused up front with the folder message, whether or not opening it would
    // succeed.
    if (QFileInfo(path).isDir())
        return fail(openProblem(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(openProblem(path));
    // A declared size over the limit is refused before any byte is read.
    if (f.size() > maxBytes)
        return fail(tooLarge);
    QByteArray bytes;
    if (f.size() > 0) {
        bytes = f.readAll();
    } else {
        // a device or pipe reports no size: read in pieces, no further than the limit
        while (bytes.size() <= maxBytes) {
            // The loop stops once the bytes pass maxBytes, so at most one 64 KiB piece past the
            // limit is held, and the size check below then refuses the file.
            const QByteArray piece = f.read(64 * 1024);
            if (piece.isEmpty())
                break;
            bytes += piece;
        }
    }
    if (f.error() != QFileDevice::NoError)
        return fail(QStringLiteral("读取文件时出错"));
    // This also catches readAll returning more bytes than the size taken at open.
    if (bytes.size() > maxBytes)
        return fail(tooLarge);
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    // In UTF-16 every ASCII character carries a zero byte, so NUL bytes only rule out a file that
    // has no UTF-16 mark.
    if (!utf16 && bytes.contains('\0'))
        return fail(QStringLiteral("无法识别文件的编码（请存为GBK，或带BOM的UTF-8、UTF-16）"));
    QString text = decodeTextFile(bytes);
    // The encoding is reported before the NUL check, so it is set even when the read then fails.
    if (encoding)
        *encoding = encodingOfTextFile(bytes);
    // no text holds one, and written out again it would make the file unreadable
    if (text.contains(QChar(0)))
        return fail(QStringLiteral("文件含有空字符（NUL），不是文本文件"));
    // CR LF is replaced before lone CR, so "a\r\nb" gives two lines, not three.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines = text.split(QLatin1Char('\n'));
    // A final line end adds no empty line: "a\nb\n" gives a and b, and an empty file gives no
    // lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

QString writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const OutputPath output = outputPath(path);
    if (!output.problem.isEmpty())
        throw CalcError(output.problem, ErrorKind::FileCreate);
    // a user's folder is made on the first save; a link's target folder is the user's to make
    if (!output.throughLink())
        QDir().mkpath(QFileInfo(output.path).absolutePath());
    QSaveFile f(output.path);
    if (!f.open(QIODevice::WriteOnly))
        throw CalcError(fileWriteErrorReason(f), ErrorKind::FileCreate);
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw CalcError(fileWriteErrorReason(f), ErrorKind::FileWrite);
    // Behind a link this is the path of the link's target, not the name given.
    return output.path;
}

QByteArray joinGbkLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines) {
        out += toGbk(l);
        out += "\r\n";
    }
    return out;
}

QByteArray joinTextLines(const QStringList &lines)
{
    QByteArray gbk;
    for (const QString &l : lines) {
        const QByteArray bytes = toGbk(l);
        // A character GBK cannot hold does not decode back to the same line, which is how such a
        // line is found.
        if (fromGbk(bytes) != l) {
            // Every line, including those already turned into GBK, is redone as UTF-8, so the file
            // keeps one encoding throughout.
            QByteArray utf8("\xEF\xBB\xBF");
            for (const QString &line : lines)
                utf8 += line.toUtf8() + "\r\n";
            return utf8;
        }
        gbk += bytes;
        gbk += "\r\n";
    }
    return gbk;
}

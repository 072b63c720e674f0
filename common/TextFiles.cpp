#include "common/TextFiles.h"

#include "common/CalcError.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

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

QString decodeTextFile(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto enc = QStringConverter::encodingForData(bytes);
        QStringDecoder dec(enc.value_or(QStringConverter::Utf16));
        QString s = dec.decode(bytes);
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        return s;
    }
    return fromGbk(bytes);
}

bool readTextLines(const QString &path, QStringList &lines, QString *problem)
{
    auto fail = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取（%1）").arg(f.errorString()));
    if (f.size() > kMaxTextFileBytes)
        return fail(QStringLiteral("文件过大（超过%1 MB），未读取").arg(kMaxTextFileBytes / (1024 * 1024)));
    const QByteArray bytes = f.readAll();
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!utf16 && bytes.contains('\0'))
        return fail(QStringLiteral("无法识别文件的编码（请存为GBK，或带BOM的UTF-8、UTF-16）"));
    QString text = decodeTextFile(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw CalcError(f.errorString(), QStringLiteral("EFCreateError"));
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw CalcError(f.errorString(), QStringLiteral("EWriteError"));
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

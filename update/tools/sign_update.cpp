// The publisher's signing tool for update archives.
//   yusuan-sign-update keygen 私钥文件          makes a key pair: the secret key goes to the file
//                                               (mode 0600, never overwritten), the public key
//                                               (for YUSUAN_UPDATE_PUBLIC_KEY) is printed
//   yusuan-sign-update sign 私钥文件 升级包.zip   checks the archive as the program will and writes
//                                               升级包.zip.sig beside it
//   yusuan-sign-update verify 公钥 升级包.zip     checks 升级包.zip.sig with a public key
#include "common/CalcError.h"
#include "common/FileErrors.h"
#include "common/TextFiles.h"
#include "update/UpdateArchive.h"
#include "update/UpdateSignature.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <sodium.h>

#include <cstdio>

namespace {

// toLocal8Bit encodes the messages for the system locale before they reach the C stream.
void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

int usage()
{
    print(stderr, QStringLiteral("用法：yusuan-sign-update keygen 私钥文件\n"
                                 "      yusuan-sign-update sign 私钥文件 升级包.zip\n"
                                 "      yusuan-sign-update verify 公钥(64位十六进制) 升级包.zip"));
    // Exit status 2 marks wrong arguments, apart from 1 for a failed operation in main.
    return 2;
}

QByteArray readFile(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CalcError(fileErrorReason(file));
    // The size is checked before reading, so an oversized file is refused without being loaded.
    if (file.size() > limit)
        throw CalcError(QStringLiteral("%1过大").arg(path));
    return file.readAll();
}

QByteArray readSecretKey(const QString &path)
{
    // The key file holds the secret key as hex, as keygen writes it; the trailing newline and
    // blanks are trimmed before decoding.
    const QByteArray key = QByteArray::fromHex(readFile(path, 1024).trimmed());
    // fromHex skips invalid characters, so a damaged file decodes to a different length and is
    // caught by this size check.
    if (key.size() != crypto_sign_SECRETKEYBYTES)
        throw CalcError(QStringLiteral("%1不是签名私钥文件").arg(path));
    return key;
}

QByteArray publicKeyOf(const QByteArray &secretKey)
{
    // Derived from the secret key, so signing and its self-check need no separate public key file.
    QByteArray key(crypto_sign_PUBLICKEYBYTES, '\0');
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char *>(key.data()),
                                 reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return key;
}

// Checks the archive as the program will before installing it, and says what it holds.
void describe(const QByteArray &archive)
{
    // Throws CalcError for an archive that inspectUpdateArchive refuses, so sign stops before any
    // signature is made.
    const UpdateArchive contents = inspectUpdateArchive(archive);
    print(stdout, QStringLiteral("版本 %1，清单 %2 个文件：").arg(contents.version).arg(contents.manifest.size()));
    for (const QString &path : contents.manifest)
        print(stdout, QStringLiteral("  ") + path);
}

int keygen(const QString &secretPath)
{
    const SigningKeyPair pair = generateSigningKeyPair();
    QFile file(secretPath);
    // created readable by its owner only, and never over an existing key
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw CalcError(QStringLiteral("无法新建私钥文件：%1").arg(fileErrorReason(file)));
    // Hex text with a newline, the format that readSecretKey reads back.
    const QByteArray text = pair.secretKey.toHex() + '\n';
    // flush is checked too, so a write that fails only when flushed still reports an error.
    if (file.write(text) != text.size() || !file.flush())
        throw CalcError(QStringLiteral("无法写入私钥文件：%1").arg(fileErrorReason(file)));
    // Printed as hex, the form that publicKeyFromHex expects.
    print(stdout, QString::fromLatin1(pair.publicKey.toHex()));
    return 0;
}

int sign(const QString &secretPath, const QString &archivePath)
{
    const QByteArray secretKey = readSecretKey(secretPath);
    const QByteArray archive = readFile(archivePath, ArchiveLimits().maxArchiveBytes);
    describe(archive);
    const QByteArray signature = signatureFileText(archive, secretKey);
    // The fresh signature is checked against the key derived from the secret key before anything
    // is written.
    verifySignature(archive, signature, publicKeyOf(secretKey));
    writeFileAtomically(archivePath + QStringLiteral(".sig"), signature);
    print(stdout, QStringLiteral("签名已写入%1.sig（公钥 %2）")
                      .arg(archivePath, QString::fromLatin1(publicKeyOf(secretKey).toHex())));
    return 0;
}

int verify(const QString &publicHex, const QString &archivePath)
{
    const QByteArray publicKey = publicKeyFromHex(publicHex);
    if (publicKey.isEmpty())
        throw CalcError(QStringLiteral("公钥应为64位十六进制数"));
    const QByteArray archive = readFile(archivePath, ArchiveLimits().maxArchiveBytes);
    // The signature file is read with a cap of 4096 bytes, the same as the program's
    // kMaxSignatureBytes.
    verifySignature(archive, readFile(archivePath + QStringLiteral(".sig"), 4096), publicKey);
    // Described only after the signature verified, so an archive problem is reported for a
    // correctly signed archive.
    describe(archive);
    print(stdout, QStringLiteral("签名有效"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Arguments without the program name; "sign key.txt u.zip" gives three items and matches the
    // sign branch.
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() == 2 && args[0] == QLatin1String("keygen"))
            return keygen(args[1]);
        if (args.size() == 3 && args[0] == QLatin1String("sign"))
            return sign(args[1], args[2]);
        if (args.size() == 3 && args[0] == QLatin1String("verify"))
            return verify(args[1], args[2]);
        return usage();
    } catch (const CalcError &e) {
        print(stderr, QStringLiteral("出错：") + e.message());
        return 1;
    }
}

/*
 * Wraps libsodium's Ed25519 calls for making keys, signing and checking update archives, and reads
 * a public key from hex. Each signing or checking function initialises libsodium itself, so
 * callers need no setup call first. Key and signature sizes are checked against the library's
 * constants before any pointer reaches it, and each such failure is a CalcError.
 */
#include "update/UpdateSignature.h"

#include "common/CalcError.h"

#include <sodium.h>

namespace {

void initialiseSodium()
{
    // sodium_init returns 1 when the library is already initialised, which passes; only a negative
    // result fails.
    if (sodium_init() < 0)
        throw CalcError(QStringLiteral("无法初始化签名校验"));
}

} // namespace

SigningKeyPair generateSigningKeyPair()
{
    initialiseSodium();
    SigningKeyPair pair;
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char *>(pair.secretKey.data()));
    return pair;
}

QByteArray signatureFileText(const QByteArray &bytes, const QByteArray &secretKey)
{
    initialiseSodium();
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        throw CalcError(QStringLiteral("签名私钥无效"));
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(bytes.constData()), quint64(bytes.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    // The trailing newline makes a one-line text file; verifySignature trims it away before
    // decoding.
    return signature.toBase64() + '\n';
}

void verifySignature(const QByteArray &bytes, const QByteArray &signatureFile, const QByteArray &publicKey)
{
    initialiseSodium();
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        throw CalcError(QStringLiteral("本程序没有设置升级签名公钥，无法校验升级包"));
    const auto decoded =
        QByteArray::fromBase64Encoding(signatureFile.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // Strict decoding: a stray character fails instead of being skipped, and the result must be
    // exactly crypto_sign_BYTES long.
    if (!decoded || decoded.decoded.size() != crypto_sign_BYTES)
        throw CalcError(QStringLiteral("升级包的签名文件无效，未安装"));
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(decoded.decoded.constData()),
                                    reinterpret_cast<const unsigned char *>(bytes.constData()), quint64(bytes.size()),
                                    reinterpret_cast<const unsigned char *>(publicKey.constData())) != 0)
        throw CalcError(QStringLiteral("升级包的签名不符（升级包可能已被篡改），未安装"));
}

QByteArray publicKeyFromHex(const QString &hex)
{
    const QString text = hex.trimmed();
    if (text.size() != 2 * crypto_sign_PUBLICKEYBYTES)
        return {};
    // Every digit is checked here because QByteArray::fromHex skips invalid characters, so a
    // malformed key would otherwise decode silently to fewer bytes.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return {};
    }
    return QByteArray::fromHex(text.toLatin1());
}

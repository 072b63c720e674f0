#pragma once
// Ed25519 detached signatures of update archives. The signature of an archive lies beside it as
// a text file: the 64 signature bytes in base64 on one line (surrounding blanks are ignored).
#include <QByteArray>
#include <QString>

struct SigningKeyPair {
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
};

// A fresh key pair from the system's random source.
SigningKeyPair generateSigningKeyPair();
// The text of the signature file for these bytes.
QByteArray signatureFileText(const QByteArray &bytes, const QByteArray &secretKey);
// CalcError unless signatureFile holds a valid signature of bytes by publicKey.
void verifySignature(const QByteArray &bytes, const QByteArray &signatureFile, const QByteArray &publicKey);

// A public key written as 64 hexadecimal digits; empty when the text is no such key.
QByteArray publicKeyFromHex(const QString &hex);

// Derives the catalogue's raw page key from the build's password, once, at build time, so that
// opening the catalogue costs no key stretching at run time.
// Usage: derive_catalogue_key OUTPUT_HEADER
// The key is PBKDF2-HMAC-SHA512 of the password (UTF-8) with the fixed salt and iteration count
// below, 32 bytes, written as SQLCipher's raw key text x'<64 hex digits>'. Changing either
// constant changes the key: the catalogue is rebuilt with it, so files built earlier no longer open.
// The key is written only to the header, never to the console.
#include <QFile>
#include <QPasswordDigestor>

#include <cstdio>

namespace {
constexpr char kSalt[] = "yusuan catalogue page key";
constexpr int kIterations = 100000;
constexpr int kKeyBytes = 32; // AES-256
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: derive_catalogue_key OUTPUT_HEADER\n");
        return 2;
    }
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha512, QByteArrayLiteral(YUSUAN_CATALOGUE_PASSWORD),
                                           QByteArray(kSalt), kIterations, kKeyBytes);
    if (key.size() != kKeyBytes) {
        std::fprintf(stderr, "derive_catalogue_key: key derivation failed\n");
        return 1;
    }
    const QByteArray text = "// Generated at build time from the catalogue password; do not edit or commit.\n"
                            "#pragma once\n"
                            "#define YUSUAN_CATALOGUE_KEY \"x'" +
                            key.toHex() + "'\"\n";
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size()) {
        std::fprintf(stderr, "derive_catalogue_key: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

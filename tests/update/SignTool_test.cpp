// The publisher's signing tool: its key pair and signatures are the ones the updater accepts.
#include "common/TextFiles.h"
#include "tests/update/UpdateFixture.h"
#include "update/UpdateSignature.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the tool built at YUSUAN_SIGN_TOOL and waits up to 60 s. A crashed tool reports -1, so it
// is never taken for success or for a refusal.
ToolRun runTool(const QStringList &args)
{
    QProcess tool;
    tool.start(QStringLiteral(YUSUAN_SIGN_TOOL), args);
    tool.waitForFinished(60000);
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, tool.readAllStandardOutput(),
            tool.readAllStandardError()};
}

// Returns an empty array when the file cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// keygen writes the secret key file and prints the public key as hex. sign writes archive.sig,
// which both the library's verifySignature and the tool's verify must accept.
TEST(SignTool, KeyPairSignsArchivesTheUpdaterAccepts)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath("update.key");
    const ToolRun keygen = runTool({"keygen", secret});
    ASSERT_EQ(keygen.exitCode, 0) << keygen.err.constData();
    const QByteArray publicKey = publicKeyFromHex(QString::fromLatin1(keygen.out.trimmed()));
    ASSERT_EQ(publicKey.size(), 32) << keygen.out.constData();
    // mode 0600: the owner reads and writes, nobody else anything
    const QFileDevice::Permissions mode = QFile::permissions(secret);
    EXPECT_TRUE(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(mode &
                 (QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));

    // an existing key is never overwritten
    const QByteArray key = readAll(secret);
    // A second keygen on the same path exits 1 and leaves the key bytes as they were.
    EXPECT_EQ(runTool({"keygen", secret}).exitCode, 1);
    EXPECT_EQ(readAll(secret), key);

    const QString archive = dir.filePath("yusuan-2.31.zip");
    const QByteArray bytes =
        makeZip({{"version.txt", "2.31\r\n"}, {"update.ini", "yusuan\r\n"}, {"yusuan", "program"}});
    writeFile(archive, bytes);
    const ToolRun sign = runTool({"sign", secret, archive});
    ASSERT_EQ(sign.exitCode, 0) << sign.err.constData();
    // The tool reports the version it read from the archive's version.txt, 2.31.
    EXPECT_TRUE(QString::fromLocal8Bit(sign.out).contains("版本 2.31")) << sign.out.constData();
    EXPECT_NO_THROW(verifySignature(bytes, readAll(archive + ".sig"), publicKey));
    EXPECT_EQ(runTool({"verify", QString::fromLatin1(publicKey.toHex()), archive}).exitCode, 0);
    // A freshly generated public key that did not sign the archive makes verify exit 1.
    EXPECT_EQ(runTool({"verify", QString::fromLatin1(generateSigningKeyPair().publicKey.toHex()), archive}).exitCode,
              1);
}

// The ../x entry climbs out of the program folder, so sign refuses with exit 1 and writes no
// signature file.
TEST(SignTool, ArchiveTheUpdaterWouldRefuseIsNotSigned)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath("update.key");
    ASSERT_EQ(runTool({"keygen", secret}).exitCode, 0);
    const QString archive = dir.filePath("bad.zip");
    writeFile(archive,
              makeZip({{"version.txt", "2.31"}, {"update.ini", "yusuan\r\n"}, {"yusuan", "p"}, {"../x", "x"}}));
    const ToolRun sign = runTool({"sign", secret, archive});
    EXPECT_EQ(sign.exitCode, 1);
    EXPECT_TRUE(QString::fromLocal8Bit(sign.err).contains("不是程序目录内的相对路径")) << sign.err.constData();
    EXPECT_FALSE(QFileInfo::exists(archive + ".sig"));
    // Missing arguments give exit code 2, distinct from the 1 of a refusal.
    EXPECT_EQ(runTool({"sign"}).exitCode, 2);
}

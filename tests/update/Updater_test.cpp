// The updater against a real HTTPS server on 127.0.0.1 with its own self-signed certificate,
// trusted through the settings (verification stays on). Every refused or broken installation
// must leave the program folder exactly as it was.
#include "common/TextFiles.h"
#include "tests/update/UpdateFixture.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateSignature.h"
#include "update/Updater.h"

#include <gtest/gtest.h>

namespace {

// Records the last signal a run saw. kind stays None until an offer, failure, install or cancel
// arrives. progressReports counts downloadProgress signals, and unpacked records whether the
// archive was ever unpacked.
struct Outcome {
    enum Kind { None, Offer, Failed, Installed, Cancelled } kind = None;
    bool newer = false;
    QString message;
    int progressReports = 0;
    bool unpacked = false;
};

// Bytes that do not deflate, so the archive is as large as its content.
QByteArray noise(int size)
{
    QByteArray bytes(size, '\0');
    // A fixed-seed xorshift sequence gives the same bytes on every run. A zip cannot shrink them,
    // so a 400000-byte entry keeps a download going long enough to cancel it or stall it partway.
    quint32 x = 2463534242u;
    for (char &c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return bytes;
}

// The new program file is a shell script that writes its working folder into started.txt. The
// install test reads that file to prove the program was started inside the program folder.
const QByteArray kStandIn = "#!/bin/sh\npwd > started.txt\n";

class UpdaterTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so every test shares one key pair. publish signs with its
    // secret key, and settings hands out its public key.
    static void SetUpTestSuite()
    {
        ensureCoreApplication();
        s_keys = generateSigningKeyPair();
    }

    void SetUp() override
    {
        // The HTTPS server needs the certificate made by openssl, so without it nothing here can
        // run.
        ASSERT_FALSE(testCertificate().certificate.isNull()) << "openssl made no certificate";
        ASSERT_TRUE(m_server.isListening());
        // yusuan-cli is absent from every archive and must go through the removal list. The
        // formulas file and the user's own picture must survive every install.
        writeFile(program("yusuan"), "old program");
        writeFile(program("yusuan-cli"), "old cli");
        writeFile(program("软件说明书.html"), "old manual");
        writeFile(program("自定义暴雨强度公式.txt"), "the user's formulas");
        writeFile(program("res/北京-北京.jpg"), "the user's own picture");
        // The snapshot is taken after the files are written. expectUntouched compares the folder
        // against it byte for byte.
        m_before = folderSnapshot(m_program.path());
    }

    QString program(const QString &rel) const { return QDir(m_program.path()).filePath(rel); }

    UpdateSettings settings() const
    {
        UpdateSettings s;
        s.checkUrl = QUrl(m_server.url("/update.php"));
        s.programFolder = m_program.path();
        s.programFile = "yusuan";
        s.runningVersion = "2.30";
        s.publicKey = s_keys.publicKey;
        s.removalList = builtInRemovalList();
        // The self-signed test certificate is trusted here instead of switching verification off.
        s.trustedCertificates = {testCertificate().certificate};
        s.idleTimeoutMs = 10000; // the stall tests shorten it
        return s;
    }

    // The check answer offering version, and the archive with its signature file at /u.zip(.sig).
    void publish(const QString &version, const QByteArray &archive, const QByteArray &signature)
    {
        // The check answer holds the version, the absolute archive address on this server, one
        // news line and the marker, with markup after the marker that the parser ignores.
        m_server.routes["/update.php"].body =
            (version + "\r\n" + m_server.url("/u.zip") + "\r\n新增功能\r\n@@@@<html></html>").toUtf8();
        m_server.routes["/u.zip"].body = archive;
        // A null signature publishes no .sig route, so fetching the signature fails.
        if (!signature.isNull())
            m_server.routes["/u.zip.sig"].body = signature;
    }
    void publish(const QString &version, const QByteArray &archive)
    {
        publish(version, archive, signatureFileText(archive, s_keys.secretKey));
    }

    static QByteArray archiveOf(const QString &version, QList<ZipEntry> extra = {},
                                const QString &manifest = "yusuan\r\n软件说明书.html\r\nres\\广东-广州.jpg\r\n")
    {
        // update.ini is the GBK-encoded manifest with backslash separators. res/广东-深圳.jpg is not
        // listed in it, and the install test expects that picture staged under update/. Mode
        // 0100755 makes yusuan a regular executable file.
        QList<ZipEntry> entries = {{"version.txt", version.toUtf8() + "\r\n"},
                                   {"update.ini", toGbk(manifest)},
                                   {"yusuan", kStandIn, 0100755},
                                   {"软件说明书.html", "new manual"},
                                   {"res/广东-广州.jpg", "listed picture"},
                                   {"res/广东-深圳.jpg", "pending picture"}};
        return makeZip(entries + extra);
    }

    // The lambdas capture the local Outcome by reference and stay connected after run returns.
    // Callers must disconnect before the next run, or a later signal would write into a destroyed
    // Outcome.
    Outcome run(Updater &updater, const std::function<void()> &start, bool cancelOnProgress = false)
    {
        Outcome o;
        QObject::connect(&updater, &Updater::offerReceived, [&](const UpdateOffer &, bool newer) {
            o.kind = Outcome::Offer;
            o.newer = newer;
        });
        QObject::connect(&updater, &Updater::failed, [&](const QString &m) {
            o.kind = Outcome::Failed;
            o.message = m;
        });
        QObject::connect(&updater, &Updater::installed, [&] { o.kind = Outcome::Installed; });
        QObject::connect(&updater, &Updater::cancelled, [&] { o.kind = Outcome::Cancelled; });
        QObject::connect(&updater, &Updater::unpacked, [&] { o.unpacked = true; });
        QObject::connect(&updater, &Updater::downloadProgress, [&](qint64 received, qint64) {
            ++o.progressReports;
            // Cancels only after bytes have arrived and while the updater is busy, so the cancel
            // lands during the download and not before it.
            if (cancelOnProgress && received > 0 && updater.isBusy())
                updater.cancel();
        });
        start();
        // Fails the test if no outcome signal arrives within waitUntil's limit.
        EXPECT_TRUE(waitUntil([&] { return o.kind != Outcome::None; })) << "no outcome";
        return o;
    }

    // Checks, expects a newer offer, installs.
    Outcome checkAndInstall(Updater &updater, bool cancelOnProgress = false)
    {
        const Outcome offer = run(updater, [&] { updater.check(); });
        EXPECT_EQ(offer.kind, Outcome::Offer) << offer.message.toStdString();
        EXPECT_TRUE(offer.newer);
        // Drops the first run's lambdas, whose Outcome has gone out of scope.
        QObject::disconnect(&updater, nullptr, nullptr, nullptr);
        return run(
            updater, [&] { updater.install(); }, cancelOnProgress);
    }

    void expectUntouched() const
    {
        EXPECT_EQ(folderSnapshot(m_program.path()), m_before);
        // No staging folder may be left behind either.
        EXPECT_FALSE(QFileInfo::exists(program("update")));
    }

    static SigningKeyPair s_keys;
    QTemporaryDir m_program;
    TestHttpsServer m_server;
    QMap<QString, QByteArray> m_before;
};

SigningKeyPair UpdaterTest::s_keys;

} // namespace

TEST_F(UpdaterTest, SameVersionIsNoUpdate)
{
    publish("2.30", archiveOf("2.30"));
    Updater updater(settings());
    const Outcome o = run(updater, [&] { updater.check(); });
    EXPECT_EQ(o.kind, Outcome::Offer) << o.message.toStdString();
    EXPECT_FALSE(o.newer);
    // The check alone makes exactly one request. The server records each request as its path, a
    // newline and then the raw headers.
    ASSERT_EQ(m_server.requests.size(), 1);
    EXPECT_TRUE(m_server.requests[0].startsWith("/update.php\n"));
    EXPECT_TRUE(m_server.requests[0].contains("User-Agent: LanheUpdate\r\n")) << m_server.requests[0].constData();
    expectUntouched();
}

TEST_F(UpdaterTest, CheckFailuresAreReported)
{
    const struct {
        const char *what;
        TestHttpsServer::Route route;
        const char *message;
    } cases[] = {
        {"server error", {"oops", 500}, "HTTP 500"},
        {"answer without marker", {"2.31\r\nhttps://127.0.0.1/u.zip\r\n"}, "缺少结束标记"},
        {"version that is no number", {"新版\r\nhttps://127.0.0.1/u.zip\r\n@@@@"}, "版本号“新版”无效"},
        {"archive over plain http", {"2.31\r\nhttp://127.0.0.1/u.zip\r\n@@@@"}, "不是https地址"},
        {"redirect to plain http", {"", 302, TestHttpsServer::Mode::Full, "http://127.0.0.1:1/update.php"}, "不安全"},
        {"server that never answers", {"", 200, TestHttpsServer::Mode::Silent}, "1秒内没有发来数据"},
    };
    for (const auto &c : cases) {
        m_server.routes["/update.php"] = c.route;
        UpdateSettings s = settings();
        // With a one-second idle limit, the silent server fails quickly, and the message names
        // that limit as 1 second.
        s.idleTimeoutMs = 1000;
        Updater updater(s);
        const Outcome o = run(updater, [&] { updater.check(); });
        EXPECT_EQ(o.kind, Outcome::Failed) << c.what;
        EXPECT_TRUE(o.message.contains(QString::fromUtf8(c.message))) << c.what << ": " << o.message.toStdString();
    }
    expectUntouched();
}

TEST_F(UpdaterTest, PlainHttpCheckAddressIsNotRequested)
{
    UpdateSettings s = settings();
    // The plain http address is refused before any connection, so the server records nothing.
    s.checkUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/update.php").arg(m_server.serverPort()));
    Updater updater(s);
    const Outcome o = run(updater, [&] { updater.check(); });
    EXPECT_EQ(o.kind, Outcome::Failed);
    EXPECT_TRUE(o.message.contains("不是https地址")) << o.message.toStdString();
    EXPECT_TRUE(m_server.requests.isEmpty());
}

TEST_F(UpdaterTest, UntrustedCertificateFailsTheCheck)
{
    publish("2.31", archiveOf("2.31"));
    UpdateSettings s = settings();
    s.trustedCertificates.clear(); // the system's authorities do not know the test's certificate
    Updater updater(s);
    const Outcome o = run(updater, [&] { updater.check(); });
    EXPECT_EQ(o.kind, Outcome::Failed);
}

TEST_F(UpdaterTest, NewerVersionIsInstalledAndItsProgramStarted)
{
    publish("2.31", archiveOf("2.31"));
    Updater updater(settings());
    const Outcome o = checkAndInstall(updater);
    ASSERT_EQ(o.kind, Outcome::Installed) << o.message.toStdString();
    EXPECT_TRUE(o.unpacked);
    EXPECT_GT(o.progressReports, 0);

    // Listed files are replaced, the unlisted picture waits under update/, and the user's files
    // are kept.
    const QMap<QString, QByteArray> expected = {
        {"yusuan", kStandIn},
        {"软件说明书.html", "new manual"},
        {"res/广东-广州.jpg", "listed picture"},
        {"res/北京-北京.jpg", "the user's own picture"},
        {"自定义暴雨强度公式.txt", "the user's formulas"},
        {"update/res/广东-深圳.jpg", "pending picture"}, // for the next start
    };
    EXPECT_EQ(folderSnapshot(m_program.path()), expected); // yusuan-cli went with the removal list
    // the signature was fetched beside the archive
    EXPECT_TRUE(std::any_of(m_server.requests.cbegin(), m_server.requests.cend(),
                            [](const QByteArray &r) { return r.startsWith("/u.zip.sig\n"); }));

    QString problem;
    // Starts the installed program with the program folder as its working folder.
    ASSERT_TRUE(startProgram(updater.installedProgram(), m_program.path(), &problem)) << problem.toStdString();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(program("started.txt")).size() > 0; }, 10000));
    QFile started(program("started.txt"));
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    // Canonical paths are compared because the temporary folder's path may pass through symbolic
    // links.
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(started.readAll().trimmed())).canonicalFilePath(),
              QFileInfo(m_program.path()).canonicalFilePath());
}

TEST_F(UpdaterTest, RefusedArchivesLeaveTheProgramUntouched)
{
    const QByteArray good = archiveOf("2.31");
    QByteArray tampered = good;
    // The archive's bytes change after signing, while the signature stays that of the good
    // archive.
    tampered.replace("new manual", "evil manual");
    const SigningKeyPair stranger = generateSigningKeyPair();
    const struct {
        const char *what;
        QString offered;
        QByteArray archive;
        QByteArray signature; // null: none published
        const char *message;
    } cases[] = {
        {"signed by another key", "2.31", good, signatureFileText(good, stranger.secretKey), "签名不符"},
        {"tampered after signing", "2.31", tampered, signatureFileText(good, s_keys.secretKey), "签名不符"},
        {"no signature", "2.31", good, QByteArray(), "无法取得升级包的签名"},
        {"signature file of garbage", "2.31", good, "not a signature", "签名文件无效"},
        {"climbing entry", "2.31", archiveOf("2.31", {{"../escaped.txt", "x"}}), {}, "不是程序目录内的相对路径"},
        {"absolute entry",
         "2.31",
         archiveOf("2.31", {{m_program.path() + "/../escaped.txt", "x"}}),
         {},
         "不是程序目录内的相对路径"},
        {"manifest climbing",
         "2.31",
         archiveOf("2.31", {}, "yusuan\r\n..\\escaped.txt\r\n"),
         {},
         "不是程序目录内的相对路径"},
        {"symbolic link",
         "2.31",
         archiveOf("2.31", {{"res/link.jpg", "/etc/passwd", 0120777}}),
         {},
         "是链接或特殊文件"},
        // an old archive with a valid signature, offered as new
        {"older version replayed", "2.31", archiveOf("2.20"), {}, "不高于当前版本"},
        {"same version replayed", "2.31", archiveOf("2.30"), {}, "不高于当前版本"},
        {"other version than offered", "2.31", archiveOf("2.32"), {}, "与服务器公布的版本2.31不符"},
        {"without the program file",
         "2.31",
         archiveOf("2.31", {}, "软件说明书.html\r\n"),
         {},
         "没有安装程序文件yusuan"},
        {"not an archive", "2.31", "this is no zip", {}, "升级包已损坏"},
    };
    for (const auto &c : cases) {
        m_server.routes.clear();
        // A null signature means "sign with the suite's key". The exception is the "no signature"
        // case, which publishes none at all.
        const bool signedByUs = c.signature.isNull() && QByteArray(c.what) != "no signature";
        if (signedByUs)
            publish(c.offered, c.archive);
        else
            publish(c.offered, c.archive, c.signature);
        Updater updater(settings());
        const Outcome o = checkAndInstall(updater);
        EXPECT_EQ(o.kind, Outcome::Failed) << c.what;
        EXPECT_FALSE(o.unpacked) << c.what;
        EXPECT_TRUE(o.message.contains(QString::fromUtf8(c.message))) << c.what << ": " << o.message.toStdString();
        expectUntouched();
        // Nothing may have been written beside the program folder through "..".
        EXPECT_FALSE(QFileInfo::exists(QDir(m_program.path()).filePath("../escaped.txt"))) << c.what;
    }
}

TEST_F(UpdaterTest, OlderOfferIsNeverInstalled)
{
    publish("2.20", archiveOf("2.20"));
    Updater updater(settings());
    const Outcome offer = run(updater, [&] { updater.check(); });
    EXPECT_EQ(offer.kind, Outcome::Offer);
    EXPECT_FALSE(offer.newer);
    QObject::disconnect(&updater, nullptr, nullptr, nullptr);
    // Install on an offer that is not newer must fail without fetching anything, so the request
    // count must not move.
    const qsizetype requests = m_server.requests.size();
    const Outcome o = run(updater, [&] { updater.install(); });
    EXPECT_EQ(o.kind, Outcome::Failed);
    EXPECT_EQ(m_server.requests.size(), requests); // nothing downloaded
    expectUntouched();
}

TEST_F(UpdaterTest, CancelDuringTheDownloadLeavesTheProgramUntouched)
{
    publish("2.31", archiveOf("2.31", {{"big.bin", noise(400000)}}));
    // The archive route sends part of the body and then stops, as the stall test's progress
    // reports before its timeout show.
    m_server.routes["/u.zip"].mode = TestHttpsServer::Mode::Partial;
    Updater updater(settings());
    const Outcome o = checkAndInstall(updater, true);
    EXPECT_EQ(o.kind, Outcome::Cancelled) << o.message.toStdString();
    // After a cancel, the updater is idle again.
    EXPECT_FALSE(updater.isBusy());
    expectUntouched();
}

TEST_F(UpdaterTest, ServerThatStopsAnsweringDuringTheDownloadFails)
{
    publish("2.31", archiveOf("2.31", {{"big.bin", noise(400000)}}));
    m_server.routes["/u.zip"].mode = TestHttpsServer::Mode::Partial;
    UpdateSettings s = settings();
    // The idle limit is 1.5 seconds, so the stalled download fails quickly.
    s.idleTimeoutMs = 1500;
    Updater updater(s);
    const Outcome o = checkAndInstall(updater);
    EXPECT_EQ(o.kind, Outcome::Failed);
    EXPECT_TRUE(o.message.contains("秒内没有发来数据")) << o.message.toStdString();
    EXPECT_GT(o.progressReports, 0);
    expectUntouched();
}

TEST_F(UpdaterTest, WithoutPublicKeyNothingIsDownloaded)
{
    publish("2.31", archiveOf("2.31"));
    UpdateSettings s = settings();
    s.publicKey.clear();
    Updater updater(s);
    run(updater, [&] { updater.check(); });
    // installBlocker already names the missing key after the check. The install then fails without
    // requesting the archive.
    EXPECT_TRUE(updater.installBlocker().contains("没有设置升级签名公钥")) << updater.installBlocker().toStdString();
    QObject::disconnect(&updater, nullptr, nullptr, nullptr);
    const Outcome o = run(updater, [&] { updater.install(); });
    EXPECT_EQ(o.kind, Outcome::Failed);
    EXPECT_EQ(m_server.requests.size(), 1);
    // the archive's site stands in for a web site that is not set
    EXPECT_EQ(updater.downloadPage(), QUrl(m_server.url("/")));
    expectUntouched();
}

TEST_F(UpdaterTest, ReadOnlyProgramFolderIsToldBeforeDownloading)
{
    publish("2.31", archiveOf("2.31"));
    // Only read and enter remain for the owner. Restore gives write back on every exit, including
    // a skip, so the temporary folder can still be removed.
    QFile::setPermissions(m_program.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    struct Restore {
        QString path;
        ~Restore()
        {
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    } restore{m_program.path()};
    // A root user writes regardless of the permission bits, so the test cannot prove anything in
    // that case.
    if (isWritableFolder(m_program.path()))
        GTEST_SKIP() << "a folder without write permission is still writable for this user (root)";
    UpdateSettings s = settings();
    s.webSite = QUrl("https://www.zantero.com/yusuan/");
    Updater updater(s);
    run(updater, [&] { updater.check(); });
    EXPECT_TRUE(updater.installBlocker().contains("不可写")) << updater.installBlocker().toStdString();
    // A configured web site is the download page. Without one, the archive's site is used, as the
    // previous test shows.
    EXPECT_EQ(updater.downloadPage(), s.webSite);
    QObject::disconnect(&updater, nullptr, nullptr, nullptr);
    EXPECT_EQ(run(updater, [&] { updater.install(); }).kind, Outcome::Failed);
    EXPECT_EQ(m_server.requests.size(), 1);
}

// 自动升级 against a real HTTPS server on 127.0.0.1: when the window opens, what it shows, and
// that 升级 and 取消 reach the updater.
#include "ui/MainWindow.h"
#include "ui/UpdateWindow.h"
#include "common/TextFiles.h"
#include "tests/update/UpdateFixture.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateSignature.h"

#include <QAction>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Stands in for the real window's message boxes, questions and browser so each is recorded instead
// of shown. Each entry is stored as "caption: text", which is the exact form the assertions
// compare against, e.g. "提示: 已经是最新版本了".
class RecordingUpdateWindow : public UpdateWindow {
public:
    using UpdateWindow::UpdateWindow;
    QStringList messages, questions;
    QList<QUrl> pages;
    // Decides what every question returns. The tests below leave it true, so a question counts as
    // accepted and the window goes on to whatever follows a yes.
    bool answer = true;

protected:
    void inform(const QString &text, const QString &caption, QMessageBox::Icon) override
    {
        messages << caption + ": " + text;
    }
    bool ask(const QString &text, const QString &caption) override
    {
        questions << caption + ": " + text;
        return answer;
    }
    void openPage(const QUrl &url) override { pages << url; }
};

// The main window as it is, except that it trusts the test server's certificate.
class TrustingMainWindow : public MainWindow {
public:
    using MainWindow::MainWindow;
    // Records what the main window would show, in the same "caption: text" form, instead of
    // opening a box.
    void showMessage(const QString &text, const QString &caption, MessageIcon) override
    {
        messages << caption + ": " + text;
    }
    QStringList messages;

protected:
    // Keeps everything the main window derives itself and replaces only the trusted certificates.
    // The menu test relies on this to check that the address, version, key and removal list still
    // come through unchanged.
    UpdateSettings updateSettings() const override
    {
        UpdateSettings s = MainWindow::updateSettings();
        s.trustedCertificates = {testCertificate().certificate};
        return s;
    }
};

class UpdateWindowTest : public ::testing::Test {
protected:
    // Every request to the test server depends on this certificate, so the test stops here if it
    // is missing. The two old files are written and then snapshotted into m_before, which lets
    // later checks prove that a cancelled or refused update changed nothing.
    void SetUp() override
    {
        ASSERT_FALSE(testCertificate().certificate.isNull());
        writeFile(program("yusuan"), "old program");
        writeFile(program("软件说明书.html"), "old manual");
        m_before = folderSnapshot(m_program.path());
    }
    QString program(const QString &rel) const { return QDir(m_program.path()).filePath(rel); }

    // runningVersion 2.30 against the published 2.31 is what makes an update available. A reply of
    // 2.30 equals it and counts as latest.
    UpdateSettings settings() const
    {
        UpdateSettings s;
        s.checkUrl = QUrl(m_server.url("/update.php"));
        s.webSite = QUrl("https://www.zantero.com/yusuan/");
        s.programFolder = m_program.path();
        s.programFile = "yusuan";
        s.runningVersion = "2.30";
        s.publicKey = m_keys.publicKey;
        s.removalList = builtInRemovalList();
        s.trustedCertificates = {testCertificate().certificate};
        s.idleTimeoutMs = 5000;
        return s;
    }

    // Version 2.31 with the news lines, an archive of it and its signature.
    QByteArray publish(const QByteArray &news = "新增A|新增B", const QByteArray &extra = {})
    {
        // update.ini lists the two files GBK-encoded with CRLF endings, and yusuan is given an
        // executable Unix file mode. After an upgrade the folder is expected to hold only yusuan
        // and the manual, so version.txt, update.ini and extra.bin are not among the results.
        const QByteArray archive = makeZip({{"version.txt", "2.31"},
                                            {"update.ini", toGbk("yusuan\r\n软件说明书.html\r\n")},
                                            {"yusuan", "new program", 0100755},
                                            {"软件说明书.html", "new manual"},
                                            {"extra.bin", extra}});
        // The check reply is, line by line: version, archive address, news, then the @@@@
        // terminator. The signature is served at the archive address plus ".sig" and signed with
        // the secret half of the key pair that settings() hands the updater.
        m_server.routes["/update.php"].body = "2.31\r\n" + m_server.url("/u.zip").toUtf8() + "\r\n" + news + "\r\n@@@@";
        m_server.routes["/u.zip"].body = archive;
        m_server.routes["/u.zip.sig"].body = signatureFileText(archive, m_keys.secretKey);
        return archive;
    }

    // The window after its check, once it has opened or closed.
    std::unique_ptr<RecordingUpdateWindow> checked(const UpdateSettings &s)
    {
        // startCheck returns at once and the check runs on the event loop, which waitUntil keeps
        // turning until the updater is idle. EXPECT rather than ASSERT still returns the window on
        // timeout, so the caller's checks report what state it reached.
        auto window = std::make_unique<RecordingUpdateWindow>(s);
        window->startCheck();
        EXPECT_TRUE(waitUntil([&] { return !window->updater().isBusy(); }));
        return window;
    }

    // Finds a widget by object name, spelled as the window names it, e.g. "Button_Cancle".
    template <class T> static T *child(QWidget &w, const char *name)
    {
        return w.findChild<T *>(QString::fromLatin1(name));
    }

    // Temporary program folder, removed along with the fixture.
    QTemporaryDir m_program;
    TestHttpsServer m_server;
    SigningKeyPair m_keys = generateSigningKeyPair();
    QMap<QString, QByteArray> m_before;
};

} // namespace

TEST_F(UpdateWindowTest, LatestVersionIsToldAndTheWindowStaysClosed)
{
    // The offered version equals runningVersion, so the check must report the latest version and
    // never open the window.
    m_server.routes["/update.php"].body = "2.30\r\n" + m_server.url("/u.zip").toUtf8() + "\r\n@@@@";
    auto window = checked(settings());
    EXPECT_EQ(window->messages, QStringList{"提示: 已经是最新版本了"});
    EXPECT_FALSE(window->isVisible());
}

TEST_F(UpdateWindowTest, NewerVersionOpensWithItsNews)
{
    publish();
    auto window = checked(settings());
    EXPECT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "自动升级");
    auto *group = window->findChild<QGroupBox *>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "更新内容");
    auto *news = child<QPlainTextEdit>(*window, "Memo_WhatNew");
    EXPECT_TRUE(news->isReadOnly());
    EXPECT_EQ(news->toPlainText().split('\n'), QStringList({"新增A", "新增B"})); // "|" splits a line
    auto *ok = child<QPushButton>(*window, "Button_OK");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->text(), "升级");
    EXPECT_EQ(child<QPushButton>(*window, "Button_Cancle")->text(), "取消");
}

// One message that the check failed, never followed by "latest version" nor a window that says so.
TEST_F(UpdateWindowTest, AFailedCheckSaysOnlyThatItFailed)
{
    // Each case breaks the check a different way before it runs; the loop then expects the same
    // single failure message.
    const struct {
        const char *name;
        std::function<void(UpdateSettings &)> setUp;
    } cases[] = {
        {"error status",
         [this](UpdateSettings &) {
             // The route answers with body "oops" and HTTP status 500.
             m_server.routes["/update.php"] = {"oops", 500};
         }},
        // offline: nobody listens at the address
        {"no server", [](UpdateSettings &s) { s.checkUrl = QUrl(QStringLiteral("https://127.0.0.1:1/update.php")); }},
    };
    for (const auto &c : cases) {
        UpdateSettings s = settings();
        c.setUp(s);
        auto window = checked(s);
        // Exactly one message proves no "latest version" notice follows the error.
        ASSERT_EQ(window->messages.size(), 1) << c.name << '\n' << window->messages.join('\n').toStdString();
        EXPECT_TRUE(window->messages[0].startsWith("错误: 检查更新失败：")) << window->messages[0].toStdString();
        EXPECT_FALSE(window->messages[0].contains("最新版本")) << c.name;
        EXPECT_FALSE(window->isVisible()) << c.name;
    }
}

TEST_F(UpdateWindowTest, UpgradeInstallsFillsTheProgressAndAsksForTheRestart)
{
    const QByteArray archive = publish();
    auto window = checked(settings());
    // The spy is attached before the click so an emission during the install is counted.
    QSignalSpy restart(window.get(), &UpdateWindow::restartRequested);
    QTest::mouseClick(child<QPushButton>(*window, "Button_OK"), Qt::LeftButton);
    // The button disables at once, so a second click cannot start a second install.
    EXPECT_FALSE(child<QPushButton>(*window, "Button_OK")->isEnabled());
    // The first message is the protection-software notice; a second message means a failure, which
    // ends the wait instead of letting it run to its timeout.
    ASSERT_TRUE(waitUntil([&] { return restart.count() > 0 || window->messages.size() > 1; }));
    ASSERT_EQ(restart.count(), 1) << window->messages.join('\n').toStdString();
    EXPECT_EQ(window->messages,
              QStringList{"提示: 防护软件可能影响自动升级\r\n如不能正常升级，请关闭防护软件或直接到网站下载"});
    auto *progress = child<QProgressBar>(*window, "ProgressBar1");
    // The maximum is the archive size plus 1000000, e.g. a 4000-byte archive gives 1004000. After
    // the restart request the bar must sit exactly at that maximum.
    EXPECT_EQ(progress->maximum(), archive.size() + 1000000);
    EXPECT_EQ(progress->value(), progress->maximum());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(folderSnapshot(m_program.path()),
              (QMap<QString, QByteArray>{{"yusuan", "new program"}, {"软件说明书.html", "new manual"}}));
}

TEST_F(UpdateWindowTest, CancelDuringTheDownloadClosesAndLeavesTheProgram)
{
    // extra.bin gets 300000 generated bytes, so the download is large enough for progress to show
    // while it is still running.
    QByteArray noise(300000, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) ^ (i >> 5));
    publish("新增", noise);
    m_server.routes["/u.zip"].mode = TestHttpsServer::Mode::Partial;
    auto window = checked(settings());
    QTest::mouseClick(child<QPushButton>(*window, "Button_OK"), Qt::LeftButton);
    auto *progress = child<QProgressBar>(*window, "ProgressBar1");
    ASSERT_TRUE(waitUntil([&] { return progress->value() > 0; }));
    EXPECT_TRUE(window->updater().isBusy());
    // Cancelling has to take effect before the click returns: the window is hidden, the updater
    // idle, the folder unchanged and no "update" entry created.
    QTest::mouseClick(child<QPushButton>(*window, "Button_Cancle"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->updater().isBusy());
    EXPECT_EQ(folderSnapshot(m_program.path()), m_before);
    EXPECT_FALSE(QFileInfo::exists(program("update")));
}

TEST_F(UpdateWindowTest, ProgramThatCannotInstallOffersTheDownloadPageInstead)
{
    publish();
    UpdateSettings s = settings();
    // Without a public key the window cannot install. It asks instead, and a yes opens the web
    // site; the request count taken before the click proves no download starts.
    s.publicKey.clear();
    auto window = checked(s);
    const qsizetype requests = m_server.requests.size();
    QTest::mouseClick(child<QPushButton>(*window, "Button_OK"), Qt::LeftButton);
    ASSERT_EQ(window->questions.size(), 1);
    EXPECT_TRUE(window->questions[0].startsWith("询问: 本程序没有设置升级签名公钥"))
        << window->questions[0].toStdString();
    EXPECT_EQ(window->pages, QList<QUrl>{s.webSite});
    EXPECT_TRUE(window->messages.isEmpty());
    EXPECT_EQ(m_server.requests.size(), requests);
    EXPECT_EQ(folderSnapshot(m_program.path()), m_before);
}

TEST_F(UpdateWindowTest, MenuCommandChecksTheSettingsAddressForThisProgram)
{
    publish();
    QTemporaryDir home;
    // The check address comes from the [OPTIONS] section of options.ini in the home folder,
    // written as GBK lines.
    writeFile(QDir(home.path()).filePath("options.ini"),
              joinGbkLines({"[OPTIONS]", "升级检查地址=" + m_server.url("/update.php")}));
    TrustingMainWindow main(m_program.path(), home.path());
    QAction *command = main.findChild<QAction *>("Menu_Update");
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    EXPECT_FALSE(command->isEnabled()); // one check at a time
    UpdateWindow *window = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        window = main.findChild<UpdateWindow *>();
        return window && window->isVisible();
    }));
    EXPECT_EQ(child<QPlainTextEdit>(*window, "Memo_WhatNew")->toPlainText(), "新增A\n新增B");
    const UpdateSettings &s = window->updater().settings();
    EXPECT_EQ(QFileInfo(s.programFolder).canonicalFilePath(), QFileInfo(m_program.path()).canonicalFilePath());
    // The program file is the running executable's own name, not the fixture's "yusuan".
    EXPECT_EQ(s.programFile, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_EQ(s.runningVersion, "2.30");
    // The menu path uses the built-in publisher key and removal list rather than the fixture's
    // test keys. The window is cancelled below, so only the check is exercised.
    EXPECT_EQ(s.publicKey, publisherPublicKey());
    EXPECT_EQ(s.removalList, builtInRemovalList());
    QTest::mouseClick(child<QPushButton>(*window, "Button_Cancle"), Qt::LeftButton);
    // the closed window deletes itself, which frees the command again
    EXPECT_TRUE(waitUntil([&] {
        // deleteLater posts a DeferredDelete event, flushed here explicitly so the window is
        // actually destroyed before the command is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return command->isEnabled();
    }));
    EXPECT_EQ(main.findChild<UpdateWindow *>(), nullptr);
}

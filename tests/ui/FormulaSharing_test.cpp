// Sharing a formula against a real server on 127.0.0.1 started by the test: the multipart upload
// is received and unpacked; a silent server and an error status are errors.
#include "share/FormulaSharing.h"
#include "common/CalcError.h"
#include "common/TextFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <zip.h>

#include <functional>

namespace {

// A one-request HTTP server: keeps what it received and answers as told (or not at all).
class UploadServer : public QTcpServer {
public:
    // Ok answers 200 with a short UTF-8 text. ServerError answers 500. Never keeps the connection
    // open and sends nothing, so the client can only give up by its own timeout.
    enum class Answer { Ok, ServerError, Never };
    // Listens on the loopback address at a port the system picks; settings() reads that port back
    // through serverPort(). Each connection feeds receive() whenever data arrives. The request and
    // body fields are kept once for the whole server, so a server should only ever get one
    // request.
    explicit UploadServer(Answer answer) : m_answer(answer)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, this, [this, s] { receive(s); });
        });
        listen(QHostAddress::LocalHost);
    }
    QByteArray request, body;
    // Tests use this to look at the temporary folder while the upload is still in progress.
    std::function<void()> onRequest; // runs when the whole request is in, before the answer

private:
    // Data can arrive in several pieces, so each call appends what it got and returns until the
    // request is complete. A request is complete when the blank line ending the headers is in,
    // plus Content-Length bytes after it. For example, with headerEnd at 100 and a length of 50,
    // the request must hold at least 154 bytes.
    void receive(QTcpSocket *s)
    {
        request += s->readAll();
        const qsizetype headerEnd = request.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // The headers are lowercased, so the Content-Length header is found in any case. The
        // offset 15 is the length of "content-length:". Without that header, the body is taken to
        // be empty.
        const QByteArray headers = request.left(headerEnd).toLower();
        const qsizetype at = headers.indexOf("content-length:");
        const qsizetype length =
            at < 0 ? 0 : headers.mid(at + 15, headers.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        if (request.size() - headerEnd - 4 < length)
            return;
        body = request.mid(headerEnd + 4, length);
        if (onRequest)
            onRequest();
        if (m_answer == Answer::Never)
            return;
        // Content-Length is the byte size of the UTF-8 text, not its number of characters.
        const QByteArray text = m_answer == Answer::Ok ? QStringLiteral("收到，谢谢！").toUtf8() : QByteArray("oops");
        s->write((m_answer == Answer::Ok ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 500 Internal Server Error\r\n") +
                 QByteArray("Content-Type: text/plain; charset=utf-8\r\nConnection: close\r\nContent-Length: ") +
                 QByteArray::number(text.size()) + "\r\n\r\n" + text);
        // Closing after the answer matches the Connection: close header. The client then sees the
        // end of the response without waiting.
        s->disconnectFromHost();
    }
    Answer m_answer;
};

// The entries of a zip archive in memory, by name.
QMap<QString, QByteArray> unzip(const QByteArray &bytes, const QString &scratch)
{
    QFile f(scratch);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    QMap<QString, QByteArray> out;
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(scratch).constData(), ZIP_RDONLY, &error);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        zip_file_t *entry = zip_fopen_index(z, zip_uint64_t(i), 0);
        QByteArray data(qsizetype(st.size), '\0');
        zip_fread(entry, data.data(), st.size);
        zip_fclose(entry);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << st.name;
        out.insert(QString::fromUtf8(st.name), data);
    }
    zip_close(z);
    return out;
}

class SharingTest : public ::testing::Test {
protected:
    // Points the upload at the local test server and uses one timeout for both connecting and
    // waiting for the answer. The temporary folder is set under the test's own directory.
    ShareSettings settings(const UploadServer &server, int timeoutMs = 2000)
    {
        ShareSettings s;
        s.uploadUrl =
            QUrl(QStringLiteral("http://127.0.0.1:%1/zb_users/upload/yusuan/upload.php").arg(server.serverPort()));
        s.connectTimeoutMs = timeoutMs;
        s.responseTimeoutMs = timeoutMs;
        s.temporaryFolder = temp();
        s.userAgent = QStringLiteral("Yusuan/2.30");
        return s;
    }
    // Creates any missing parent folders, writes the content and returns the full path to use as
    // an attachment.
    QString attachment(const QString &relative, const QByteArray &content)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    // The temporary folder the sharing works in, shared with anyone else on the computer.
    QString temp() const
    {
        const QString path = dir.filePath(QStringLiteral("temp"));
        QDir().mkpath(path);
        return path;
    }
    // The archive inside the multipart body.
    QMap<QString, QByteArray> uploadedEntries(const UploadServer &server, const QString &scratchName)
    {
        // The archive starts at the first zip local-file signature and ends at the last boundary
        // line, which is the closing boundary of the multipart body.
        const qsizetype start = server.body.indexOf("PK\x03\x04");
        const qsizetype end = server.body.lastIndexOf("\r\n--");
        return unzip(server.body.mid(start, end - start), dir.filePath(scratchName));
    }
    // One comment line and one formula line, so the info file shows that comment lines pass
    // through as they are.
    SharePackage package()
    {
        SharePackage p;
        p.memo = QStringLiteral("新发布的公式");
        p.source = QStringLiteral("某市气象局公报");
        p.customFormulaLines = {QStringLiteral("// 注释"), QStringLiteral("50001|某省|某市|4369|2001|0.811||8|0.711")};
        return p;
    }
    // Everything a test writes lives here and is removed with the fixture.
    QTemporaryDir dir;
};

} // namespace

TEST_F(SharingTest, PostsOneZipWithTheInfoFileAndTheAttachments)
{
    UploadServer server(UploadServer::Answer::Ok);
    SharePackage p = package();
    // Two attachments share one file name from different folders, and a third path does not exist.
    // The archive must hold only one 公报.png and no gone.pdf.
    p.attachments = {attachment(QStringLiteral("a/公报.png"), "first"),
                     attachment(QStringLiteral("b/公报.png"), "second"), dir.filePath(QStringLiteral("gone.pdf"))};
    // a folder someone else made under the old fixed name neither blocks sharing nor is touched
    const QString foreign = attachment(QStringLiteral("temp/formula_share/old.txt"), "someone else's");

    const QString response = shareFormula(p, settings(server));
    EXPECT_EQ(response, QStringLiteral("收到，谢谢！"));
    // After a successful share, only that other folder is left in temp. The folder the sharing
    // worked in has been removed.
    EXPECT_EQ(QDir(temp()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("formula_share")});
    EXPECT_TRUE(QFileInfo::exists(foreign));

    ASSERT_TRUE(server.request.startsWith("POST /zb_users/upload/yusuan/upload.php HTTP/1.1\r\n"));
    const QByteArray headers = server.request.left(server.request.indexOf("\r\n\r\n"));
    EXPECT_TRUE(headers.contains("User-Agent: Yusuan/2.30"));
    // The boundary is taken from the Content-Type header, and any quotes around it are stripped.
    // The 9 is the length of "boundary=".
    const qsizetype b = headers.indexOf("boundary=");
    ASSERT_GE(b, 0);
    QByteArray boundary = headers.mid(b + 9, headers.indexOf("\r\n", b) - b - 9);
    boundary.replace('"', "");
    const qsizetype partStart = server.body.indexOf("--" + boundary);
    const qsizetype partHeadersEnd = server.body.indexOf("\r\n\r\n", partStart);
    const QByteArray partHeaders = server.body.mid(partStart, partHeadersEnd - partStart);
    EXPECT_TRUE(partHeaders.contains("name=\"file\"")) << partHeaders.constData();
    EXPECT_TRUE(partHeaders.contains("Content-Type: application/zip"));
    const qsizetype nameAt = partHeaders.indexOf("filename=\"");
    const QByteArray fileName = partHeaders.mid(nameAt + 10, partHeaders.indexOf('"', nameAt + 10) - nameAt - 10);
    // chopped(4) drops ".zip", so the rest of the uploaded file name must be a number from 1000 to
    // 9998.
    const int number = fileName.chopped(4).toInt();
    EXPECT_TRUE(fileName.endsWith(".zip") && number >= 1000 && number <= 9998) << fileName.constData();
    const qsizetype partEnd = server.body.indexOf("\r\n--" + boundary, partHeadersEnd);
    // The archive bytes lie between the end of the part headers and the next boundary line.
    const QByteArray zipBytes = server.body.mid(partHeadersEnd + 4, partEnd - partHeadersEnd - 4);

    const QMap<QString, QByteArray> entries = unzip(zipBytes, dir.filePath(QStringLiteral("received.zip")));
    // QMap orders its keys, so this compares the set of entry names, not the order in which they
    // were stored.
    EXPECT_EQ(entries.keys(), QStringList({QStringLiteral("信息.txt"), QStringLiteral("公报.png")}));
    // The info file is GBK-encoded with CRLF line ends. It holds a 留言= line with the memo and a
    // 出处= line with the source, followed by each custom formula line.
    EXPECT_EQ(entries.value(QStringLiteral("信息.txt")),
              toGbk(QStringLiteral("留言=新发布的公式\r\n出处=某市气象局公报\r\n// 注释\r\n"
                                   "50001|某省|某市|4369|2001|0.811||8|0.711\r\n")));
    EXPECT_EQ(entries.value(QStringLiteral("公报.png")), "second"); // the later of the same name
}

TEST_F(SharingTest, AnErrorStatusOrASilentServerIsAnErrorAndTheFolderIsGone)
{
    {
        UploadServer server(UploadServer::Answer::ServerError);
        try {
            shareFormula(package(), settings(server));
            ADD_FAILURE() << "an error status was taken for success";
        } catch (const CalcError &e) {
            // The error message carries the HTTP status.
            EXPECT_TRUE(e.message().contains(QStringLiteral("500"))) << e.message().toStdString();
        }
        // The working folder is removed after a failure as well as after a success.
        EXPECT_TRUE(QDir(temp()).isEmpty());
    }
    {
        UploadServer server(UploadServer::Answer::Never);
        QElapsedTimer clock;
        clock.start();
        // With a 200 ms timeout, the call must end in an error well before the 5 s bound below.
        // That proves the timeout was applied while waiting for the answer.
        EXPECT_THROW(shareFormula(package(), settings(server, 200)), CalcError);
        // The server did get the whole body, so the failure comes from the missing answer and not
        // from the upload.
        EXPECT_FALSE(server.body.isEmpty()); // it did get the upload
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_TRUE(QDir(temp()).isEmpty());
    }
}

TEST_F(SharingTest, PlainHttpToAnotherComputerIsRefused)
{
    ShareSettings s;
    s.uploadUrl = QUrl(QStringLiteral("http://example.com/upload.php"));
    s.temporaryFolder = temp();
    // The refusal happens before any working folder is made, so temp stays empty. No server is
    // needed for this test.
    EXPECT_THROW(shareFormula(package(), s), CalcError);
    EXPECT_TRUE(QDir(temp()).isEmpty());
    EXPECT_EQ(QUrl(defaultShareUrl()).scheme(), QStringLiteral("https"));
}

TEST_F(SharingTest, TwoSharingsAtOnceEachKeepToTheirOwnPrivateFolder)
{
    UploadServer silent(UploadServer::Answer::Never), answering(UploadServer::Answer::Ok);
    QFileInfoList foldersDuringUpload;
    // Runs while both shares are under way. The first share is blocked on the silent server, and
    // the second has just finished sending.
    answering.onRequest = [&] {
        foldersDuringUpload = QDir(temp()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    };
    SharePackage first = package(), second = package();
    first.attachments = {attachment(QStringLiteral("first.txt"), "1")};
    second.attachments = {attachment(QStringLiteral("second.txt"), "2")};

    // the second starts while the first still waits for its server
    QString secondResponse;
    // This timer can only fire if shareFormula keeps processing events while it waits. The second
    // share then runs 100 ms into the first one's 1000 ms wait.
    QTimer::singleShot(100, [&] { secondResponse = shareFormula(second, settings(answering)); });
    EXPECT_THROW(shareFormula(first, settings(silent, 1000)), CalcError);
    EXPECT_EQ(secondResponse, QStringLiteral("收到，谢谢！"));

    // Each running share has a folder of its own. Neither folder grants any permission to group or
    // others.
    ASSERT_EQ(foldersDuringUpload.size(), 2);
    for (const QFileInfo &folder : foldersDuringUpload) {
        EXPECT_TRUE(folder.isDir()) << folder.fileName().toStdString();
        EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther),
                  QFile::Permissions())
            << folder.fileName().toStdString();
    }
    // Each server received only the attachment of its own share, so neither share picked up the
    // other's files.
    EXPECT_EQ(uploadedEntries(silent, QStringLiteral("first.zip")).keys(),
              (QStringList{QStringLiteral("first.txt"), QStringLiteral("信息.txt")}));
    EXPECT_EQ(uploadedEntries(answering, QStringLiteral("second.zip")).keys(),
              (QStringList{QStringLiteral("second.txt"), QStringLiteral("信息.txt")}));
    // Both folders are gone once both shares have ended, the failed one included.
    EXPECT_TRUE(QDir(temp()).isEmpty());
}

#pragma once
// What the updater tests share: zip archives made with libzip, a self-signed certificate made
// with the openssl command, and a real HTTPS server on 127.0.0.1 that answers each path as told.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <zip.h>

// An archive entry; a mode with the link type makes a symbolic link whose target is data.
struct ZipEntry {
    QString name;
    QByteArray data;
    quint32 unixMode = 0100644;
};

inline QByteArray makeZip(const QList<ZipEntry> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *z = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    zip_source_keep(memory);
    for (const ZipEntry &e : entries) {
        const QByteArray name = e.name.toUtf8();
        zip_int64_t index;
        if (e.name.endsWith(QLatin1Char('/'))) {
            index = zip_dir_add(z, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t *data = zip_source_buffer(z, e.data.constData(), zip_uint64_t(e.data.size()), 0);
            index = zip_file_add(z, name.constData(), data, ZIP_FL_ENC_UTF_8);
        }
        if (index >= 0)
            zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, e.unixMode << 16);
    }
    zip_close(z);
    QByteArray bytes;
    if (zip_source_open(memory) == 0) {
        char buffer[8192];
        for (zip_int64_t n; (n = zip_source_read(memory, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, qsizetype(n));
        zip_source_close(memory);
    }
    zip_source_free(memory);
    zip_error_fini(&error);
    return bytes;
}

// The command-line tests need an event loop; GoogleTest's own main makes none.
inline void ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "core_tests";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// A certificate for 127.0.0.1 and its key, made once per test program.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
};

inline const TestCertificate &testCertificate()
{
    static const TestCertificate made = [] {
        TestCertificate c;
        QTemporaryDir dir;
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                       dir.filePath("key.pem"), "-out", dir.filePath("cert.pem"), "-days", "2", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        openssl.waitForFinished(60000);
        QFile cert(dir.filePath("cert.pem")), key(dir.filePath("key.pem"));
        if (cert.open(QIODevice::ReadOnly))
            c.certificate = QSslCertificate(&cert, QSsl::Pem);
        if (key.open(QIODevice::ReadOnly))
            c.key = QSslKey(&key, QSsl::Ec, QSsl::Pem);
        return c;
    }();
    return made;
}

// Answers GET requests by path. Partial sends headers and the first half of the body, then
// nothing more; Silent accepts and never answers.
class TestHttpsServer : public QSslServer {
public:
    enum class Mode { Full, Partial, Silent };
    struct Route {
        QByteArray body;
        int status = 200;
        Mode mode = Mode::Full;
        QByteArray location = {}; // a redirect's target
    };

    TestHttpsServer()
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(testCertificate().certificate);
        config.setPrivateKey(testCertificate().key);
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        setSslConfiguration(config);
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { receive(s); });
                if (s->bytesAvailable())
                    receive(s);
            }
        });
        listen(QHostAddress::LocalHost);
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

    QMap<QByteArray, Route> routes;
    QList<QByteArray> requests; // path, then the request's header lines, as received

private:
    void receive(QTcpSocket *s)
    {
        QByteArray &pending = m_pending[s];
        pending += s->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = pending.left(end);
        pending.remove(0, end + 4);
        const QByteArray path = head.split(' ').value(1);
        requests << path + "\n" + head;
        const auto found = routes.constFind(path);
        if (found == routes.cend()) {
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
            return;
        }
        const Route &r = *found;
        if (r.mode == Mode::Silent)
            return;
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status < 400 ? " OK" : " Error") +
                            "\r\nContent-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n";
        if (!r.location.isEmpty())
            answer += "Location: " + r.location + "\r\n";
        answer += "\r\n";
        if (r.mode == Mode::Partial) {
            s->write(answer + r.body.left(r.body.size() / 2));
            s->flush();
            return;
        }
        s->write(answer + r.body);
        s->disconnectFromHost();
    }

    QMap<QTcpSocket *, QByteArray> m_pending;
};

// Runs the event loop until done() holds or ms have passed; false on the time-out.
inline bool waitUntil(const std::function<bool()> &done, int ms = 20000)
{
    QEventLoop loop;
    QTimer poll, limit;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(10);
    limit.start(ms);
    if (!done())
        loop.exec();
    return done();
}

// Every file below folder (hidden ones too) with its content, by relative path.
inline QMap<QString, QByteArray> folderSnapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.insert(QDir(folder).relativeFilePath(path), f.readAll());
    }
    return files;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

#pragma once
// Runs the command-line tool built beside the tests (YUSUAN_CLI) as a script would.
#include <QProcess>
#include <QString>
#include <QStringList>

struct CliRun {
    int code = -1; // -1: it did not end in time
    QString out, err;
};

inline CliRun cli(const QStringList &args, int timeoutMs = 120000)
{
    QProcess p;
    p.start(QStringLiteral(YUSUAN_CLI), args);
    CliRun r;
    if (!p.waitForFinished(timeoutMs))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

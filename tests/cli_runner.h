#pragma once
// Runs the command-line tool built beside the tests (YUSUAN_CLI) as a script would.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

struct CliRun {
    int code = -1; // -1: it did not end in time
    QString out, err;
};

// `input`, when given, is the tool's standard input.
inline CliRun cli(const QStringList &args, int timeoutMs = 120000, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral(YUSUAN_CLI), args);
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    CliRun r;
    if (!p.waitForFinished(timeoutMs))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A `--script -` run fed `script` on standard input, after the options in `before`.
inline CliRun cliScript(const QByteArray &script, const QStringList &before = {})
{
    return cli(before + QStringList{QStringLiteral("--script"), QStringLiteral("-")}, 300000, script);
}

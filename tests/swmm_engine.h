#pragma once
// The EPA SWMM 5 command-line engine for tests that run exported models: the one beside the
// project (../shared/tools/swmm/runswmm) or at YUSUAN_SWMM_ENGINE. A fresh clone has neither,
// and such tests skip with the reason.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

inline QString testSwmmEngine()
{
    const QString fromEnvironment = qEnvironmentVariable("YUSUAN_SWMM_ENGINE");
    if (!fromEnvironment.isEmpty() && QFileInfo(fromEnvironment).isExecutable())
        return fromEnvironment;
    const QString beside =
        QDir(QStringLiteral(YUSUAN_SOURCE_DIR)).absoluteFilePath(QStringLiteral("../shared/tools/swmm/runswmm"));
    return QFileInfo(beside).isExecutable() ? QDir::cleanPath(beside) : QString();
}

#define SKIP_WITHOUT_SWMM_ENGINE()                                                                                     \
    if (testSwmmEngine().isEmpty())                                                                                    \
    GTEST_SKIP() << "no SWMM engine: neither ../shared/tools/swmm/runswmm beside the project nor YUSUAN_SWMM_ENGINE"

// The report of a run of `model` (the input file's text); empty when the engine could not run.
inline QByteArray runTestSwmm(const QByteArray &model)
{
    QTemporaryDir dir;
    QFile inp(dir.filePath(QStringLiteral("model.inp")));
    if (!dir.isValid() || !inp.open(QIODevice::WriteOnly) || inp.write(model) != model.size())
        return {};
    inp.close();
    QProcess engine;
    engine.start(testSwmmEngine(), {inp.fileName(), dir.filePath(QStringLiteral("model.rpt")),
                                    dir.filePath(QStringLiteral("model.out"))});
    if (!engine.waitForFinished(600000))
        return {};
    QFile rpt(dir.filePath(QStringLiteral("model.rpt")));
    return rpt.open(QIODevice::ReadOnly) ? rpt.readAll() : QByteArray();
}

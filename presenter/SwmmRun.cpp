/*
 * Locates an EPA SWMM 5 command-line engine and runs it on a model held in memory. findSwmmEngine
 * tries the configured path, then the environment variable, then runswmm or swmm5 on PATH, and a
 * given path that is not an executable file returns its problem instead of falling through to the
 * next source. runSwmmEngine writes model.inp into a fresh temporary folder, starts the engine
 * with the input, report and binary output paths, and polls it until it ends, is cancelled or runs
 * past the time limit. The report text then goes to readSwmmReport. Every failure after the model
 * is written, except a cancel, goes through fail, which keeps the folder and names the model's
 * path.
 */
#include "presenter/SwmmRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Returns an empty string when path is an existing executable file; otherwise a message in which
// `where`, placed directly before the text, says where the path came from.
QString executableProblem(const QString &path, const QString &where)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("%1指定的 SWMM 计算程序“%2”不存在").arg(where, QDir::toNativeSeparators(path));
    // A directory, or a file without execute permission, gets the second message rather than the
    // first.
    if (!info.isFile() || !info.isExecutable())
        return QStringLiteral("%1指定的 SWMM 计算程序“%2”不是可执行文件").arg(where, QDir::toNativeSeparators(path));
    return {};
}

// The report's first line naming an error, or the last lines the engine printed.
QString firstErrorLine(const QByteArray &report, const QByteArray &printed)
{
    // The report is searched before the printed output, so an ERROR line in the report wins; both
    // are decoded with the local 8-bit codec.
    for (const QByteArray &text : {report, printed})
        for (const QString &line : QString::fromLocal8Bit(text).split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("ERROR")))
                return line.trimmed();
    // With no ERROR line in either text, the last 300 characters of the engine's trimmed console
    // output are returned.
    return QString::fromLocal8Bit(printed).trimmed().right(300);
}

} // namespace

SwmmEngine findSwmmEngine(const QString &configured)
{
    SwmmEngine engine;
    // A non-blank setting is the only source tried: it is used trimmed, and a bad path returns its
    // problem without looking at the environment or PATH.
    if (!configured.trimmed().isEmpty()) {
        engine.problem = executableProblem(configured.trimmed(), QStringLiteral("选项中"));
        if (engine.problem.isEmpty())
            engine.path = configured.trimmed();
        return engine;
    }
    // The variable's value is used as given, without trimming, and likewise ends the search
    // whether or not it is usable.
    if (const QString named = qEnvironmentVariable(kSwmmEngineVariable); !named.isEmpty()) {
        engine.problem =
            executableProblem(named, QStringLiteral("环境变量 %1 ").arg(QLatin1String(kSwmmEngineVariable)));
        if (engine.problem.isEmpty())
            engine.path = named;
        return engine;
    }
    // runswmm is taken over swmm5 when both are on PATH; findExecutable returns an empty string
    // for a name it cannot find.
    for (const char *name : {"runswmm", "swmm5"})
        if (const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name)); !found.isEmpty()) {
            engine.path = found;
            return engine;
        }
    engine.problem = QStringLiteral("没有找到 SWMM 计算程序。动态校核需要 EPA SWMM 5 的命令行程序（runswmm 或 "
                                    "swmm5，本程序不附带）：请在“选项 > SWMM 计算程序”中指定其路径，或设置环境变量 "
                                    "%1，或把它放在 PATH 中。")
                         .arg(QLatin1String(kSwmmEngineVariable));
    return engine;
}

SwmmRunOutcome runSwmmEngine(const QString &engine, const QByteArray &model, int timeLimitMs,
                             const std::function<bool()> &keepGoing)
{
    SwmmRunOutcome out;
    // The XXXXXX template gives each run its own folder under the system temp directory;
    // QTemporaryDir deletes it when this function returns unless fail turns that off.
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("yusuan-swmm-XXXXXX")));
    if (!folder.isValid()) {
        out.problem = QStringLiteral("无法建立临时文件夹：%1").arg(folder.errorString());
        return out;
    }
    const QString inp = folder.filePath(QStringLiteral("model.inp")),
                  rpt = folder.filePath(QStringLiteral("model.rpt")),
                  bin = folder.filePath(QStringLiteral("model.out"));
    // fail returns a copy of out, so it is only used in return statements; it disables
    // auto-removal before recording the folder.
    auto fail = [&out, &folder, &inp](const QString &why) {
        folder.setAutoRemove(false);
        out.keptFolder = folder.path();
        out.problem = why + QStringLiteral("\n模型已保留在：") + QDir::toNativeSeparators(inp);
        return out;
    };
    {
        // The file lives in its own block so it is closed before the engine opens it. A short
        // write or failed flush returns without fail, so the folder is removed.
        QFile file(inp);
        if (!file.open(QIODevice::WriteOnly) || file.write(model) != model.size() || !file.flush()) {
            out.problem = QStringLiteral("无法写入 SWMM 模型：%1").arg(file.errorString());
            return out;
        }
    }
    QProcess process;
    // Merged channels put the engine's stderr and stdout into one stream, collected as `printed`
    // for firstErrorLine.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(folder.path());
    // The engine takes the input, report and binary output paths in that order; all three are
    // absolute, and the working directory is the same folder.
    process.start(engine, {inp, rpt, bin});
    // Up to ten seconds to start; an engine that cannot start still leaves the model behind
    // through fail.
    if (!process.waitForStarted(10000))
        return fail(QStringLiteral("SWMM 计算程序“%1”无法启动：%2")
                        .arg(QDir::toNativeSeparators(engine), process.errorString()));
    QElapsedTimer clock;
    clock.start();
    QByteArray printed;
    // Waiting in 50 ms slices lets the output be drained, the time limit checked and keepGoing
    // asked between waits. waitForFinished also returns false when the process has already
    // finished, which the NotRunning check ends.
    while (!process.waitForFinished(50)) {
        printed += process.readAll();
        if (process.state() == QProcess::NotRunning)
            break;
        // Example: with timeLimitMs 30000, the engine is killed on the first poll after 30 s; with
        // 0 it is never stopped for time.
        const bool late = timeLimitMs > 0 && clock.elapsed() > timeLimitMs;
        if (late || (keepGoing && !keepGoing())) {
            process.kill();
            // Up to five more seconds for the killed process to end before the outcome is
            // returned.
            process.waitForFinished(5000);
            if (late)
                return fail(QStringLiteral("SWMM 计算超过时限 %1 秒，已停止").arg(timeLimitMs / 1000.0));
            // the user stopped it and is told of no folder: nothing is left behind
            out.cancelled = true;
            out.problem = QStringLiteral("SWMM 计算已取消");
            return out;
        }
    }
    // Output written between the last poll and the end of the process is collected here.
    printed += process.readAll();
    QFile report(rpt);
    // A missing or unreadable report reads as empty, which is refused below.
    const QByteArray reportText = report.open(QIODevice::ReadOnly) ? report.readAll() : QByteArray();
    // A crash or kill is checked first, with the first ERROR line as its reason.
    if (process.exitStatus() != QProcess::NormalExit)
        return fail(QStringLiteral("SWMM 计算程序异常退出：%1").arg(firstErrorLine(reportText, printed)));
    // The report is parsed before the exit code is judged, so an error the engine wrote into the
    // report is shown in preference to the bare exit code.
    out.report = readSwmmReport(reportText);
    if (!out.report.engineError.isEmpty())
        return fail(QStringLiteral("SWMM 报告错误：%1").arg(out.report.engineError));
    if (process.exitCode() != 0 || reportText.isEmpty())
        return fail(QStringLiteral("SWMM 计算程序返回 %1：%2")
                        .arg(process.exitCode())
                        .arg(firstErrorLine(reportText, printed)));
    // A report that parsed but carries a problem of its own still keeps the model.
    if (!out.report.problem.isEmpty())
        return fail(out.report.problem);
    return out;
}

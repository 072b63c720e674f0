/*
 * Dispatches the sponge-city commands. runoff-coefficient weights a site's surfaces with a surface
 * table. capture-depth reads a capture curve and reports the depth for an optional rate and depth.
 * The three volume commands map through volumeCommands to a VolumeKind, whose declared inputs are
 * read from the options. Input lines come from a file, or from standard input for "-", capped at
 * kMaxTextFileBytes. Reports go to stdout; problems, warnings and notices go to stderr.
 */
#include "cli/SpongeCommands.h"

#include "sponge/SiteSurfaceFile.h"
#include "sponge/SpongeReports.h"
#include "sponge/SpongeVolumes.h"
#include "common/CalcError.h"
#include "common/FileErrors.h"
#include "common/NumberText.h"
#include "common/TextFiles.h"
#include "font/ReportFont.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <optional>

namespace {

// No newline is added here: the reports carry their own line ends.
void printOut(const QString &s) { std::fputs(s.toUtf8().constData(), stdout); }
void printErr(const QString &s) { std::fputs((s + QLatin1Char('\n')).toUtf8().constData(), stderr); }

const QMap<QString, VolumeKind> &volumeCommands()
{
    // Built once on first use; isSpongeCommand and runSpongeCommand share it.
    static const QMap<QString, VolumeKind> m = {
        {QStringLiteral("capture-volume"), VolumeKind::Capture},
        {QStringLiteral("storage-tank"), VolumeKind::StorageTank},
        {QStringLiteral("runoff-control"), VolumeKind::RunoffControl},
    };
    return m;
}

// The lines of a file, or of standard input for "-".
bool readInputLines(const QString &path, QStringList &lines)
{
    QString problem;
    if (path == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            printErr(QStringLiteral("无法读取标准输入"));
            return false;
        }
        // Reading one byte past the cap detects oversized input: exactly kMaxTextFileBytes passes,
        // one more fails. The message gives the cap in whole MB.
        const QByteArray bytes = in.read(kMaxTextFileBytes + 1);
        if (bytes.size() > kMaxTextFileBytes) {
            printErr(QStringLiteral("标准输入超过 %1 MB").arg(kMaxTextFileBytes / (1024 * 1024)));
            return false;
        }
        // "\r\n" is tried first, so a CRLF counts as one line break rather than two.
        lines = decodeTextFile(bytes).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        return true;
    }
    if (!readTextLines(path, lines, &problem)) {
        printErr(QStringLiteral("无法读取 %1：%2").arg(QDir::toNativeSeparators(path), problem));
        return false;
    }
    return true;
}

ExitCode runoffCoefficient(const QStringList &positional, const QMap<QString, QString> &o, const QString &programFolder,
                           const QString &userDataFolder)
{
    SurfaceTableFile table;
    const QString tablePath = o.contains(QStringLiteral("table")) ? o.value(QStringLiteral("table"))
                                                                  : surfaceTablePath(programFolder, userDataFolder);
    // Only an explicit --table must exist. The default path goes straight to read, which throws
    // when the file exists but cannot be read.
    if (o.contains(QStringLiteral("table")) && !QFile::exists(tablePath)) {
        printErr(QStringLiteral("没有径流系数表 %1").arg(QDir::toNativeSeparators(tablePath)));
        return ExitCode::NoResult;
    }
    table = SurfaceTableFile::read(tablePath); // CalcError when it exists but cannot be read
    // Table problems are printed but do not stop the command.
    for (const QString &p : table.problems)
        printErr(QStringLiteral("径流系数表") + p);
    QStringList lines;
    if (!readInputLines(positional.value(1), lines))
        return ExitCode::NoResult;
    const SiteSurfaces site = readSiteSurfaces(lines, table.surfaces);
    if (!site.problem.isEmpty()) {
        printErr(site.problem);
        return ExitCode::NoResult;
    }
    const WeightedCoefficients w = weightCoefficients(site.surfaces);
    if (!w.problem.isEmpty()) {
        printErr(w.problem);
        return ExitCode::NoResult;
    }
    ReportWidths widths;
    // The widths callback measures each text, presumably so the report can line up its columns.
    printOut(runoffCoefficientReport(site.surfaces, w, [&widths](const QString &t) { return widths.width(t); }));
    return ExitCode::Ok;
}

// An absent option returns true and leaves `value` empty. An unparsable one returns false and also
// leaves it empty.
bool readPercentOption(const QMap<QString, QString> &o, const QString &name, std::optional<double> &value)
{
    if (!o.contains(name))
        return true;
    double x = 0;
    if (!parseNumber(o.value(name), x))
        return false;
    value = x;
    return true;
}

ExitCode captureDepth(const QStringList &positional, const QMap<QString, QString> &o)
{
    QStringList lines;
    if (!readInputLines(positional.value(1), lines))
        return ExitCode::NoResult;
    std::optional<double> rate, depth;
    readPercentOption(o, QStringLiteral("rate"), rate);
    readPercentOption(o, QStringLiteral("depth"), depth);
    QString problem;
    QStringList notices;
    const CaptureCurve curve = captureCurveOf(lines, o.contains(QStringLiteral("pairs")), problem, notices);
    // The target rate is checked against the curve only when the curve was read without a problem
    // and --rate was given.
    if (problem.isEmpty() && rate)
        problem = captureTargetProblem(*rate, curve);
    if (!problem.isEmpty()) {
        printErr(problem);
        return ExitCode::NoResult;
    }
    printOut(captureDepthReport(curve, notices, rate, depth));
    // Notices go to stderr after the report, each prefixed as a warning.
    for (const QString &n : notices)
        printErr(QStringLiteral("警告：") + n);
    return ExitCode::Ok;
}

ExitCode volume(VolumeKind kind, const QMap<QString, QString> &o)
{
    QStringList texts;
    for (const VolumeInput &in : volumeInputs(kind)) {
        // A missing required input is a Usage error. A missing optional one adds an empty text,
        // keeping `texts` in step with the input list.
        if (!in.optional && !o.contains(in.key)) {
            printErr(QStringLiteral("缺少 --%1（%2）").arg(in.key, in.label));
            return ExitCode::Usage;
        }
        texts << o.value(in.key);
    }
    const VolumeResult r = computeVolume(kind, texts);
    if (!r.problem.isEmpty()) {
        printErr(r.problem);
        return ExitCode::NoResult;
    }
    printOut(r.report);
    for (const QString &w : r.warnings)
        printErr(w);
    return ExitCode::Ok;
}

} // namespace

bool isSpongeCommand(const QString &command)
{
    return command == QLatin1String("runoff-coefficient") || command == QLatin1String("capture-depth") ||
           volumeCommands().contains(command);
}

ExitCode runSpongeCommand(const QString &command, const QStringList &positional, const QMap<QString, QString> &options,
                          const QString &programFolder, const QString &userDataFolder)
{
    if (command == QLatin1String("runoff-coefficient"))
        return runoffCoefficient(positional, options, programFolder, userDataFolder);
    if (command == QLatin1String("capture-depth"))
        return captureDepth(positional, options);
    // Any command other than the two named above is looked up as a volume command.
    return volume(volumeCommands().value(command), options);
}

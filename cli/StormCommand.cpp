/*
 * Runs the storm command: it reads the return period and the storm shape from the options, checks
 * them, and lets chooseCityFormula pick the city's formula before designStorm builds the
 * hyetograph. Any usage problem stops it with Usage before the catalogue is searched. A storm that
 * cannot be built stops it with NoResult. With a storm, warnings go to stderr, the optional CSV
 * and SWMM files are written, and the description and tab-separated table go to stdout.
 * readStormShape takes an option-name prefix.
 */
#include "cli/StormCommand.h"
#include "cli/Console.h"

#include "cli/CurveCommand.h"
#include "presenter/StormDesign.h"
#include "intensity/StormLimits.h"
#include "common/CalcError.h"
#include "common/NumberText.h"
#include "common/TextFiles.h"

#include <cmath>
#include <cstdio>

namespace {

void out(const QString &s) { printText(stdout, s); }
void err(const QString &s) { printText(stderr, s + QLatin1Char('\n')); }

// Any CalcError from the atomic write becomes one message on stderr and false, so the caller ends
// with NoResult.
bool writeOutput(const QString &path, const QByteArray &bytes)
{
    try {
        writeFileAtomically(path, bytes);
        printLinkNote(path);
        return true;
    } catch (const CalcError &e) {
        err(cannotWrite(path, e.message()));
        return false;
    }
}

// A whole number of minutes, as the option's text gives it; false for anything else.
bool readMinutes(const QMap<QString, QString> &options, const QString &name, int &minutes)
{
    // An absent option leaves the caller's default in `minutes` and counts as valid.
    if (!options.contains(name))
        return true;
    double value = 0;
    // "7.5" fails the floor test, "0" fails the lower bound and "15" gives 15; the upper bound
    // keeps the int conversion in range.
    if (!parseNumber(options.value(name), value) || value != std::floor(value) || value < 1 || value > 1e6) {
        err(QStringLiteral("--%1 应为分钟数（正整数），而不是“%2”").arg(name, options.value(name)));
        return false;
    }
    minutes = int(value);
    return true;
}

} // namespace

bool readStormShape(const QMap<QString, QString> &options, const QString &prefix, StormShape &shape)
{
    if (!readMinutes(options, prefix + QStringLiteral("duration"), shape.duration) ||
        !readMinutes(options, prefix + QStringLiteral("step"), shape.step))
        return false;
    // With an empty prefix the option is "r"; when it is absent, shape.peakRatio keeps its
    // default.
    const QString r = prefix + QStringLiteral("r");
    if (options.contains(r) && !parseNumber(options.value(r), shape.peakRatio)) {
        err(QStringLiteral("--%1 应为雨峰位置系数的数值，如 0.4").arg(r));
        return false;
    }
    // a wrong shape is a wrong command line, told before the catalogue is searched
    if (const QString problem = stormShapeProblem(shape); !problem.isEmpty()) {
        err(problem);
        return false;
    }
    return true;
}

ExitCode runStormCommand(CalculatorPresenter &presenter, const QStringList &messages,
                         const QMap<QString, QString> &options)
{
    // Without --P the return period is 5 years.
    double returnPeriod = 5;
    if (options.contains(QStringLiteral("P")) && !parseNumber(options.value(QStringLiteral("P")), returnPeriod)) {
        err(QStringLiteral("--P 应为重现期（年）的数值"));
        return ExitCode::Usage;
    }
    StormShape shape;
    if (!readStormShape(options, QString(), shape))
        return ExitCode::Usage;
    if (const QString problem = returnPeriodProblem(returnPeriod); !problem.isEmpty()) {
        err(QStringLiteral("--P ") + problem);
        return ExitCode::Usage;
    }
    // Any non-Ok code from choosing the city's formula is passed on unchanged.
    if (const ExitCode chosen = chooseCityFormula(presenter, messages, options); chosen != ExitCode::Ok)
        return chosen;

    const StormOutcome outcome = designStorm(presenter, returnPeriod, shape);
    if (!outcome.storm) {
        err(outcome.problem);
        return ExitCode::NoResult;
    }
    // Warnings go to stderr and leave the exit code at Ok.
    for (const QString &warning : outcome.warnings)
        err(warning);
    const Hyetograph &storm = *outcome.storm;
    // the files first: a script that reads the table may rely on them being complete
    if (options.contains(QStringLiteral("csv")) &&
        !writeOutput(options.value(QStringLiteral("csv")), stormCsvFile(storm)))
        return ExitCode::NoResult;
    if (options.contains(QStringLiteral("swmm")) &&
        !writeOutput(options.value(QStringLiteral("swmm")), stormSwmmFile(storm)))
        return ExitCode::NoResult;
    // The description lines are followed by one blank line, then the table with tab-separated
    // columns.
    out(stormDescription(outcome, returnPeriod).join(QLatin1Char('\n')) + QStringLiteral("\n\n"));
    out(hyetographTable(storm, QLatin1Char('\t'), QStringLiteral("\n")));
    return ExitCode::Ok;
}

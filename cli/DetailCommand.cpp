/*
 * Runs the `detail` command. Every option combination is checked first, and a wrong one returns
 * Usage before anything is loaded or computed. The presenter is then set to outdoor detailed mode,
 * and a DetailedLine bound to it and the view reads the file. After that come the province and
 * city, the branch and the coordinates. Calculations are resumed and the initial run or the
 * recalculation is made. The table goes to stdout; the presenter's collected messages go to stderr
 * from the index `seen` on, so each is told once. Save, dynamic check, workbook, PDF, SWMM model
 * and DXF follow in that order, each ending with NoResult at its first failure.
 */
#include "cli/DetailCommand.h"
#include "cli/ArgumentRules.h"
#include "cli/Console.h"

#include "presenter/CalculatorPresenter.h"
#include "presenter/DetailedLine.h"
#include "cli/PlaceNames.h"
#include "cli/StormCommand.h"
#include "presenter/SwmmModelFile.h"
#include "presenter/DrawingFile.h"
#include "presenter/SwmmRun.h"
#include "common/NumberText.h"
#include "common/CalcError.h"
#include "common/TextFiles.h"
#include "intensity/StormLimits.h"
#include "print/SegmentSheetDocument.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// A dynamic check that runs longer is stopped: the engine hangs or the model is far too large.
constexpr int kCliSwmmTimeLimitMs = 10 * 60 * 1000;

void print(const QString &s) { printText(stdout, s); }
// Every stderr line in this file goes through here, so each message gets its own newline. Flushing
// stdout first keeps both streams in written order when they share a terminal or file.
void printError(const QString &s)
{
    std::fflush(stdout); // after what was printed before it
    printText(stderr, s + QLatin1Char('\n'));
}

// A province or city selection's notes not printed yet, then its problem; true when there was none.
bool reported(const QString &problem, const QStringList &notes, qsizetype &printed)
{
    for (; printed < notes.size(); ++printed)
        printError(notes[printed]);
    if (!problem.isEmpty())
        printError(problem);
    return problem.isEmpty();
}

// A scale's denominator as typed: a whole number in range, or a message and false.
bool readScale(const QMap<QString, QString> &named, const char *option, const QString &name, int &denominator)
{
    const QString key = QString::fromLatin1(option);
    if (!named.contains(key))
        return true;
    bool ok = false;
    const QString text = named.value(key).trimmed();
    // Only a whole number parses here: "1000.5", "1:500" or an empty value fails and the raw text
    // is quoted in the message.
    denominator = text.toInt(&ok);
    if (!ok) {
        printError(QStringLiteral("--%1 应为整数：“%2”").arg(key, text));
        return false;
    }
    // The range rule lives in drawingScaleProblem; `name` is the label its message uses.
    if (const QString problem = drawingScaleProblem(name, denominator); !problem.isEmpty()) {
        printError(problem);
        return false;
    }
    return true;
}

// The drawing options of the command line: the usage rules, then the scales.
bool readDrawingRequest(const QMap<QString, QString> &named, DrawingRequest &request)
{
    const bool dxf = named.contains(QStringLiteral("dxf"));
    // Any of these four options without --dxf is refused before the branch/all-branches conflict
    // is looked at. A lone --branch therefore gets the --dxf message first.
    for (const char *option : {"branch", "all-branches", "horizontal-scale", "vertical-scale"})
        if (!dxf && named.contains(QString::fromLatin1(option))) {
            printError(QStringLiteral("--%1 只与 --dxf 一起使用").arg(QString::fromLatin1(option)));
            return false;
        }
    if (named.contains(QStringLiteral("branch")) && named.contains(QStringLiteral("all-branches"))) {
        printError(QStringLiteral("--branch 与 --all-branches 只能给出一个"));
        return false;
    }
    // The branch index cannot be set here: segment names are known only after the data file is
    // read, so runDetailCommand resolves it later.
    request.allBranches = named.contains(QStringLiteral("all-branches"));
    return readScale(named, "horizontal-scale", QStringLiteral("横向比例"), request.horizontalScale) &&
           readScale(named, "vertical-scale", QStringLiteral("竖向比例"), request.verticalScale);
}

// Messages shown since `from`, one per line.
void printMessages(const QStringList &messages, qsizetype from)
{
    for (qsizetype i = from; i < messages.size(); ++i)
        printError(messages[i]);
}

} // namespace

// Returns Usage for a wrong command line, NoResult when loading, running or any requested output
// fails, DesignChecksFailed when a design rule is broken, and otherwise Ok.
ExitCode runDetailCommand(CalculatorPresenter &c, CalculatorView &view, const QStringList &messages,
                          const QStringList &positional, const QMap<QString, QString> &named)
{
    if (named.contains(QStringLiteral("city")) && !named.contains(QStringLiteral("province"))) {
        printError(QStringLiteral("给出 --city 时须同时给出 --province"));
        return ExitCode::Usage;
    }
    const bool swmm = named.contains(QStringLiteral("swmm"));
    const bool swmmCheck = named.contains(QStringLiteral("swmm-check"));
    // The storm starts as kSwmmStorm, and readStormShape overrides only the storm- options given.
    // A malformed value is therefore reported even when --swmm is absent, before the check below.
    StormShape storm = kSwmmStorm;
    if (!readStormShape(named, QStringLiteral("storm-"), storm))
        return ExitCode::Usage;
    for (const char *option : {"storm-r", "storm-duration", "storm-step"})
        if (!swmm && !swmmCheck && named.contains(QString::fromLatin1(option))) {
            printError(QStringLiteral("--%1 只与 --swmm 或 --swmm-check 一起使用").arg(QString::fromLatin1(option)));
            return ExitCode::Usage;
        }
    DrawingRequest drawing;
    if (!readDrawingRequest(named, drawing))
        return ExitCode::Usage;
    // This stays empty without --storm-P. The dynamic check then gets no return period and a
    // ponded area of 0.
    std::optional<double> checkPeriod;
    if (named.contains(QStringLiteral("storm-P"))) {
        double p = 0;
        if (!swmmCheck) {
            printError(QStringLiteral("--storm-P 只与 --swmm-check 一起使用"));
            return ExitCode::Usage;
        }
        // Written as !(p > 0) so that zero, negatives and any NaN all fail the same test.
        if (!parseNumber(named.value(QStringLiteral("storm-P")), p) || !(p > 0)) {
            printError(QStringLiteral("--storm-P 应为大于 0 的重现期（年）"));
            return ExitCode::Usage;
        }
        // A positive value can still lie outside the range returnPeriodProblem accepts; its
        // message is prefixed with the option name.
        if (const QString problem = returnPeriodProblem(p); !problem.isEmpty()) {
            printError(QStringLiteral("--storm-P：") + problem);
            return ExitCode::Usage;
        }
        checkPeriod = p;
    }
    // the heading goes on the sheet's paper and workbook only
    const bool sheetWritten = named.contains(QStringLiteral("pdf")) || named.contains(QStringLiteral("xlsx"));
    for (const QString &name : headingOptionNames())
        if (named.contains(name) && !sheetWritten) {
            printError(QStringLiteral("--%1 只与 --pdf 或 --xlsx 一起使用").arg(name));
            return ExitCode::Usage;
        }
    const ProjectHeading heading = headingFromOptions(named);
    // `messages` is the presenter's growing list. Entries before this index came before this
    // command, and only entries from `seen` on are printed below.
    qsizetype seen = messages.size();
    // Mode and heading are set before the DetailedLine is built and reads the file, so the load
    // happens in detailed mode.
    c.setMode(CalcMode::OutdoorDetailed);
    c.setProjectHeading(heading);
    DetailedLine line(c, &view);
    // the file's city, unless the command line names the one to compute with
    const bool cityGiven = named.contains(QStringLiteral("province"));
    // With --province the file need not name a city, since the command line supplies it. A failed
    // read prints what the presenter reported and stops before any selection.
    if (!line.readData(positional[1], cityGiven ? FileCity::GivenElsewhere : FileCity::Required)) {
        printMessages(messages, seen);
        return ExitCode::NoResult;
    }
    // The selection comes after the file is read, so the command line's city replaces the file's.
    // Each step returns Usage at its first problem, with pending notes printed first.
    if (named.contains(QStringLiteral("province"))) {
        QStringList notes;
        qsizetype printed = 0;
        if (!reported(selectProvince(c, named.value(QStringLiteral("province")), notes), notes, printed))
            return ExitCode::Usage;
        // a province without --city takes its first city, as the box does
        if (named.contains(QStringLiteral("city")) &&
            !reported(selectCity(c, named.value(QStringLiteral("city")), notes), notes, printed))
            return ExitCode::Usage;
    }
    if (named.contains(QStringLiteral("branch"))) {
        const QString branch = named.value(QStringLiteral("branch"));
        // A negative index means no segment bears that name.
        drawing.branch = segmentNamed(line.segments(), branch);
        if (drawing.branch < 0) {
            printError(QStringLiteral("没有管段“%1”").arg(branch));
            return ExitCode::Usage;
        }
    }
    if (named.contains(QStringLiteral("coordinates"))) {
        const bool taken = line.importCoordinates(named.value(QStringLiteral("coordinates")));
        // the summary (or the fault) is told once, before the table
        printMessages(messages, seen);
        // `seen` moves past the coordinates summary so that later failures do not repeat it.
        seen = messages.size();
        if (!taken)
            return ExitCode::NoResult;
    }
    // Calculations are resumed only once mode, data, city and coordinates are all in place, so the
    // run sees the final inputs.
    c.resumeCalculations();
    if (named.contains(QStringLiteral("initial")))
        line.runInitial();
    else
        line.runRecalculation();

    // a sheet without nodes or profile prints as it always did
    print(line.sheetHeaders().join(QLatin1Char('\t')) + QLatin1Char('\n'));
    for (const QStringList &cells : line.sheetRows())
        print(cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    print(QStringLiteral("管(沟)总长度：%1 m\n").arg(line.totalLengthText()));
    print(QStringLiteral("区域总面积：%1 ha\n").arg(line.totalAreaText()));
    if (line.usesNetwork()) {
        print(networkHeading(line.networkOptions()) + QLatin1Char('\n'));
        for (const QString &note : line.profileNotes())
            print(note + QLatin1Char('\n'));
    }
    // A run that stopped still prints its partial table above, but nothing is saved or exported.
    if (!line.lastStop().isEmpty()) {
        printMessages(messages, seen);
        return ExitCode::NoResult;
    }
    if (named.contains(QStringLiteral("save")) && !line.saveData(named.value(QStringLiteral("save")))) {
        printMessages(messages, seen);
        return ExitCode::NoResult;
    }
    // The engine is looked up with an empty argument. When the duration is not given, it is
    // derived from the computed line.
    if (swmmCheck) {
        const SwmmEngine engine = findSwmmEngine(QString());
        if (!engine.problem.isEmpty()) {
            printError(engine.problem);
            return ExitCode::NoResult;
        }
        DynamicCheckRequest request;
        request.shape = storm;
        if (!named.contains(QStringLiteral("storm-duration")))
            request.shape.duration = checkStormDuration(line, storm);
        request.returnPeriod = checkPeriod;
        // A ponded area is passed only together with a return period, and is 0 otherwise.
        request.pondedArea = checkPeriod ? kDefaultPondedArea : 0;
        request.engine = engine.path;
        request.timeLimitMs = kCliSwmmTimeLimitMs;
        // Warnings are printed even when the check then fails with a problem.
        const DynamicCheckOutcome outcome = runDynamicCheck(line, c, c.pipeCatalogue(), request);
        for (const QString &warning : outcome.warnings)
            printError(warning);
        if (!outcome.problem.isEmpty()) {
            printError(outcome.problem);
            return ExitCode::NoResult;
        }
        print(outcome.heading + QLatin1Char('\n'));
        print(dynamicCheckHeaders().join(QLatin1Char('\t')) + QLatin1Char('\n'));
        for (const QStringList &cells : dynamicCheckRows(outcome))
            print(cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
        for (const QString &note : outcome.check.notes)
            print(note + QLatin1Char('\n'));
        // Capacity classes are worked out from the segments and the check's periods. The resulting
        // lines are both printed and placed in the check sheet.
        const QStringList classLines =
            capacityClassLines(capacityClasses(line.segments(), outcome.periods), line.segments(), outcome.periods);
        for (const QString &note : classLines)
            print(note + QLatin1Char('\n'));
        // The check runs before the workbook and PDF outputs, so the sheet set here can go into
        // those outputs.
        line.setCheckSheet(dynamicCheckSheet(outcome, classLines));
    }
    if (named.contains(QStringLiteral("xlsx")) && !line.exportWorkbook(named.value(QStringLiteral("xlsx")))) {
        printMessages(messages, seen);
        return ExitCode::NoResult;
    }
    if (named.contains(QStringLiteral("pdf"))) {
        const QString path = named.value(QStringLiteral("pdf"));
        QString error;
        // Write failures are reported through cannotWrite with the path and the writer's error
        // text.
        if (!SegmentSheetDocument(segmentSheetOf(line)).writePdf(path, &error)) {
            printError(cannotWrite(path, error));
            return ExitCode::NoResult;
        }
        printLinkNote(path);
    }
    if (swmm) {
        const SwmmFileOutcome model = swmmModelFile(line, c, c.pipeCatalogue(), storm);
        for (const QString &warning : model.warnings)
            printError(warning);
        if (!model.problem.isEmpty()) {
            printError(model.problem);
            return ExitCode::NoResult;
        }
        const QString path = named.value(QStringLiteral("swmm"));
        try {
            // writeFileAtomically signals failure with a CalcError, caught here and reported with
            // its path.
            writeFileAtomically(path, model.file);
        } catch (const CalcError &e) {
            printError(cannotWrite(path, e.message()));
            return ExitCode::NoResult;
        }
        printLinkNote(path);
    }
    if (named.contains(QStringLiteral("dxf"))) {
        // The drawing's notes are printed even when it then fails with a problem.
        const NetworkDrawing dxf = drawingOf(line, drawing);
        for (const QString &note : dxf.notes)
            printError(note);
        if (!dxf.problem.isEmpty()) {
            printError(dxf.problem);
            return ExitCode::NoResult;
        }
        const QString path = named.value(QStringLiteral("dxf"));
        try {
            writeFileAtomically(path, dxf.file);
        } catch (const CalcError &e) {
            printError(cannotWrite(path, e.message()));
            return ExitCode::NoResult;
        }
        printLinkNote(path);
    }
    // Every check line goes to stderr. Only checks whose rule isDesignRule counts turn the exit
    // code into DesignChecksFailed.
    const QStringList checks = checkLines(line.checks());
    for (const QString &check : checks)
        printError(check);
    // lengths the plan contradicts are listed, but the design holds
    const bool failing = std::any_of(line.checks().begin(), line.checks().end(),
                                     [](const SegmentCheck &c) { return isDesignRule(c.rule); });
    return failing ? ExitCode::DesignChecksFailed : ExitCode::Ok;
}

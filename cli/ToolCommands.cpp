/*
 * Runs the pipe-tool and ditch-tool commands. Each checks its options, builds a request from the
 * option texts, and hands it to the pipe or ditch tool. A result line goes to stdout. Mistakes on
 * the command line end with Usage before any calculation. A refused input or a failed search ends
 * with NoResult.
 */
#include "cli/ToolCommands.h"
#include "cli/Console.h"

#include "presenter/CalculatorPresenter.h"
#include "common/NumberText.h"
#include "design/DesignWarnings.h"
#include "drainage/DitchKinds.h"
#include "drainage/DitchTool.h"
#include "drainage/PipeTool.h"

#include <QStringList>

#include <cstdio>

namespace {

// runToolCommand sends every command that is not pipe-tool to ditchTool, so isToolCommand must
// accept a command before it is run.
const QString kPipeTool = QStringLiteral("pipe-tool");
const QString kDitchTool = QStringLiteral("ditch-tool");

void printOut(const QString &s) { printText(stdout, s + QLatin1Char('\n')); }
void printErr(const QString &s) { printText(stderr, s + QLatin1Char('\n')); }

// Stops at the first absent name in list order, so only one missing option is reported per run.
bool requireOptions(const QMap<QString, QString> &options, const QStringList &required)
{
    for (const QString &name : required)
        if (!options.contains(name)) {
            printErr(QStringLiteral("缺少 --%1").arg(name));
            return false;
        }
    return true;
}

// Exactly one of two options that choose what is known.
bool exactlyOne(const QMap<QString, QString> &options, const QString &a, const QString &b)
{
    // Equal presence fails both when neither option is given and when both are.
    if (options.contains(a) == options.contains(b)) {
        printErr(QStringLiteral("--%1 与 --%2 须给出其中一个").arg(a, b));
        return false;
    }
    return true;
}

bool readUnit(const QMap<QString, QString> &options, int &unit)
{
    // Without --unit the first listed unit name is used; flowUnitIndex gives a negative index for
    // a name it does not know.
    const QString name = options.value(QStringLiteral("unit"), flowUnitNames().first());
    unit = flowUnitIndex(name);
    if (unit < 0) {
        printErr(QStringLiteral("没有流量单位“%1”（可写 %2）").arg(name, flowUnitNames().join(QStringLiteral("、"))));
        return false;
    }
    return true;
}

ExitCode pipeTool(const CalculatorPresenter &presenter, const QMap<QString, QString> &o)
{
    // --pipe and --flow are required, and exactly one of --slope and --size says what is known.
    if (!requireOptions(o, {"pipe", "flow"}) || !exactlyOne(o, QStringLiteral("slope"), QStringLiteral("size")))
        return ExitCode::Usage;
    // the tool offers the main window's materials without the ditch kinds
    QStringList materials = presenter.state().pipes.items;
    toggleDitchKinds(materials, true);
    const QString name = o.value(QStringLiteral("pipe"));
    if (!materials.contains(name)) {
        printErr(QStringLiteral("没有管材“%1”（yusuan-cli pipes 列出可选的管材）").arg(name));
        return ExitCode::Usage;
    }
    PipeToolRequest request;
    // --inner defaults to "1"; only the exact texts "0" and "1" are accepted, so "true" is
    // refused.
    const QString inner = o.value(QStringLiteral("inner"), QStringLiteral("1"));
    if (inner != QLatin1String("0") && inner != QLatin1String("1")) {
        printErr(QStringLiteral("--inner 只能是 0 或 1：%1").arg(inner));
        return ExitCode::Usage;
    }
    request.byInner = inner == QLatin1String("1");
    if (!readUnit(o, request.flowUnit))
        return ExitCode::Usage;
    request.flowText = o.value(QStringLiteral("flow"));
    // The tool is built before the branch because sizeIndex and sizeItems both come from it.
    const PipeTool tool(presenter.pipeCatalogue(), name);
    request.slopeKnown = o.contains(QStringLiteral("slope"));
    if (request.slopeKnown) {
        request.slopeText = o.value(QStringLiteral("slope"));
    } else {
        double size = 0;
        // A size text that is no number also gets -1 and draws the same list of sizes as an
        // unlisted size.
        request.sizeIndex = parseNumber(o.value(QStringLiteral("size")), size) ? tool.sizeIndex(size) : -1;
        // the window offers only listed sizes; a size it does not list is not silently replaced
        if (request.sizeIndex < 0) {
            printErr(QStringLiteral("%1没有管径 %2，可选：%3")
                         .arg(name, o.value(QStringLiteral("size")), tool.sizeItems().join(QLatin1Char(' '))));
            return ExitCode::Usage;
        }
    }
    const PipeToolResult r = tool.calculate(request);
    // Every outcome other than Result prints its message on stderr and ends with NoResult.
    if (r.outcome != ToolOutcome::Result) {
        printErr(r.message);
        return ExitCode::NoResult;
    }
    printOut(r.resultLine);
    return ExitCode::Ok;
}

ExitCode ditchTool(const QMap<QString, QString> &o)
{
    if (!requireOptions(o, {"kind", "width", "n", "slope"}) ||
        !exactlyOne(o, QStringLiteral("flow"), QStringLiteral("depth")))
        return ExitCode::Usage;
    DitchToolRequest request;
    request.kind = o.value(QStringLiteral("kind"));
    if (!ditchKinds().contains(request.kind)) {
        printErr(QStringLiteral("没有沟型“%1”（可写 %2）").arg(request.kind, ditchKinds().join(QStringLiteral("、"))));
        return ExitCode::Usage;
    }
    request.widthText = o.value(QStringLiteral("width"));
    request.roughnessText = o.value(QStringLiteral("n"));
    request.gradientText = o.value(QStringLiteral("slope"));
    request.gradientIsFraction = true; // as documented; scripts written for it keep their meaning
    // Without --side-slope the request keeps its own default text.
    request.sideSlopeText = o.value(QStringLiteral("side-slope"), request.sideSlopeText);
    // exactlyOne has already ensured that only one of depth and flow is given; the other text is
    // copied as empty.
    request.depthKnown = o.contains(QStringLiteral("depth"));
    request.depthText = o.value(QStringLiteral("depth"));
    request.flowText = o.value(QStringLiteral("flow"));
    if (!readUnit(o, request.flowUnit))
        return ExitCode::Usage;
    const DitchToolResult r = runDitchTool(request);
    switch (r.outcome) {
    case ToolOutcome::Result:
        printOut(r.resultLine);
        // beside the result, as the window shows it
        if (const QString tooFast = ditchVelocityTooHigh(r.velocity); !tooFast.isEmpty())
            printErr(QStringLiteral("警告：") + tooFast);
        return ExitCode::Ok;
    case ToolOutcome::InputRefused:
        printErr(r.message);
        return ExitCode::NoResult;
    case ToolOutcome::NotFound:
        // A failed search prints on stdout yet still exits with NoResult.
        printOut(r.resultLine); // the window shows it in its result line
        return ExitCode::NoResult;
    }
    // Reached only for an outcome value outside the three cases above.
    return ExitCode::NoResult;
}

} // namespace

bool isToolCommand(const QString &command) { return command == kPipeTool || command == kDitchTool; }

ExitCode runToolCommand(const CalculatorPresenter &presenter, const QString &command,
                        const QMap<QString, QString> &options)
{
    // Only pipe-tool is tested here, so any other command is treated as ditch-tool.
    return command == kPipeTool ? pipeTool(presenter, options) : ditchTool(options);
}

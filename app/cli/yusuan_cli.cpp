// yusuan-cli: the calculator's catalogue and calculations without a window, on the same core.
#include "app/Calculator.h"
#include "app/cli/CurveCommand.h"
#include "app/cli/ArgumentRules.h"
#include "app/cli/DetailCommand.h"
#include "app/cli/ReportPdf.h"
#include "app/cli/ToolCommands.h"
#include "app/font/ReportFont.h"
#include "catalogue/InitialLetters.h"
#include "common/CalcError.h"
#include "common/NumberText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Both helpers write UTF-8; out writes the text as is, while err adds a newline.
void out(const QString &s) { std::fputs(s.toUtf8().constData(), stdout); }
void err(const QString &s) { std::fputs((s + QLatin1Char('\n')).toUtf8().constData(), stderr); }

// A view that keeps every message and balloon text instead of showing it. failed is set by an
// error message or by any balloon, and commands read it after recalculating to return 3. Report
// text widths come from ReportWidths, so padding in the report matches the window.
class CliView : public CalculatorView {
public:
    void showMessage(const QString &text, const QString &, MessageIcon icon) override
    {
        messages << text;
        if (icon == MessageIcon::Error)
            failed = true;
    }
    void showBalloon(InputBox, const QString &text) override
    {
        messages << text;
        failed = true;
    }
    int reportTextWidth(const QString &text) override { return m_widths.width(text); }

    QStringList messages;
    bool failed = false;

private:
    ReportWidths m_widths;
};

const char *kUsage =
    "usage: yusuan-cli [--program-folder DIR] COMMAND\n"
    "  provinces                    the provinces, in the order of the province box\n"
    "  cities PROVINCE              the cities of a province\n"
    "  formulas PROVINCE CITY       the notice line and the formula list of a city\n"
    "  initials TEXT                the pinyin initials of a text\n"
    "  pipes                        the material list of roof mode\n"
    "  calc --mode 1|2|3 --province P --city C [--formula K] [--P v --t v --F v --psi v --n v --k v\n"
    "       --slope v --suspended-slope v --pipe NAME --inner 0|1 --ditch-width v --ditch-n v\n"
    "       --side-slope v --main-only 0|1] [--pdf OUT]   the calculation report (and its A4 PDF)\n"
    "  intensity --province P --city C [--formula K] --P v --t v   q (L/s·ha), i (mm/min), i (mm/h)\n"
    "  curve --province P --city C [--formula K] [--P list] [--t list] [--unit L/s·ha|mm/min|mm/h]\n"
    "                               the intensity-duration table (lists: 1,2,5 or 5-180)\n"
    "  sweep                        every formula of every city over P 1…50 and t 1…120\n"
    "  pipe-tool --pipe NAME --flow V [--unit L/s|m3/s|m3/h] [--inner 0|1] (--slope V | --size V)\n"
    "                               rain-pipe tool: the size for a slope (‰), or the slope for a size\n"
    "  ditch-tool --kind NAME --width V --n V --slope V [--side-slope V] (--flow V [--unit U] | --depth V)\n"
    "                               ditch tool: the depth for a flow, or the flow for a depth\n"
    "  detail FILE [--initial] [--province P [--city C]] [--save OUT] [--xlsx OUT]\n"
    "                               detailed line: loads FILE, 复算 (初算 with --initial), the table\n";

struct Options {
    QStringList positional;
    QMap<QString, QString> named;
};

// args[0] is the program path and is skipped. Every "--name" except --initial takes the next word
// as its value, even one starting with "--", so "--city --pdf" sets city to "--pdf". A repeated
// option keeps its last value.
bool parseArgs(const QStringList &args, Options &o, QString &error)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        // --initial is stored as "1", so later code only has to check that the key is present.
        if (a == QLatin1String("--initial")) { // the one option without a value
            o.named[a.mid(2)] = QStringLiteral("1");
            continue;
        }
        if (a.startsWith(QStringLiteral("--"))) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("option %1 needs a value").arg(a);
                return false;
            }
            // ++i uses up the value word so it is not read again as an option or a positional
            // word.
            o.named[a.mid(2)] = args[++i];
        } else {
            o.positional << a;
        }
    }
    return true;
}

// A calculator over the catalogue and the program folder's custom files, with its settings in a
// temporary folder that vanishes with it. Calculations stay suspended until a command resumes them.
class Session {
public:
    // Members are built in declaration order, so view exists before calculator receives its
    // pointer, and userDir exists before open passes its path.
    Session() : calculator(&view) {}
    bool open(const QString &programFolder)
    {
        // If the temporary folder cannot be made, open fails without a message and run returns 3.
        if (!userDir.isValid())
            return false;
        calculator.initialise(programFolder, userDir.path());
        const bool loaded = calculator.loadCatalogue();
        // a damaged custom file would change the results unseen: a script hears of it and stops
        if (!view.messages.isEmpty())
            err(view.messages.join(QLatin1Char('\n')));
        if (!loaded)
            err(QStringLiteral("the catalogue cannot be opened"));
        // Succeeds only with the catalogue loaded and no messages at all, warnings included.
        return loaded && view.messages.isEmpty();
    }
    // The body runs before any member is destroyed, so shutdown still has the view and the
    // temporary folder.
    ~Session() { calculator.shutdown(); }

    // Looks up the name in the province box as it stands; exact match, case included.
    bool selectProvince(const QString &name)
    {
        const int i = int(calculator.state().province.items.indexOf(name));
        if (i < 0) {
            err(QStringLiteral("unknown province: %1").arg(name));
            return false;
        }
        calculator.selectProvince(i);
        return true;
    }
    // Uses the city box as filled by the last province selection, so selectProvince must come
    // first.
    bool selectCity(const QString &name)
    {
        const int i = int(calculator.state().city.items.indexOf(name));
        if (i < 0) {
            err(QStringLiteral("unknown city: %1").arg(name));
            return false;
        }
        calculator.selectCity(i);
        return true;
    }

    CliView view;
    QTemporaryDir userDir;
    Calculator calculator;
};

// QMap orders by key, so setInput is called in key order, not in the order written here: "F", "P"
// and the other uppercase keys come before "k", "n" and the rest of the lowercase keys.
const QMap<QString, InputBox> &boxOptions()
{
    static const QMap<QString, InputBox> m = {
        {QStringLiteral("P"), InputBox::ReturnPeriod},      {QStringLiteral("t"), InputBox::StormTime},
        {QStringLiteral("F"), InputBox::Area},              {QStringLiteral("psi"), InputBox::RunoffCoefficient},
        {QStringLiteral("n"), InputBox::PipeCount},         {QStringLiteral("k"), InputBox::FlowFactor},
        {QStringLiteral("slope"), InputBox::Slope},         {QStringLiteral("suspended-slope"), InputBox::SuspendedSlope},
        {QStringLiteral("ditch-width"), InputBox::DitchWidth}, {QStringLiteral("ditch-n"), InputBox::DitchRoughness},
        {QStringLiteral("side-slope"), InputBox::SideSlope},
    };
    return m;
}

// Sets up a calculation as the window would: mode, options, province, city, formula, inputs.
int prepareCalc(Session &s, const Options &o, int mode)
{
    // Shared by calc and intensity; the list also holds --program-folder and --pdf, which are read
    // elsewhere.
    static const QStringList known = {"mode", "province", "city", "formula", "pipe", "inner", "main-only",
                                      "P", "t", "F", "psi", "n", "k", "slope", "suspended-slope",
                                      "ditch-width", "ditch-n", "side-slope", "program-folder", "pdf"};
    for (auto it = o.named.begin(); it != o.named.end(); ++it)
        if (!known.contains(it.key())) {
            err(QStringLiteral("unknown option: --%1").arg(it.key()));
            return 2;
        }
    if (!o.named.contains(QStringLiteral("province")) || !o.named.contains(QStringLiteral("city"))) {
        err(QStringLiteral("--province and --city are required"));
        return 2;
    }
    Calculator &c = s.calculator;
    // calc passes 1 to 3 after checking --mode; intensity always passes 1.
    c.setMode(CalcMode(mode));
    // Unlike the cities and formulas commands, an absent --main-only leaves the preset as it is.
    if (o.named.contains(QStringLiteral("main-only")))
        c.presetMainFormulaOnly(o.named.value(QStringLiteral("main-only")) == QLatin1String("1"));
    if (o.named.contains(QStringLiteral("inner")))
        c.setByInnerDiameter(o.named.value(QStringLiteral("inner")) == QLatin1String("1"));
    // The pipe name is looked up in the material box for the mode just set.
    if (o.named.contains(QStringLiteral("pipe"))) {
        const int i = int(c.state().pipes.items.indexOf(o.named.value(QStringLiteral("pipe"))));
        if (i < 0) {
            err(QStringLiteral("unknown pipe material: %1").arg(o.named.value(QStringLiteral("pipe"))));
            return 2;
        }
        c.selectPipe(i);
    }
    // Short-circuit: the city is not looked up when the province fails.
    if (!s.selectProvince(o.named.value(QStringLiteral("province"))) || !s.selectCity(o.named.value(QStringLiteral("city"))))
        return 2;
    // Any message raised by the selections stops with 3 before inputs are set.
    if (!s.view.messages.isEmpty()) {
        err(s.view.messages.join(QLatin1Char('\n')));
        return 3;
    }
    const QString k = o.named.value(QStringLiteral("formula"), QStringLiteral("0"));
    bool ok = false;
    const int index = k.toInt(&ok);
    if (!ok || index < 0 || index >= c.state().formulas.items.size()) {
        err(QStringLiteral("unknown formula index: %1").arg(k));
        return 2;
    }
    c.selectFormula(index);
    // Option text goes to setInput unchanged, as if typed into the box.
    for (auto it = boxOptions().begin(); it != boxOptions().end(); ++it)
        if (o.named.contains(it.key()))
            c.setInput(it.value(), o.named.value(it.key()));
    // One recalculation after everything is set; while suspended, the steps above compute nothing.
    c.resumeCalculations();
    c.recalculate();
    // The partial report still goes to stdout and the collected messages to stderr.
    if (s.view.failed) {
        out(c.state().report);
        err(s.view.messages.join(QLatin1Char('\n')));
        return 3;
    }
    return 0;
}

int run(const Options &o)
{
    // With no positional words the command is empty, and the usage text is printed below.
    const QString command = o.positional.value(0);
    // Without --program-folder the executable's own folder is used.
    const QString folder = o.named.value(QStringLiteral("program-folder"),
                                         QCoreApplication::applicationDirPath());
    if (const QString problem = argumentProblem(command, o.positional, o.named); !problem.isEmpty()) {
        err(problem);
        return 2;
    }
    // initials needs no catalogue, so it runs before any session is opened.
    if (command == QLatin1String("initials")) {
        out(initialLetters(o.positional[1]) + QLatin1Char('\n'));
        return 0;
    }
    static const QStringList commands = {"provinces", "cities", "formulas", "pipes", "calc", "intensity", "sweep",
                                         "detail", "curve"};
    // Only known commands open a session; an empty or unknown command prints the usage and returns
    // 2.
    if (!commands.contains(command) && !isToolCommand(command)) {
        err(command.isEmpty() ? QString::fromUtf8(kUsage) : QStringLiteral("unknown command: %1\n%2").arg(command, QString::fromUtf8(kUsage)));
        return 2;
    }
    Session s;
    if (!s.open(folder))
        return 3;
    Calculator &c = s.calculator;
    if (isToolCommand(command))
        return runToolCommand(c, command, o.named);
    if (command == QLatin1String("curve"))
        return runCurveCommand(c, s.view.messages, o.named);
    if (command == QLatin1String("detail"))
        return runDetailCommand(c, s.view, s.view.messages, o.positional, o.named);
    if (command == QLatin1String("provinces")) {
        for (const QString &p : c.provinceNames())
            out(p + QLatin1Char('\n'));
        return 0;
    }
    if (command == QLatin1String("cities") || command == QLatin1String("formulas")) {
        // The count is also checked by argumentProblem; here it picks between listing cities and
        // listing formulas.
        const int need = command == QLatin1String("cities") ? 2 : 3;
        if (o.positional.size() != need) {
            err(QString::fromUtf8(kUsage));
            return 2;
        }
        // Unlike calc, an absent --main-only here sets the preset to off.
        c.presetMainFormulaOnly(o.named.value(QStringLiteral("main-only")) == QLatin1String("1"));
        if (!s.selectProvince(o.positional[1]))
            return 2;
        if (need == 2) {
            for (const QString &city : c.cityNames())
                out(city + QLatin1Char('\n'));
            return 0;
        }
        if (!s.selectCity(o.positional[2]))
            return 2;
        out(c.state().notice + QLatin1Char('\n'));
        for (const QString &e : c.state().formulas.items)
            out(e + QLatin1Char('\n'));
        return 0;
    }
    if (command == QLatin1String("pipes")) {
        // The material list is read after switching to roof mode, the mode that lists pipes.
        c.setMode(CalcMode::RoofSingle);
        for (const QString &p : c.state().pipes.items)
            out(p + QLatin1Char('\n'));
        return 0;
    }
    if (command == QLatin1String("calc")) {
        const QString m = o.named.value(QStringLiteral("mode"), QStringLiteral("1"));
        if (m != QLatin1String("1") && m != QLatin1String("2") && m != QLatin1String("3")) {
            err(QStringLiteral("--mode must be 1, 2 or 3"));
            return 2;
        }
        int rc = prepareCalc(s, o, m.toInt());
        // A successful run without a computed intensity is still a failure; stderr gets the last
        // report or a fixed message when it is empty.
        if (rc == 0 && !c.state().intensityComputed) {
            // a report without an intensity sizes nothing: a script must not take it for a result
            err(c.lastReport().isEmpty() ? QStringLiteral("没有对应的公式") : c.lastReport().trimmed());
            rc = 3;
        }
        // The report reaches stdout only when rc stays 0, so a failed check prints nothing there.
        if (rc == 0)
            out(c.state().report);
        if (rc == 0 && o.named.contains(QStringLiteral("pdf")))
            return writeReportPdf(c, o.named.value(QStringLiteral("pdf")));
        return rc;
    }
    if (command == QLatin1String("intensity")) {
        const int rc = prepareCalc(s, o, 1);
        if (rc != 0)
            return rc;
        // Same rule as calc: no intensity means exit 3, with the reason on stderr.
        if (!c.state().intensityComputed) {
            err(c.lastReport().isEmpty() ? QStringLiteral("没有对应的公式") : c.lastReport().trimmed());
            return 3;
        }
        const Intensity &q = c.record().intensity;
        out(generalNumberText(q.lsha) + QLatin1Char('\n'));
        out(generalNumberText(q.mmMin) + QLatin1Char('\n'));
        out(generalNumberText(q.mmH) + QLatin1Char('\n'));
        return 0;
    }
    // sweep
    c.setMode(CalcMode::RoofSingle);
    // Every other command has returned by now, so only sweep reaches here.
    c.resumeCalculations();
    const auto result = c.runFullTest();
    if (!result.errors.isEmpty())
        out(result.errors.mid(2) + QStringLiteral("\r\n"));
    // Exits 0 even when errors are counted; the counts are on the last line.
    out(QStringLiteral("%1 calculations, %2 errors\n").arg(result.calculations).arg(result.errorCount));
    return 0;
}

// Qt's own notices (platform, runtime folder) are no part of the tool's output.
void quietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    // Debug, info and warning notices are dropped; only critical and fatal ones reach stderr.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        err(msg);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QGuiApplication is built, since the application reads it then; fonts and metrics
    // work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen"); // measures text in the window font, shows nothing
    qInstallMessageHandler(quietQtMessages);
    QGuiApplication app(argc, argv);
    Options o;
    QString error;
    if (!parseArgs(app.arguments(), o, error)) {
        err(error);
        return 2;
    }
    // A CalcError thrown inside run unwinds the Session, whose destructor calls shutdown before
    // the message is printed.
    try {
        return run(o);
    } catch (const CalcError &e) {
        // the session has closed its catalogue copy and temporary folder on the way out
        err(QStringLiteral("出错：") + e.message());
        return 3;
    }
}

// yusuan-cli: the catalogue and calculations without a window, on the same core.
#include "presenter/CalculatorPresenter.h"
#include "presenter/UserFolders.h"
#include "cli/CurveCommand.h"
#include "cli/FitCommand.h"
#include "cli/ImportCommand.h"
#include "cli/StormCommand.h"
#include "cli/ArgumentRules.h"
#include "cli/CommandHelp.h"
#include "cli/CommandLineWords.h"
#include "cli/Console.h"
#include "cli/DetailCommand.h"
#include "cli/ExitCode.h"
#include "cli/PlaceNames.h"
#include "cli/ReportPdf.h"
#include "cli/SpongeCommands.h"
#include "cli/ToolCommands.h"
#include "font/ReportFont.h"
#include "catalogue/InitialLetters.h"
#include "common/CalcError.h"
#include "common/FileErrors.h"
#include "common/NumberText.h"
#include "common/TextFiles.h"
#include "drainage/DitchKinds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

void out(const QString &s) { printText(stdout, s); }
void err(const QString &s) { printText(stderr, s + QLatin1Char('\n')); }

class CliView : public CalculatorView {
public:
    void showMessage(const QString &text, const QString &, MessageIcon icon) override
    {
        messages << text;
        if (icon == MessageIcon::Error)
            failed = true;
    }
    void showCalculationError(const QString &text) override
    {
        calculationError = text;
        showMessage(text, QString(), MessageIcon::Error);
    }
    void showBalloon(InputBox, const QString &text) override
    {
        messages << text;
        failed = true;
    }
    int reportTextWidth(const QString &text) override { return m_widths.width(text); }
    void showFileNote(const QString &text) override { err(text); }

    QStringList messages;
    QString calculationError; // also the report's last line; stderr says it once
    bool failed = false;

private:
    ReportWidths m_widths;
};

struct Options {
    QStringList positional;
    QMap<QString, QString> named;
    bool help = false;    // --help or -h anywhere
    bool version = false; // --version anywhere
};

bool isHelpOption(const QString &a) { return a == QLatin1String("--help") || a == QLatin1String("-h"); }
bool isVersionOption(const QString &a) { return a == QLatin1String("--version"); }
// Whether the option `a` takes no value. Options are per command: `--save` is a flag of fit and names a
// file in detail. Before the command is known (options written ahead of any command), an option is a
// flag only when every command that has it takes it so.
bool isFlag(const QString &a, const CommandHelp *command)
{
    if (!a.startsWith(QStringLiteral("--")))
        return false;
    const QString name = a.mid(2);
    // an option the command does not have is read as elsewhere, so that it is refused by its name
    if (command && std::none_of(command->options.begin(), command->options.end(),
                                [&name](const OptionHelp &o) { return o.name == name; }))
        command = nullptr;
    const QList<CommandHelp> all = command ? QList<CommandHelp>{*command} : commandHelps();
    bool flag = false;
    for (const CommandHelp &c : all)
        for (const OptionHelp &option : c.options)
            if (option.name == name) {
                if (option.kind != OptionKind::Flag)
                    return false;
                flag = true;
            }
    return flag;
}

// The command a line names: the first word, not an option, that names a command. Which words are
// the values of options depends on it, so it is found before the line is parsed.
const CommandHelp *namedCommand(const QStringList &args)
{
    for (int i = 1; i < args.size(); ++i) {
        if (args[i].startsWith(QLatin1Char('-')))
            continue;
        if (args[i] == QLatin1String("help"))
            return nullptr;
        if (const CommandHelp *command = findCommand(args[i]))
            return command;
    }
    return nullptr;
}

bool parseArgs(const QStringList &args, Options &o, QString &error)
{
    // asking for help wins over any mistake elsewhere on the line
    o.help = std::any_of(args.begin() + 1, args.end(), isHelpOption);
    o.version = std::any_of(args.begin() + 1, args.end(), isVersionOption);
    const CommandHelp *command = namedCommand(args);
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        if (isHelpOption(a) || isVersionOption(a))
            continue;
        if (isFlag(a, command)) {
            o.named[a.mid(2)] = QStringLiteral("1");
            continue;
        }
        if (a.startsWith(QStringLiteral("--"))) {
            // no value of ours begins with "--": such a word is the next option, this one's value is missing
            if (i + 1 >= args.size() || args[i + 1].startsWith(QStringLiteral("--"))) {
                error = QStringLiteral("选项 %1 缺少取值").arg(a);
                return false;
            }
            o.named[a.mid(2)] = args[++i];
        } else {
            o.positional << a;
        }
    }
    return true;
}

// A presenter over the catalogue and the custom files of the program folder and the user's data
// folder, with its settings in a temporary folder that vanishes with it. Calculations stay
// suspended until a command resumes them.
class Session {
public:
    Session() : presenter(&view) {}
    bool open(const QString &programFolder)
    {
        if (!userDir.isValid())
            return false;
        presenter.initialise(programFolder, UserFolders{userDir.path(), standardUserFolders().data, QString()});
        const bool loaded = presenter.loadCatalogue();
        // As the window: the bad lines or sections of a damaged custom file are skipped and said so,
        // and the command goes on with the rest; what it is told from here on is its own.
        if (!view.messages.isEmpty())
            err(view.messages.join(QLatin1Char('\n')));
        view.messages.clear();
        view.failed = false;
        if (!loaded)
            err(QStringLiteral("无法打开暴雨强度公式数据库"));
        return loaded;
    }
    ~Session() { presenter.shutdown(); }

    // By full name or pinyin initials; says which name initials chose.
    bool selectProvince(const QString &name) { return reported(::selectProvince(presenter, name, notes)); }
    bool selectCity(const QString &name) { return reported(::selectCity(presenter, name, notes)); }

    CliView view;
    QTemporaryDir userDir;
    CalculatorPresenter presenter;

private:
    bool reported(const QString &problem)
    {
        for (; m_printedNotes < notes.size(); ++m_printedNotes)
            err(notes[m_printedNotes]);
        if (!problem.isEmpty())
            err(problem);
        return problem.isEmpty();
    }
    QStringList notes;
    qsizetype m_printedNotes = 0;
};

const QMap<QString, InputBox> &boxOptions()
{
    static const QMap<QString, InputBox> m = {
        {QStringLiteral("P"), InputBox::ReturnPeriod},
        {QStringLiteral("t"), InputBox::StormTime},
        {QStringLiteral("F"), InputBox::Area},
        {QStringLiteral("psi"), InputBox::RunoffCoefficient},
        {QStringLiteral("n"), InputBox::PipeCount},
        {QStringLiteral("k"), InputBox::FlowFactor},
        {QStringLiteral("slope"), InputBox::Slope},
        {QStringLiteral("suspended-slope"), InputBox::SuspendedSlope},
        {QStringLiteral("ditch-width"), InputBox::DitchWidth},
        {QStringLiteral("ditch-n"), InputBox::DitchRoughness},
        {QStringLiteral("side-slope"), InputBox::SideSlope},
    };
    return m;
}

// Sets up a calculation as the window would: mode, options, province, city, formula, inputs.
ExitCode prepareCalc(Session &s, const Options &o, int mode)
{
    if (!o.named.contains(QStringLiteral("province")) || !o.named.contains(QStringLiteral("city"))) {
        err(QStringLiteral("需要 --province 与 --city"));
        return ExitCode::Usage;
    }
    CalculatorPresenter &c = s.presenter;
    c.setMode(CalcMode(mode));
    if (o.named.contains(QStringLiteral("main-only")))
        c.presetMainFormulaOnly(o.named.value(QStringLiteral("main-only")) == QLatin1String("1"));
    if (o.named.contains(QStringLiteral("inner")))
        c.setByInnerDiameter(o.named.value(QStringLiteral("inner")) == QLatin1String("1"));
    if (o.named.contains(QStringLiteral("pipe"))) {
        const int i = int(c.state().pipes.items.indexOf(o.named.value(QStringLiteral("pipe"))));
        if (i < 0) {
            err(QStringLiteral("没有管材“%1”（yusuan-cli pipes 列出屋面计算的管材）")
                    .arg(o.named.value(QStringLiteral("pipe"))));
            return ExitCode::Usage;
        }
        c.selectPipe(i);
    }
    if (!s.selectProvince(o.named.value(QStringLiteral("province"))) ||
        !s.selectCity(o.named.value(QStringLiteral("city"))))
        return ExitCode::Usage;
    if (!s.view.messages.isEmpty()) {
        err(s.view.messages.join(QLatin1Char('\n')));
        return ExitCode::NoResult;
    }
    const QString k = o.named.value(QStringLiteral("formula"), QStringLiteral("0"));
    bool ok = false;
    const int index = k.toInt(&ok);
    if (!ok || index < 0 || index >= c.state().formulas.items.size()) {
        err(formulaIndexProblem(k, int(c.state().formulas.items.size())));
        return ExitCode::Usage;
    }
    c.selectFormula(index);
    c.setProjectHeading(headingFromOptions(o.named));
    for (auto it = boxOptions().begin(); it != boxOptions().end(); ++it)
        if (o.named.contains(it.key()))
            c.setInput(it.value(), o.named.value(it.key()));
    c.resumeCalculations();
    c.recalculate();
    if (s.view.failed) {
        QString report = c.state().report;
        if (const QString last = s.view.calculationError + QStringLiteral("\r\n");
            !s.view.calculationError.isEmpty() && report.endsWith(last))
            report.chop(last.size());
        out(report);
        err(s.view.messages.join(QLatin1Char('\n')));
        return ExitCode::NoResult;
    }
    return ExitCode::Ok;
}

// The runs of the calculation that no size of the material carries, by the report's names; the
// report marks each with "× 雨水流量超出…最大管径排水能力". Empty when every run found a size.
QStringList unsizedRuns(const CalculationRecord &d, CalcMode mode)
{
    const bool roof = mode == CalcMode::RoofSingle || mode == CalcMode::RoofMulti;
    QStringList runs;
    if (mode == CalcMode::RoofMulti && !d.suspendedPipe.sized)
        runs << QStringLiteral("悬吊管");
    if (roof && d.riser.size.trimmed().isEmpty())
        runs << QStringLiteral("立管");
    if (!d.mainPipe.sized)
        runs << (roof                  ? QStringLiteral("排出管")
                 : isDitch(d.material) ? QStringLiteral("沟渠")
                                       : QStringLiteral("管道"));
    return runs;
}

// `help [COMMAND]`, or --help / -h with or without a command: the usage or one command's help.
ExitCode showHelp(const Options &o)
{
    const bool helpCommand = o.positional.value(0) == QLatin1String("help");
    const QString topic = o.positional.value(helpCommand ? 1 : 0);
    if (helpCommand && o.positional.size() > 2) {
        err(QStringLiteral("多余的参数：%1").arg(o.positional[2]));
        return ExitCode::Usage;
    }
    if (topic.isEmpty() || topic == QLatin1String("help")) {
        out(usageText());
        return ExitCode::Ok;
    }
    if (const CommandHelp *command = findCommand(topic)) {
        out(commandHelpText(*command));
        return ExitCode::Ok;
    }
    err(QStringLiteral("未知命令：%1（yusuan-cli help 列出全部命令）").arg(topic));
    return ExitCode::Usage;
}

ExitCode run(const Options &o)
{
    const QString command = o.positional.value(0);
    if (o.help || command == QLatin1String("help"))
        return showHelp(o);
    if (o.version) {
        out(QStringLiteral("yusuan-cli %1\n").arg(QLatin1String(CalculatorPresenter::kProgramVersion)));
        return ExitCode::Ok;
    }
    const QString folder = o.named.value(QStringLiteral("program-folder"), QCoreApplication::applicationDirPath());
    if (const QString problem = argumentProblem(command, o.positional, o.named); !problem.isEmpty()) {
        err(problem);
        return ExitCode::Usage;
    }
    if (command == QLatin1String("fit") && !o.named.contains(QStringLiteral("save")))
        return runFitCommand(o.positional[1], o.named);
    if (command == QLatin1String("initials")) {
        out(initialLetters(o.positional[1]) + QLatin1Char('\n'));
        return ExitCode::Ok;
    }
    if (isSpongeCommand(command))
        return runSpongeCommand(command, o.positional, o.named, folder, standardUserFolders().data);
    if (!findCommand(command)) {
        err(command.isEmpty() ? usageText() : QStringLiteral("未知命令：%1\n%2").arg(command, usageText()));
        return ExitCode::Usage;
    }
    Session s;
    if (!s.open(folder))
        return ExitCode::NoResult;
    CalculatorPresenter &c = s.presenter;
    if (command == QLatin1String("fit"))
        return runFitCommand(o.positional[1], o.named, &c);
    if (command == QLatin1String("formulas-import"))
        return runFormulasImportCommand(c, o.positional[1], o.named);
    if (isToolCommand(command))
        return runToolCommand(c, command, o.named);
    if (command == QLatin1String("curve"))
        return runCurveCommand(c, s.view.messages, o.named);
    if (command == QLatin1String("storm"))
        return runStormCommand(c, s.view.messages, o.named);
    if (command == QLatin1String("detail"))
        return runDetailCommand(c, s.view, s.view.messages, o.positional, o.named);
    if (command == QLatin1String("provinces")) {
        for (const QString &p : c.provinceNames())
            out(p + QLatin1Char('\n'));
        return ExitCode::Ok;
    }
    if (command == QLatin1String("cities") || command == QLatin1String("formulas")) {
        const int need = command == QLatin1String("cities") ? 2 : 3;
        c.presetMainFormulaOnly(o.named.value(QStringLiteral("main-only")) == QLatin1String("1"));
        if (!s.selectProvince(o.positional[1]))
            return ExitCode::Usage;
        if (need == 2) {
            for (const QString &city : c.cityNames())
                out(city + QLatin1Char('\n'));
            return ExitCode::Ok;
        }
        if (!s.selectCity(o.positional[2]))
            return ExitCode::Usage;
        out(c.state().notice + QLatin1Char('\n'));
        for (const QString &e : c.state().formulas.items)
            out(e + QLatin1Char('\n'));
        return ExitCode::Ok;
    }
    if (command == QLatin1String("pipes")) {
        c.setMode(CalcMode::RoofSingle);
        for (const QString &p : c.state().pipes.items)
            out(p + QLatin1Char('\n'));
        return ExitCode::Ok;
    }
    if (command == QLatin1String("calc")) {
        const QString m = o.named.value(QStringLiteral("mode"), QStringLiteral("1"));
        if (m != QLatin1String("1") && m != QLatin1String("2") && m != QLatin1String("3")) {
            err(QStringLiteral("--mode 只能是 1、2 或 3"));
            return ExitCode::Usage;
        }
        // the outdoor estimate takes no k: say so rather than let a script believe it counted
        if (CalcMode(m.toInt()) == CalcMode::OutdoorEstimate && o.named.contains(QStringLiteral("k")))
            err(QStringLiteral("室外估算不使用流量校正系数 k，已忽略 --k"));
        ExitCode rc = prepareCalc(s, o, m.toInt());
        if (rc == ExitCode::Ok && !c.state().intensityComputed) {
            // a report without an intensity sizes nothing: a script must not take it for a result
            err(c.lastReport().isEmpty() ? QStringLiteral("没有对应的公式") : c.lastReport().trimmed());
            rc = ExitCode::NoResult;
        }
        if (rc == ExitCode::Ok)
            out(c.state().report);
        // a report that found no size is no result, as a detailed line that stops there
        if (const QStringList runs = rc == ExitCode::Ok ? unsizedRuns(c.record(), CalcMode(m.toInt())) : QStringList();
            !runs.isEmpty()) {
            err(QStringLiteral("雨水流量超出%1的最大管径排水能力，没有合适的管径")
                    .arg(runs.join(QStringLiteral("、"))));
            rc = ExitCode::NoResult;
        }
        // beside the report, as the window shows them; the report itself stays as it is
        for (const QString &warning : c.state().warnings)
            err(warning);
        if (rc == ExitCode::Ok && o.named.contains(QStringLiteral("pdf")))
            return writeReportPdf(c, o.named.value(QStringLiteral("pdf")));
        return rc;
    }
    if (command == QLatin1String("intensity")) {
        const ExitCode rc = prepareCalc(s, o, 1);
        if (rc != ExitCode::Ok)
            return rc;
        if (!c.state().intensityComputed) {
            err(c.lastReport().isEmpty() ? QStringLiteral("没有对应的公式") : c.lastReport().trimmed());
            return ExitCode::NoResult;
        }
        const Intensity &q = c.record().intensity;
        const bool plain = o.named.contains(QStringLiteral("plain"));
        const std::pair<double, const char *> values[] = {
            {q.lsha, "q = %1 L/s·ha\n"}, {q.mmMin, "i = %1 mm/min\n"}, {q.mmH, "i = %1 mm/h\n"}};
        for (const auto &[value, labelled] : values)
            out(plain ? generalNumberText(value) + QLatin1Char('\n')
                      : QString::fromUtf8(labelled).arg(generalNumberText(value)));
        return ExitCode::Ok;
    }
    // sweep
    c.setMode(CalcMode::RoofSingle);
    c.resumeCalculations();
    const auto result = c.runFullTest();
    if (!result.errors.isEmpty())
        out(result.errors.mid(2) + QStringLiteral("\r\n"));
    out(QStringLiteral("共计算%1次，出错%2次\n").arg(result.calculations).arg(result.errorCount));
    return ExitCode::Ok;
}

// Qt's own notices (platform, runtime folder) are no part of the tool's output.
void quietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        err(msg);
}

ExitCode runGuarded(const Options &o)
{
    try {
        return run(o);
    } catch (const CalcError &e) {
        // the session has closed its catalogue copy and temporary folder on the way out
        err(QStringLiteral("出错：") + e.message());
        return ExitCode::NoResult;
    }
}

// The record separator begins each marker: no output of a command contains it, so a reader splits
// the streams on it even after an output without a final line end.
const char kMarker = '\x1e';

void putRaw(const QString &s, FILE *stream) { std::fputs(s.toUtf8().constData(), stream); }

// One command of a script, as if it were run alone: its own options, the script's for those it
// does not give, and a fresh session.
ExitCode runScriptLine(const QString &line, const Options &script)
{
    QString problem;
    const QStringList words = splitCommandLine(line, problem);
    if (!problem.isEmpty()) {
        err(problem);
        return ExitCode::Usage;
    }
    Options o;
    if (!parseArgs(QStringList{QCoreApplication::applicationFilePath()} + words, o, problem) && !o.help) {
        err(problem);
        return ExitCode::Usage;
    }
    if (o.named.contains(QStringLiteral("script"))) {
        err(QStringLiteral("脚本中的命令不能再写 --script"));
        return ExitCode::Usage;
    }
    for (auto it = script.named.begin(); it != script.named.end(); ++it)
        if (it.key() != QLatin1String("script") && !o.named.contains(it.key()))
            o.named.insert(it.key(), it.value());
    return runGuarded(o);
}

// `--script FILE` ("-": standard input): exit 0 when every command exited 0, else the highest code.
ExitCode runScript(const Options &o)
{
    if (!o.positional.isEmpty()) {
        err(QStringLiteral("--script 与命令不能同用：%1").arg(o.positional.first()));
        return ExitCode::Usage;
    }
    const QString path = o.named.value(QStringLiteral("script"));
    QFile file(path);
    const bool opened =
        path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened) {
        err(QStringLiteral("无法读取脚本 %1：%2").arg(path, fileErrorReason(file)));
        return ExitCode::NoResult;
    }
    // as every other file of the user's: UTF-8 or GBK by content, UTF-16 by its mark
    const QStringList lines = decodeTextFile(file.readAll()).split(QLatin1Char('\n'));
    ExitCode worst = ExitCode::Ok;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString mark = QLatin1Char(kMarker) + QStringLiteral("$ ") + consoleText(line) + QLatin1Char('\n');
        putRaw(mark, stdout);
        putRaw(mark, stderr);
        const ExitCode code = runScriptLine(line, o);
        putRaw(QLatin1Char(kMarker) + QStringLiteral("[exit %1]\n").arg(exitStatus(code)), stdout);
        // a terminal shows each command's errors beside its output
        std::fflush(stdout);
        std::fflush(stderr);
        worst = std::max(worst, code);
    }
    return worst;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // measures text in the window font, shows nothing
    qInstallMessageHandler(quietQtMessages);
    QGuiApplication app(argc, argv);
    Options o;
    QString error;
    if (!parseArgs(app.arguments(), o, error) && !o.help && !o.version) {
        err(error);
        return exitStatus(ExitCode::Usage);
    }
    if (o.named.contains(QStringLiteral("script")) && !o.help && !o.version)
        return exitStatus(runScript(o));
    return exitStatus(runGuarded(o));
}

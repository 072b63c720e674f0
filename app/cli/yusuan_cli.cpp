// yusuan-cli: the calculator's catalogue and calculations without a window, on the same core.
#include "app/StormCalcCore.h"
#include "app/TextFormat.h"
#include "app/ui/MainFont.h"
#include "catalogue/InitialLetters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void Out(const QString &s) { std::fputs(s.toUtf8().constData(), stdout); }
void Err(const QString &s) { std::fputs((s + QLatin1Char('\n')).toUtf8().constData(), stderr); }

class CliView : public TCoreView {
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
    TReportWidths m_widths;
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
    "       --side-slope v --main-only 0|1]   the calculation report\n"
    "  intensity --province P --city C [--formula K] --P v --t v   q (L/s·ha), i (mm/min), i (mm/h)\n"
    "  sweep                        every formula of every city over P 1…50 and t 1…120\n";

struct Options {
    QStringList positional;
    QMap<QString, QString> named;
};

bool ParseArgs(const QStringList &args, Options &o, QString &error)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        if (a.startsWith(QStringLiteral("--"))) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("option %1 needs a value").arg(a);
                return false;
            }
            o.named[a.mid(2)] = args[++i];
        } else {
            o.positional << a;
        }
    }
    return true;
}

class Session {
public:
    Session() : core(&view) {}
    bool open(const QString &programFolder)
    {
        if (!userDir.isValid())
            return false;
        core.Initialise(programFolder, userDir.path());
        core.OpenFormulaDatabase();
        if (core.Terminated || !core.Database.isOpen()) {
            Err(view.messages.join(QLatin1Char('\n')));
            Err(QStringLiteral("the catalogue cannot be opened"));
            return false;
        }
        core.LoadProvinceList();
        core.LoadPipeMaterials();
        return true;
    }
    ~Session() { core.Shutdown(); } // its settings go to the temporary folder and vanish with it

    bool selectProvince(const QString &name)
    {
        const int i = core.Province.items.indexOf(name);
        if (i < 0) {
            Err(QStringLiteral("unknown province: %1").arg(name));
            return false;
        }
        core.Province.itemIndex = i;
        core.cbb_ProvinceChange();
        return true;
    }
    bool selectCity(const QString &name)
    {
        const int i = core.City.items.indexOf(name);
        if (i < 0) {
            Err(QStringLiteral("unknown city: %1").arg(name));
            return false;
        }
        core.City.itemIndex = i;
        core.cbb_CityChange();
        return true;
    }

    CliView view;
    QTemporaryDir userDir;
    TStormCalcCore core;
};

const QMap<QString, InputBox> &BoxOptions()
{
    static const QMap<QString, InputBox> m = {
        {QStringLiteral("P"), InputBox::RepeatYear},           {QStringLiteral("t"), InputBox::StormTime},
        {QStringLiteral("F"), InputBox::FlowArea},             {QStringLiteral("psi"), InputBox::RunoffCoefficient},
        {QStringLiteral("n"), InputBox::PipeNum},              {QStringLiteral("k"), InputBox::FlowK},
        {QStringLiteral("slope"), InputBox::HengGuanPoDu},     {QStringLiteral("suspended-slope"), InputBox::XuanDiaoGuanPoDu},
        {QStringLiteral("ditch-width"), InputBox::GouKuan},    {QStringLiteral("ditch-n"), InputBox::GouCuCaoXiShu},
        {QStringLiteral("side-slope"), InputBox::BianPoXiShu},
    };
    return m;
}

// Sets up a calculation as the window would: mode, options, province, city, formula, inputs.
int PrepareCalc(Session &s, const Options &o, int mode)
{
    static const QStringList known = {"mode", "province", "city", "formula", "pipe", "inner", "main-only",
                                      "P", "t", "F", "psi", "n", "k", "slope", "suspended-slope",
                                      "ditch-width", "ditch-n", "side-slope", "program-folder"};
    for (auto it = o.named.begin(); it != o.named.end(); ++it)
        if (!known.contains(it.key())) {
            Err(QStringLiteral("unknown option: --%1").arg(it.key()));
            return 2;
        }
    if (!o.named.contains(QStringLiteral("province")) || !o.named.contains(QStringLiteral("city"))) {
        Err(QStringLiteral("--province and --city are required"));
        return 2;
    }
    TStormCalcCore &c = s.core;
    c.RadioButton1Click(mode);
    if (o.named.contains(QStringLiteral("main-only")))
        c.chk_ShowMainFOnly = o.named.value(QStringLiteral("main-only")) == QLatin1String("1");
    if (o.named.contains(QStringLiteral("inner")))
        c.chk_CalcByInner = o.named.value(QStringLiteral("inner")) == QLatin1String("1");
    if (o.named.contains(QStringLiteral("pipe"))) {
        const int i = c.Pipe.items.indexOf(o.named.value(QStringLiteral("pipe")));
        if (i < 0) {
            Err(QStringLiteral("unknown pipe material: %1").arg(o.named.value(QStringLiteral("pipe"))));
            return 2;
        }
        c.Pipe.itemIndex = i;
    }
    if (!s.selectProvince(o.named.value(QStringLiteral("province"))) || !s.selectCity(o.named.value(QStringLiteral("city"))))
        return 2;
    if (!s.view.messages.isEmpty()) {
        Err(s.view.messages.join(QLatin1Char('\n')));
        return 3;
    }
    const QString k = o.named.value(QStringLiteral("formula"), QStringLiteral("0"));
    bool ok = false;
    const int index = k.toInt(&ok);
    if (!ok || index < 0 || index >= c.FormulaList.items.size()) {
        Err(QStringLiteral("unknown formula index: %1").arg(k));
        return 2;
    }
    c.FormulaList.itemIndex = index;
    for (auto it = BoxOptions().begin(); it != BoxOptions().end(); ++it)
        if (o.named.contains(it.key()))
            c.input(it.value()) = o.named.value(it.key());
    c.CalcSuspended = false;
    c.MyCalcFuncMain();
    if (s.view.failed) {
        Out(c.MemoText);
        Err(s.view.messages.join(QLatin1Char('\n')));
        return 3;
    }
    return 0;
}

int Run(const Options &o)
{
    const QString command = o.positional.value(0);
    const QString folder = o.named.value(QStringLiteral("program-folder"),
                                         QCoreApplication::applicationDirPath());
    if (command == QLatin1String("initials")) {
        if (o.positional.size() != 2) {
            Err(QString::fromUtf8(kUsage));
            return 2;
        }
        Out(InitialLetters(o.positional[1]) + QLatin1Char('\n'));
        return 0;
    }
    static const QStringList commands = {"provinces", "cities", "formulas", "pipes", "calc", "intensity", "sweep"};
    if (!commands.contains(command)) {
        Err(command.isEmpty() ? QString::fromUtf8(kUsage) : QStringLiteral("unknown command: %1\n%2").arg(command, QString::fromUtf8(kUsage)));
        return 2;
    }
    Session s;
    if (!s.open(folder))
        return 3;
    TStormCalcCore &c = s.core;
    if (command == QLatin1String("provinces")) {
        for (const QString &p : IndexNamesOf(c.ProvinceIndex))
            Out(p + QLatin1Char('\n'));
        return 0;
    }
    if (command == QLatin1String("cities") || command == QLatin1String("formulas")) {
        const int need = command == QLatin1String("cities") ? 2 : 3;
        if (o.positional.size() != need) {
            Err(QString::fromUtf8(kUsage));
            return 2;
        }
        c.chk_ShowMainFOnly = o.named.value(QStringLiteral("main-only")) == QLatin1String("1");
        if (!s.selectProvince(o.positional[1]))
            return 2;
        if (need == 2) {
            for (const QString &city : IndexNamesOf(c.CityIndex))
                Out(city + QLatin1Char('\n'));
            return 0;
        }
        if (!s.selectCity(o.positional[2]))
            return 2;
        Out(c.Notice + QLatin1Char('\n'));
        for (const QString &e : std::as_const(c.FormulaList.items))
            Out(e + QLatin1Char('\n'));
        return 0;
    }
    if (command == QLatin1String("pipes")) {
        c.RadioButton1Click(1);
        for (const QString &p : std::as_const(c.Pipe.items))
            Out(p + QLatin1Char('\n'));
        return 0;
    }
    if (command == QLatin1String("calc")) {
        const QString m = o.named.value(QStringLiteral("mode"), QStringLiteral("1"));
        if (m != QLatin1String("1") && m != QLatin1String("2") && m != QLatin1String("3")) {
            Err(QStringLiteral("--mode must be 1, 2 or 3"));
            return 2;
        }
        const int rc = PrepareCalc(s, o, m.toInt());
        if (rc == 0)
            Out(c.MemoText);
        return rc;
    }
    if (command == QLatin1String("intensity")) {
        const int rc = PrepareCalc(s, o, 1);
        if (rc != 0)
            return rc;
        if (!c.IntensityComputed) {
            Err(c.ReportText.isEmpty() ? QStringLiteral("没有对应的公式") : c.ReportText.trimmed());
            return 3;
        }
        Out(GeneralNumberText(c.AllData.A_暴雨强度_LSha) + QLatin1Char('\n'));
        Out(GeneralNumberText(c.AllData.A_暴雨强度_MmMin) + QLatin1Char('\n'));
        Out(GeneralNumberText(c.AllData.A_暴雨强度_MmH) + QLatin1Char('\n'));
        return 0;
    }
    // sweep
    c.RadioButton1Click(1);
    c.CalcSuspended = false;
    const auto result = c.Button1Click();
    if (!result.errors.isEmpty())
        Out(result.errors.mid(2) + QStringLiteral("\r\n"));
    Out(QStringLiteral("%1 calculations, %2 errors\n").arg(result.calculations).arg(result.errorCount));
    return 0;
}

// Qt's own notices (platform, runtime folder) are no part of the tool's output.
void QuietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        Err(msg);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // measures text in the window font, shows nothing
    qInstallMessageHandler(QuietQtMessages);
    QGuiApplication app(argc, argv);
    Options o;
    QString error;
    if (!ParseArgs(app.arguments(), o, error)) {
        Err(error);
        return 2;
    }
    return Run(o);
}

// The main window's life without widgets: start-up, settings, modes and the material change.
#include "app/StormCalcCore.h"

#include "app/CalcError.h"
#include "app/IniFile.h"
#include "drainage/PipeCatalogue.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {
const QString kOptions = QStringLiteral("OPTIONS");
const QString kLast = QStringLiteral("LASTDATA");

// Appends '/' unless the path already ends in either separator: "C:/data" becomes "C:/data/", and
// an empty path becomes "/".
QString WithSeparator(QString path)
{
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    return path;
}

// Copies a staged tree over the program's own; single failures are ignored.
void CopyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // The relative path keeps each file at the same subfolder position under the target.
        const QString rel = QDir(from).relativeFilePath(src);
        const QString dst = QDir(to).filePath(rel);
        if (it.fileInfo().isDir()) {
            QDir().mkpath(dst);
        } else {
            QDir().mkpath(QFileInfo(dst).absolutePath());
            // QFile::copy does not overwrite an existing file, so the old one is removed first.
            QFile::remove(dst);
            QFile::copy(src, dst);
        }
    }
}

// Values the mode switch puts into the boxes; empty means unchanged.
struct ModeValues {
    const char *repeatYear, *stormTime, *runoff, *slope, *suspendedSlope, *pipeNum, *flowK, *gouKuan, *gouN;
    int material;
};
// Row tag-1 serves modes 1 to 4. Only mode 2 sets the suspended-pipe slope, and only modes 3 and 4
// set ditch width. Material is an index into Pipe.items.
const ModeValues kModeValues[4] = {
    {"5", "5", "1.00", "10.0", "", "1", "1.0", "", "", 3},
    {"5", "5", "1.00", "10.0", "10.0", "1", "1.0", "", "", 3},
    {"3", "20", "0.65", "5.0", "", "1", "", "0.40", "0.013", 7},
    {"3", "10", "0.65", "3.0", "", "", "", "0.40", "", 7},
};
} // namespace

TStormCalcCore::TStormCalcCore(TCoreView *view) : m_view(view)
{
    // the window design's values
    input(InputBox::RepeatYear) = QStringLiteral("5");
    input(InputBox::StormTime) = QStringLiteral("5");
    input(InputBox::FlowK) = QStringLiteral("1");
    input(InputBox::FlowArea) = QStringLiteral("500");
    input(InputBox::RunoffCoefficient) = QStringLiteral("0.65");
    input(InputBox::HengGuanPoDu) = QStringLiteral("10");
    input(InputBox::XuanDiaoGuanPoDu) = QStringLiteral("10");
    input(InputBox::PipeNum) = QStringLiteral("1");
    input(InputBox::GouKuan) = QStringLiteral("0.40");
    input(InputBox::GouCuCaoXiShu) = QStringLiteral("0.013");
    input(InputBox::BianPoXiShu) = QStringLiteral("2.0");
    // Both stay disabled until DeferredStartup has loaded the lists.
    Province.enabled = false;
    City.enabled = false;
}

TStormCalcCore::~TStormCalcCore() = default;

void TStormCalcCore::Initialise(const QString &programFolder, const QString &userDataFolder)
{
    // Calculation stays suspended until DeferredStartup clears it.
    CalcSuspended = true;
    UserDataFolder = WithSeparator(userDataFolder);
    QDir().mkpath(UserDataFolder);
    SettingsFile = UserDataFolder + QStringLiteral("options.ini");
    ProgramFolder = WithSeparator(programFolder);
    CustomFormulaFile = ProgramFolder + QStringLiteral("自定义暴雨强度公式.txt");
    CustomPipeFile = ProgramFolder + QStringLiteral("自定义管道.ini");

    // A staged update/res folder is copied over res, then the whole update folder is deleted. A
    // single failed copy is not detected, so the stage is deleted anyway.
    const QString staging = ProgramFolder + QStringLiteral("update");
    if (QFileInfo(staging + QStringLiteral("/res")).isDir()) {
        CopyTree(staging + QStringLiteral("/res"), ProgramFolder + QStringLiteral("res"));
        QDir(staging).removeRecursively();
    }

    QTemporaryFile work(QDir::tempPath() + QStringLiteral("/tmpXXXXXX"));
    // The file must outlive this QTemporaryFile object so the catalogue can open it later.
    // Shutdown removes it by DatabaseWorkFile.
    work.setAutoRemove(false);
    QFile resource(QStringLiteral(":/STORM"));
    // On this failure DatabaseWorkFile stays empty, so Shutdown has no work file to remove.
    if (!work.open() || !resource.open(QIODevice::ReadOnly)) {
        m_view->showMessage(work.errorString(), QStringLiteral("错误"), MessageIcon::Error);
        return;
    }
    DatabaseWorkFile = QFileInfo(work.fileName()).absoluteFilePath();
    const QByteArray bytes = resource.readAll();
    if (work.write(bytes) != bytes.size() || !work.flush()) {
        m_view->showMessage(work.errorString(), QStringLiteral("错误"), MessageIcon::Error);
        work.close();
        QFile::remove(DatabaseWorkFile);
    }
}

void TStormCalcCore::DeferredStartup()
{
    // Catalogue, lists, mode 1 and a first calculation. A TCalcError here is shown and startup
    // goes on with the caption and restore.
    try {
        OpenFormulaDatabase();
        // A terminated catalogue returns at once, leaving the caption unset and province and city
        // disabled.
        if (Terminated)
            return;
        LoadProvinceList();
        LoadPipeMaterials();
        RadioButton1Click(1);
        CalcSuspended = false;
        MyCalcFuncMain();
    } catch (const TCalcError &e) {
        m_view->showMessage(QStringLiteral("出错：") + e.message(), QStringLiteral("错误"), MessageIcon::Error);
    }
    WindowCaption = QStringLiteral("澜禾雨算Ver%1").arg(ProgramVersion);
    // The restore runs with calculations suspended. One calculation follows, and only if the
    // restore threw nothing.
    CalcSuspended = true;
    Province.enabled = true;
    City.enabled = true;
    bool restored = true;
    try {
        RestoreLastInputs();
    } catch (const TCalcError &e) {
        restored = false;
        m_view->showMessage(e.message(), QStringLiteral("澜禾雨算"), MessageIcon::Error);
    }
    CalcSuspended = false;
    if (restored)
        MyCalcFuncMain();
}

namespace {
// First case-insensitive match, or -1 when no entry matches.
int IndexOfText(const QStringList &items, const QString &text)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

void TStormCalcCore::RestoreLastInputs()
{
    TIniFile ini(SettingsFile);
    ini.load();
    menu_ShowAreaDefine = ini.readBool(kOptions, QStringLiteral("显示适用范围图示"), true);
    menu_ScrollCalcBookToBotoom = ini.readBool(kOptions, QStringLiteral("计算书滚动至末尾"), false);
    const int mode = ini.readInteger(kLast, QStringLiteral("计算类型序号"), 1);
    // The mode comes first because RadioButton1Click overwrites boxes and the material, which the
    // stored values below then replace.
    if (mode >= 1 && mode <= 4)
        RadioButton1Click(mode);
    SetShowMainFOnly(ini.readBool(kLast, QStringLiteral("只显示总公式"), false));
    const bool inner = ini.readBool(kLast, QStringLiteral("按内径计算"), true);
    if (inner != chk_CalcByInner) {
        chk_CalcByInner = inner;
        cbb_PipeChange();
    }
    const struct { const char *key; InputBox box; } texts[] = {
        {"重现期", InputBox::RepeatYear},         {"降雨历时", InputBox::StormTime},
        {"流量校正系数", InputBox::FlowK},        {"汇水面积", InputBox::FlowArea},
        {"综合径流系数", InputBox::RunoffCoefficient}, {"横管坡度", InputBox::HengGuanPoDu},
        {"悬吊管坡度", InputBox::XuanDiaoGuanPoDu}, {"管道数量", InputBox::PipeNum},
    };
    for (const auto &t : texts) {
        const QString v = ini.readString(kLast, QString::fromUtf8(t.key), QString());
        // A blank stored value keeps the value the mode put in the box.
        if (!v.trimmed().isEmpty())
            input(t.box) = v;
    }
    const QString p = ini.readString(kLast, QStringLiteral("重现期"), QString());
    if (!p.trimmed().isEmpty())
        RepeatYearList.itemIndex = IndexOfText(RepeatYearList.items, p);
    // Ditch width and roughness are always overwritten, falling back to 0.40 and 0.013 when
    // missing.
    input(InputBox::GouKuan) = ini.readString(kLast, QStringLiteral("明沟宽"), QStringLiteral("0.40"));
    input(InputBox::GouCuCaoXiShu) = ini.readString(kLast, QStringLiteral("明沟粗糙系数"), QStringLiteral("0.013"));
    const int material = ini.readInteger(kLast, QStringLiteral("管材序号"), -1);
    // A stored -1 leaves the material alone. An index outside the list clears the selection to -1.
    if (material != -1) {
        Pipe.itemIndex = material >= 0 && material < Pipe.items.size() ? material : -1;
        cbb_PipeChange();
    }
    const QString province = ini.readString(kLast, QStringLiteral("省"), QString());
    // A blank stored province keeps the current index, so a valid index still goes on to the city.
    if (!province.trimmed().isEmpty())
        Province.itemIndex = IndexOfText(Province.items, province);
    // With no province found, the list is rebuilt from ProvinceIndex, its first entry is chosen,
    // and city and formula are not restored.
    if (Province.itemIndex < 0) {
        Province.items = IndexNamesOf(ProvinceIndex);
        Province.itemIndex = Province.items.isEmpty() ? -1 : 0;
        cbb_ProvinceChange();
        return;
    }
    cbb_ProvinceChange();
    const QString city = ini.readString(kLast, QStringLiteral("市"), QString());
    if (!city.trimmed().isEmpty())
        City.itemIndex = IndexOfText(City.items, city);
    // Same fallback for the city: its first entry, or -1 on an empty list, and the formula index
    // is not restored.
    if (City.itemIndex < 0) {
        City.itemIndex = City.items.isEmpty() ? -1 : 0;
        cbb_CityChange();
        return;
    }
    cbb_CityChange();
    const int formula = ini.readInteger(kLast, QStringLiteral("公式编号"), 0);
    // Out-of-range indexes, such as a city with fewer formulas now, select nothing.
    FormulaList.itemIndex = formula >= 0 && formula < FormulaList.items.size() ? formula : -1;
}

void TStormCalcCore::SaveLastInputs() const
{
    TIniFile ini(SettingsFile);
    ini.load(); // keeps keys of other versions
    ini.writeBool(kLast, QStringLiteral("只显示总公式"), chk_ShowMainFOnly);
    ini.writeBool(kLast, QStringLiteral("按内径计算"), chk_CalcByInner);
    ini.writeString(kLast, QStringLiteral("省"), Province.selectedText());
    ini.writeString(kLast, QStringLiteral("市"), City.selectedText());
    // Stores -1 when no formula is selected; RestoreLastInputs then selects none.
    ini.writeInteger(kLast, QStringLiteral("公式编号"), FormulaList.itemIndex);
    ini.writeString(kLast, QStringLiteral("重现期"), input(InputBox::RepeatYear));
    ini.writeString(kLast, QStringLiteral("降雨历时"), input(InputBox::StormTime));
    ini.writeString(kLast, QStringLiteral("流量校正系数"), input(InputBox::FlowK));
    ini.writeString(kLast, QStringLiteral("汇水面积"), input(InputBox::FlowArea));
    ini.writeString(kLast, QStringLiteral("综合径流系数"), input(InputBox::RunoffCoefficient));
    ini.writeBool(kOptions, QStringLiteral("显示适用范围图示"), menu_ShowAreaDefine);
    ini.writeBool(kOptions, QStringLiteral("计算书滚动至末尾"), menu_ScrollCalcBookToBotoom);
    ini.writeString(kLast, QStringLiteral("横管坡度"), input(InputBox::HengGuanPoDu));
    ini.writeString(kLast, QStringLiteral("悬吊管坡度"), input(InputBox::XuanDiaoGuanPoDu));
    ini.writeString(kLast, QStringLiteral("管道数量"), input(InputBox::PipeNum));
    ini.writeInteger(kLast, QStringLiteral("管材序号"), Pipe.itemIndex);
    ini.writeString(kLast, QStringLiteral("明沟宽"), input(InputBox::GouKuan));
    ini.writeString(kLast, QStringLiteral("明沟粗糙系数"), input(InputBox::GouCuCaoXiShu));
    ini.writeInteger(kLast, QStringLiteral("计算类型序号"), int(Mode));
    ini.save();
}

void TStormCalcCore::Shutdown()
{
    // The catalogue is closed before its work file is deleted.
    Database.close();
    try {
        // Skipped when Initialise never ran, since SettingsFile would then have no folder.
        if (!UserDataFolder.isEmpty())
            SaveLastInputs();
    } catch (const TCalcError &) {
        // a settings file that cannot be written must not keep the program from closing
    }
    if (!DatabaseWorkFile.isEmpty())
        QFile::remove(DatabaseWorkFile);
    // Cleared so a second call does not remove the file again.
    DatabaseWorkFile.clear();
}

void TStormCalcCore::LoadPipeMaterials()
{
    // The catalogue combines the database with the custom pipe file. The first material is
    // selected, or -1 when there is none.
    Pipes = std::make_unique<TPipeCatalogue>(Database, CustomPipeFile);
    Pipe.items = Pipes->LoadPipeMaterials();
    Pipe.itemIndex = Pipe.items.isEmpty() ? -1 : 0;
}

void TStormCalcCore::RadioButton1Click(int tag)
{
    // Tags outside 1 to 4 are ignored, and the mode is the tag cast to CalcMode.
    if (tag < 1 || tag > 4)
        return;
    Mode = CalcMode(tag);
    const ModeValues &v = kModeValues[tag - 1];
    auto put = [this](InputBox b, const char *text) {
        // An empty entry leaves the box unchanged.
        if (*text)
            input(b) = QString::fromUtf8(text);
    };
    put(InputBox::RepeatYear, v.repeatYear);
    put(InputBox::StormTime, v.stormTime);
    put(InputBox::RunoffCoefficient, v.runoff);
    put(InputBox::HengGuanPoDu, v.slope);
    put(InputBox::XuanDiaoGuanPoDu, v.suspendedSlope);
    put(InputBox::PipeNum, v.pipeNum);
    put(InputBox::FlowK, v.flowK);
    put(InputBox::GouKuan, v.gouKuan);
    put(InputBox::GouCuCaoXiShu, v.gouN);
    // The material is chosen before ToggleDitchKinds changes the list for tags 1 and 2. It is then
    // checked again against the new size.
    Pipe.itemIndex = v.material < Pipe.items.size() ? v.material : -1;
    ToggleDitchKinds(Pipe.items, tag <= 2);
    if (Pipe.itemIndex >= Pipe.items.size())
        Pipe.itemIndex = -1;
    // cbb_PipeChange already calculates, so a mode switch calculates twice.
    cbb_PipeChange();
    MyCalcFuncMain();
}

void TStormCalcCore::cbb_PipeChange()
{
    // the window adapts its layout to the material; the core only recalculates
    MyCalcFuncMain();
}

QString TStormCalcCore::StormTimeCaption() const
{
    // The driver names the storm-time input by this caption, so its wording depends on the mode.
    return Mode == CalcMode::OutdoorDetailed ? QStringLiteral("地面集水t1(分钟)：") : QStringLiteral("降雨历时t(分钟)：");
}

QString TStormCalcCore::SlopeCaption() const
{
    // A ditch material changes the caption only in the outdoor modes. Both roof modes always name
    // the outlet pipe slope.
    const bool ditch = IsDitch(SelectedMaterial());
    switch (Mode) {
    case CalcMode::RoofSingle:
    case CalcMode::RoofMulti:
        return QStringLiteral("排出管坡度(‰)：");
    case CalcMode::OutdoorEstimate:
        return ditch ? QStringLiteral("沟渠坡度(‰)：") : QStringLiteral("坡度(‰)：");
    case CalcMode::OutdoorDetailed:
        return ditch ? QStringLiteral("沟渠坡度(‰)：") : QStringLiteral("默认坡度(‰)：");
    }
    return {};
}

QString TStormCalcCore::PipeCountCaption() const
{
    // Ditches are counted as such only in the outdoor estimate mode.
    return Mode == CalcMode::OutdoorEstimate && IsDitch(SelectedMaterial()) ? QStringLiteral("沟渠数量n：")
                                                                           : QStringLiteral("管道数量n：");
}

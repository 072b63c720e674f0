// The main window's life without widgets: start-up, settings, modes and the material change.
#include "presenter/CalculatorPresenter.h"

#include "common/CalcError.h"
#include "common/FileErrors.h"
#include "drainage/DitchKinds.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtGlobal>
#include <algorithm>
#include <iterator>

// The enciphered catalogue is a resource of this library; naming it keeps the linker from
// dropping it from a static build.
static void registerCatalogueResource() { Q_INIT_RESOURCE(storm); }

namespace {
QString withSeparator(QString path)
{
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    return path;
}

// Copies a staged tree over the program's own; single failures are ignored.
void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        const QString dst = QDir(to).filePath(rel);
        if (it.fileInfo().isDir()) {
            QDir().mkpath(dst);
        } else {
            QDir().mkpath(QFileInfo(dst).absolutePath());
            QFile::remove(dst);
            QFile::copy(src, dst);
        }
    }
}

// Values the mode switch puts into the boxes; empty means unchanged. The ditch boxes go back to
// their initial values where the mode says so.
struct ModeValues {
    const char *returnPeriod, *stormTime, *runoff, *slope, *suspendedSlope, *pipeCount, *flowFactor;
    bool ditchWidth, ditchRoughness;
    int material;
};
const ModeValues kModeValues[4] = {
    {"5", "5", "1.00", "10.0", "", "1", "1.0", false, false, 3},
    {"5", "5", "1.00", "10.0", "10.0", "1", "1.0", false, false, 3},
    {"3", "20", "0.65", "5.0", "", "1", "", true, true, 7},
    {"3", "10", "0.65", "3.0", "", "", "", true, false, 7},
};

// the window design's values
const char *const kInitialInputs[InputBoxCount] = {"5",  "5", "1",    "500",   "0.65", "10",
                                                   "10", "1", "0.40", "0.013", "2.0"};
} // namespace

QString initialInput(InputBox box) { return QString::fromUtf8(kInitialInputs[int(box)]); }

CalculatorPresenter::CalculatorPresenter(CalculatorView *view)
    : m_view(view), m_design(m_catalogue, m_pipes, [this](const QString &t) { return m_view->reportTextWidth(t); })
{
    for (int box = 0; box < InputBoxCount; ++box)
        m_state.inputs[box] = initialInput(InputBox(box));
    m_state.province.enabled = false;
    m_state.city.enabled = false;
}

CalculatorPresenter::~CalculatorPresenter() = default;

namespace {
// Whether files can be created in the folder: permissions alone do not tell (a read-only mount,
// an administrator's rights), so a temporary file is tried.
bool canWriteInFolder(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".yusuan-XXXXXX")));
    return probe.open();
}
} // namespace

void CalculatorPresenter::initialise(const QString &programFolder, const UserFolders &user)
{
    AppPaths &p = m_paths;
    m_state.calculationsSuspended = true;
    p.settingsFolder = withSeparator(user.settings);
    QDir().mkpath(p.settingsFolder);
    p.settingsFile = p.settingsFolder + QStringLiteral("options.ini");
    const QString legacy =
        user.legacySettings.isEmpty() ? QString() : withSeparator(user.legacySettings) + QStringLiteral("options.ini");
    // the old file is taken over byte for byte and stays for older versions; when it cannot be
    // copied it is used where it is
    if (!legacy.isEmpty() && legacy != p.settingsFile && !QFileInfo::exists(p.settingsFile) &&
        QFileInfo::exists(legacy) && !QFile::copy(legacy, p.settingsFile))
        p.settingsFile = legacy;
    // relative to nothing that may change later: the pending step below moves files by it
    p.programFolder = withSeparator(QFileInfo(programFolder).absoluteFilePath());
    p.programFormulaFile = p.programFolder + QStringLiteral("自定义暴雨强度公式.txt");
    p.programPipeFile = p.programFolder + QStringLiteral("自定义管道.ini");
    p.customFormulaFile = p.programFormulaFile;
    p.customPipeFile = p.programPipeFile;
    p.userFormulaFile.clear();
    p.userPipeFile.clear();
    if (!user.data.isEmpty()) {
        const QString folder = withSeparator(QFileInfo(user.data).absoluteFilePath());
        p.userFormulaFile = folder + QStringLiteral("自定义暴雨强度公式.txt");
        p.userPipeFile = folder + QStringLiteral("自定义管道.ini");
        if (folder != p.programFolder && !canWriteInFolder(p.programFolder)) {
            p.customFormulaFile = p.userFormulaFile;
            p.customPipeFile = p.userPipeFile;
        }
    }
    QStringList pipeFiles{p.programPipeFile};
    if (!p.userPipeFile.isEmpty())
        pipeFiles << p.userPipeFile;
    m_pipes.setCustomPipeFiles(pipeFiles, p.customPipeFile);
    registerCatalogueResource();

    const QString staging = p.programFolder + QStringLiteral("update");
    if (QFileInfo(staging + QStringLiteral("/res")).isDir()) {
        copyTree(staging + QStringLiteral("/res"), p.programFolder + QStringLiteral("res"));
        // only what was moved goes; anything else staged there stays for its own step
        QDir(staging + QStringLiteral("/res")).removeRecursively();
        QDir().rmdir(staging);
    }

    QTemporaryFile work(QDir::tempPath() + QStringLiteral("/tmpXXXXXX"));
    work.setAutoRemove(false);
    QFile resource(QStringLiteral(":/STORM"));
    if (!resource.open(QIODevice::ReadOnly)) {
        m_view->showMessage(QStringLiteral("程序中缺少内置的公式数据库"), QStringLiteral("错误"), MessageIcon::Error);
        return;
    }
    if (!work.open()) {
        m_view->showMessage(QStringLiteral("无法建立公式数据库的工作文件：%1").arg(fileErrorReason(work)),
                            QStringLiteral("错误"), MessageIcon::Error);
        return;
    }
    p.databaseWorkFile = QFileInfo(work.fileName()).absoluteFilePath();
    const QByteArray bytes = resource.readAll();
    if (work.write(bytes) != bytes.size() || !work.flush()) {
        m_view->showMessage(QStringLiteral("无法写入公式数据库的工作文件：%1").arg(fileErrorReason(work)),
                            QStringLiteral("错误"), MessageIcon::Error);
        work.close();
        QFile::remove(p.databaseWorkFile);
    }
}

bool CalculatorPresenter::loadCatalogue()
{
    openCatalogue();
    if (m_state.terminated)
        return false;
    loadProvinceList();
    loadPipeMaterials();
    return true;
}

void CalculatorPresenter::start()
{
    bool catalogueLoaded = false;
    try {
        // the lists only: the first city change shown is the one the settings choose
        openCatalogue();
        if (m_state.terminated)
            return;
        loadProvinceList(false);
        loadPipeMaterials();
        catalogueLoaded = true;
    } catch (const CalcError &e) {
        m_view->showMessage(QStringLiteral("出错：") + e.message(), QStringLiteral("错误"), MessageIcon::Error);
    }
    m_state.windowCaption = QStringLiteral("澜禾雨算Ver%1").arg(QLatin1String(kProgramVersion));
    m_state.calculationsSuspended = true;
    m_state.province.enabled = true;
    m_state.city.enabled = true;
    setMode(CalcMode::RoofSingle);
    const CalculatorState modeOne = m_state; // the window design's values with mode 1's
    LastSettings settings;
    bool restored = true;
    try {
        settings = SettingsFile(m_paths.settingsFile).read();
    } catch (const CalcError &e) {
        restored = false;
        m_view->showMessage(e.message(), QStringLiteral("澜禾雨算"), MessageIcon::Error);
    }
    try {
        applySettings(restored ? settings : LastSettings());
    } catch (const CalcError &e) {
        restored = false;
        m_view->showMessage(e.message(), QStringLiteral("澜禾雨算"), MessageIcon::Error);
    }
    // settings are written back only when they were read into a working window: values that
    // exist only because loading failed must not replace the user's
    m_settingsRestored = restored && catalogueLoaded;
    m_state.calculationsSuspended = false;
    if (m_state.mode == CalcMode::OutdoorDetailed) {
        // The detailed mode calculates the window's formula with the values the record keeps from
        // the last calculation of another mode; a start always left one of mode 1 with the window
        // design's values, and a start in the detailed mode still does.
        const CalculatorState shown = m_state;
        m_state.mode = modeOne.mode;
        std::copy(std::begin(modeOne.inputs), std::end(modeOne.inputs), std::begin(m_state.inputs));
        m_state.pipes = modeOne.pipes;
        recalculate();
        m_state = shown;
    }
    recalculate();
}

namespace {
int indexOfText(const QStringList &items, const QString &text)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

void CalculatorPresenter::applySettings(const LastSettings &s)
{
    CalculatorState &st = m_state;
    st.showAreaPicture = s.showAreaPicture;
    st.scrollReportToEnd = s.scrollReportToEnd;
    st.swmmEngine = s.swmmEngine;
    st.recentDataFiles = s.recentDataFiles;
    st.project = s.project;
    setMode(s.mode >= 1 && s.mode <= 4 ? CalcMode(s.mode) : CalcMode::RoofSingle);
    // no city is listed yet: the option counts from the city change below
    st.mainFormulaOnly = s.mainFormulaOnly;
    if (s.byInnerDiameter != st.byInnerDiameter)
        setByInnerDiameter(s.byInnerDiameter);
    for (int i = 0; i < InputBoxCount; ++i)
        if (s.inputs[i])
            st.inputs[i] = *s.inputs[i];
    if (s.inputs[int(InputBox::ReturnPeriod)])
        st.returnPeriods.index = indexOfText(st.returnPeriods.items, *s.inputs[int(InputBox::ReturnPeriod)]);
    // a material added to the custom pipe file moves the ones after it
    const int byName = s.materialName.isEmpty() ? -1 : int(st.pipes.items.indexOf(s.materialName));
    if (byName >= 0)
        selectPipe(byName);
    else if (s.materialIndex != -1)
        selectPipe(s.materialIndex >= 0 && s.materialIndex < st.pipes.items.size() ? s.materialIndex : -1);

    // a blank name keeps the first entry and goes on; an unknown one stops at the first entry
    st.province.items = m_provinceIndex.names();
    st.province.index = st.province.items.isEmpty() ? -1 : 0;
    if (!s.province.trimmed().isEmpty())
        st.province.index = indexOfText(st.province.items, s.province);
    const bool provinceKnown = st.province.index >= 0;
    if (!provinceKnown)
        st.province.index = st.province.items.isEmpty() ? -1 : 0;
    if (st.province.index < 0) {
        provinceChanged();
        return;
    }
    fillCityList();
    bool cityKnown = provinceKnown;
    if (provinceKnown && !s.city.trimmed().isEmpty()) {
        st.city.index = indexOfText(st.city.items, s.city);
        cityKnown = st.city.index >= 0;
        if (!cityKnown)
            st.city.index = st.city.items.isEmpty() ? -1 : 0;
    }
    cityChanged();
    if (!cityKnown)
        return;
    // a formula added to the catalogue or the custom file moves the ones after it
    for (int k = 0; k < m_listFormulas.size() && !s.formulaId.isEmpty(); ++k)
        if (m_listFormulas[k] && m_listFormulas[k]->id.trimmed() == s.formulaId) {
            st.formulas.index = k;
            return;
        }
    st.formulas.index = s.formulaIndex >= 0 && s.formulaIndex < st.formulas.items.size() ? s.formulaIndex : -1;
}

LastSettings CalculatorPresenter::lastSettings() const
{
    const CalculatorState &st = m_state;
    LastSettings s;
    s.showAreaPicture = st.showAreaPicture;
    s.scrollReportToEnd = st.scrollReportToEnd;
    s.swmmEngine = st.swmmEngine;
    s.recentDataFiles = st.recentDataFiles;
    s.project = st.project;
    s.mode = int(st.mode);
    s.mainFormulaOnly = st.mainFormulaOnly;
    s.byInnerDiameter = st.byInnerDiameter;
    for (int i = 0; i < InputBoxCount; ++i)
        if (InputBox(i) != InputBox::SideSlope) // never stored
            s.inputs[i] = st.inputs[i];
    s.province = st.province.selectedText();
    s.city = st.city.selectedText();
    s.formulaIndex = st.formulas.index;
    if (const FormulaRecord *f = listFormula(st.formulas.index))
        s.formulaId = f->id.trimmed();
    s.materialIndex = st.pipes.index;
    s.materialName = st.pipes.selectedText();
    return s;
}

void CalculatorPresenter::setProjectHeading(const ProjectHeading &heading)
{
    m_state.project = heading;
    recalculate();
}

void CalculatorPresenter::rememberDataFile(const QString &path)
{
    QStringList &recent = m_state.recentDataFiles;
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > SettingsFile::kRecentDataFiles)
        recent.removeLast();
}

void CalculatorPresenter::shutdown()
{
    m_database.close();
    try {
        if (!m_paths.settingsFolder.isEmpty() && m_settingsRestored)
            SettingsFile(m_paths.settingsFile).write(lastSettings());
    } catch (const CalcError &) {
        // a settings file that cannot be written must not keep the program from closing
    }
    if (!m_paths.databaseWorkFile.isEmpty())
        QFile::remove(m_paths.databaseWorkFile);
    m_paths.databaseWorkFile.clear();
}

void CalculatorPresenter::loadPipeMaterials()
{
    const PipeCatalogue::MaterialList materials = m_pipes.listMaterials();
    QStringList messages;
    for (const PipeCatalogue::FileProblems &file : materials.customFileProblems)
        messages << QStringLiteral("自定义管道文件%1中的以下管材数据有误，已忽略：\r\n%2")
                        .arg(QDir::toNativeSeparators(file.file), file.problems.join(QStringLiteral("\r\n")));
    if (!messages.isEmpty())
        m_view->showMessage(messages.join(QStringLiteral("\r\n\r\n")), QStringLiteral("注意"), MessageIcon::Warning);
    m_state.pipes.items = materials.names;
    m_state.pipes.index = m_state.pipes.items.isEmpty() ? -1 : 0;
}

void CalculatorPresenter::reloadPipeMaterials()
{
    ComboState &pipes = m_state.pipes;
    const QString selected = pipes.selectedText();
    pipes.items = m_pipes.materialNames();
    toggleDitchKinds(pipes.items, m_state.mode == CalcMode::RoofSingle || m_state.mode == CalcMode::RoofMulti);
    pipes.index = int(pipes.items.indexOf(selected));
    if (pipes.index < 0 && !pipes.items.isEmpty())
        pipes.index = 0;
    pipeChanged();
}

void CalculatorPresenter::setMode(CalcMode mode)
{
    const int tag = int(mode);
    if (tag < 1 || tag > 4)
        return;
    const auto runoffOfKind = [this](CalcMode m) -> QString & {
        return m == CalcMode::RoofSingle || m == CalcMode::RoofMulti ? m_roofRunoff : m_outdoorRunoff;
    };
    QString &runoff = m_state.inputs[int(InputBox::RunoffCoefficient)];
    if (m_modeSet)
        runoffOfKind(m_state.mode) = runoff;
    m_modeSet = true;
    m_state.mode = mode;
    const ModeValues &v = kModeValues[tag - 1];
    auto put = [this](InputBox b, const char *text) {
        if (*text)
            m_state.inputs[int(b)] = QString::fromUtf8(text);
    };
    put(InputBox::ReturnPeriod, v.returnPeriod);
    put(InputBox::StormTime, v.stormTime);
    const QString &kept = runoffOfKind(mode);
    runoff = kept.isEmpty() ? QString::fromUtf8(v.runoff) : kept;
    put(InputBox::Slope, v.slope);
    put(InputBox::SuspendedSlope, v.suspendedSlope);
    put(InputBox::PipeCount, v.pipeCount);
    put(InputBox::FlowFactor, v.flowFactor);
    for (const auto &[box, reset] :
         {std::pair{InputBox::DitchWidth, v.ditchWidth}, std::pair{InputBox::DitchRoughness, v.ditchRoughness}})
        if (reset)
            m_state.inputs[int(box)] = initialInput(box);
    ComboState &pipes = m_state.pipes;
    pipes.index = v.material < pipes.items.size() ? v.material : -1;
    toggleDitchKinds(pipes.items, tag <= 2);
    if (pipes.index >= pipes.items.size())
        pipes.index = -1;
    pipeChanged();
    recalculate();
}

void CalculatorPresenter::setInput(InputBox box, const QString &text) { m_state.inputs[int(box)] = text; }

void CalculatorPresenter::selectPipe(int index)
{
    m_state.pipes.index = index;
    pipeChanged();
}

void CalculatorPresenter::setByInnerDiameter(bool on)
{
    m_state.byInnerDiameter = on;
    pipeChanged();
}

void CalculatorPresenter::pipeChanged()
{
    // the window adapts its layout to the material; here it only recalculates
    recalculate();
}

QString CalculatorPresenter::stormTimeCaption() const
{
    return m_state.mode == CalcMode::OutdoorDetailed ? QStringLiteral("地面集水t1(分钟)：")
                                                     : QStringLiteral("降雨历时t(分钟)：");
}

QString CalculatorPresenter::slopeCaption() const
{
    const bool ditch = isDitch(selectedMaterial());
    switch (m_state.mode) {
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

QString CalculatorPresenter::pipeCountCaption() const
{
    return m_state.mode == CalcMode::OutdoorEstimate && isDitch(selectedMaterial()) ? QStringLiteral("沟渠数量n：")
                                                                                    : QStringLiteral("管道数量n：");
}

#pragma once
#include "app/CalcError.h"
#include "catalogue/FormulaDatabase.h"
#include "catalogue/TFormulaObject.h"
#include "intensity/TAllData.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class TPipeCatalogue;

// The eleven input boxes of the input panel.
enum class InputBox {
    RepeatYear,            // EditRepeatYear
    StormTime,             // EditStormTime
    FlowK,                 // EditFlowK
    FlowArea,              // EditFlowArea
    RunoffCoefficient,     // EditRunoffCoefficient
    HengGuanPoDu,          // EditHengGuanPoDu
    XuanDiaoGuanPoDu,      // EditXuanDiaoGuanPoDu
    PipeNum,               // EditPipeNum
    GouKuan,               // EditGouKuan
    GouCuCaoXiShu,         // EditGouCuCaoXiShu
    BianPoXiShu,           // EditBianPoXiShu
};
constexpr int InputBoxCount = 11;

// Headless state of a combo box: the window mirrors it after every handler.
struct TComboState {
    QStringList items;
    int itemIndex = -1;
    QString text;          // typed text of an editable box
    bool enabled = true;
    bool dropDownRequested = false; // the handler asked the list to open
    QString selectedText() const { return itemIndex >= 0 && itemIndex < items.size() ? items[itemIndex] : QString(); }
};

// What the formula panel shows: a built-up fraction, or a plain text.
struct TFormulaPanel {
    QString left, top, bottom1, bottom2, right;
    bool plainText = false;
    QString caption;       // the plain text
    bool visible = false;  // only while a city is chosen
};

enum class MessageIcon { Information, Warning, Error, None };

// What the core needs from the screen. The window shows these; the command-line tool prints them.
class TCoreView {
public:
    virtual ~TCoreView() = default;
    virtual void showMessage(const QString &text, const QString &caption, MessageIcon icon) = 0;
    virtual void showBalloon(InputBox box, const QString &text) = 0;
    virtual void hideBalloon() {}
    // Width of a report text in the main window's font, in pixels.
    virtual int reportTextWidth(const QString &text) = 0;
    // The applicability picture of a city (shown beside the window when the menu option is on).
    virtual void showAreaPicture(const QString &, const QString &) {}
    // The memo should scroll to its end after this calculation.
    virtual void scrollReportToEnd() {}
    // Focus moved to the main-formula check box before it is unchecked by the program.
    virtual void focusMainFormulaOption() {}
    // Lets the window paint while a long run goes on.
    virtual void processEvents() {}
};

// The main window's state and handlers, without widgets.
class TStormCalcCore {
public:
    explicit TStormCalcCore(TCoreView *view);
    ~TStormCalcCore();

    // ---- start-up and settings
    QString ProgramFolder, UserDataFolder, SettingsFile, CustomFormulaFile, CustomPipeFile, DatabaseWorkFile;
    bool CalcSuspended = true;
    bool Terminated = false; // an ending condition of the catalogue was met
    QString ProgramVersion = QStringLiteral("2.30");
    QString DataUpdateDate, FormulaCount;
    QString WindowCaption = QStringLiteral("澜禾雨算");
    bool menu_ShowAreaDefine = true;
    bool menu_ScrollCalcBookToBotoom = false;

    // First phase: paths, folders, pending update, work file. An error writing the work file is
    // shown and the window opens without data.
    void Initialise(const QString &programFolder, const QString &userDataFolder);
    // Second phase: catalogue, lists, mode 1, first calculation, restore, second calculation.
    void DeferredStartup();
    void RestoreLastInputs();
    void SaveLastInputs() const;
    // Closes the catalogue, saves the settings, deletes the work file.
    void Shutdown();

    // ---- catalogue
    TFormulaDatabase Database;
    void OpenFormulaDatabase();
    QStringList ProvinceIndex, CityIndex;
    QString CurrentProvince, CurrentCity;
    QStringList CustomFormulaLines;
    TComboState Province, City;
    void LoadProvinceList();
    void LoadCityList(const QString &province);
    void cbb_ProvinceChange();
    void cbb_CityChange();
    void cbb_ProvinceDropDown();
    void cbb_CityDropDown();

    // ---- formulas of a city
    struct FormulaEntry {
        QString id;
        std::unique_ptr<TFormulaObject> formula;
    };
    std::vector<FormulaEntry> CityFormulas;
    TComboState FormulaList;             // ComboBoxFormulaInCity; entry k is formula k, "临时" has none
    QVector<TFormulaObject *> FormulaListObjects;
    TComboState RepeatYearList;          // ComboBoxRepeatYear
    bool RepeatYearListVisible = false;
    bool chk_ShowMainFOnly = false;
    bool ModifyEnabled = true;           // ButtonModify, menu_modify, menu_Del
    QString Notice;                      // Label_Notice
    void ComboBoxFormulaInCityChange();
    void chk_ShowMainFOnlyClick();
    void SetShowMainFOnly(bool checked); // program change of the check box; runs its click handling
    void ComboBoxRepeatYearChange();

    // ---- input panel
    CalcMode Mode = CalcMode::RoofSingle;
    QString Inputs[InputBoxCount];
    QString &input(InputBox b) { return Inputs[int(b)]; }
    const QString &input(InputBox b) const { return Inputs[int(b)]; }
    bool chk_CalcByInner = true;
    TComboState Pipe;                    // cbb_Pipe
    std::unique_ptr<TPipeCatalogue> Pipes;
    void LoadPipeMaterials();
    void RadioButton1Click(int tag);
    void cbb_PipeChange();
    QString SelectedMaterial() const { return Pipe.selectedText(); }
    // Captions the driver names inputs by.
    QString StormTimeCaption() const;
    QString SlopeCaption() const;
    QString PipeCountCaption() const;

    // ---- calculation
    TAllData AllData;
    TFormulaObject *CurrentFormula = nullptr;
    TFormulaObject ScratchFormula;
    QString ReportText;
    QString MemoText;                    // Memo_Result
    TFormulaPanel Panel;
    bool IntensityComputed = false;      // the last calculation produced an intensity
    void MyCalcFuncMain();
    // Hidden test run over every formula of every city; returns the error text.
    struct FullTestResult {
        QString errors;
        long calculations = 0;
        long errorCount = 0;
    };
    FullTestResult Button1Click(const std::function<void(long)> &progress = {});


private:
    bool ReadInputValue(InputBox box, double &target, bool zeroNotAllowed, const QString &displayName);
    bool RunDriverSteps();
    void RunPlainFormula();
    void EvaluateCurrent();
    int StrategyCalcType(bool &hasRow, int &autocityId);
    void SelectFormulaByConditions();
    void RunConditionStrategy();
    void RunConditionOnlyStrategy();
    void RunInterpolationStrategy();
    void RunTableStrategy();
    void InterpolateFormula(const TFormulaObject &lower, const TFormulaObject &upper);
    void WriteTableReport(double q);
    void ShowPlainPanel(const QString &text);
    void RenamePlaceholder(const QString &text);
    void RebuildCityFormulas();
    void ReportNoFormula();
    // During the full test run errors are collected for its list instead of shown.
    bool CollectInFullTest(const QString &className, const QString &message);
    bool InFullTest = false;
    std::optional<TCalcError> FullTestError;

    TCoreView *m_view;
};

// "initials=name" entries: the part before the first "=".
QString IndexInitials(const QString &entry);
QString IndexName(const QString &entry);
QStringList IndexNamesOf(const QStringList &index);

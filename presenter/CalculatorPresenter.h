#pragma once
// The main window's state and what a user can do with it, without widgets. The window and the
// command-line tool both drive it through its intents and show the state it returns.
#include "presenter/CalculatorView.h"
#include "presenter/SettingsFile.h"
#include "presenter/UserFolders.h"
#include "catalogue/Catalogue.h"
#include "catalogue/FormulaDatabase.h"
#include "catalogue/FormulaRecord.h"
#include "catalogue/CustomFormulaFile.h"
#include "catalogue/FormulaTable.h"
#include "catalogue/NameIndex.h"
#include "design/CalculationRecord.h"
#include "design/DesignCalculator.h"
#include "drainage/PipeCatalogue.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>
#include <vector>

// The state of a combo box; the window mirrors it after every intent.
struct ComboState {
    QStringList items;
    int index = -1;
    QString text; // typed text of an editable box
    bool enabled = true;
    QString selectedText() const { return index >= 0 && index < items.size() ? items[index] : QString(); }
};

// What the formula panel shows: a built-up fraction, or a plain text.
struct FormulaPanel {
    QString left, top, bottom1, bottom2, right;
    bool plainText = false;
    QString caption;      // the plain text
    bool visible = false; // only while a city is chosen
};

struct CalculatorState {
    QString windowCaption = QStringLiteral("澜禾雨算");
    bool terminated = false;           // the catalogue cannot serve this program: the window closes
    bool calculationsSuspended = true; // start-up runs the change handlers without calculating
    QString dataUpdateDate, formulaCount;
    bool showAreaPicture = true;    // 显示适用范围图示
    bool scrollReportToEnd = false; // 计算书滚动至末尾
    QString swmmEngine;             // 选项 > SWMM 计算程序

    ComboState province, city;
    ComboState formulas;      // entry k shows formula k; a rule city ends in a placeholder
    ComboState returnPeriods; // the fixed return periods of a listed city
    bool returnPeriodListVisible = false;
    bool mainFormulaOnly = false;      // 总公式优先，取消自动选择
    bool formulaEditingEnabled = true; // modify and delete a formula
    QString notice;

    CalcMode mode = CalcMode::RoofSingle;
    QString inputs[InputBoxCount];
    ComboState pipes;
    bool byInnerDiameter = true;

    QStringList recentDataFiles; // 室外详算 data files last saved or loaded, newest first
    ProjectHeading project;      // the report's heading (工程名称, 设计, 校对, 日期)

    QString report;       // the report box
    QStringList warnings; // "警告：…" lines shown beside the report, never in it
    FormulaPanel panel;
    bool intensityComputed = false; // the last calculation produced an intensity
};

struct AppPaths {
    QString programFolder, settingsFolder, settingsFile, databaseWorkFile;
    // The program folder's custom files, and the user's (empty without a user data folder); the
    // user's override the program folder's formula by formula and section by section.
    QString programFormulaFile, programPipeFile, userFormulaFile, userPipeFile;
    // Where a new formula or material is saved: the program folder's file while that folder can
    // be written (a portable copy), else the user's.
    QString customFormulaFile, customPipeFile;
};

enum class SearchBox { Province, City };
struct AreaPicture;

// The box's value in a new window (the ditch boxes also after a switch to a mode that uses them);
// the settings file, the segment dialog and the command line's help take their defaults from here.
QString initialInput(InputBox box);

class CalculatorPresenter {
public:
    static constexpr const char *kProgramVersion = YUSUAN_VERSION; // project(VERSION) of the build

    explicit CalculatorPresenter(CalculatorView *view);
    ~CalculatorPresenter();
    CalculatorPresenter(const CalculatorPresenter &) = delete;
    CalculatorPresenter &operator=(const CalculatorPresenter &) = delete;

    const CalculatorState &state() const { return m_state; }
    const AppPaths &paths() const { return m_paths; }
    // The settings were read at start, so closing may write them back.
    bool settingsRestored() const { return m_settingsRestored; }
    const QString &input(InputBox box) const { return m_state.inputs[int(box)]; }

    // ---- start and end
    // First phase: paths, folders, pending pictures of an update, the catalogue's work file.
    void initialise(const QString &programFolder, const UserFolders &user);
    // The same with options.ini in settingsFolder and custom files in the program folder only.
    void initialise(const QString &programFolder, const QString &settingsFolder)
    {
        initialise(programFolder, UserFolders{settingsFolder, QString(), QString()});
    }
    // Second phase: catalogue and lists, the stored settings (or the defaults), one city change
    // and one calculation.
    void start();
    // Opens the catalogue and fills the province and pipe lists, without calculating. False when
    // the catalogue cannot serve this program.
    bool loadCatalogue();
    // Closes the catalogue, saves the settings, deletes the work file.
    void shutdown();

    // ---- province and city
    void selectProvince(int index);
    void selectCity(int index);
    // Typed text narrows a box's list to the names whose initials begin with it.
    void typeProvince(const QString &text);
    void typeCity(const QString &text);
    // The box's own list is about to open: it shows every name again.
    void openProvinceList();
    void openCityList();
    // True once after an intent asked the box's list to open.
    bool takeListOpenRequest(SearchBox box);
    QStringList provinceNames() const { return m_provinceIndex.names(); }
    // Why the place a data file names cannot be chosen ("…不在公式目录中"); empty when the
    // catalogue or the custom formula file holds it.
    QString unknownPlace(const QString &province, const QString &city) const;
    QStringList cityNames() const { return m_cityIndex.names(); }
    // The index lines ("BJ=北京") behind the boxes.
    QStringList provinceIndexEntries() const { return m_provinceIndex.entries(); }
    QStringList cityIndexEntries() const { return m_cityIndex.entries(); }

    // ---- formulas
    void selectFormula(int index);
    void selectReturnPeriod(int index);
    // The user ticks or clears 总公式优先: the city's formulas are listed again.
    void setMainFormulaOnly(bool on);
    // The option as the next city selection lists by, without listing now.
    void presetMainFormulaOnly(bool on) { m_state.mainFormulaOnly = on; }
    // Lists the city's formulas again (a key on the main-formula option).
    void refreshCityFormulas();
    const std::vector<FormulaRecord> &cityFormulas() const { return m_cityFormulas; }
    // The formula of list entry k; none for a placeholder or an index out of range.
    const FormulaRecord *listFormula(int index) const;
    // The formula the last calculation used: a city formula, the scratch formula, or none.
    const FormulaRecord *currentFormula() const { return m_currentFormula; }
    const FormulaRecord &scratchFormula() const { return m_design.scratchFormula(); }

    // ---- inputs
    // Puts the mode's starting values into the boxes; ψ comes back as last typed in a roof mode
    // or an outdoor mode, a roof's ψ being no ground's.
    void setMode(CalcMode mode);
    // Changes a box's text; the calculation follows at recalculate().
    void setInput(InputBox box, const QString &text);
    void selectPipe(int index);
    void setByInnerDiameter(bool on);
    void setShowAreaPicture(bool on) { m_state.showAreaPicture = on; }
    // A data file just saved or loaded goes to the top of the recent files (at most five).
    void rememberDataFile(const QString &path);
    void forgetDataFile(const QString &path) { m_state.recentDataFiles.removeAll(path); }
    void setScrollReportToEnd(bool on) { m_state.scrollReportToEnd = on; }
    void setSwmmEngine(const QString &path) { m_state.swmmEngine = path; }
    // The report's heading; the report is written again with it.
    void setProjectHeading(const ProjectHeading &heading);
    QString selectedMaterial() const { return m_state.pipes.selectedText(); }
    // The pipe catalogue the calculations read (catalogue rows, then the custom pipe file).
    const PipeCatalogue &pipeCatalogue() const { return m_pipes; }
    // Lists the materials again after the custom pipe file changed, keeping the selected one,
    // and recalculates: a material just saved is offered and used at once.
    void reloadPipeMaterials();
    // Captions the inputs are named by.
    QString stormTimeCaption() const;
    QString slopeCaption() const;
    QString pipeCountCaption() const;

    // ---- calculation
    // Ends the start-up pause of a command-line session, so that recalculate() runs.
    void resumeCalculations() { m_state.calculationsSuspended = false; }
    // Reads the inputs, calculates and shows the report; a bad input shows its balloon.
    void recalculate();
    const CalculationRecord &record() const { return m_record; }
    // The report of the last calculation, also when it was not shown.
    const QString &lastReport() const { return m_lastReport; }

    // ---- the detailed line: the driver once per segment (presenter/CalculatorPresenterSegments.cpp)
    // Reads t1 and the inner-diameter switch as the driver does; false after the balloon.
    bool readDetailedInputs();
    // Runs the driver on the segment values `setInputs` writes into the record: intensity and
    // flows, no report. False when no intensity came out; `told` says whether the user saw why.
    bool calculateSegment(const std::function<void(CalculationRecord &)> &setInputs, bool &told);
    // The intensity a segment of P and t would get, L/s·ha, from the same formula choice and city
    // rule; none where they give none. Shows nothing and leaves the record, the formula list and
    // the panel as they are, so a search over P does not disturb the results on screen.
    std::optional<double> segmentIntensity(double returnPeriod, double minutes);

    // The hidden test run: every formula of every city over P 1…50 and t 1…120.
    struct FullTestResult {
        QString errors;
        long calculations = 0;
        long errorCount = 0;
    };
    FullTestResult runFullTest(const std::function<void(long)> &progress = {});

    // ---- custom formulas (presenter/CalculatorPresenterFormulas.cpp)
    // The formula modify and delete act on: the formula calculated, or, when that is a computed
    // copy without an id (interpolated, or with evaluated parameter expressions), the list
    // formula chosen. None when no list formula applies.
    const FormulaRecord *editableFormula() const;
    // The delete question for editableFormula(), naming the list formula when it stands in for
    // a computed copy.
    QString deleteQuestion() const;
    // Why a formula cannot be computed somewhere on a grid over its stated P and t range (P 1–100,
    // t 1–180 where it states none), naming the first P and t that fail, through the
    // calculation's own path; empty when it gives a positive finite intensity everywhere.
    QString trialCalculation(const FormulaRecord &formula) const;
    // Writes the formula into the custom formula file: a new id when adding, the id of
    // editableFormula() when modifying. Returns the fields as saved (with the id).
    CustomFormulaFields saveCustomFormula(CustomFormulaFields fields, bool modify);
    // The table's rows, each checked as the formula dialog checks a formula (trialCalculation
    // included) and for characters the custom formula file's encoding cannot hold; a good row
    // gets its intensity at P = 5, t = 10. A table that cannot be read says so in its problem.
    FormulaTable checkFormulaTable(const QString &text) const;
    // One row checked the same way (a fitted formula); a custom formula file that cannot be read
    // is the row's reason.
    void checkFormulaRow(FormulaTableRow &row) const;
    // Adds the formulas to the custom formula file in one write, with ids after its highest, and
    // returns them as saved (with their ids). Nothing is written for none.
    QList<CustomFormulaFields> addCustomFormulas(QList<CustomFormulaFields> formulas);
    // The custom formula file the last save or delete wrote.
    const QString &formulaFileWritten() const { return m_formulaFileWritten; }
    // Takes editableFormula() out of the custom formula file; a catalogue formula is hidden.
    void deleteFormula();
    // Reopens the catalogue and lists again, then chooses the province, city and formula id
    // when they are (still) listed.
    void reloadCatalogue(const QString &province, const QString &city, const QString &formulaId = QString());
    // The custom formula lines in effect (the program folder's and the user's) as last read or written.
    const QStringList &customFormulaLines() const { return m_customFormulaLines; }

    // ---- the applicability picture drawn from the catalogue (presenter/CalculatorPresenterAreaPicture.cpp)
    AreaPicture areaPicture(const QString &province, const QString &city) const;

private:
    // The encoding new formulas are saved in (of the file they go to); CalcError when it cannot be read.
    TextEncoding customFormulaEncoding() const;
    void checkFormulaRow(FormulaTableRow &row, TextEncoding fileEncoding) const;
    void openCatalogue();
    // Writes one of the custom formula files and keeps the merged lines in step.
    void writeFormulaFile(const QString &path, const CustomFormulaFile &file, const CustomFormulaFile &program,
                          const CustomFormulaFile &user);
    // Lists the provinces; changeProvince: the first one is chosen and its change runs.
    void loadProvinceList(bool changeProvince = true);
    void loadCityList(const QString &province);
    void loadPipeMaterials();
    void provinceChanged();
    // The chosen province's cities with the first one chosen, without running the city change.
    void fillCityList();
    void cityChanged();
    void rebuildCityFormulas();
    void formulaChanged();
    void pipeChanged();
    void setMainFormulaOnlyIfChanged(bool on);
    // Puts stored settings into the state, then lists the stored city once: by identity first,
    // then by index, the stored formula and material are chosen.
    void applySettings(const LastSettings &settings);
    LastSettings lastSettings() const;

    // How a run of the driver ended: with its outcome, or stopped, told to the user or not.
    enum class DriverEnd { Completed, Stopped, Told };
    DriverEnd runDriver();
    bool readInput(InputBox box, double &target, bool zeroNotAllowed, const QString &displayName);
    void applyOutcome(const DesignOutcome &outcome);
    // During the full test run errors are collected for its list instead of shown.
    bool collectInFullTest(ErrorKind kind, const QString &message);

    CalculatorView *m_view;
    CalculatorState m_state;
    AppPaths m_paths;
    FormulaDatabase m_database;
    Catalogue m_catalogue{m_database};
    PipeCatalogue m_pipes{m_database, QString()};
    DesignCalculator m_design;

    NameIndex m_provinceIndex, m_cityIndex;
    QString m_currentProvince, m_currentCity;
    // The city the formula list was built for: calculations use it, never text being typed.
    QString m_chosenProvince, m_chosenCity;
    std::optional<AutoCityRule> m_cityRule; // the chosen city's P–t rule, looked up once per city
    QList<double> m_excludedPeriods;        // the return periods the chosen city's formulas refuse
    // Reads both custom formula files into the lines in effect; a message names each file with
    // problems.
    void readCustomFormulaFiles();
    QStringList m_customFormulaLines; // the custom formula files as read, merged
    QString m_formulaFileWritten;
    QStringList m_usableCustomLines; // the same with its bad lines blanked
    int m_userCustomLinesStart = -1; // where the user's file begins in them
    std::vector<FormulaRecord> m_cityFormulas;
    QVector<FormulaRecord *> m_listFormulas; // beside state().formulas.items; none for a placeholder
    bool m_provinceListRequested = false, m_cityListRequested = false;

    CalculationRecord m_record;
    FormulaRecord *m_currentFormula = nullptr;
    QString m_lastReport;

    // 综合径流系数 ψ as last left in the roof modes and in the outdoor modes; empty until a mode
    // of the kind was left.
    QString m_roofRunoff, m_outdoorRunoff;
    bool m_modeSet = false; // the boxes hold a mode's values, not only the window design's

    bool m_settingsRestored = false;
    bool m_inFullTest = false;
    bool m_numbersOnly = false; // a sweep or a segment chain: no report text is written
    std::optional<CalcError> m_fullTestError;
};

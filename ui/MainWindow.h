#pragma once
// The main window: shows the presenter's state and hands every user action to one of its intents.
#include "presenter/CalculatorPresenter.h"
#include "font/ReportFont.h"
#include "share/FormulaSharing.h"
#include "ui/SwmmCheckWindow.h"
#include "detail/NetworkDrawing.h"

#include <QMainWindow>
#include <functional>
#include <optional>

class CurveSession;
class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QCompleter;
class QDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class AboutBox;
class BalloonHint;
class CenteredComboBox;
class DetailPanel;
class ExplanationWindow;
class FormulaDialog;
class FormulaDisplay;
class NumberEdit;
class PipeEditorWindow;
class CurveWindow;
class StormWindow;
class FitWindow;
class SpongeWindow;
struct CurveSelection;
struct StormShape;
class AreaPictureWindow;
class SearchComboBox;
struct UpdateSettings;

class MainWindow : public QMainWindow, public CalculatorView {
    Q_OBJECT
public:
    // programFolder: where the program and the user's custom files live;
    // user: the folders of options.ini and of the user's own custom files.
    MainWindow(const QString &programFolder, const UserFolders &user, QWidget *parent = nullptr);
    // options.ini in settingsFolder, custom files in the program folder only.
    MainWindow(const QString &programFolder, const QString &settingsFolder, QWidget *parent = nullptr)
        : MainWindow(programFolder, UserFolders{settingsFolder, QString(), QString()}, parent)
    {
    }
    ~MainWindow() override;

    const CalculatorPresenter &presenter() const { return m_presenter; }

    // CalculatorView
    void showMessage(const QString &text, const QString &caption, MessageIcon icon) override;
    void showBalloon(InputBox box, const QString &text) override;
    void showCalculationError(const QString &text) override;
    void hideBalloon() override;
    int reportTextWidth(const QString &text) override;
    void scrollReportToEnd() override;
    void focusMainFormulaOption() override;
    void processEvents() override;
    void showStatus(const QString &text) override;
    bool askToReplace(const QString &path, const QString &refusal) override;
    // Opens a file (the manual, a written workbook or picture) in the desktop's program; without
    // one the user is told where the file is, to open it themselves.
    void openWithDefaultProgram(const QString &path);
    // the applicability picture beside the window (MainWindowAreaPicture.cpp)
    void showAreaPicture(const QString &province, const QString &city) override;

    // After the first paint, what could wait for it (the icon, the applicability picture) is done too.
    bool startupFinished() const { return m_startupFinished; }

signals:
    // The deferred start-up is over: the catalogue, the settings and the first calculation are
    // shown (or the window is about to close).
    void startedUp();

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

    // What lies outside the window (modal dialogs, other programs, the upload address); the
    // window tests replace these.
    virtual bool runFormulaDialog(FormulaDialog &dialog);
    virtual bool confirm(const QString &text, const QString &caption);
    // The path the user saves the picture as, or empty; filterIndex in: proposed, out: chosen.
    virtual QString askPicturePath(const QString &proposedName, int &filterIndex);
    // Hands a file to the desktop's program for it; false when no launcher took it.
    virtual bool launchDefaultProgram(const QString &path);
    virtual void openWebAddress(const QUrl &url);
    virtual ShareSettings shareSettings() const;
    // The updater's check address (options.ini) and this program's folder, file, version and key.
    virtual UpdateSettings updateSettings() const;
    // "保存对室外详算数据的修改吗？" with 保存 / 不保存 / 取消.
    enum class SaveAnswer { Save, Discard, Cancel };
    virtual SaveAnswer askSaveChanges();
    // The data file to save as (empty when cancelled); the data file to load (empty likewise).
    virtual QString askDataSavePath(const QString &proposed);
    virtual QString askDataOpenPath();
    // The CSV of manhole coordinates to import (empty when cancelled).
    virtual QString askCoordinatePath();
    // The design storm of a SWMM model export (false when cancelled), then the file to write.
    virtual bool askSwmmStorm(StormShape &shape);
    virtual QString askSwmmModelPath(const QString &proposed);
    // The scales and branches of 导出纵断面图 DXF (nothing when cancelled), then the file to write.
    virtual std::optional<DrawingRequest> askDrawingOptions(const DetailedLine &line);
    virtual QString askDrawingPath(const QString &proposed);
    // The workbook 输出结果 writes (empty when cancelled).
    virtual QString askWorkbookPath(const QString &proposed);
    // The storm of a dynamic check (false when cancelled) and the engine file 选项 > SWMM 计算程序
    // keeps (empty when cancelled).
    virtual bool askSwmmCheck(double designPeriod, int duration, SwmmCheckChoice &choice);
    virtual QString askSwmmEnginePath(const QString &current);
    // Shows the check's results in a window of their own.
    virtual void showSwmmCheck(const DynamicCheckOutcome &outcome, const QStringList &classLines);

private:
    void deferredStartup();
    void finishStartup(); // what the first paint does not need, once it is on screen
    void shutdown();

    // Every handler: run the intent, report an escaping error, show the new state.
    void run(const std::function<void()> &step);
    void showState();
    void layoutInputPanel();
    void showFormulaPanel();
    void openRequestedLists();
    void layoutGroups();
    // Tab (and Enter in an input) visits what the user edits or chooses, in reading order.
    void orderTabChain();
    // the remembered place in options.ini, kept on a screen the user can reach
    void placeWindow();
    void rememberWindowPlace();

    // handlers
    void provinceTyped(const QString &text);
    void cityTyped(const QString &text);
    void provincePicked(const QString &name);
    void cityPicked(const QString &name);
    void inputKeyReleased();
    void explainInput(QToolButton *sender);
    void openPipeTool();
    void openDitchTool();
    void openPipeEditor();
    // the report's heading, the report on paper and as PDF, the intensity–duration curves
    // (MainWindowReport.cpp)
    void editProjectHeading();
    void printReport();
    void exportReportPdf();
    void openCurves();
    void openStorm();
    void openFit();
    // 海绵城市与调蓄计算 (MainWindowSponge.cpp)
    void openSpongeTool();
    // the city, formula, P and t of the window, for the curve and storm windows
    CurveSelection curveSelection() const;

    // custom formulas and the formula picture (MainWindowFormulas.cpp)
    void connectFormulaCommands();
    void showFormulaCommands();
    void editFormula(bool modify);
    void shareNewFormula(const FormulaDialog &dialog);
    void deleteFormula();
    // 导入公式表: the good rows saved when the window is accepted
    void importFormulas();
    // Adds checked formulas to the custom formula file and lists the first; says where they went.
    QString addFormulas(const QList<CustomFormulaFields> &formulas);
    void saveFormulaPicture(int tag);

    void buildMenus();
    // the 室外详算 data file: work protection, recent files, title (MainWindowDataFiles.cpp)
    void buildDataFileMenu(QMenu *file);
    // 文件 > 导出 SWMM 模型: the detailed line's network under a design storm
    void exportSwmmModel();
    void exportProfileDrawing();
    // Opens the sheet's city in a session of its own (the window's inputs stay as they are); false
    // after telling the user when the catalogue lacks it.
    bool selectSheetCity(CurveSession &session, const DetailedLine &line);
    // Writes an export to the file the user named (`suffix` added to a name without one, a
    // completed name that exists asked about); the file written, or empty after the message.
    QString writeExport(const QString &given, const QString &suffix, const QByteArray &bytes);
    void runSwmmCheck();
    void chooseSwmmEngine();
    // True when the table's unsaved changes were saved or may go; false when the user cancels.
    bool keepUnsavedWork();
    // Saves to the file last saved or loaded, else asks where (Ctrl+S); asking always: 保存数据.
    bool saveDataFile(bool askPath);
    // Asks for a file unless one is given (a recent file), after keepUnsavedWork.
    void loadDataFile(const QString &path = QString());
    void showRecentDataFiles();
    void showWindowTitle();
    // 显示适用范围图示 ticked or cleared (MainWindowAreaPicture.cpp)
    void areaPictureToggled(bool on);
    void closeAreaPicture();
    // the 帮助 menu, 访问官网 and the input explanations (MainWindowHelp.cpp)
    void buildHelpMenu();
    // shows the web commands whose address options.ini sets
    void applyHelpLinks();
    void openUserManual();
    void showAboutBox();
    // 检查更新... (MainWindowUpdate.cpp)
    void checkForUpdate();
    void buildCatalogueGroup();
    void buildInputPanel();
    void buildSegmentPanel();
    DetailPanel &detailPanel(); // built on first use
    QToolButton *makeLabelButton(const char *name, const QString &caption, int tag);
    NumberEdit *makeInput(const char *name, InputBox box);

    // Widgets carry the object names of the window design, which the window tests find them by.
    // ---- catalogue group
    QGroupBox *m_catalogueGroup;
    SearchComboBox *m_provinceBox, *m_cityBox;
    QPushButton *m_addButton, *m_modifyButton;
    QComboBox *m_formulaBox;
    QCheckBox *m_mainFormulaOnlyCheck;
    QLabel *m_formulaTitle, *m_shareLink, *m_notice;
    FormulaDisplay *m_formulaDisplay;

    // ---- input panel
    QGroupBox *m_inputGroup;
    QAbstractButton *m_modeButtons[4]; // RadioButton1 … RadioButton4, by mode
    QToolButton *m_returnPeriodLabel, *m_stormTimeLabel, *m_flowFactorLabel, *m_areaLabel, *m_runoffLabel,
        *m_slopeLabel, *m_suspendedSlopeLabel, *m_pipeCountLabel, *m_ditchWidthLabel, *m_ditchRoughnessLabel,
        *m_sideSlopeLabel, *m_materialLabel;
    NumberEdit *m_returnPeriodEdit, *m_stormTimeEdit, *m_flowFactorEdit, *m_areaEdit, *m_runoffEdit, *m_slopeEdit,
        *m_suspendedSlopeEdit, *m_pipeCountEdit, *m_ditchWidthEdit, *m_ditchRoughnessEdit, *m_sideSlopeEdit;
    CenteredComboBox *m_returnPeriodList;
    QComboBox *m_materialBox;
    QCheckBox *m_byInnerCheck;
    QPlainTextEdit *m_report;
    QLabel *m_rangeWarning; // RangeWarning: the calculation's "警告：…" lines, hidden without any
    // the segment panel, none until detailPanel() builds it
    QWidget *m_segmentPanel = nullptr;
    BalloonHint *m_balloon;

    // ---- menus
    QAction *m_showAreaPictureAction, *m_scrollReportAction, *m_exitAction;
    QMenu *m_recentDataMenu = nullptr;

    ReportWidths m_reportWidths; // before the presenter: it measures with it
    CalculatorPresenter m_presenter;
    NumberEdit *m_inputs[InputBoxCount] = {};
    QButtonGroup *m_modeGroup = nullptr;
    QCompleter *m_provinceSearch = nullptr, *m_citySearch = nullptr;
    DetailPanel *m_detailPanel = nullptr;      // the segment panel's commands
    ExplanationWindow *m_hintDialog = nullptr; // the label buttons' explanations, kept from first use
    AboutBox *m_aboutBox = nullptr;            // 关于, kept from first use
    QAction *m_visitSiteAction = nullptr, *m_formulaListAction = nullptr, *m_qqGroupAction = nullptr;
    QAction *m_modifyFormulaAction = nullptr, *m_deleteFormulaAction = nullptr;
    QList<QWidget *> m_tabChain; // as last ordered
    bool m_startupScheduled = false;
    bool m_painted = false; // the window has been painted once: what is not needed for that comes after
    bool m_startupFinished = false;
    std::optional<std::pair<QString, QString>> m_startupPicture; // province and city, until then
    bool m_shutDown = false;
    bool m_scrollPending = false;
    PipeEditorWindow *m_pipeEditor = nullptr;   // 编辑管道参数, kept from its first use
    FormulaDialog *m_formulaDialog = nullptr;   // 添加 / 修改, kept from its first use
    CurveWindow *m_curveWindow = nullptr;       // 暴雨强度曲线, kept from its first use
    StormWindow *m_stormWindow = nullptr;       // 设计暴雨雨型, kept from its first use
    FitWindow *m_fitWindow = nullptr;           // 暴雨强度公式拟合, kept with its table
    SpongeWindow *m_spongeWindow = nullptr;     // 海绵城市与调蓄计算, kept with its tabs
    AreaPictureWindow *m_areaPicture = nullptr; // 显示适用范围图示: from its first use until unticked
    QString m_unreadablePicture;                // the picture file last reported unreadable, as it was
};

#pragma once
// The main window: shows the calculator's state and hands every user action to one of its intents.
#include "app/Calculator.h"
#include "app/font/ReportFont.h"

#include <QMainWindow>
#include <functional>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QCompleter;
class QDialog;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class BalloonHint;
class CenteredComboBox;
class DetailPanel;
class FormulaDisplay;
class NumberEdit;
class PipeEditorWindow;
class SearchComboBox;

class MainWindow : public QMainWindow, public CalculatorView {
    Q_OBJECT
public:
    // programFolder: where the program and the user's custom files live;
    // userDataFolder: the per-user folder of options.ini.
    MainWindow(const QString &programFolder, const QString &userDataFolder, QWidget *parent = nullptr);
    ~MainWindow() override;

    const Calculator &calculator() const { return m_calculator; }

    // CalculatorView
    void showMessage(const QString &text, const QString &caption, MessageIcon icon) override;
    void showBalloon(InputBox box, const QString &text) override;
    void hideBalloon() override;
    int reportTextWidth(const QString &text) override;
    void scrollReportToEnd() override;
    void focusMainFormulaOption() override;
    void processEvents() override;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void deferredStartup();
    void shutdown();

    // Every handler: run the intent, report an escaping error, show the new state.
    void run(const std::function<void()> &step);
    void showState();
    void layoutInputPanel();
    void showFormulaPanel();
    void layoutSegmentPanel();
    void openRequestedLists();
    void layoutGroups();

    // handlers
    void provinceTyped(const QString &text);
    void cityTyped(const QString &text);
    void provincePicked(const QString &name);
    void cityPicked(const QString &name);
    void inputKeyReleased();
    void explainInput(QToolButton *sender);
    void runFullTest();
    void openPipeTool();
    void openDitchTool();
    void openPipeEditor();

    void buildMenus();
    void buildCatalogueGroup();
    void buildInputPanel();
    void buildSegmentPanel();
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
    NumberEdit *m_returnPeriodEdit, *m_stormTimeEdit, *m_flowFactorEdit, *m_areaEdit, *m_runoffEdit,
        *m_slopeEdit, *m_suspendedSlopeEdit, *m_pipeCountEdit, *m_ditchWidthEdit, *m_ditchRoughnessEdit,
        *m_sideSlopeEdit;
    CenteredComboBox *m_returnPeriodList;
    QComboBox *m_materialBox;
    QCheckBox *m_byInnerCheck;
    QPlainTextEdit *m_report;
    QWidget *m_segmentPanel;
    QPushButton *m_segmentButtons[6]; // btn_XiangSuan1 … btn_XiangSuan6, by tag
    QTableWidget *m_segmentGrid;
    QPushButton *m_fullTestButton;
    QPlainTextEdit *m_fullTestErrors;
    BalloonHint *m_balloon;

    // ---- menus
    QAction *m_showAreaPictureAction, *m_scrollReportAction, *m_exitAction;


    ReportWidths m_reportWidths; // before the calculator: it measures with it
    Calculator m_calculator;
    NumberEdit *m_inputs[InputBoxCount] = {};
    QButtonGroup *m_modeGroup = nullptr;
    QCompleter *m_provinceSearch = nullptr, *m_citySearch = nullptr;
    QWidget *m_segmentTotals = nullptr;
    DetailPanel *m_detailPanel = nullptr; // the segment panel's commands
    QDialog *m_hintDialog = nullptr;
    QList<QAction *> m_customFormulaActions; // enabled with the custom formula dialog
    QAction *m_modifyFormulaAction = nullptr, *m_deleteFormulaAction = nullptr;
    bool m_startupScheduled = false;
    bool m_shutDown = false;
    bool m_scrollPending = false;
    PipeEditorWindow *m_pipeEditor = nullptr; // 编辑管道参数, kept from its first use
};

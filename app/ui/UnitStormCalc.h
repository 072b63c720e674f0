/*
 * Declares the calculator's main window, which is both a Qt main window and the view that the
 * storm-calculation core calls back into. The core reaches the screen only through the TCoreView
 * overrides: messages, balloon hints over an input box, text width measurement, report scrolling,
 * focus and event pumping. User actions go to the private handlers, which hand their work to the
 * core through Run. The public widget pointers let the Build methods and the handlers share the
 * controls that are created and read.
 */
#pragma once
// The main window: shows the core's state and hands every user action to the core's handlers.
#include "app/StormCalcCore.h"
#include "app/ui/MainFont.h"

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
class TBalloonHint;
class TCenteredComboBox;
class TFormulaDisplay;
class TNumberEdit;
class TSearchComboBox;

// QMainWindow is listed first because moc requires the QObject-derived base to come first in the
// list of bases.
class TFormStormCalc : public QMainWindow, public TCoreView {
    Q_OBJECT
public:
    // programFolder: where the program and the user's custom files live;
    // userDataFolder: the per-user folder of options.ini.
    TFormStormCalc(const QString &programFolder, const QString &userDataFolder, QWidget *parent = nullptr);
    ~TFormStormCalc() override;

    // Read-only access: code outside the window can inspect the core's state but cannot change it
    // through this accessor.
    const TStormCalcCore &Core() const { return m_core; }

    // TCoreView
    void showMessage(const QString &text, const QString &caption, MessageIcon icon) override;
    // The InputBox value says which input the hint belongs to; it is the same enumeration that
    // sizes m_inputs.
    void showBalloon(InputBox box, const QString &text) override;
    void hideBalloon() override;
    int reportTextWidth(const QString &text) override;
    void scrollReportToEnd() override;
    void focusMainFormulaOption() override;
    void processEvents() override;

    // ---- catalogue group
    QGroupBox *GroupBox1;
    TSearchComboBox *cbb_Province, *cbb_City;
    QPushButton *buttonAdd, *ButtonModify;
    QComboBox *ComboBoxFormulaInCity;
    QCheckBox *chk_ShowMainFOnly;
    QLabel *LabelFormulaTitle, *LabelGoShare, *Label_Notice;
    TFormulaDisplay *PanelFormula;

    // ---- input panel
    QGroupBox *GroupBox2;
    QAbstractButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4;
    QToolButton *btn_RepeatYear, *btn_StormTime, *btn_FlowK, *btn_FlowArea, *btn_RunoffCoefficient,
        *btn_HengGuanPoDu, *btn_XuanDiaoGuanPoDu, *btn_CalcAreaNum, *btn_GouKuan, *btn_GouCuCaoXiShu,
        *btn_BianPoXiShu, *btn_Pipe;
    TNumberEdit *EditRepeatYear, *EditStormTime, *EditFlowK, *EditFlowArea, *EditRunoffCoefficient,
        *EditHengGuanPoDu, *EditXuanDiaoGuanPoDu, *EditPipeNum, *EditGouKuan, *EditGouCuCaoXiShu,
        *EditBianPoXiShu;
    TCenteredComboBox *ComboBoxRepeatYear;
    QComboBox *cbb_Pipe;
    QCheckBox *chk_CalcByInner;
    QPlainTextEdit *Memo_Result;
    QWidget *Panel_CalcDetail;
    // Index k holds the button named btn_XiangSuan(k+1), so the six buttons occupy indices 0 to 5.
    QPushButton *btn_XiangSuan[6]; // btn_XiangSuan1 … btn_XiangSuan6, by tag
    QTableWidget *SG_DetailCalc;
    QPushButton *Button1;
    QPlainTextEdit *MemoError;
    TBalloonHint *BalloonHint1;

    // ---- menus
    QAction *menu_ShowAreaDefine, *menu_ScrollCalcBookToBotoom, *Menu_Exit;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void DeferredStartup();
    void Shutdown();

    // Every handler: run the core step, report an escaping error, show the new state.
    void Run(const std::function<void()> &step);
    void SyncFromCore();
    void SyncInputPanel();
    void SyncFormulaPanel();
    void LayoutSegmentPanel();
    void OpenRequestedLists();
    void FormResize();

    // handlers
    void cbb_ProvinceEdited(const QString &text);
    void cbb_CityEdited(const QString &text);
    void cbb_ProvincePicked(const QString &name);
    void cbb_CityPicked(const QString &name);
    void EditRepeatYearKeyUp();
    void btn_RepeatYearClick(QToolButton *sender);
    void Button1Click();

    void BuildMenus();
    void BuildCatalogueGroup();
    void BuildInputPanel();
    void BuildSegmentPanel();
    QToolButton *MakeLabelButton(const char *name, const QString &caption, int tag);
    TNumberEdit *MakeInput(const char *name, InputBox box);

    // C++ builds members in declaration order and destroys them in reverse, so this object exists
    // before the core is constructed and still exists while the core is destroyed. Declaring it
    // after m_core would hand the core an object that has not been built yet.
    TReportWidths m_reportWidths; // before the core: the core measures with it
    TStormCalcCore m_core;
    // There is one edit slot per InputBox value, and every slot starts null, so looking up a box
    // that was never filled yields nullptr.
    TNumberEdit *m_inputs[InputBoxCount] = {};
    QButtonGroup *m_modeGroup = nullptr;
    QCompleter *m_provinceSearch = nullptr, *m_citySearch = nullptr;
    QWidget *m_segmentTotals = nullptr;
    QDialog *FormMyHint = nullptr;
    QList<QAction *> m_customFormulaActions; // enabled with the custom formula dialog
    QAction *menu_modify = nullptr, *menu_Del = nullptr;
    bool m_startupScheduled = false;
    bool m_shutDown = false;
    bool m_scrollPending = false;
};

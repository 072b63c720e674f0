/*
 * Builds the calculator's main window by hand at fixed pixel positions and ties it to m_core,
 * which holds the calculation state and does the work. A user action writes the widget's value
 * into a core field and calls a core method inside Run, which shows an escaping TCalcError and
 * then copies the core's state back into the widgets with SyncFromCore. The input panel is laid
 * out again on each sync and resize from mode and material. Core startup runs from a zero timer
 * after the first show; core shutdown runs once, from close or destruction.
 */
#include "app/ui/UnitStormCalc.h"

#include "app/CalcError.h"
#include "app/ui/FormulaDisplay.h"
#include "app/ui/InputWidgets.h"
#include "app/ui/MainFont.h"
#include "drainage/PipeCatalogue.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCompleter>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every position of the window, in pixels.
namespace Geo {
// Client size of the design; the constructor adds the menu bar's height to get the window size.
constexpr int ClientWidth = 465, ClientHeight = 623;
constexpr int MinClientHeight = 500;
// GroupBox1 and GroupBox2 sit GroupSide in from the client's sides, GroupTop below its top, and
// GroupGap apart.
constexpr int GroupSide = 6, GroupTop = 4, GroupGap = 4;
constexpr int FrameInset = 2; // what a group box's frame takes at its sides and bottom
// catalogue group (GroupBox1), in its own coordinates
constexpr int Group1Height = 158;
// Tops of the catalogue group's rows, in GroupBox1's own coordinates.
constexpr int SearchRowTop = 18, FormulaRowTop = 48, FormulaPanelTop = 78, NoticeTop = 132;
constexpr int ControlHeight = 24;
constexpr QRect ProvinceLabel{8, SearchRowTop, 70, ControlHeight};
constexpr QRect Province{80, SearchRowTop, 108, ControlHeight};
constexpr QRect CityLabel{192, SearchRowTop, 46, ControlHeight};
constexpr QRect City{240, SearchRowTop, 118, ControlHeight};
constexpr QRect AddButton{364, SearchRowTop, 40, ControlHeight};
constexpr QRect ModifyButton{406, SearchRowTop, 40, ControlHeight};
constexpr QRect FormulaList{10, FormulaRowTop, 262, ControlHeight};
constexpr QRect MainOnlyCheck{280, FormulaRowTop, 168, ControlHeight};
constexpr QRect FormulaTitle{10, FormulaPanelTop + 6, 90, 20};
constexpr QRect GoShareLink{10, FormulaPanelTop + 28, 90, 20};
// FormulaPanelLeft works out to 465 − 2·6 − 8 − 253 = 192. FormResize takes the panel's width from
// the group instead, which gives 253 again at the design width.
constexpr int FormulaPanelWidth = 253, FormulaPanelHeight = 49, FormulaPanelRight = 8;
// the formula panel keeps its left edge and stretches with the window's width
constexpr int FormulaPanelLeft = ClientWidth - 2 * GroupSide - FormulaPanelRight - FormulaPanelWidth;
constexpr int NoticeLeft = 10;
// input panel (GroupBox2)
constexpr int ModeRowTop = 16;
// Left edges and widths of the four mode radio buttons, indexed by mode tag minus one.
constexpr int ModeLefts[4] = {8, 118, 228, 322};
constexpr int ModeWidths[4] = {108, 108, 90, 90};
constexpr int RowTop = 46;                  // top of btn_RepeatYear
constexpr int RowHeight = 24;               // H: height of btn_RepeatYear
// Rows are 30 px apart, so row r starts at 46 + 30·r: row 4, for example, starts at 166.
constexpr int RowPitch = RowHeight + 6;
constexpr int InputHeight = 24;             // height of EditRepeatYear
constexpr int LeftLabelX = 6, LeftLabelW = 118, LeftInputX = 126, LeftInputW = 96;
constexpr int RightLabelX = 228, RightLabelW = 122, RightInputX = 352, RightInputW = 92;
// Gap between the lowest visible input row and the report memo; the segment panel uses
// SegmentPanelGap instead.
constexpr int ReportGap = 18;               // the report starts this far below the last control
constexpr int SegmentPanelGap = 8;
constexpr int SegmentButtonHeight = 26, SegmentBarHeight = 26, SegmentSpacing = 4;
// Button1 and MemoError are placed here and hidden, so they never show in the window but stay
// reachable by their object names.
constexpr int Offscreen = -1000;            // where the hidden test run lives
// the explanation window until its pictures come
constexpr int HintWidth = 320, HintHeight = 160;
} // namespace Geo

enum Column { Left, Right };

// Label rectangle of a grid cell: (Right, 2) gives x 228, y 106, width 122, height 24.
QRect LabelRect(Column c, int row)
{
    return {c == Left ? Geo::LeftLabelX : Geo::RightLabelX, Geo::RowTop + row * Geo::RowPitch,
            c == Left ? Geo::LeftLabelW : Geo::RightLabelW, Geo::RowHeight};
}

// The input is centred vertically in its row; with both heights 24 the offset is 0, so label and
// input share the same top.
QRect InputRect(Column c, int row)
{
    return {c == Left ? Geo::LeftInputX : Geo::RightInputX,
            Geo::RowTop + (Geo::RowHeight - Geo::InputHeight) / 2 + row * Geo::RowPitch,
            c == Left ? Geo::LeftInputW : Geo::RightInputW, Geo::InputHeight};
}

// Where the controls of the input panel go. The layout is worked out whole and then applied,
// so a box that keeps its place is never hidden in between (which would take its focus away).
class PanelPlan {
public:
    // A later place for the same widget replaces the earlier entry; SyncInputPanel relies on this
    // to override its default rows.
    void place(QWidget *w, const QRect &r, bool visible) { m_items[w] = {r, visible}; }
    void place(QWidget *label, QWidget *input, Column c, int row, bool visible)
    {
        place(label, LabelRect(c, row), visible);
        place(input, InputRect(c, row), visible);
    }
    // Only the recorded rectangle changes. The widget must have been placed first, or the new
    // entry gets an empty rectangle and stays hidden.
    void move(QWidget *w, const QPoint &p) { m_items[w].rect.moveTopLeft(p); }
    void resize(QWidget *w, int width) { m_items[w].rect.setWidth(width); }
    // The widget must already be placed; the lookup result is dereferenced without a check.
    const QRect &rect(QWidget *w) const { return m_items.find(w)->rect; }
    // Geometry and visibility are set only where they differ from the plan. isVisibleTo compares
    // the widget's own shown flag, not whether its parent is showing.
    void apply() const
    {
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            if (it.key()->geometry() != it->rect)
                it.key()->setGeometry(it->rect);
            if (it.key()->isVisibleTo(it.key()->parentWidget()) != it->visible)
                it.key()->setVisible(it->visible);
        }
    }

private:
    // Planned rectangle and visibility of one widget; visible defaults to false.
    struct Item {
        QRect rect;
        bool visible = false;
    };
    // Iteration order is unspecified, which does not matter because the whole layout is decided
    // before apply runs.
    QHash<QWidget *, Item> m_items;
};

// Custom formulas, the formula picture, the tools, help and the updater come with their own
// windows; until then their commands are present but disabled.
constexpr bool kCustomFormulaDialogReady = false;

// One header for each of the segment grid's 20 columns, in column order.
const char *const kSegmentHeaders[20] = {
    "管段编号", "管段长度m", "本段面积ha", "转输面积ha", "重现期Y", "汇流时间min", "管内时间min",
    "暴雨强度L/s.ha", "径流系数", "平均径流系数", "单位流量L/s.ha", "附加流量L/s", "设计流量L/s", "管(沟)材质",
    "管径|沟底宽(m)", "内径mm|沟W×H(m)", "坡度‰", "流速m/s", "排水能力L/s", "管道坡降m"};
// The material column gets a fixed width instead of one measured from its header.
constexpr int kMaterialColumn = 13, kMaterialColumnWidth = 120;

// Segment toolbar, left to right: tag, caption, hint.
const struct {
    // The tags run 1, 2, 3, 4, 6, 5 from left to right, so btn_XiangSuan is indexed by tag, not by
    // position.
    int tag;
    const char *caption, *hint;
} kSegmentButtons[6] = {
    {1, "输入数据", "输入原始数据"}, {2, "保存数据", "保存数据"},       {3, "载入数据", "载入保存的数据"},
    {4, "初  算", "锁定坡度自动计算"}, {6, "复  算", "锁定管径、坡度自动计算"}, {5, "输出结果", "输入计算书到excel表格"}};

// The item list is rebuilt only when it differs from the state's items, and the index is set only
// when it differs, so an unchanged box keeps its open list and selection. An index of -1 leaves
// nothing selected.
void SyncCombo(QComboBox *box, const TComboState &s)
{
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    if (shown != s.items) {
        box->clear();
        box->addItems(s.items);
    }
    if (box->currentIndex() != s.itemIndex)
        box->setCurrentIndex(s.itemIndex);
    box->setEnabled(s.enabled);
}

// An editable box shows the selected name, or what the user is typing with the caret after it.
void SyncSearchCombo(QComboBox *box, const TComboState &s)
{
    SyncCombo(box, s);
    // With no selection (index -1) the box shows the text the user typed, kept in the state.
    const QString text = s.itemIndex >= 0 ? s.selectedText() : s.text;
    // Comparing first keeps the caret where the user left it while the text is unchanged.
    if (box->lineEdit()->text() != text) {
        box->lineEdit()->setText(text);
        box->lineEdit()->setCursorPosition(int(text.size()));
    }
}

// The completer shares the combo box's model, and unfiltered completion lists every item in it, so
// the popup shows exactly the items the core last put into the box.
QCompleter *MakeSearchList(QComboBox *box)
{
    auto *c = new QCompleter(box->model(), box);
    c->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // Attached to the line edit, so the popup opens under the edit while typing still goes into
    // it.
    c->setWidget(box->lineEdit());
    c->popup()->setFont(box->font());
    return c;
}

} // namespace

// The flags give the window a title, system menu, minimise and close button but no maximise
// button. m_core receives the window as its view.
TFormStormCalc::TFormStormCalc(const QString &programFolder, const QString &userDataFolder, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_core(this)
{
    setObjectName(QStringLiteral("FormStormCalc"));
    setFont(MainWindowFont());
    setWindowTitle(m_core.WindowCaption);
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);
    BuildMenus();
    BuildCatalogueGroup();
    BuildInputPanel();
    BuildSegmentPanel();
    // Parented to the window, not a group, so the balloon can lie over any input box.
    BalloonHint1 = new TBalloonHint(this);
    BalloonHint1->setObjectName(QStringLiteral("BalloonHint1"));

    Button1 = new QPushButton(QStringLiteral("全部测试"), client);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(Geo::Offscreen, Geo::Offscreen, 80, 24);
    Button1->hide();
    connect(Button1, &QPushButton::clicked, this, &TFormStormCalc::Button1Click);
    MemoError = new QPlainTextEdit(client);
    MemoError->setObjectName(QStringLiteral("MemoError"));
    MemoError->setGeometry(Geo::Offscreen, Geo::Offscreen + 30, 200, 100);
    MemoError->hide();

    // Adding the menu bar's height keeps the client area at the design's 465 × 623, and no less
    // than 465 × 500.
    const int menuHeight = menuBar()->sizeHint().height();
    setMinimumSize(Geo::ClientWidth, Geo::MinClientHeight + menuHeight);
    resize(Geo::ClientWidth, Geo::ClientHeight + menuHeight);
    // Centres the window on the available area of its screen, when there is one.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());

    // Resizes of the client call FormResize and resizes of GroupBox2 call SyncInputPanel; a key
    // press on chk_ShowMainFOnly runs a city change (see eventFilter).
    client->installEventFilter(this);
    GroupBox2->installEventFilter(this);
    chk_ShowMainFOnly->installEventFilter(this);
    // The core starts only after every widget exists, because SyncFromCore and the view calls it
    // triggers touch all of them.
    m_core.Initialise(programFolder, userDataFolder);
    SyncFromCore();
}

TFormStormCalc::~TFormStormCalc()
{
    // Shutdown guards itself, so a close followed by destruction runs the core's shutdown only
    // once.
    Shutdown();
}

// ---------------------------------------------------------------- building

void TFormStormCalc::BuildMenus()
{
    // Adds a disabled action and returns it, so callers can still give it an object name.
    auto disabled = [](QMenu *m, const char *caption) {
        QAction *a = m->addAction(QString::fromUtf8(caption));
        a->setEnabled(false);
        return a;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    menu_ShowAreaDefine = file->addAction(QStringLiteral("显示适用范围图示"));
    menu_ShowAreaDefine->setObjectName(QStringLiteral("menu_ShowAreaDefine"));
    menu_ShowAreaDefine->setCheckable(true);
    // The check state goes straight into the core field, without Run; the next SyncFromCore shows
    // the core's value again.
    connect(menu_ShowAreaDefine, &QAction::triggered, this, [this](bool on) { m_core.menu_ShowAreaDefine = on; });
    menu_ScrollCalcBookToBotoom = file->addAction(QStringLiteral("计算书自动滚动至末尾"));
    menu_ScrollCalcBookToBotoom->setObjectName(QStringLiteral("menu_ScrollCalcBookToBotoom"));
    menu_ScrollCalcBookToBotoom->setCheckable(true);
    connect(menu_ScrollCalcBookToBotoom, &QAction::triggered, this,
            [this](bool on) { m_core.menu_ScrollCalcBookToBotoom = on; });
    disabled(file, "编辑管道参数");
    file->addSeparator();
    Menu_Exit = file->addAction(QStringLiteral("退出"));
    Menu_Exit->setObjectName(QStringLiteral("Menu_Exit"));
    // Closing the window goes through closeEvent, which shuts the core down.
    connect(Menu_Exit, &QAction::triggered, this, &QWidget::close);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    disabled(edit, "保存公式图片(BMP格式)")->setObjectName(QStringLiteral("BMP2"));
    disabled(edit, "保存公式图片(JPG格式)")->setObjectName(QStringLiteral("mniJPG2"));
    disabled(edit, "保存公式图片(PNG格式)")->setObjectName(QStringLiteral("mniPNG2"));
    edit->addSeparator();
    QAction *addNew = disabled(edit, "添加新公式");
    addNew->setObjectName(QStringLiteral("Menu_AddNew"));
    menu_modify = disabled(edit, "修改公式");
    menu_modify->setObjectName(QStringLiteral("menu_modify"));
    menu_Del = disabled(edit, "删除公式");
    menu_Del->setObjectName(QStringLiteral("menu_Del"));

    QMenu *tools = menuBar()->addMenu(QStringLiteral("工具(&T)"));
    disabled(tools, "雨水管优化计算");
    disabled(tools, "矩形(梯形)明沟计算");

    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    for (const char *caption : {"帮助", "公式城市列表", "加QQ讨论群", "关于"})
        disabled(help, caption);
    help->addSeparator();
    disabled(help, "检查更新...");
    menuBar()->addAction(QStringLiteral("访问官网(W)"))->setEnabled(false);
}

void TFormStormCalc::BuildCatalogueGroup()
{
    GroupBox1 = new QGroupBox(centralWidget());
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));

    auto label = [this](const QString &caption, const QRect &r) {
        auto *l = new QLabel(caption, GroupBox1);
        l->setGeometry(r);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    label(QStringLiteral("省/直辖市："), Geo::ProvinceLabel);
    label(QStringLiteral("市/地："), Geo::CityLabel);
    auto searchBox = [this](const char *name, const QRect &r) {
        auto *b = new TSearchComboBox(GroupBox1);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(r);
        b->setToolTip(QStringLiteral("输入首字母搜索"));
        b->lineEdit()->setPlaceholderText(QStringLiteral("输入首字母搜索"));
        return b;
    };
    cbb_Province = searchBox("cbb_Province", Geo::Province);
    cbb_City = searchBox("cbb_City", Geo::City);
    m_provinceSearch = MakeSearchList(cbb_Province);
    m_citySearch = MakeSearchList(cbb_City);
    // textEdited fires only on user typing, never on setText, so SyncSearchCombo does not re-enter
    // these handlers.
    connect(cbb_Province->lineEdit(), &QLineEdit::textEdited, this, &TFormStormCalc::cbb_ProvinceEdited);
    connect(cbb_City->lineEdit(), &QLineEdit::textEdited, this, &TFormStormCalc::cbb_CityEdited);
    // Both a pick from the combo's own list and a pick from the completer popup end in the same
    // handler, which finds the name among the core's items.
    connect(cbb_Province, &QComboBox::textActivated, this, &TFormStormCalc::cbb_ProvincePicked);
    connect(cbb_City, &QComboBox::textActivated, this, &TFormStormCalc::cbb_CityPicked);
    connect(m_provinceSearch, qOverload<const QString &>(&QCompleter::activated), this,
            &TFormStormCalc::cbb_ProvincePicked);
    connect(m_citySearch, qOverload<const QString &>(&QCompleter::activated), this, &TFormStormCalc::cbb_CityPicked);
    // aboutToDropDown fires before the list opens, so the core can refill the items; Run then
    // syncs them into the box before the popup shows them.
    connect(cbb_Province, &TSearchComboBox::aboutToDropDown, this,
            [this] { Run([this] { m_core.cbb_ProvinceDropDown(); }); });
    connect(cbb_City, &TSearchComboBox::aboutToDropDown, this, [this] { Run([this] { m_core.cbb_CityDropDown(); }); });

    buttonAdd = new QPushButton(QStringLiteral("添加"), GroupBox1);
    buttonAdd->setObjectName(QStringLiteral("buttonAdd"));
    buttonAdd->setGeometry(Geo::AddButton);
    ButtonModify = new QPushButton(QStringLiteral("修改"), GroupBox1);
    ButtonModify->setObjectName(QStringLiteral("ButtonModify"));
    ButtonModify->setGeometry(Geo::ModifyButton);

    ComboBoxFormulaInCity = new QComboBox(GroupBox1);
    ComboBoxFormulaInCity->setObjectName(QStringLiteral("ComboBoxFormulaInCity"));
    ComboBoxFormulaInCity->setGeometry(Geo::FormulaList);
    // activated fires only on a user's choice; the index is written into the core's list state
    // before the change handler reads it.
    connect(ComboBoxFormulaInCity, &QComboBox::activated, this, [this](int i) {
        Run([this, i] {
            m_core.FormulaList.itemIndex = i;
            m_core.ComboBoxFormulaInCityChange();
        });
    });
    chk_ShowMainFOnly = new QCheckBox(QStringLiteral("总公式优先，取消自动选择"), GroupBox1);
    chk_ShowMainFOnly->setObjectName(QStringLiteral("chk_ShowMainFOnly"));
    chk_ShowMainFOnly->setToolTip(QStringLiteral("优先显示主公式，取消根据P-t自动选择"));
    chk_ShowMainFOnly->setGeometry(Geo::MainOnlyCheck);
    // clicked, unlike toggled, does not fire on the setChecked in SyncFromCore.
    connect(chk_ShowMainFOnly, &QCheckBox::clicked, this, [this](bool on) {
        Run([this, on] {
            m_core.chk_ShowMainFOnly = on;
            m_core.chk_ShowMainFOnlyClick();
        });
    });

    LabelFormulaTitle = new QLabel(QStringLiteral("暴雨强度："), GroupBox1);
    LabelFormulaTitle->setObjectName(QStringLiteral("LabelFormulaTitle"));
    LabelFormulaTitle->setGeometry(Geo::FormulaTitle);
    LabelGoShare = new QLabel(QStringLiteral(" 我有新公式 "), GroupBox1);
    LabelGoShare->setObjectName(QStringLiteral("LabelGoShare"));
    LabelGoShare->setGeometry(Geo::GoShareLink);
    LabelGoShare->setEnabled(kCustomFormulaDialogReady);
    QFont link = LabelGoShare->font();
    link.setUnderline(true);
    LabelGoShare->setFont(link);

    PanelFormula = new TFormulaDisplay(GroupBox1);
    // One menu, owned by the formula panel, opens at the right-click point of any of the five
    // formula labels.
    QMenu *popup = new QMenu(PanelFormula);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    for (const char *caption : {"保存公式图片(BMP格式)", "保存公式图片(JPG格式)", "保存公式图片(PNG格式)"})
        popup->addAction(QString::fromUtf8(caption))->setEnabled(false);
    popup->addAction(QStringLiteral("编辑公式")); // does nothing, as designed
    QAction *del = popup->addAction(QStringLiteral("删除公式"));
    del->setObjectName(QStringLiteral("Menu_DelCurrentFormula"));
    del->setEnabled(kCustomFormulaDialogReady);
    for (QLabel *l : {PanelFormula->LabelFormulaLeft, PanelFormula->LabelFormulaTop, PanelFormula->LabelFormulaBottom1,
                      PanelFormula->LabelFormulaBottom2, PanelFormula->LabelFormulaRight}) {
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(l, &QWidget::customContextMenuRequested, popup,
                [popup, l](const QPoint &p) { popup->popup(l->mapToGlobal(p)); });
    }

    Label_Notice = new QLabel(GroupBox1);
    Label_Notice->setObjectName(QStringLiteral("Label_Notice"));
}

// The tag is copied to the hint dialog when the label is clicked; several labels share a tag (7,
// and 9 three times).
QToolButton *TFormStormCalc::MakeLabelButton(const char *name, const QString &caption, int tag)
{
    auto *b = new QToolButton(GroupBox2);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setAutoRaise(true);
    b->setProperty("Tag", tag);
    connect(b, &QToolButton::clicked, this, [this, b] { btn_RepeatYearClick(b); });
    return b;
}

// Each InputBox needs one call here: SyncFromCore, EditRepeatYearKeyUp and showBalloon read every
// slot of m_inputs.
TNumberEdit *TFormStormCalc::MakeInput(const char *name, InputBox box)
{
    auto *e = new TNumberEdit(GroupBox2);
    e->setObjectName(QLatin1String(name));
    m_inputs[int(box)] = e;
    // Typing only stores the text in the core, without Run or a sync; the calculation runs on key
    // release.
    connect(e, &QLineEdit::textEdited, this, [this, box](const QString &t) { m_core.input(box) = t; });
    connect(e, &TNumberEdit::keyReleased, this, &TFormStormCalc::EditRepeatYearKeyUp);
    connect(e, &TNumberEdit::mousePressed, this, &TFormStormCalc::hideBalloon);
    return e;
}

void TFormStormCalc::BuildInputPanel()
{
    GroupBox2 = new QGroupBox(centralWidget());
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));

    // The button ids 1 to 4 equal the tags, and SyncFromCore selects a button by the core mode's
    // integer value, so those values must match for a button to be checked.
    m_modeGroup = new QButtonGroup(this);
    const char *modeNames[4] = {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4"};
    const char *modeCaptions[4] = {"屋面单斗重力流", "屋面多斗重力流", "室外估算", "室外详算"};
    QAbstractButton **modeButtons[4] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4};
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(modeCaptions[i]), GroupBox2);
        r->setObjectName(QLatin1String(modeNames[i]));
        r->setProperty("Tag", i + 1);
        r->setGeometry(Geo::ModeLefts[i], Geo::ModeRowTop, Geo::ModeWidths[i], Geo::ControlHeight);
        m_modeGroup->addButton(r, i + 1);
        *modeButtons[i] = r;
    }
    // The first mode is checked before the core is synced; SyncFromCore then checks the core's
    // mode.
    RadioButton1->setChecked(true);
    connect(m_modeGroup, &QButtonGroup::idClicked, this,
            [this](int tag) { Run([this, tag] { m_core.RadioButton1Click(tag); }); });

    btn_RepeatYear = MakeLabelButton("btn_RepeatYear", QStringLiteral("重现期P(年)："), 1);
    btn_StormTime = MakeLabelButton("btn_StormTime", QStringLiteral("降雨历时t(分钟)："), 2);
    btn_FlowK = MakeLabelButton("btn_FlowK", QStringLiteral("流量校正系数k："), 3);
    btn_FlowArea = MakeLabelButton("btn_FlowArea", QStringLiteral("汇水面积F(m²)："), 4);
    btn_RunoffCoefficient = MakeLabelButton("btn_RunoffCoefficient", QStringLiteral("综合径流系数ψ："), 5);
    btn_CalcAreaNum = MakeLabelButton("btn_CalcAreaNum", QStringLiteral("管道数量n："), 6);
    btn_HengGuanPoDu = MakeLabelButton("btn_HengGuanPoDu", QStringLiteral("排出管坡度(‰)："), 7);
    btn_XuanDiaoGuanPoDu = MakeLabelButton("btn_XuanDiaoGuanPoDu", QStringLiteral("悬吊管坡度(‰)："), 7);
    btn_Pipe = MakeLabelButton("btn_Pipe", QStringLiteral("管道材质："), 8);
    btn_BianPoXiShu = MakeLabelButton("btn_BianPoXiShu", QStringLiteral("边坡系数："), 9);
    btn_GouKuan = MakeLabelButton("btn_GouKuan", QStringLiteral("沟渠底宽(m)："), 9);
    btn_GouCuCaoXiShu = MakeLabelButton("btn_GouCuCaoXiShu", QStringLiteral("沟渠粗糙系数："), 9);

    EditRepeatYear = MakeInput("EditRepeatYear", InputBox::RepeatYear);
    EditStormTime = MakeInput("EditStormTime", InputBox::StormTime);
    EditFlowK = MakeInput("EditFlowK", InputBox::FlowK);
    EditFlowArea = MakeInput("EditFlowArea", InputBox::FlowArea);
    EditRunoffCoefficient = MakeInput("EditRunoffCoefficient", InputBox::RunoffCoefficient);
    EditHengGuanPoDu = MakeInput("EditHengGuanPoDu", InputBox::HengGuanPoDu);
    EditXuanDiaoGuanPoDu = MakeInput("EditXuanDiaoGuanPoDu", InputBox::XuanDiaoGuanPoDu);
    EditPipeNum = MakeInput("EditPipeNum", InputBox::PipeNum);
    EditGouKuan = MakeInput("EditGouKuan", InputBox::GouKuan);
    EditGouCuCaoXiShu = MakeInput("EditGouCuCaoXiShu", InputBox::GouCuCaoXiShu);
    EditBianPoXiShu = MakeInput("EditBianPoXiShu", InputBox::BianPoXiShu);

    // Hidden until the core shows a list of fixed return periods; SyncInputPanel swaps it with
    // EditRepeatYear in the same cell.
    ComboBoxRepeatYear = new TCenteredComboBox(GroupBox2);
    ComboBoxRepeatYear->setObjectName(QStringLiteral("ComboBoxRepeatYear"));
    ComboBoxRepeatYear->hide();
    connect(ComboBoxRepeatYear, &QComboBox::activated, this, [this](int i) {
        Run([this, i] {
            m_core.RepeatYearList.itemIndex = i;
            m_core.ComboBoxRepeatYearChange();
        });
    });

    cbb_Pipe = new QComboBox(GroupBox2);
    cbb_Pipe->setObjectName(QStringLiteral("cbb_Pipe"));
    // A change of material and a click on 按内径计算 both run the core's cbb_PipeChange, after storing
    // their own value.
    connect(cbb_Pipe, &QComboBox::activated, this, [this](int i) {
        Run([this, i] {
            m_core.Pipe.itemIndex = i;
            m_core.cbb_PipeChange();
        });
    });
    chk_CalcByInner = new QCheckBox(QStringLiteral("按内径计算"), GroupBox2);
    chk_CalcByInner->setObjectName(QStringLiteral("chk_CalcByInner"));
    connect(chk_CalcByInner, &QCheckBox::clicked, this, [this](bool on) {
        Run([this, on] {
            m_core.chk_CalcByInner = on;
            m_core.cbb_PipeChange();
        });
    });

    // Without wrapping, the report keeps one line per row, so columns padded by measured widths
    // stay aligned.
    Memo_Result = new QPlainTextEdit(GroupBox2);
    Memo_Result->setObjectName(QStringLiteral("Memo_Result"));
    Memo_Result->setReadOnly(true);
    Memo_Result->setLineWrapMode(QPlainTextEdit::NoWrap);
}

void TFormStormCalc::BuildSegmentPanel()
{
    Panel_CalcDetail = new QWidget(GroupBox2);
    Panel_CalcDetail->setObjectName(QStringLiteral("Panel_CalcDetail"));
    Panel_CalcDetail->hide();
    for (const auto &b : kSegmentButtons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), Panel_CalcDetail);
        button->setObjectName(QStringLiteral("btn_XiangSuan%1").arg(b.tag));
        button->setToolTip(QString::fromUtf8(b.hint));
        button->setProperty("Tag", b.tag);
        button->setEnabled(false); // the segment calculation comes with its own dialog
        // Stored at tag minus one, so index 4 holds the button tagged 5 even though it stands
        // last.
        btn_XiangSuan[b.tag - 1] = button;
    }
    SG_DetailCalc = new QTableWidget(1, 20, Panel_CalcDetail);
    SG_DetailCalc->setObjectName(QStringLiteral("SG_DetailCalc"));
    SG_DetailCalc->verticalHeader()->hide();
    SG_DetailCalc->verticalHeader()->setDefaultSectionSize(22);
    SG_DetailCalc->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG_DetailCalc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each column is as wide as its header in the window font plus 10 px.
    const QFontMetrics fm(font());
    for (int c = 0; c < 20; ++c) {
        const QString header = QString::fromUtf8(kSegmentHeaders[c]);
        SG_DetailCalc->setHorizontalHeaderItem(c, new QTableWidgetItem(header));
        SG_DetailCalc->setColumnWidth(c, fm.horizontalAdvance(header) + 10);
    }
    SG_DetailCalc->setColumnWidth(kMaterialColumn, kMaterialColumnWidth);

    auto *bar = m_segmentTotals = new QWidget(Panel_CalcDetail);
    bar->setObjectName(QStringLiteral("SegmentTotals"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    auto total = [bar, row](const char *name, const QString &caption, const QString &unit) {
        row->addWidget(new QLabel(caption, bar));
        auto *e = new QLineEdit(QStringLiteral("0.00"), bar);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        // The read-only totals get the window colour as their base, so they look like labels
        // rather than input boxes.
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Window));
        e->setPalette(pal);
        row->addWidget(e);
        row->addWidget(new QLabel(unit, bar));
    };
    total("edt_TotalPipeLength", QStringLiteral("管(沟)总长度："), QStringLiteral("m"));
    row->addSpacing(12);
    total("edt_TotalAreaNum", QStringLiteral("区域总面积："), QStringLiteral("ha"));
}

// ---------------------------------------------------------------- start and end

void TFormStormCalc::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // showEvent repeats on every show; the flag makes the startup run once.
    if (m_startupScheduled)
        return;
    m_startupScheduled = true;
    // The window shows first, with the search boxes disabled, while the catalogue opens.
    QTimer::singleShot(0, this, &TFormStormCalc::DeferredStartup);
}

void TFormStormCalc::DeferredStartup()
{
    // Run syncs after the core's startup, so the window shows the opened catalogue.
    Run([this] { m_core.DeferredStartup(); });
    // When the core says to terminate, the close is queued rather than done from inside this call.
    if (m_core.Terminated)
        QTimer::singleShot(0, this, &QWidget::close);
}

void TFormStormCalc::closeEvent(QCloseEvent *e)
{
    // The core shuts down before the base class handles the close.
    Shutdown();
    QMainWindow::closeEvent(e);
}

void TFormStormCalc::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_core.Shutdown();
}

// ---------------------------------------------------------------- the core's view

void TFormStormCalc::showMessage(const QString &text, const QString &caption, MessageIcon icon)
{
    // Indexed by the MessageIcon value, so this order must follow that enum's order.
    static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical,
                                              QMessageBox::NoIcon};
    // An empty caption falls back to a fixed program title.
    QMessageBox box(icons[int(icon)], caption.isEmpty() ? QStringLiteral("澜禾雨算") : caption, text,
                    QMessageBox::Ok, this);
    box.exec();
}

void TFormStormCalc::showBalloon(InputBox box, const QString &text)
{
    // With the return-period list in place of the box, the balloon points at the list instead.
    QWidget *anchor = m_inputs[int(box)];
    if (box == InputBox::RepeatYear && ComboBoxRepeatYear->isVisible())
        anchor = ComboBoxRepeatYear;
    anchor->setFocus();
    // The balloon hides itself after 5 seconds, or earlier when the user clicks an input box.
    BalloonHint1->showUnder(anchor, text, 5000);
}

void TFormStormCalc::hideBalloon()
{
    BalloonHint1->hide();
}

int TFormStormCalc::reportTextWidth(const QString &text)
{
    return m_reportWidths.width(text);
}

void TFormStormCalc::scrollReportToEnd()
{
    // The memo is only updated by SyncFromCore, so scrolling now would act on the old text; the
    // flag makes SyncFromCore scroll after it sets the new report.
    m_scrollPending = true; // the report reaches the memo when the handler is done
}

void TFormStormCalc::focusMainFormulaOption()
{
    chk_ShowMainFOnly->setFocus();
}

void TFormStormCalc::processEvents()
{
    // The title is set before processing events, so a caption the core changes during long work
    // shows while it runs.
    setWindowTitle(m_core.WindowCaption);
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- state to widgets

void TFormStormCalc::Run(const std::function<void()> &step)
{
    // Only TCalcError is caught; the sync runs after the step, whether it finished or threw.
    try {
        step();
    } catch (const TCalcError &e) {
        // what escapes a handler is shown as the default error box would show it
        showMessage(e.message(), QString(), MessageIcon::Error);
    }
    SyncFromCore();
}

void TFormStormCalc::SyncFromCore()
{
    const TStormCalcCore &c = m_core;
    setWindowTitle(c.WindowCaption);
    {
        // The blockers keep the programmatic changes below from emitting change signals of these
        // boxes, check boxes and the mode group.
        const QSignalBlocker b1(cbb_Province), b2(cbb_City), b3(ComboBoxFormulaInCity), b4(ComboBoxRepeatYear),
            b5(cbb_Pipe), b6(chk_ShowMainFOnly), b7(chk_CalcByInner), b8(m_modeGroup);
        SyncSearchCombo(cbb_Province, c.Province);
        SyncSearchCombo(cbb_City, c.City);
        SyncCombo(ComboBoxFormulaInCity, c.FormulaList);
        ComboBoxFormulaInCity->setToolTip(c.FormulaList.selectedText());
        SyncCombo(ComboBoxRepeatYear, c.RepeatYearList);
        SyncCombo(cbb_Pipe, c.Pipe);
        chk_ShowMainFOnly->setChecked(c.chk_ShowMainFOnly);
        chk_CalcByInner->setChecked(c.chk_CalcByInner);
        if (QAbstractButton *mode = m_modeGroup->button(int(c.Mode)); mode)
            mode->setChecked(true);
        // Each box is compared first, so an unchanged box keeps its caret and selection.
        for (int i = 0; i < InputBoxCount; ++i)
            if (m_inputs[i]->text() != c.Inputs[i])
                m_inputs[i]->setText(c.Inputs[i]);
    }
    // Modify and delete need both the custom formula dialog and the core's permission; add needs
    // only the dialog.
    const bool modify = kCustomFormulaDialogReady && c.ModifyEnabled;
    buttonAdd->setEnabled(kCustomFormulaDialogReady);
    ButtonModify->setEnabled(modify);
    menu_modify->setEnabled(modify);
    menu_Del->setEnabled(modify);
    menu_ShowAreaDefine->setChecked(c.menu_ShowAreaDefine);
    menu_ScrollCalcBookToBotoom->setChecked(c.menu_ScrollCalcBookToBotoom);
    Label_Notice->setText(c.Notice);
    if (Memo_Result->toPlainText() != c.MemoText)
        Memo_Result->setPlainText(c.MemoText);
    if (m_scrollPending) {
        m_scrollPending = false;
        Memo_Result->moveCursor(QTextCursor::End);
        Memo_Result->ensureCursorVisible();
    }
    // The lists open last, after both panels are laid out, so the popup opens under the boxes'
    // final places.
    SyncFormulaPanel();
    SyncInputPanel();
    OpenRequestedLists();
}

void TFormStormCalc::SyncFormulaPanel()
{
    const TFormulaPanel &p = m_core.Panel;
    PanelFormula->setVisible(p.visible);
    if (p.plainText)
        PanelFormula->showPlainText(p.caption);
    else
        PanelFormula->showFraction(p.left, p.top, p.bottom1, p.bottom2, p.right);
}

// Lays the input panel out for the mode and the material, as the mode switch and the material
// change do, from the window design's rows each time.
void TFormStormCalc::SyncInputPanel()
{
    const CalcMode mode = m_core.Mode;
    // Roof modes are the two gravity-flow modes; a ditch material counts only outside them.
    const bool roof = mode == CalcMode::RoofSingle || mode == CalcMode::RoofMulti;
    const bool detailed = mode == CalcMode::OutdoorDetailed;
    const QString material = m_core.SelectedMaterial();
    const bool ditch = !roof && IsDitch(material);
    const bool trapezoid = ditch && IsTrapezoidDitch(material);

    btn_StormTime->setText(m_core.StormTimeCaption());
    btn_HengGuanPoDu->setText(m_core.SlopeCaption());
    btn_CalcAreaNum->setText(m_core.PipeCountCaption());
    btn_Pipe->setText(detailed ? QStringLiteral("默认管道材质：") : QStringLiteral("管道材质："));

    PanelPlan plan;
    // When the city has fixed return periods, the list takes the input box's cell and the box is
    // hidden.
    const bool periodList = m_core.RepeatYearListVisible; // the city's fixed return periods
    plan.place(btn_RepeatYear, LabelRect(Left, 0), true);
    plan.place(EditRepeatYear, InputRect(Left, 0), !periodList);
    plan.place(ComboBoxRepeatYear, InputRect(Left, 0), periodList);
    plan.place(btn_StormTime, EditStormTime, Right, 0, true);
    plan.place(btn_FlowArea, EditFlowArea, Left, 1, !detailed);
    plan.place(btn_RunoffCoefficient, EditRunoffCoefficient, Right, 1, !detailed);
    plan.place(btn_HengGuanPoDu, EditHengGuanPoDu, Left, 2, true);
    plan.place(btn_CalcAreaNum, EditPipeNum, Right, 2, !detailed);
    plan.place(btn_Pipe, LabelRect(Left, 3), true);
    // wideEnd is 228 + 122 = 350, so the material box runs from 126 to the right label's end, 224
    // px wide.
    const int wideEnd = Geo::RightLabelX + Geo::RightLabelW;
    plan.place(cbb_Pipe, {Geo::LeftInputX, InputRect(Left, 3).top(), wideEnd - Geo::LeftInputX, Geo::InputHeight}, true);
    // Ditch-only rows start hidden here and are placed again, visible, below when a ditch material
    // is chosen.
    plan.place(btn_BianPoXiShu, EditBianPoXiShu, Right, 3, false);
    plan.place(chk_CalcByInner, InputRect(Right, 3), !ditch);
    plan.place(btn_FlowK, EditFlowK, Left, 4, roof);
    plan.place(btn_GouKuan, EditGouKuan, Left, 4, false);
    plan.place(btn_XuanDiaoGuanPoDu, EditXuanDiaoGuanPoDu, Right, 4, mode == CalcMode::RoofMulti);
    plan.place(btn_GouCuCaoXiShu, EditGouCuCaoXiShu, Right, 4, false);

    // The report starts below the lowest row in use: row 4 in roof modes, row 3 (material)
    // otherwise.
    QWidget *above = roof ? static_cast<QWidget *>(btn_FlowK) : btn_Pipe; // what the report starts below
    // In the outdoor estimate, a ditch shows width and roughness on row 4; a trapezoid also
    // narrows the material box to 96 px so the side slope fits at the right of row 3.
    if (mode == CalcMode::OutdoorEstimate && ditch) {
        plan.place(btn_GouKuan, EditGouKuan, Left, 4, true);
        plan.place(btn_GouCuCaoXiShu, EditGouCuCaoXiShu, Right, 4, true);
        if (trapezoid) {
            plan.resize(cbb_Pipe, Geo::LeftInputW);
            plan.place(btn_BianPoXiShu, EditBianPoXiShu, Right, 3, true);
        }
        above = btn_GouKuan;
    }
    if (detailed) {
        // In the detailed mode the material takes row 1, whose area and runoff entries are hidden.
        plan.move(btn_Pipe, plan.rect(btn_FlowArea).topLeft());
        plan.move(cbb_Pipe, plan.rect(EditFlowArea).topLeft());
        const QRect pipe = plan.rect(btn_Pipe);
        // The check box keeps the right input column and is centred vertically on the material
        // row.
        plan.move(chk_CalcByInner, {Geo::RightInputX, pipe.top() + (pipe.height() - plan.rect(chk_CalcByInner).height()) / 2});
        if (ditch) {
            // For a ditch: width on row 2 and slope on row 3 at the left, roughness on row 2 and
            // (for a trapezoid) side slope on row 3 at the right.
            const int pipeRow = 1, stormTimeRow = 0;
            plan.place(btn_GouKuan, EditGouKuan, Left, pipeRow + 1, true);
            plan.place(btn_HengGuanPoDu, EditHengGuanPoDu, Left, pipeRow + 2, true);
            plan.place(btn_GouCuCaoXiShu, EditGouCuCaoXiShu, Right, stormTimeRow + 2, true);
            plan.place(btn_BianPoXiShu, EditBianPoXiShu, Right, stormTimeRow + 3, trapezoid);
        } else {
            // The material box spans 76 to 99, so the slope starts at 99 + 1 + 6 = 106, which is
            // row 2's top.
            const int top = plan.rect(cbb_Pipe).bottom() + 1 + 6;
            plan.move(btn_HengGuanPoDu, {Geo::LeftLabelX, top});
            plan.move(EditHengGuanPoDu, {Geo::LeftInputX, top + (Geo::RowHeight - Geo::InputHeight) / 2});
        }
        above = btn_HengGuanPoDu;
    }

    // The lower area fills the group below the last row. With the roof layout, row 4 ends at 189,
    // so the report starts at 190 + 18 = 208.
    const int bottom = GroupBox2->height() - Geo::FrameInset;
    const int width = GroupBox2->width() - 2 * Geo::FrameInset;
    const int top = plan.rect(above).bottom() + 1 + (detailed ? Geo::SegmentPanelGap : Geo::ReportGap);
    const QRect lower(Geo::FrameInset, top, width, qMax(0, bottom - top));
    plan.place(Memo_Result, lower, !detailed);
    plan.place(Panel_CalcDetail, lower, detailed);
    // The segment panel is laid out after apply, because it reads the panel's applied size.
    plan.apply();
    if (detailed)
        LayoutSegmentPanel();
}

void TFormStormCalc::LayoutSegmentPanel()
{
    const int cw = Panel_CalcDetail->width();
    // Six buttons with 2 px gaps and 4 px margins: a 449 px panel gives (449 − 20) / 6 = 71 px
    // buttons at x 4, 77, …, 369.
    const int bw = (cw - 20) / 6;
    for (int i = 0; i < 6; ++i)
        btn_XiangSuan[kSegmentButtons[i].tag - 1]->setGeometry(4 + i * (bw + 2), 0, bw, Geo::SegmentButtonHeight);
    const int gridTop = Geo::SegmentButtonHeight + Geo::SegmentSpacing;
    // The totals bar is pinned to the panel's bottom and the grid fills between the buttons and
    // the bar, with SegmentSpacing above and below.
    const int barTop = Panel_CalcDetail->height() - Geo::SegmentBarHeight;
    SG_DetailCalc->setGeometry(0, gridTop, cw, qMax(0, barTop - gridTop - Geo::SegmentSpacing));
    m_segmentTotals->setGeometry(0, barTop, cw, Geo::SegmentBarHeight);
}

void TFormStormCalc::OpenRequestedLists()
{
    const struct {
        TComboState &state;
        QComboBox *box;
        QCompleter *list;
    } boxes[] = {{m_core.Province, cbb_Province, m_provinceSearch}, {m_core.City, cbb_City, m_citySearch}};
    for (const auto &b : boxes) {
        // The request is cleared even while the window is hidden, so a stale request cannot open a
        // list later.
        if (!b.state.dropDownRequested)
            continue;
        b.state.dropDownRequested = false;
        // The list opens under the box while the caret stays in it, so typing goes on.
        if (isVisible())
            b.list->complete(QRect(b.box->lineEdit()->mapFrom(b.box, QPoint(0, 0)), b.box->size()));
    }
}

void TFormStormCalc::FormResize()
{
    const QRect client = centralWidget()->rect();
    // At the design client width of 465, GroupBox1 is 453 px wide.
    GroupBox1->setGeometry(Geo::GroupSide, Geo::GroupTop, client.width() - 2 * Geo::GroupSide, Geo::Group1Height);
    const int top2 = Geo::GroupTop + Geo::Group1Height + Geo::GroupGap;
    // GroupBox2 fills the height below GroupBox1 and leaves GroupTop free at the bottom: 623 − 166
    // − 4 = 453 px at the design size.
    GroupBox2->setGeometry(Geo::GroupSide, top2, client.width() - 2 * Geo::GroupSide,
                           client.height() - top2 - Geo::GroupTop);
    const int w1 = GroupBox1->width();
    // The formula panel keeps its left edge at 192 and stretches to 8 px from the group's right
    // side: 453 − 192 − 8 = 253.
    PanelFormula->setGeometry(Geo::FormulaPanelLeft, Geo::FormulaPanelTop,
                              w1 - Geo::FormulaPanelLeft - Geo::FormulaPanelRight, Geo::FormulaPanelHeight);
    Label_Notice->setGeometry(Geo::NoticeLeft, Geo::NoticeTop, w1 - 2 * Geo::NoticeLeft, Geo::ControlHeight);
    SyncInputPanel();
}

// ---------------------------------------------------------------- handlers

bool TFormStormCalc::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == centralWidget() && e->type() == QEvent::Resize)
        FormResize();
    if (watched == GroupBox2 && e->type() == QEvent::Resize)
        SyncInputPanel();
    // A key press on the check box runs the core's city change through Run, so the window syncs
    // afterwards.
    if (watched == chk_ShowMainFOnly && e->type() == QEvent::KeyPress)
        Run([this] { m_core.cbb_CityChange(); });
    return QMainWindow::eventFilter(watched, e);
}

void TFormStormCalc::cbb_ProvinceEdited(const QString &text)
{
    Run([this, text] {
        // Typing drops the selection, so the core reads the typed text and the box shows it
        // instead of an item.
        m_core.Province.itemIndex = -1;
        m_core.Province.text = text;
        m_core.cbb_ProvinceChange();
    });
}

void TFormStormCalc::cbb_CityEdited(const QString &text)
{
    Run([this, text] {
        m_core.City.itemIndex = -1;
        m_core.City.text = text;
        m_core.cbb_CityChange();
    });
}

void TFormStormCalc::cbb_ProvincePicked(const QString &name)
{
    // The picked name is looked up in the core's items; a name that is not there is ignored
    // without calling the core.
    const int i = int(m_core.Province.items.indexOf(name));
    if (i < 0)
        return;
    Run([this, i] {
        m_core.Province.itemIndex = i;
        m_core.cbb_ProvinceChange();
    });
}

void TFormStormCalc::cbb_CityPicked(const QString &name)
{
    const int i = int(m_core.City.items.indexOf(name));
    if (i < 0)
        return;
    Run([this, i] {
        m_core.City.itemIndex = i;
        m_core.cbb_CityChange();
    });
}

void TFormStormCalc::EditRepeatYearKeyUp()
{
    // Every box's text is copied into the core before the calculation, not only the box that had
    // the key.
    for (int i = 0; i < InputBoxCount; ++i)
        m_core.Inputs[i] = m_inputs[i]->text();
    Run([this] { m_core.MyCalcFuncMain(); });
}

void TFormStormCalc::btn_RepeatYearClick(QToolButton *sender)
{
    // the ditch width and roughness share tag 9 with the side slope but explain nothing
    if (sender == btn_GouKuan || sender == btn_GouCuCaoXiShu)
        return;
    // Made on the first click and reused afterwards.
    if (!FormMyHint) {
        FormMyHint = new QDialog(this);
        FormMyHint->setObjectName(QStringLiteral("FormMyHint"));
        auto *layout = new QVBoxLayout(FormMyHint);
        auto *picture = new QLabel(FormMyHint);
        picture->setObjectName(QStringLiteral("HintPicture"));
        picture->setAlignment(Qt::AlignCenter);
        layout->addWidget(picture);
        FormMyHint->resize(Geo::HintWidth, Geo::HintHeight);
    }
    // Dropping the trailing colon of the label caption gives the dialog's title and its text.
    const QString caption = sender->text().chopped(1);
    FormMyHint->setWindowTitle(caption);
    FormMyHint->setProperty("Tag", sender->property("Tag"));
    FormMyHint->findChild<QLabel *>(QStringLiteral("HintPicture"))->setText(caption);
    // Centred over the main window from both windows' current sizes.
    FormMyHint->move(x() + (width() - FormMyHint->width()) / 2, y() + (height() - FormMyHint->height()) / 2);
    FormMyHint->open();
}

void TFormStormCalc::Button1Click()
{
    // The errors from the full test are appended to MemoError rather than replacing what it
    // already shows.
    Run([this] { MemoError->appendPlainText(m_core.Button1Click().errors); });
}

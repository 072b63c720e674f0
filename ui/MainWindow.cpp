/*
 * Builds the calculator's main window and keeps its widgets in step with the presenter's state.
 * Each user action goes through run(), which lets the presenter change its state, shows any
 * CalcError in a message box and then calls showState(). showState() copies every list, check,
 * input text and the report into the widgets with their signals blocked, then lays out the input
 * panel again and resets the tab order. Layout starts from the fixed design rectangles in Geo:
 * layoutGroups sizes the two group boxes when the client area is resized, and layoutInputPanel
 * plans every row for the current mode and material with PanelPlan before applying it. Start-up
 * runs in stages (the constructor places the window, the first show schedules deferredStartup, the
 * first paint schedules finishStartup), and closing goes through shutdown() only once.
 */
#include "ui/MainWindow.h"

#include "common/CalcError.h"
#include "ui/FormulaDisplay.h"
#include "ui/InputWidgets.h"
#include "ui/DetailPanel.h"
#include "ui/DitchToolWindow.h"
#include "ui/PipeEditorWindow.h"
#include "ui/PipeToolWindow.h"
#include "ui/WindowPlacement.h"
#include "ui/Application.h"
#include "font/ReportFont.h"
#include "drainage/DitchKinds.h"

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
#include <QWindow>
#include <algorithm>
#include <utility>

namespace {

// Every position of the window, in pixels.
namespace Geo {
// placeWindow adds the menu bar's height to ClientHeight to get the design size, and layoutGroups
// measures how far the window has been widened against ClientWidth.
constexpr int ClientWidth = 465, ClientHeight = 623; // also the least the window shrinks to
// a title bar's height, assumed while the platform has not yet told the window's frame
constexpr int TitleBarAllowance = 32;
// Margins between the client area and the two group boxes; the input group starts at GroupTop +
// Group1Height + GroupGap = 4 + 158 + 4 = 166.
constexpr int GroupSide = 6, GroupTop = 4, GroupGap = 4;
// layoutInputPanel keeps the report and the segment panel this far from the input group's left,
// right and bottom edges.
constexpr int FrameInset = 2; // what a group box's frame takes at its sides and bottom
// catalogue group (m_catalogueGroup), in its own coordinates
constexpr int Group1Height = 158;
// The catalogue group's rows: the search boxes at 18, the formula list at 48, the formula picture
// at 78 and the notice at 132.
constexpr int SearchRowTop = 18, FormulaRowTop = 48, FormulaPanelTop = 78, NoticeTop = 132;
constexpr int ControlHeight = 24;
// Rectangles are {left, top, width, height} in the catalogue group's coordinates; each label ends
// just before its box, e.g. ProvinceLabel covers x 8..77 and Province starts at 80.
constexpr QRect ProvinceLabel{8, SearchRowTop, 70, ControlHeight};
constexpr QRect Province{80, SearchRowTop, 108, ControlHeight};
constexpr QRect CityLabel{192, SearchRowTop, 46, ControlHeight};
constexpr QRect City{240, SearchRowTop, 118, ControlHeight};
constexpr QRect AddButton{364, SearchRowTop, 40, ControlHeight};
constexpr QRect ModifyButton{406, SearchRowTop, 40, ControlHeight};
constexpr QRect FormulaList{10, FormulaRowTop, 262, ControlHeight};
constexpr QRect MainOnlyCheck{280, FormulaRowTop, 168, ControlHeight};
// The formula's title and the share label are stacked at the left of the formula panel, at y 84
// and 106.
constexpr QRect FormulaTitle{10, FormulaPanelTop + 6, 90, 20};
constexpr QRect GoShareLink{10, FormulaPanelTop + 28, 90, 20};
// At the design width, FormulaPanelLeft = 465 − 12 − 8 − 253 = 192. layoutGroups keeps that left
// edge and gives the panel the rest of the group's width, so a 453-wide group yields 453 − 192 − 8
// = 253.
constexpr int FormulaPanelWidth = 253, FormulaPanelHeight = 49, FormulaPanelRight = 8;
// the formula panel keeps its left edge and stretches with the window's width
constexpr int FormulaPanelLeft = ClientWidth - 2 * GroupSide - FormulaPanelRight - FormulaPanelWidth;
// The notice runs across the group with this margin on both sides.
constexpr int NoticeLeft = 10;
// input panel (m_inputGroup)
constexpr int ModeRowTop = 16;
// The four mode radio buttons sit on one row; index i belongs to the button whose id and Tag are i
// + 1.
constexpr int ModeLefts[4] = {8, 118, 228, 322};
constexpr int ModeWidths[4] = {108, 108, 90, 90};
constexpr int RowTop = 46;    // top of m_returnPeriodLabel
constexpr int RowHeight = 24; // H: height of m_returnPeriodLabel
// Row r's label starts at 46 + 30·r, so row 4 begins at 166.
constexpr int RowPitch = RowHeight + 6;
// Because InputHeight equals RowHeight, the centring offset (RowHeight − InputHeight) / 2 in
// inputRect is 0; a lower input would be centred on its label's row.
constexpr int InputHeight = 24; // height of m_returnPeriodEdit
// Left column: label x 6..123, input x 126..221. Right column: label x 228..349, input x 352..443.
constexpr int LeftLabelX = 6, LeftLabelW = 118, LeftInputX = 126, LeftInputW = 96;
constexpr int RightLabelX = 228, RightLabelW = 122, RightInputX = 352, RightInputW = 92;
// ReportGap applies below the inputs in the three modes that show the report.
constexpr int ReportGap = 18; // the report starts this far below the last control
constexpr int WarningGap = 4; // around the range warning, when there is one
// Used instead of ReportGap in the detailed mode, where the segment panel takes the report's
// place.
constexpr int SegmentPanelGap = 8;
} // namespace Geo

// Chooses which of the two label-and-input x pairs a row item uses.
enum Column { Left, Right };

// Example: labelRect(Right, 2) gives {228, 46 + 60, 122, 24} = {228, 106, 122, 24}.
QRect labelRect(Column c, int row)
{
    return {c == Left ? Geo::LeftLabelX : Geo::RightLabelX, Geo::RowTop + row * Geo::RowPitch,
            c == Left ? Geo::LeftLabelW : Geo::RightLabelW, Geo::RowHeight};
}

// Example: inputRect(Left, 1) gives {126, 46 + 0 + 30, 96, 24} = {126, 76, 96, 24}.
QRect inputRect(Column c, int row)
{
    return {c == Left ? Geo::LeftInputX : Geo::RightInputX,
            Geo::RowTop + (Geo::RowHeight - Geo::InputHeight) / 2 + row * Geo::RowPitch,
            c == Left ? Geo::LeftInputW : Geo::RightInputW, Geo::InputHeight};
}

// Where the controls of the input panel go. The layout is worked out whole and then applied,
// so a box that keeps its place is never hidden in between (which would take its focus away).
class PanelPlan {
public:
    // Placing a widget again replaces its earlier entry. layoutInputPanel relies on this to lay
    // the default rows first and then override them for the mode and the material.
    void place(QWidget *w, const QRect &r, bool visible) { m_items[w] = {r, visible}; }
    // Gives a label and its input the same column, row and visibility.
    void place(QWidget *label, QWidget *input, Column c, int row, bool visible)
    {
        place(label, labelRect(c, row), visible);
        place(input, inputRect(c, row), visible);
    }
    // Keeps the size and moves only the top-left corner. For a widget not yet placed,
    // QHash::operator[] adds a default Item with a null rect that is hidden.
    void move(QWidget *w, const QPoint &p) { m_items[w].rect.moveTopLeft(p); }
    // Changes only the width and keeps the left edge; an unplaced widget gets a default, hidden
    // Item, as with move.
    void resize(QWidget *w, int width) { m_items[w].rect.setWidth(width); }
    // Only for widgets already placed: find() on an absent key returns end(), which must not be
    // dereferenced.
    const QRect &rect(QWidget *w) const { return m_items.find(w)->rect; }
    // Touches only the geometry or visibility that actually differs, so widgets that keep their
    // place get no move, resize, show or hide events. Visibility is compared through
    // isVisibleTo(parent), so the check still works while the window itself is hidden.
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
    // visible defaults to false, so a widget reached only through move() or resize() ends up
    // hidden when the plan is applied.
    struct Item {
        QRect rect;
        bool visible = false;
    };
    QHash<QWidget *, Item> m_items;
};

// Rebuilds the items only when their texts differ from the state's list, so an unchanged list
// keeps its current item. The index is set only when it changed. Callers block the box's signals,
// so these calls do not report back to the presenter.
void showCombo(QComboBox *box, const ComboState &s)
{
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    if (shown != s.items) {
        box->clear();
        box->addItems(s.items);
    }
    if (box->currentIndex() != s.index)
        box->setCurrentIndex(s.index);
    box->setEnabled(s.enabled);
}

// An editable box shows the selected name, or what the user is typing with the caret after it.
void showSearchCombo(QComboBox *box, const ComboState &s)
{
    // With a selected entry (index ≥ 0) the box shows that entry's text; with index −1 it shows
    // the text the user has typed so far.
    showCombo(box, s);
    const QString text = s.index >= 0 ? s.selectedText() : s.text;
    // Writing only on a difference leaves the caret where the user put it while typing. After a
    // real change the caret goes to the end, so further typing appends.
    if (box->lineEdit()->text() != text) {
        box->lineEdit()->setText(text);
        box->lineEdit()->setCursorPosition(int(text.size()));
    }
}

// The completer shares the combo's model, so its list holds exactly the items showCombo put there.
// UnfilteredPopupCompletion lists every item rather than filtering by the typed prefix. Its widget
// is the line edit, so the popup hangs from the typing field, and the popup copies the box's font.
QCompleter *makeSearchList(QComboBox *box)
{
    auto *c = new QCompleter(box->model(), box);
    c->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    c->setWidget(box->lineEdit());
    c->popup()->setFont(box->font());
    return c;
}

} // namespace

// The order matters. All widgets exist before the presenter is initialised. placeWindow runs after
// initialise because it reads the settings paths from the presenter, and showState runs last so
// the widgets start from the presenter's first state.
MainWindow::MainWindow(const QString &programFolder, const UserFolders &user, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_presenter(this)
{
    setObjectName(QStringLiteral("FormStormCalc"));
    setFont(mainWindowFont());
    // The title is set here from the state as it stands before initialise; showState sets it again
    // later.
    setWindowTitle(m_presenter.state().windowCaption);
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);
    buildMenus();
    buildCatalogueGroup();
    buildInputPanel();
    // The balloon is a child of the main window rather than of one group, so it can be shown under
    // an input anywhere in the window.
    m_balloon = new BalloonHint(this);
    m_balloon->setObjectName(QStringLiteral("BalloonHint1"));

    // These filters make eventFilter rerun layoutGroups and layoutInputPanel whenever the client
    // area or the input panel is resized.
    client->installEventFilter(this);
    m_inputGroup->installEventFilter(this);
    connectFormulaCommands();
    m_presenter.initialise(programFolder, user);
    placeWindow();
    applyHelpLinks();
    showState();
}

// shutdown() returns at once if closeEvent already ran it, so the presenter is never shut down
// twice.
MainWindow::~MainWindow() { shutdown(); }

// ---------------------------------------------------------------- building

void MainWindow::buildMenus()
{
    // Adds an action that starts disabled and returns it, so the caller can name it or keep it in
    // a member.
    auto disabled = [](QMenu *m, const char *caption) {
        QAction *a = m->addAction(QString::fromUtf8(caption));
        a->setEnabled(false);
        return a;
    };
    // The "&F", "&E", "&T" and "&O" in the menu titles give each menu its Alt-key mnemonic.
    QMenu *file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    m_showAreaPictureAction = file->addAction(QStringLiteral("显示适用范围图示"));
    m_showAreaPictureAction->setObjectName(QStringLiteral("menu_ShowAreaDefine"));
    m_showAreaPictureAction->setCheckable(true);
    connect(m_showAreaPictureAction, &QAction::triggered, this, &MainWindow::areaPictureToggled);
    m_scrollReportAction = file->addAction(QStringLiteral("计算书自动滚动至末尾"));
    m_scrollReportAction->setObjectName(QStringLiteral("menu_ScrollCalcBookToBotoom"));
    m_scrollReportAction->setCheckable(true);
    // Calls the presenter directly rather than through run(), so no showState follows this toggle.
    connect(m_scrollReportAction, &QAction::triggered, this, [this](bool on) { m_presenter.setScrollReportToEnd(on); });
    QAction *pipeEditor = file->addAction(QStringLiteral("编辑管道参数"));
    pipeEditor->setObjectName(QStringLiteral("menu_PipeInfo"));
    connect(pipeEditor, &QAction::triggered, this, &MainWindow::openPipeEditor);
    QAction *heading = file->addAction(QStringLiteral("计算书抬头…"));
    heading->setObjectName(QStringLiteral("menu_ReportHeading"));
    connect(heading, &QAction::triggered, this, &MainWindow::editProjectHeading);
    file->addSeparator();
    buildDataFileMenu(file);
    file->addSeparator();
    QAction *print = file->addAction(QStringLiteral("打印计算书…"));
    print->setObjectName(QStringLiteral("menu_PrintReport"));
    // QKeySequence::Print is the platform's standard print shortcut.
    print->setShortcut(QKeySequence::Print);
    connect(print, &QAction::triggered, this, &MainWindow::printReport);
    QAction *pdf = file->addAction(QStringLiteral("导出PDF…"));
    pdf->setObjectName(QStringLiteral("menu_ExportPdf"));
    connect(pdf, &QAction::triggered, this, &MainWindow::exportReportPdf);
    file->addSeparator();
    m_exitAction = file->addAction(QStringLiteral("退出"));
    m_exitAction->setObjectName(QStringLiteral("Menu_Exit"));
    // Goes through close(), so closeEvent can still cancel the exit when keepUnsavedWork()
    // refuses.
    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    disabled(edit, "保存公式图片(BMP格式)")->setObjectName(QStringLiteral("BMP2"));
    disabled(edit, "保存公式图片(JPG格式)")->setObjectName(QStringLiteral("mniJPG2"));
    disabled(edit, "保存公式图片(PNG格式)")->setObjectName(QStringLiteral("mniPNG2"));
    edit->addSeparator();
    QAction *addNew = disabled(edit, "添加新公式");
    addNew->setObjectName(QStringLiteral("Menu_AddNew"));
    m_modifyFormulaAction = disabled(edit, "修改公式");
    m_modifyFormulaAction->setObjectName(QStringLiteral("menu_modify"));
    m_deleteFormulaAction = disabled(edit, "删除公式");
    m_deleteFormulaAction->setObjectName(QStringLiteral("menu_Del"));
    QAction *importFormulas = edit->addAction(QStringLiteral("导入公式表…"));
    importFormulas->setObjectName(QStringLiteral("menu_ImportFormulas"));
    connect(importFormulas, &QAction::triggered, this, &MainWindow::importFormulas);

    QMenu *tools = menuBar()->addMenu(QStringLiteral("工具(&T)"));
    QAction *pipeTool = tools->addAction(QStringLiteral("雨水管优化计算"));
    pipeTool->setObjectName(QStringLiteral("menu_PipeTool"));
    connect(pipeTool, &QAction::triggered, this, &MainWindow::openPipeTool);
    QAction *ditchTool = tools->addAction(QStringLiteral("矩形(梯形)明沟计算"));
    ditchTool->setObjectName(QStringLiteral("menu_DitchTool"));
    connect(ditchTool, &QAction::triggered, this, &MainWindow::openDitchTool);
    QAction *curves = tools->addAction(QStringLiteral("暴雨强度曲线"));
    curves->setObjectName(QStringLiteral("menu_IntensityCurves"));
    connect(curves, &QAction::triggered, this, &MainWindow::openCurves);
    QAction *storm = tools->addAction(QStringLiteral("设计暴雨雨型"));
    storm->setObjectName(QStringLiteral("menu_DesignStorm"));
    connect(storm, &QAction::triggered, this, &MainWindow::openStorm);
    QAction *fit = tools->addAction(QStringLiteral("暴雨强度公式拟合"));
    fit->setObjectName(QStringLiteral("menu_FormulaFit"));
    connect(fit, &QAction::triggered, this, &MainWindow::openFit);
    QAction *sponge = tools->addAction(QStringLiteral("海绵城市与调蓄计算"));
    sponge->setObjectName(QStringLiteral("menu_SpongeTool"));
    connect(sponge, &QAction::triggered, this, &MainWindow::openSpongeTool);
    QAction *swmmCheck = tools->addAction(QStringLiteral("SWMM 动态校核…"));
    swmmCheck->setObjectName(QStringLiteral("menu_SwmmCheck"));
    connect(swmmCheck, &QAction::triggered, this, &MainWindow::runSwmmCheck);

    QMenu *options = menuBar()->addMenu(QStringLiteral("选项(&O)"));
    QAction *engine = options->addAction(QStringLiteral("SWMM 计算程序…"));
    engine->setObjectName(QStringLiteral("menu_SwmmEngine"));
    connect(engine, &QAction::triggered, this, &MainWindow::chooseSwmmEngine);

    buildHelpMenu();
}

// The catalogue group holds the place search, the formula choice, the formula picture and the
// notice; their widths are fixed here and stretched later by layoutGroups.
void MainWindow::buildCatalogueGroup()
{
    m_catalogueGroup = new QGroupBox(centralWidget());
    m_catalogueGroup->setObjectName(QStringLiteral("GroupBox1"));

    // Right alignment puts each caption's text right against its box.
    auto label = [this](const QString &caption, const QRect &r) {
        auto *l = new QLabel(caption, m_catalogueGroup);
        l->setGeometry(r);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    label(QStringLiteral("省/直辖市："), Geo::ProvinceLabel);
    label(QStringLiteral("市/地："), Geo::CityLabel);
    // The placeholder text shows only while the box's line edit is empty.
    auto searchBox = [this](const char *name, const QRect &r) {
        auto *b = new SearchComboBox(m_catalogueGroup);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(r);
        b->setToolTip(QStringLiteral("输入首字母搜索"));
        b->lineEdit()->setPlaceholderText(QStringLiteral("输入首字母搜索"));
        return b;
    };
    m_provinceBox = searchBox("cbb_Province", Geo::Province);
    m_cityBox = searchBox("cbb_City", Geo::City);
    m_provinceSearch = makeSearchList(m_provinceBox);
    m_citySearch = makeSearchList(m_cityBox);
    // textEdited fires only for the user's typing, not for setText. So when showSearchCombo writes
    // the text back, no handler is called again.
    connect(m_provinceBox->lineEdit(), &QLineEdit::textEdited, this, &MainWindow::provinceTyped);
    connect(m_cityBox->lineEdit(), &QLineEdit::textEdited, this, &MainWindow::cityTyped);
    // A pick from the combo's own list and a pick from the completer's list both reach
    // provincePicked or cityPicked, which turn the name back into an index.
    connect(m_provinceBox, &QComboBox::textActivated, this, &MainWindow::provincePicked);
    connect(m_cityBox, &QComboBox::textActivated, this, &MainWindow::cityPicked);
    connect(m_provinceSearch, qOverload<const QString &>(&QCompleter::activated), this, &MainWindow::provincePicked);
    connect(m_citySearch, qOverload<const QString &>(&QCompleter::activated), this, &MainWindow::cityPicked);
    // aboutToDropDown fires before the list opens, so the presenter's list reaches the box through
    // run() and showState in time to be shown.
    connect(m_provinceBox, &SearchComboBox::aboutToDropDown, this,
            [this] { run([this] { m_presenter.openProvinceList(); }); });
    connect(m_cityBox, &SearchComboBox::aboutToDropDown, this, [this] { run([this] { m_presenter.openCityList(); }); });

    m_addButton = new QPushButton(QStringLiteral("添加"), m_catalogueGroup);
    m_addButton->setObjectName(QStringLiteral("buttonAdd"));
    m_addButton->setGeometry(Geo::AddButton);
    m_modifyButton = new QPushButton(QStringLiteral("修改"), m_catalogueGroup);
    m_modifyButton->setObjectName(QStringLiteral("ButtonModify"));
    m_modifyButton->setGeometry(Geo::ModifyButton);
    // commands, also in the 编辑 menu: Tab passes them by
    m_addButton->setFocusPolicy(Qt::NoFocus);
    m_modifyButton->setFocusPolicy(Qt::NoFocus);

    m_formulaBox = new WideListComboBox(m_catalogueGroup);
    m_formulaBox->setObjectName(QStringLiteral("ComboBoxFormulaInCity"));
    m_formulaBox->setGeometry(Geo::FormulaList);
    // The index refers to c.formulas.items, since showCombo filled the box from that list in the
    // same order.
    connect(m_formulaBox, &QComboBox::activated, this,
            [this](int i) { run([this, i] { m_presenter.selectFormula(i); }); });
    m_mainFormulaOnlyCheck = new QCheckBox(QStringLiteral("总公式优先，取消自动选择"), m_catalogueGroup);
    m_mainFormulaOnlyCheck->setObjectName(QStringLiteral("chk_ShowMainFOnly"));
    m_mainFormulaOnlyCheck->setToolTip(QStringLiteral("优先显示主公式，取消根据P-t自动选择"));
    m_mainFormulaOnlyCheck->setGeometry(Geo::MainOnlyCheck);
    // clicked fires only for user clicks, not for setChecked from showState.
    connect(m_mainFormulaOnlyCheck, &QCheckBox::clicked, this,
            [this](bool on) { run([this, on] { m_presenter.setMainFormulaOnly(on); }); });

    m_formulaTitle = new QLabel(QStringLiteral("暴雨强度："), m_catalogueGroup);
    m_formulaTitle->setObjectName(QStringLiteral("LabelFormulaTitle"));
    m_formulaTitle->setGeometry(Geo::FormulaTitle);
    m_shareLink = new QLabel(QStringLiteral(" 我有新公式 "), m_catalogueGroup);
    m_shareLink->setObjectName(QStringLiteral("LabelGoShare"));
    m_shareLink->setGeometry(Geo::GoShareLink);
    // The underline makes the share label look like a link.
    QFont link = m_shareLink->font();
    link.setUnderline(true);
    m_shareLink->setFont(link);

    m_formulaDisplay = new FormulaDisplay(m_catalogueGroup);
    QMenu *popup = new QMenu(m_formulaDisplay);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    // left(3) takes the format name from each object name, e.g. "BMP1" gives "BMP" for the
    // caption.
    for (const char *name : {"BMP1", "JPG1", "PNG1"}) {
        const QString format = QString::fromLatin1(name).left(3);
        popup->addAction(QStringLiteral("保存公式图片(%1格式)").arg(format))->setObjectName(QLatin1String(name));
    }
    // custom formulas and the formula picture are wired in MainWindowFormulas.cpp
    popup->addAction(QStringLiteral("编辑公式"))->setObjectName(QStringLiteral("Menu_EditCurrentFormula"));
    popup->addAction(QStringLiteral("删除公式"))->setObjectName(QStringLiteral("Menu_DelCurrentFormula"));
    // Each text part of the formula display opens the same popup at the clicked point, mapped to
    // global screen coordinates.
    for (QLabel *l : m_formulaDisplay->textParts()) {
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(l, &QWidget::customContextMenuRequested, popup,
                [popup, l](const QPoint &p) { popup->popup(l->mapToGlobal(p)); });
    }

    // The notice's text is set by showState and its place by layoutGroups.
    m_notice = new QLabel(m_catalogueGroup);
    m_notice->setObjectName(QStringLiteral("Label_Notice"));
}

// The caption button sits left of its input; a click passes the button itself to explainInput. The
// dynamic "Tag" property holds the number given here, and several buttons share one (7 for both
// slopes, 9 for the three ditch inputs).
QToolButton *MainWindow::makeLabelButton(const char *name, const QString &caption, int tag)
{
    auto *b = new QToolButton(m_inputGroup);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus); // it explains its input; Tab goes to the inputs themselves
    b->setProperty("Tag", tag);
    connect(b, &QToolButton::clicked, this, [this, b] { explainInput(b); });
    return b;
}

// Registers the box in m_inputs at its InputBox index; showState and inputKeyReleased walk that
// array by index. textEdited forwards each user edit to the presenter without run(), so no
// showState follows a single keystroke.
NumberEdit *MainWindow::makeInput(const char *name, InputBox box)
{
    auto *e = new NumberEdit(m_inputGroup);
    e->setObjectName(QLatin1String(name));
    m_inputs[int(box)] = e;
    connect(e, &QLineEdit::textEdited, this, [this, box](const QString &t) { m_presenter.setInput(box, t); });
    connect(e, &NumberEdit::keyReleased, this, &MainWindow::inputKeyReleased);
    // Any click into an input hides a balloon that may be showing.
    connect(e, &NumberEdit::mousePressed, this, &MainWindow::hideBalloon);
    // Enter goes on to the next input, as Tab does
    connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    return e;
}

void MainWindow::buildInputPanel()
{
    m_inputGroup = new QGroupBox(centralWidget());
    m_inputGroup->setObjectName(QStringLiteral("GroupBox2"));

    // Button ids 1..4 match the Tag values, and idClicked's id is cast straight to CalcMode.
    m_modeGroup = new QButtonGroup(this);
    const char *modeNames[4] = {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4"};
    const char *modeCaptions[4] = {"屋面单斗重力流", "屋面多斗重力流", "室外估算", "室外详算"};
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(modeCaptions[i]), m_inputGroup);
        r->setObjectName(QLatin1String(modeNames[i]));
        r->setProperty("Tag", i + 1);
        r->setGeometry(Geo::ModeLefts[i], Geo::ModeRowTop, Geo::ModeWidths[i], Geo::ControlHeight);
        m_modeGroup->addButton(r, i + 1);
        m_modeButtons[i] = r;
    }
    // The first mode is checked until showState checks the state's mode.
    m_modeButtons[0]->setChecked(true);
    connect(m_modeGroup, &QButtonGroup::idClicked, this,
            [this](int tag) { run([this, tag] { m_presenter.setMode(CalcMode(tag)); }); });

    // The storm-time, slope and pipe-count captions given here are replaced by the presenter's
    // captions in layoutInputPanel.
    m_returnPeriodLabel = makeLabelButton("btn_RepeatYear", QStringLiteral("重现期P(年)："), 1);
    m_stormTimeLabel = makeLabelButton("btn_StormTime", QStringLiteral("降雨历时t(分钟)："), 2);
    m_flowFactorLabel = makeLabelButton("btn_FlowK", QStringLiteral("流量校正系数k："), 3);
    m_areaLabel = makeLabelButton("btn_FlowArea", QStringLiteral("汇水面积F(m²)："), 4);
    m_runoffLabel = makeLabelButton("btn_RunoffCoefficient", QStringLiteral("综合径流系数ψ："), 5);
    m_pipeCountLabel = makeLabelButton("btn_CalcAreaNum", QStringLiteral("管道数量n："), 6);
    m_slopeLabel = makeLabelButton("btn_HengGuanPoDu", QStringLiteral("排出管坡度(‰)："), 7);
    m_suspendedSlopeLabel = makeLabelButton("btn_XuanDiaoGuanPoDu", QStringLiteral("悬吊管坡度(‰)："), 7);
    m_materialLabel = makeLabelButton("btn_Pipe", QStringLiteral("管道材质："), 8);
    m_sideSlopeLabel = makeLabelButton("btn_BianPoXiShu", QStringLiteral("边坡系数："), 9);
    m_ditchWidthLabel = makeLabelButton("btn_GouKuan", QStringLiteral("沟渠底宽(m)："), 9);
    m_ditchRoughnessLabel = makeLabelButton("btn_GouCuCaoXiShu", QStringLiteral("沟渠粗糙系数："), 9);

    m_returnPeriodEdit = makeInput("EditRepeatYear", InputBox::ReturnPeriod);
    m_stormTimeEdit = makeInput("EditStormTime", InputBox::StormTime);
    m_flowFactorEdit = makeInput("EditFlowK", InputBox::FlowFactor);
    m_areaEdit = makeInput("EditFlowArea", InputBox::Area);
    m_runoffEdit = makeInput("EditRunoffCoefficient", InputBox::RunoffCoefficient);
    m_slopeEdit = makeInput("EditHengGuanPoDu", InputBox::Slope);
    m_suspendedSlopeEdit = makeInput("EditXuanDiaoGuanPoDu", InputBox::SuspendedSlope);
    m_pipeCountEdit = makeInput("EditPipeNum", InputBox::PipeCount);
    m_ditchWidthEdit = makeInput("EditGouKuan", InputBox::DitchWidth);
    m_ditchRoughnessEdit = makeInput("EditGouCuCaoXiShu", InputBox::DitchRoughness);
    m_sideSlopeEdit = makeInput("EditBianPoXiShu", InputBox::SideSlope);

    // Starts hidden; layoutInputPanel shows it in place of the return-period box when the state
    // asks for the list.
    m_returnPeriodList = new CenteredComboBox(m_inputGroup);
    m_returnPeriodList->setObjectName(QStringLiteral("ComboBoxRepeatYear"));
    m_returnPeriodList->hide();
    connect(m_returnPeriodList, &QComboBox::activated, this,
            [this](int i) { run([this, i] { m_presenter.selectReturnPeriod(i); }); });

    // The activated index refers to c.pipes.items, the list showCombo fills the box from.
    m_materialBox = new QComboBox(m_inputGroup);
    m_materialBox->setObjectName(QStringLiteral("cbb_Pipe"));
    connect(m_materialBox, &QComboBox::activated, this,
            [this](int i) { run([this, i] { m_presenter.selectPipe(i); }); });
    m_byInnerCheck = new QCheckBox(QStringLiteral("按内径计算"), m_inputGroup);
    m_byInnerCheck->setObjectName(QStringLiteral("chk_CalcByInner"));
    connect(m_byInnerCheck, &QCheckBox::clicked, this,
            [this](bool on) { run([this, on] { m_presenter.setByInnerDiameter(on); }); });

    m_report = new QPlainTextEdit(m_inputGroup);
    m_report->setObjectName(QStringLiteral("Memo_Result"));
    m_report->setReadOnly(true);
    // read-only, yet the keyboard moves, selects and copies in it
    m_report->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Tab leaves the report rather than being ignored by the read-only text.
    m_report->setTabChangesFocus(true);
    // Without wrapping, each report line keeps its padded columns.
    m_report->setLineWrapMode(QPlainTextEdit::NoWrap);
    // its columns are padded by widths measured in this font
    m_report->setFont(reportFont());

    // Plain text keeps the warnings from being read as rich text. The label stays hidden until
    // showState has warnings to show, and layoutInputPanel only makes room for it while it is not
    // hidden.
    m_rangeWarning = new QLabel(m_inputGroup);
    m_rangeWarning->setObjectName(QStringLiteral("RangeWarning"));
    m_rangeWarning->setWordWrap(true);
    m_rangeWarning->setTextFormat(Qt::PlainText);
    m_rangeWarning->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_rangeWarning->setStyleSheet(QStringLiteral(
        "QLabel#RangeWarning { color: #b00000; background: #fff3cd; border: 1px solid #e0a800; padding: 2px 4px; }"));
    m_rangeWarning->hide();
}

DetailPanel &MainWindow::detailPanel()
{
    // The segment panel is built when the detailed mode is first shown: three modes of four never
    // show it, and its table is among the dearer parts of the window to build.
    if (!m_detailPanel)
        buildSegmentPanel();
    return *m_detailPanel;
}

// The step callback sends each of the panel's actions through run(), so each ends with showState.
// The file commands give the panel this window's dialogs and title. From here on m_segmentPanel is
// set, which layoutInputPanel checks before placing it.
void MainWindow::buildSegmentPanel()
{
    // the toolbar, table, context menu and totals work through the detailed line
    m_detailPanel = new DetailPanel(
        m_presenter, this, m_inputGroup, [this](const std::function<void()> &step) { run(step); }, this);
    m_segmentPanel = m_detailPanel->panel();
    m_detailPanel->setFileCommands({[this] { saveDataFile(true); }, [this] { loadDataFile(); },
                                    [this] { return keepUnsavedWork(); }, [this] { showWindowTitle(); },
                                    [this](const QString &path) { openWithDefaultProgram(path); },
                                    [this](const QString &proposed) { return askWorkbookPath(proposed); },
                                    [this] { exportProfileDrawing(); }, [this] { return askCoordinatePath(); }});
}

// ---------------------------------------------------------------- start and end

void MainWindow::showEvent(QShowEvent *e)
{
    // showEvent comes again after the window is minimised and restored; the flag lets start-up be
    // scheduled only once, and rememberWindowPlace also reads it.
    QMainWindow::showEvent(e);
    if (m_startupScheduled)
        return;
    m_startupScheduled = true;
    // The window shows first, with the search boxes disabled, while the catalogue opens.
    QTimer::singleShot(0, this, &MainWindow::deferredStartup);
}

void MainWindow::deferredStartup()
{
    // run() catches and shows a CalcError from start() and then calls showState, so the window
    // shows whatever state start() reached.
    run([this] { m_presenter.start(); });
    if (m_presenter.state().terminated)
        QTimer::singleShot(0, this, &QWidget::close);
    emit startedUp();
}

void MainWindow::paintEvent(QPaintEvent *e)
{
    QMainWindow::paintEvent(e);
    // Only the first paint schedules finishStartup; later paints return here.
    if (m_painted)
        return;
    m_painted = true;
    // after this paint has reached the screen
    QTimer::singleShot(0, this, &MainWindow::finishStartup);
}

void MainWindow::finishStartup()
{
    if (m_shutDown) // closed at once: the catalogue is closed too
        return;
    installWindowIcon();
    // std::exchange empties m_startupPicture, so the area picture saved for start-up is shown only
    // once.
    if (const auto picture = std::exchange(m_startupPicture, std::nullopt))
        showAreaPicture(picture->first, picture->second);
    m_startupFinished = true;
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    // keepUnsavedWork() returning false cancels the close. Once shut down, a further close skips
    // the question.
    if (!m_shutDown && !keepUnsavedWork()) {
        e->ignore();
        return;
    }
    shutdown();
    QMainWindow::closeEvent(e);
}

void MainWindow::shutdown()
{
    // Guarded so both the destructor and closeEvent can call it. The presenter shuts down before
    // the window's place is stored.
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_presenter.shutdown();
    rememberWindowPlace();
}

void MainWindow::placeWindow()
{
    const int menuHeight = menuBar()->sizeHint().height();
    // Example: with a 22-pixel menu bar the design is 465 × 645 for the client area plus menu.
    const QSize design(Geo::ClientWidth, Geo::ClientHeight + menuHeight);
    // A desktop's window manager tells the frame only once the window is on screen; until then,
    // allow for a title bar.
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // The offscreen platform has no frame, so no title bar is allowed for there.
    if (frame.isNull() && !isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        frame.setTop(Geo::TitleBarAllowance);
    const auto withFrame = [&frame](const QSize &s) {
        return QSize(s.width() + frame.left() + frame.right(), s.height() + frame.top() + frame.bottom());
    };

    QRect wanted;
    // Without a settings folder no stored place is read, and the window opens centred.
    const auto stored = m_presenter.paths().settingsFolder.isEmpty()
                            ? std::nullopt
                            : readWindowGeometry(m_presenter.paths().settingsFile);
    if (stored) {
        // A stored size smaller than the design is grown to it; the stored position is the frame's
        // top-left corner.
        wanted = QRect(stored->framePosition, withFrame(stored->size.expandedTo(design)));
    } else {
        // Example: with a 32-pixel title allowance and no other frame, a first start asks for 465
        // × 677 centred on the window's screen.
        wanted = QRect(QPoint(), withFrame(design));
        if (const QScreen *s = screen())
            wanted.moveCenter(s->availableGeometry().center());
    }
    QList<QRect> areas;
    for (const QScreen *s : QGuiApplication::screens())
        areas << s->availableGeometry();
    const QRect placed = placeOnScreens(wanted, frame.top() + menuHeight, areas);
    // Takes the frame back off the placed rectangle to get the client size that resize() expects.
    const QSize size(placed.width() - frame.left() - frame.right(), placed.height() - frame.top() - frame.bottom());
    // the design size is the least, except on a screen too small for it
    setMinimumSize(design.boundedTo(size));
    resize(size);
    move(placed.topLeft());
}

void MainWindow::rememberWindowPlace()
{
    // a window never shown has no place of the user's; settings not read are not written back
    if (!m_startupScheduled || !m_presenter.settingsRestored() || m_presenter.paths().settingsFolder.isEmpty())
        return;
    // normalGeometry is the size and place the window has when neither maximised nor minimised.
    const QRect normal = normalGeometry();
    // Example: client top-left (108, 140) inside a frame at (100, 108) gives an offset of (8, 32).
    // The stored position is then the frame's corner, as placeWindow reads it back.
    const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
    try {
        writeWindowGeometry(m_presenter.paths().settingsFile, {normal.topLeft() - frameOffset, normal.size()});
    } catch (const CalcError &) {
        // a settings file that cannot be written must not keep the program from closing
    }
}

// ---------------------------------------------------------------- what the presenter shows

void MainWindow::showMessage(const QString &text, const QString &caption, MessageIcon icon)
{
    // Indexed by MessageIcon's value, so the order must match that enum: Information, Warning,
    // Critical, NoIcon.
    static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical,
                                              QMessageBox::NoIcon};
    // An empty caption is replaced by the program's default title.
    QMessageBox box(icons[int(icon)], caption.isEmpty() ? QStringLiteral("澜禾雨算") : caption, text, QMessageBox::Ok,
                    this);
    box.exec();
}

void MainWindow::showCalculationError(const QString &text)
{
    // the report ends with the same text; a box would come back on every keystroke
    showStatus(text);
}

void MainWindow::showBalloon(InputBox box, const QString &text)
{
    QWidget *anchor = m_inputs[int(box)];
    // While the city's fixed return periods are listed, the edit box is hidden, so the balloon
    // points at the list.
    if (box == InputBox::ReturnPeriod && m_returnPeriodList->isVisible())
        anchor = m_returnPeriodList;
    // The box with the bad value gets the focus, and the balloon hides itself after 5 seconds.
    anchor->setFocus();
    m_balloon->showUnder(anchor, text, 5000);
}

void MainWindow::hideBalloon() { m_balloon->hide(); }

int MainWindow::reportTextWidth(const QString &text) { return m_reportWidths.width(text); }

void MainWindow::scrollReportToEnd()
{
    m_scrollPending = true; // the report reaches the memo when the handler is done
}

void MainWindow::focusMainFormulaOption() { m_mainFormulaOnlyCheck->setFocus(); }

// The title is updated before the pending events are handled, so the caption shown during a long
// step is current.
void MainWindow::processEvents()
{
    setWindowTitle(m_presenter.state().windowCaption);
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- state to widgets

void MainWindow::run(const std::function<void()> &step)
{
    // Only CalcError is caught. showState runs after both success and error, so the widgets always
    // match whatever state the presenter was left in.
    try {
        step();
    } catch (const CalcError &e) {
        // what escapes a handler is shown as the default error box would show it
        showMessage(e.message(), QString(), MessageIcon::Error);
    }
    showState();
}

void MainWindow::showState()
{
    const CalculatorState &c = m_presenter.state();
    showWindowTitle();
    {
        // The blockers stop the presenter from getting activated, clicked or index-change calls
        // while its own state is copied back. They end at the closing brace, before the rest.
        const QSignalBlocker b1(m_provinceBox), b2(m_cityBox), b3(m_formulaBox), b4(m_returnPeriodList),
            b5(m_materialBox), b6(m_mainFormulaOnlyCheck), b7(m_byInnerCheck), b8(m_modeGroup);
        showSearchCombo(m_provinceBox, c.province);
        showSearchCombo(m_cityBox, c.city);
        showCombo(m_formulaBox, c.formulas);
        m_formulaBox->setToolTip(c.formulas.selectedText());
        showCombo(m_returnPeriodList, c.returnPeriods);
        showCombo(m_materialBox, c.pipes);
        m_mainFormulaOnlyCheck->setChecked(c.mainFormulaOnly);
        m_byInnerCheck->setChecked(c.byInnerDiameter);
        // The button whose id equals the mode's value is checked; if no button has that id, the
        // current check stays.
        if (QAbstractButton *mode = m_modeGroup->button(int(c.mode)); mode)
            mode->setChecked(true);
        // A box's text is replaced only when it differs, so the box being typed in keeps its
        // caret.
        for (int i = 0; i < InputBoxCount; ++i)
            if (m_inputs[i]->text() != c.inputs[i])
                m_inputs[i]->setText(c.inputs[i]);
    }
    showFormulaCommands();
    m_showAreaPictureAction->setChecked(c.showAreaPicture);
    if (!c.showAreaPicture)
        closeAreaPicture();
    m_scrollReportAction->setChecked(c.scrollReportToEnd);
    m_notice->setText(c.notice);
    // setPlainText resets scrolling and selection, so the report is replaced only when its text
    // changed.
    if (m_report->toPlainText() != c.report)
        m_report->setPlainText(c.report);
    // One warning per line; the label is shown only when there is at least one.
    m_rangeWarning->setText(c.warnings.join(QLatin1Char('\n')));
    m_rangeWarning->setVisible(!c.warnings.isEmpty());
    // The pending scroll runs here, after the new report text is in, so it reaches the end of that
    // text.
    if (m_scrollPending) {
        m_scrollPending = false;
        m_report->moveCursor(QTextCursor::End);
        m_report->ensureCursorVisible();
    }
    showFormulaPanel();
    layoutInputPanel();
    openRequestedLists();
    // a changed city, formula or default input leaves the table's results out of date at once
    if (m_detailPanel)
        m_detailPanel->showResultState();
    showRecentDataFiles();
}

void MainWindow::showFormulaPanel()
{
    const FormulaPanel &p = m_presenter.state().panel;
    m_formulaDisplay->setVisible(p.visible);
    // A plain-text panel shows its caption alone; otherwise the five parts are shown as a
    // fraction.
    if (p.plainText)
        m_formulaDisplay->showPlainText(p.caption);
    else
        m_formulaDisplay->showFraction(p.left, p.top, p.bottom1, p.bottom2, p.right);
}

// Lays the input panel out for the mode and the material, as the mode switch and the material
// change do, from the window design's rows each time.
void MainWindow::layoutInputPanel()
{
    // Roof modes never use a ditch. A trapezoid is one kind of ditch, so trapezoid implies ditch.
    const CalcMode mode = m_presenter.state().mode;
    const bool roof = mode == CalcMode::RoofSingle || mode == CalcMode::RoofMulti;
    const bool detailed = mode == CalcMode::OutdoorDetailed;
    const QString material = m_presenter.selectedMaterial();
    const bool ditch = !roof && isDitch(material);
    const bool trapezoid = ditch && isTrapezoidDitch(material);

    m_stormTimeLabel->setText(m_presenter.stormTimeCaption());
    m_slopeLabel->setText(m_presenter.slopeCaption());
    m_pipeCountLabel->setText(m_presenter.pipeCountCaption());
    m_materialLabel->setText(detailed ? QStringLiteral("默认管道材质：") : QStringLiteral("管道材质："));

    // Builds the segment panel before the plan is made, so m_segmentPanel exists and can be placed
    // below.
    if (detailed)
        detailPanel();
    PanelPlan plan;
    // The return-period edit and list share one rect, and exactly one of them is visible.
    const bool periodList = m_presenter.state().returnPeriodListVisible; // the city's fixed return periods
    plan.place(m_returnPeriodLabel, labelRect(Left, 0), true);
    plan.place(m_returnPeriodEdit, inputRect(Left, 0), !periodList);
    plan.place(m_returnPeriodList, inputRect(Left, 0), periodList);
    plan.place(m_stormTimeLabel, m_stormTimeEdit, Right, 0, true);
    plan.place(m_areaLabel, m_areaEdit, Left, 1, !detailed);
    plan.place(m_runoffLabel, m_runoffEdit, Right, 1, !detailed);
    plan.place(m_slopeLabel, m_slopeEdit, Left, 2, true);
    plan.place(m_pipeCountLabel, m_pipeCountEdit, Right, 2, !detailed);
    plan.place(m_materialLabel, labelRect(Left, 3), true);
    // The material box spans from the left input to the end of the right label: 126 to 350, i.e.
    // 224 wide, leaving the right input slot (x 352) for the inner-diameter check.
    const int wideEnd = Geo::RightLabelX + Geo::RightLabelW;
    plan.place(m_materialBox, {Geo::LeftInputX, inputRect(Left, 3).top(), wideEnd - Geo::LeftInputX, Geo::InputHeight},
               true);
    plan.place(m_sideSlopeLabel, m_sideSlopeEdit, Right, 3, false);
    plan.place(m_byInnerCheck, inputRect(Right, 3), !ditch);
    plan.place(m_flowFactorLabel, m_flowFactorEdit, Left, 4, roof);
    plan.place(m_ditchWidthLabel, m_ditchWidthEdit, Left, 4, false);
    plan.place(m_suspendedSlopeLabel, m_suspendedSlopeEdit, Right, 4, mode == CalcMode::RoofMulti);
    plan.place(m_ditchRoughnessLabel, m_ditchRoughnessEdit, Right, 4, false);

    // By default the report starts below row 3 (material: bottom 136 + 24 = 160, report at 178)
    // or, in the roof modes, below row 4 (flow factor: 190, report at 208).
    QWidget *above = roof ? static_cast<QWidget *>(m_flowFactorLabel) : m_materialLabel; // what the report starts below
    // Outdoor estimate with a ditch shows the ditch width and roughness on row 4. A trapezoid also
    // shrinks the material box to the 96-pixel input width, freeing the right half of row 3 for
    // the side slope.
    if (mode == CalcMode::OutdoorEstimate && ditch) {
        plan.place(m_ditchWidthLabel, m_ditchWidthEdit, Left, 4, true);
        plan.place(m_ditchRoughnessLabel, m_ditchRoughnessEdit, Right, 4, true);
        if (trapezoid) {
            plan.resize(m_materialBox, Geo::LeftInputW);
            plan.place(m_sideSlopeLabel, m_sideSlopeEdit, Right, 3, true);
        }
        above = m_ditchWidthLabel;
    }
    if (detailed) {
        // In the detailed mode the material row moves up to row 1, the place of the hidden area
        // row; the material box keeps its 224 width.
        plan.move(m_materialLabel, plan.rect(m_areaLabel).topLeft());
        plan.move(m_materialBox, plan.rect(m_areaEdit).topLeft());
        const QRect pipe = plan.rect(m_materialLabel);
        // The check moves to the right input column, centred vertically on the material row.
        plan.move(m_byInnerCheck,
                  {Geo::RightInputX, pipe.top() + (pipe.height() - plan.rect(m_byInnerCheck).height()) / 2});
        if (ditch) {
            const int pipeRow = 1, stormTimeRow = 0;
            // With a ditch, the left column reads material (row 1), ditch width (row 2), slope
            // (row 3); the right column reads storm time (row 0), roughness (row 2) and, for a
            // trapezoid, side slope (row 3).
            plan.place(m_ditchWidthLabel, m_ditchWidthEdit, Left, pipeRow + 1, true);
            plan.place(m_slopeLabel, m_slopeEdit, Left, pipeRow + 2, true);
            plan.place(m_ditchRoughnessLabel, m_ditchRoughnessEdit, Right, stormTimeRow + 2, true);
            plan.place(m_sideSlopeLabel, m_sideSlopeEdit, Right, stormTimeRow + 3, trapezoid);
        } else {
            // Without a ditch the slope sits 6 pixels below the material box. With the box at top
            // 76 (QRect bottom 99) this gives 99 + 1 + 6 = 106, the same as row 2.
            const int top = plan.rect(m_materialBox).bottom() + 1 + 6;
            plan.move(m_slopeLabel, {Geo::LeftLabelX, top});
            plan.move(m_slopeEdit, {Geo::LeftInputX, top + (Geo::RowHeight - Geo::InputHeight) / 2});
        }
        above = m_slopeLabel;
    }

    const int bottom = m_inputGroup->height() - Geo::FrameInset;
    const int width = m_inputGroup->width() - 2 * Geo::FrameInset;
    // QRect::bottom() is top + height − 1, hence the + 1 to get the first pixel below.
    const int inputsEnd = plan.rect(above).bottom() + 1;
    int top = inputsEnd + (detailed ? Geo::SegmentPanelGap : Geo::ReportGap);
    // the range warning, when there is one, sits between the inputs and what lies below them
    if (!m_rangeWarning->isHidden()) {
        // The warning wraps to the panel's width minus 6 pixels at each side, so its height comes
        // from heightForWidth. It is placed directly rather than through the plan, because its
        // visibility was already set by showState.
        const int warningWidth = m_inputGroup->width() - 2 * Geo::LeftLabelX;
        const int warningHeight = m_rangeWarning->hasHeightForWidth() ? m_rangeWarning->heightForWidth(warningWidth)
                                                                      : m_rangeWarning->sizeHint().height();
        const QRect warning(Geo::LeftLabelX, inputsEnd + Geo::WarningGap, warningWidth, warningHeight);
        if (m_rangeWarning->geometry() != warning)
            m_rangeWarning->setGeometry(warning);
        // Example: inputs ending at 160 put the warning at 164. A 30-pixel warning pushes the
        // report from 178 to max(178, 164 + 30 + 4) = 198.
        top = qMax(top, warning.bottom() + 1 + Geo::WarningGap);
    }
    // qMax keeps the height at zero rather than negative when the group is too short.
    const QRect lower(Geo::FrameInset, top, width, qMax(0, bottom - top));
    plan.place(m_report, lower, !detailed);
    // The segment panel is placed only once it exists; before that the report is the only thing
    // below the inputs.
    if (m_segmentPanel)
        plan.place(m_segmentPanel, lower, detailed);
    plan.apply();
    // The panel's own layout runs after apply(), when its new size is set.
    if (detailed && m_detailPanel)
        m_detailPanel->layoutPanel();
    orderTabChain();
}

void MainWindow::orderTabChain()
{
    QList<QWidget *> chain = {m_provinceBox, m_cityBox, m_formulaBox, m_mainFormulaOnlyCheck};
    // Tab stops at the checked mode only; the arrow keys choose another, as in any radio group
    for (QAbstractButton *mode : m_modeButtons) {
        // Unchecked modes still take the focus from a click but are skipped by Tab.
        mode->setFocusPolicy(mode->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
        chain << mode;
    }
    // The input panel's places change with the mode and the material: read them off the rows.
    QList<QWidget *> fields = {m_returnPeriodList, m_materialBox, m_byInnerCheck};
    for (NumberEdit *e : m_inputs)
        fields << e;
    fields.removeIf([](const QWidget *w) { return w->isHidden(); });
    // A widget's row is worked out from its centre. Example: the material box at top 136 has
    // centre y 147, and (147 − 46) / 30 = 3. Ties go left to right by x.
    const auto row = [](const QWidget *w) { return (w->geometry().center().y() - Geo::RowTop) / Geo::RowPitch; };
    std::stable_sort(fields.begin(), fields.end(), [&row](const QWidget *a, const QWidget *b) {
        return std::pair(row(a), a->x()) < std::pair(row(b), b->x());
    });
    chain << fields << m_report;
    if (m_detailPanel)
        chain << m_detailPanel->buttons() << m_detailPanel->table();
    // The tab order is set again only when the chain changed, since showState calls this after
    // every step.
    if (chain == m_tabChain)
        return;
    m_tabChain = chain;
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void MainWindow::openRequestedLists()
{
    const struct {
        SearchBox which;
        QComboBox *box;
        QCompleter *list;
    } boxes[] = {{SearchBox::Province, m_provinceBox, m_provinceSearch}, {SearchBox::City, m_cityBox, m_citySearch}};
    for (const auto &b : boxes) {
        // takeListOpenRequest consumes the request, so each list opens once per request.
        if (!m_presenter.takeListOpenRequest(b.which))
            continue;
        // The list opens under the box while the caret stays in it, so typing goes on.
        if (isVisible())
            b.list->complete(QRect(b.box->lineEdit()->mapFrom(b.box, QPoint(0, 0)), b.box->size()));
    }
}

void MainWindow::layoutGroups()
{
    const QRect client = centralWidget()->rect();
    // Both groups take the client width minus 6 pixels on each side; the input group fills the
    // height below the catalogue group, less a 4-pixel bottom margin.
    m_catalogueGroup->setGeometry(Geo::GroupSide, Geo::GroupTop, client.width() - 2 * Geo::GroupSide,
                                  Geo::Group1Height);
    const int top2 = Geo::GroupTop + Geo::Group1Height + Geo::GroupGap;
    m_inputGroup->setGeometry(Geo::GroupSide, top2, client.width() - 2 * Geo::GroupSide,
                              client.height() - top2 - Geo::GroupTop);
    const int w1 = m_catalogueGroup->width();
    // a wider window shows more of the formula's title; the option keeps to the right edge
    const int extra = qMax(0, w1 - (Geo::ClientWidth - 2 * Geo::GroupSide));
    m_formulaBox->setGeometry(Geo::FormulaList.adjusted(0, 0, extra, 0));
    m_mainFormulaOnlyCheck->setGeometry(Geo::MainOnlyCheck.translated(extra, 0));
    m_formulaDisplay->setGeometry(Geo::FormulaPanelLeft, Geo::FormulaPanelTop,
                                  w1 - Geo::FormulaPanelLeft - Geo::FormulaPanelRight, Geo::FormulaPanelHeight);
    m_notice->setGeometry(Geo::NoticeLeft, Geo::NoticeTop, w1 - 2 * Geo::NoticeLeft, Geo::ControlHeight);
    layoutInputPanel();
}

// ---------------------------------------------------------------- handlers

bool MainWindow::eventFilter(QObject *watched, QEvent *e)
{
    // Layout follows each resize of the client area or the input panel; the event is then passed
    // on unchanged.
    if (watched == centralWidget() && e->type() == QEvent::Resize)
        layoutGroups();
    if (watched == m_inputGroup && e->type() == QEvent::Resize)
        layoutInputPanel();
    return QMainWindow::eventFilter(watched, e);
}

void MainWindow::provinceTyped(const QString &text)
{
    // Each typed change goes to the presenter through run(), so the refilled list and its opening
    // request are shown at once.
    run([this, text] { m_presenter.typeProvince(text); });
}

void MainWindow::cityTyped(const QString &text)
{
    run([this, text] { m_presenter.typeCity(text); });
}

void MainWindow::provincePicked(const QString &name)
{
    // The picked name is looked up in the state's own list; text not among its items is ignored.
    const int i = int(m_presenter.state().province.items.indexOf(name));
    if (i < 0)
        return;
    run([this, i] { m_presenter.selectProvince(i); });
}

void MainWindow::cityPicked(const QString &name)
{
    const int i = int(m_presenter.state().city.items.indexOf(name));
    if (i < 0)
        return;
    run([this, i] { m_presenter.selectCity(i); });
}

void MainWindow::inputKeyReleased()
{
    // All boxes are copied, not only the one just edited, before the recalculation. A key release
    // comes after the key's change has reached the box's text.
    for (int i = 0; i < InputBoxCount; ++i)
        m_presenter.setInput(InputBox(i), m_inputs[i]->text());
    run([this] { m_presenter.recalculate(); });
}

// ---------------------------------------------------------------- hydraulic tools

void MainWindow::openPipeTool()
{
    const CalculatorState &c = m_presenter.state();
    // The pipe tool starts from the material list and its selected index, the current slope input
    // and the record's flowPerPipe.ls value.
    const PipeToolPreset preset{c.pipes.items, c.pipes.index, m_presenter.input(InputBox::Slope),
                                m_presenter.record().flowPerPipe.ls};
    // A modal dialog on the stack, gone when exec() returns; the tools do not change the main
    // state.
    PipeToolWindow tool(m_presenter.pipeCatalogue(), preset, this);
    tool.exec();
}

void MainWindow::openDitchTool()
{
    DitchToolWindow tool(this);
    tool.exec();
}

void MainWindow::openPipeEditor()
{
    // made on first use and kept, so the next opening shows it as it was left
    if (!m_pipeEditor) {
        const CalculatorState &c = m_presenter.state();
        // The callback sends the material reload through run(), so the material list is redrawn by
        // showState after each change in the editor.
        m_pipeEditor = new PipeEditorWindow(
            m_presenter.pipeCatalogue(), c.pipes.items, c.pipes.index,
            [this] { run([this] { m_presenter.reloadPipeMaterials(); }); }, this);
    }
    m_pipeEditor->exec();
}

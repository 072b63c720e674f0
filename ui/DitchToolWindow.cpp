/*
 * Builds the ditch calculator dialog with every widget at a fixed position, then turns its boxes
 * into a DitchToolRequest for runDitchTool and shows the answer. kindChanged hides the side-slope
 * input for rectangular kinds. knownChanged enables either the depth inputs or the flow inputs,
 * following the checked radio button. calculate gathers every box, then either points a balloon at
 * the box the tool refused or writes the result line and a velocity warning. The constructor runs
 * all three once, so the window opens matching its defaults.
 */
#include "ui/DitchToolWindow.h"

#include "ui/InputWidgets.h"
#include "design/DesignWarnings.h"
#include "drainage/DitchKinds.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace {

namespace Geo {
// The client area, in pixels. Every rectangle below is an x, y, width, height inside it.
constexpr int ClientWidth = 351, ClientHeight = 291;
constexpr int RowHeight = 24;
// Top edges of the rows: rows 1 to 5 hold the inputs, followed by the result line, the red warning
// line and the two buttons.
constexpr int Row1 = 12, Row2 = 46, Row3 = 78, Row4 = 116, Row5 = 148, ResultTop = 186, WarningTop = 216,
              ButtonTop = 252;
constexpr int LeftLabelX = 6, LeftLabelW = 84, LeftEditX = 92, EditW = 70;
constexpr int RightLabelX = 170, RightLabelW = 96, RightEditX = 268;
constexpr QRect KindLabel{LeftLabelX, Row1, LeftLabelW, RowHeight};
constexpr QRect Kind{LeftEditX, Row1, 246, RowHeight};
constexpr QRect WidthLabel{LeftLabelX, Row2, LeftLabelW, RowHeight};
constexpr QRect Width{LeftEditX, Row2, EditW, RowHeight};
constexpr QRect RoughnessLabel{RightLabelX, Row2, RightLabelW, RowHeight};
constexpr QRect Roughness{RightEditX, Row2, EditW, RowHeight};
constexpr QRect GradientLabel{LeftLabelX, Row3, LeftLabelW, RowHeight};
// The gradient box is 18 px narrower than the other boxes so its ‰ label fits behind it: the box
// spans 92–144 and the unit starts at 92 + 70 − 14 = 148.
constexpr QRect Gradient{LeftEditX, Row3, EditW - 18, RowHeight};
constexpr QRect GradientUnit{LeftEditX + EditW - 14, Row3, 14, RowHeight};
constexpr QRect SideSlopeLabel{RightLabelX, Row3, RightLabelW, RowHeight};
constexpr QRect SideSlope{RightEditX, Row3, EditW, RowHeight};
constexpr QRect DepthKnown{LeftLabelX + 4, Row4, 90, RowHeight};
constexpr QRect DepthLabel{RightLabelX, Row4, RightLabelW, RowHeight};
constexpr QRect Depth{RightEditX, Row4, EditW - 18, RowHeight};
constexpr QRect DepthUnit{RightEditX + EditW - 14, Row4, 14, RowHeight};
constexpr QRect FlowKnown{LeftLabelX + 4, Row5, 90, RowHeight};
// The flow row starts further left than the other right-hand labels, at 170 − 60 = 110 and ending
// at 186. This leaves room for the flow box at 188–266 and the unit combo at 268.
constexpr QRect FlowLabel{RightLabelX - 60, Row5, RightLabelW - 20, RowHeight};
constexpr QRect Flow{RightLabelX + 18, Row5, 78, RowHeight};
constexpr QRect FlowUnit{RightEditX, Row5, EditW, RowHeight};
constexpr QRect Result{6, ResultTop, 339, 28};
constexpr QRect Warning{6, WarningTop, 339, 32};
constexpr QRect Calc{78, ButtonTop, 90, 28};
constexpr QRect Close{184, ButtonTop, 90, 28};
} // namespace Geo

} // namespace

DitchToolWindow::DitchToolWindow(QWidget *parent) : QDialog(parent, kToolWindowFlags)
{
    setUpToolWindow(*this, "FormRectDitchCalc", QStringLiteral("矩形(梯形)明沟计算"),
                    {Geo::ClientWidth, Geo::ClientHeight});
    // A default-built request supplies each box's starting text, so the window opens on the tool's
    // own defaults.
    const DitchToolRequest defaults;

    placeFieldLabel("SpeedButton3", QStringLiteral("明沟样式："), Geo::KindLabel, this);
    m_kindBox = placeComboBox("cbb_GouStyleList", Geo::Kind, this);
    QStringList kinds;
    toggleDitchKinds(kinds, false);
    m_kindBox->addItems(kinds);

    placeFieldLabel("btn_Pipe", QStringLiteral("沟底宽(m)："), Geo::WidthLabel, this);
    m_widthEdit = placeNumberBox("edt_GouKuan", defaults.widthText, Geo::Width, this);
    placeFieldLabel("SpeedButton1", QStringLiteral("粗糙系数："), Geo::RoughnessLabel, this);
    m_roughnessEdit = placeNumberBox("edt_CuCaoXiShu", defaults.roughnessText, Geo::Roughness, this);
    placeFieldLabel("btn_Flow", QStringLiteral("水力坡降："), Geo::GradientLabel, this);
    m_gradientEdit = placeNumberBox("edt_ShuiLiPoJiang", defaults.gradientText, Geo::Gradient, this);
    auto *gradientUnit = new QLabel(QStringLiteral("‰"), this);
    gradientUnit->setObjectName(QStringLiteral("lbl_ShuiLiPoJiang"));
    gradientUnit->setGeometry(Geo::GradientUnit);
    m_sideSlopeLabel = placeFieldLabel("btn_BianPoXiShu", QStringLiteral("边坡系数："), Geo::SideSlopeLabel, this);
    m_sideSlopeLabel->setToolTip(QStringLiteral("边坡系数m=B/H"));
    m_sideSlopeEdit = placeNumberBox("edt_BianPoXiShu", defaults.sideSlopeText, Geo::SideSlope, this);
    m_sideSlopeEdit->setToolTip(QStringLiteral("边坡系数m=B/H"));

    // The group keeps the two radio buttons exclusive, and its buttonClicked signal drives
    // knownChanged.
    auto *known = new QButtonGroup(this);
    m_depthKnown = new QRadioButton(QStringLiteral("已知水深"), this);
    m_depthKnown->setObjectName(QStringLiteral("rb_ByShuiShen"));
    m_depthKnown->setGeometry(Geo::DepthKnown);
    m_depthKnown->setChecked(true);
    m_flowKnown = new QRadioButton(QStringLiteral("已知流量"), this);
    m_flowKnown->setObjectName(QStringLiteral("rb_ByLiuLiang"));
    m_flowKnown->setGeometry(Geo::FlowKnown);
    known->addButton(m_depthKnown);
    known->addButton(m_flowKnown);

    m_depthLabel = placeFieldLabel("btn_ShuiShen", QStringLiteral("水深："), Geo::DepthLabel, this);
    m_depthEdit = placeNumberBox("edt_ShuiShen", defaults.depthText, Geo::Depth, this);
    m_depthUnit = new QLabel(QStringLiteral("m"), this);
    m_depthUnit->setObjectName(QStringLiteral("lbl_ShuiShen"));
    m_depthUnit->setGeometry(Geo::DepthUnit);
    m_flowLabel = placeFieldLabel("btn_LiuLiang", QStringLiteral("流量："), Geo::FlowLabel, this);
    m_flowEdit = placeNumberBox("edt_LiuLiang", defaults.flowText, Geo::Flow, this);
    m_flowUnitBox = placeComboBox("cbb_LiuLiang", Geo::FlowUnit, this);
    m_flowUnitBox->addItems(flowUnitNames());

    // This sample text stays only if the default inputs are refused. Otherwise the calculate()
    // call at the end of the constructor replaces it.
    m_resultLine = new QLabel(QStringLiteral("最大流量：100.00 L/s (100.00 m3/h) 流速：100 m/s"), this);
    m_resultLine->setObjectName(QStringLiteral("lbl_Result"));
    m_resultLine->setGeometry(Geo::Result);
    m_resultLine->setAlignment(Qt::AlignCenter);
    m_resultLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_warningLine = new QLabel(this);
    m_warningLine->setObjectName(QStringLiteral("lbl_Warning"));
    m_warningLine->setGeometry(Geo::Warning);
    m_warningLine->setWordWrap(true);
    m_warningLine->setStyleSheet(QStringLiteral("color: red"));

    auto *calc = new QPushButton(QStringLiteral("计  算"), this);
    calc->setObjectName(QStringLiteral("btn_Calc"));
    calc->setGeometry(Geo::Calc);
    calc->setToolTip(QStringLiteral("计算管段外的转输流量"));
    calc->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("退  出"), this);
    close->setObjectName(QStringLiteral("Button1"));
    close->setGeometry(Geo::Close);

    // One balloon serves all six number boxes. calculate hides it first and shows it only under a
    // box the tool refused.
    m_balloon =
        makeToolBalloon(this, {m_widthEdit, m_roughnessEdit, m_gradientEdit, m_sideSlopeEdit, m_depthEdit, m_flowEdit});

    connect(m_kindBox, &QComboBox::currentIndexChanged, this, &DitchToolWindow::kindChanged);
    connect(known, &QButtonGroup::buttonClicked, this, &DitchToolWindow::knownChanged);
    connect(calc, &QPushButton::clicked, this, &DitchToolWindow::calculate);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // addItems on the empty combo has already made index 0 current, and that happened before the
    // connection above. setCurrentIndex(0) therefore emits nothing, which is why kindChanged and
    // knownChanged are called directly.
    m_kindBox->setCurrentIndex(0);
    kindChanged();
    knownChanged();
    calculate();
}

// Rectangular ditches have no side slope, so its label and box are hidden. calculate still copies
// the box's text into the request either way.
void DitchToolWindow::kindChanged()
{
    const bool rectangular = isRectangularDitch(m_kindBox->currentText());
    m_sideSlopeLabel->setVisible(!rectangular);
    m_sideSlopeEdit->setVisible(!rectangular);
}

// Only one of depth and flow is entered at a time, and the other group is greyed out. calculate
// still copies both texts and passes depthKnown alongside them.
void DitchToolWindow::knownChanged()
{
    const bool depth = m_depthKnown->isChecked();
    // The casts give the initializer list a single element type, QWidget*, because the members are
    // of different widget classes.
    for (QWidget *w : {static_cast<QWidget *>(m_depthLabel), static_cast<QWidget *>(m_depthEdit),
                       static_cast<QWidget *>(m_depthUnit)})
        w->setEnabled(depth);
    for (QWidget *w : {static_cast<QWidget *>(m_flowLabel), static_cast<QWidget *>(m_flowEdit),
                       static_cast<QWidget *>(m_flowUnitBox)})
        w->setEnabled(!depth);
}

// Maps the input the tool refused to its box, so focus and the balloon land there. A value outside
// the switch falls back to the width box.
NumberEdit *DitchToolWindow::editFor(DitchToolInput input) const
{
    switch (input) {
    case DitchToolInput::Width:
        return m_widthEdit;
    case DitchToolInput::Roughness:
        return m_roughnessEdit;
    case DitchToolInput::Gradient:
        return m_gradientEdit;
    case DitchToolInput::SideSlope:
        return m_sideSlopeEdit;
    case DitchToolInput::Depth:
        return m_depthEdit;
    case DitchToolInput::Flow:
        return m_flowEdit;
    }
    return m_widthEdit;
}

void DitchToolWindow::calculate()
{
    // A call made while a calculation is already running returns at once. The rollback clears the
    // flag again on every return path.
    if (m_calculating)
        return;
    const QScopedValueRollback<bool> busy(m_calculating, true);
    m_balloon->hide();
    DitchToolRequest request;
    request.kind = m_kindBox->currentText();
    request.widthText = m_widthEdit->text();
    request.roughnessText = m_roughnessEdit->text();
    request.gradientText = m_gradientEdit->text();
    request.sideSlopeText = m_sideSlopeEdit->text();
    request.depthKnown = m_depthKnown->isChecked();
    request.depthText = m_depthEdit->text();
    request.flowText = m_flowEdit->text();
    // The unit is passed as the combo's index, so it follows the order of flowUnitNames().
    request.flowUnit = m_flowUnitBox->currentIndex();
    const DitchToolResult r = runDitchTool(request);
    // On a refused input the result and warning lines keep their previous text. Only the focus
    // moves, and the tool's message appears under the refused box.
    if (r.outcome == ToolOutcome::InputRefused) {
        NumberEdit *edit = editFor(r.refusedInput);
        edit->setFocus();
        m_balloon->showUnder(edit, r.message, 5000);
        return;
    }
    m_resultLine->setText(r.resultLine);
    // The velocity check runs only on a full Result outcome; any other outcome clears the warning.
    // An empty answer from ditchVelocityTooHigh also leaves the line empty; otherwise the text
    // gets the 警告： prefix.
    const QString tooFast = r.outcome == ToolOutcome::Result ? ditchVelocityTooHigh(r.velocity) : QString();
    m_warningLine->setText(tooFast.isEmpty() ? QString() : QStringLiteral("警告：") + tooFast);
    // The tooltip repeats the warning, so text that overflows the fixed 32-px label can still be
    // read.
    m_warningLine->setToolTip(m_warningLine->text());
}

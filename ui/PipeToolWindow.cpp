/*
 * A dialog for the rain-pipe tool: the user gives a flow with its unit and either a known slope or
 * a known size from the material's list. PipeTool works out the other value and the pipe's
 * capacity line. Each material change builds a fresh PipeTool for that material, refills the size
 * list from it and recalculates. calculate gathers the boxes into a PipeToolRequest and shows a
 * result, a balloon under a refused box, or an error message. The main window's preset fills the
 * material, slope and flow before any signal is connected.
 */
#include "ui/PipeToolWindow.h"

#include "ui/InputWidgets.h"
#include "common/NumberText.h"
#include "drainage/DitchKinds.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace {

namespace Geo {
constexpr int ClientWidth = 335, ClientHeight = 231;
constexpr int RowHeight = 24;
// Row tops: four input rows, then the result line at 150 and the buttons at 190.
constexpr int Row1 = 12, Row2 = 44, Row3 = 80, Row4 = 112, ResultTop = 150, ButtonTop = 190;
constexpr QRect MaterialLabel{8, Row1, 80, RowHeight};
constexpr QRect Material{90, Row1, 236, RowHeight};
constexpr QRect FlowLabel{8, Row2, 80, RowHeight};
constexpr QRect Flow{90, Row2, 80, RowHeight};
constexpr QRect FlowUnit{174, Row2, 60, RowHeight};
constexpr QRect ByInner{240, Row2, 90, RowHeight};
constexpr QRect SlopeKnown{8, Row3, 110, RowHeight};
constexpr QRect SlopeLabel{120, Row3, 70, RowHeight};
constexpr QRect Slope{192, Row3, 110, RowHeight};
constexpr QRect Permille{306, Row3, 20, RowHeight};
constexpr QRect SizeKnown{8, Row4, 110, RowHeight};
constexpr QRect SizeLabel{120, Row4, 70, RowHeight};
constexpr QRect Size{192, Row4, 110, RowHeight};
constexpr QRect Result{8, ResultTop, 319, 28};
constexpr QRect Calc{70, ButtonTop, 90, 28};
constexpr QRect Close{176, ButtonTop, 90, 28};
} // namespace Geo

} // namespace

PipeToolWindow::PipeToolWindow(const PipeCatalogue &pipes, const PipeToolPreset &preset, QWidget *parent)
    : QDialog(parent, kToolWindowFlags), m_pipes(pipes)
{
    setUpToolWindow(*this, "FormPipeCalc", QStringLiteral("雨水管优化计算"), {Geo::ClientWidth, Geo::ClientHeight});

    placeFieldLabel("btn_Pipe", QStringLiteral("管道材质："), Geo::MaterialLabel, this);
    m_materialBox = placeComboBox("cbb_Pipe", Geo::Material, this);

    placeFieldLabel("btn_Flow", QStringLiteral("雨水流量："), Geo::FlowLabel, this);
    m_flowEdit = placeNumberBox("edt_Flow", QStringLiteral("10"), Geo::Flow, this);
    m_flowEdit->setToolTip(QStringLiteral("雨水流量"));
    m_flowUnitBox = placeComboBox("cbb_Flow", Geo::FlowUnit, this);
    m_flowUnitBox->addItems(flowUnitNames());
    m_byInnerCheck = new QCheckBox(QStringLiteral("按内径计算"), this);
    m_byInnerCheck->setObjectName(QStringLiteral("chk_CalcByInner"));
    m_byInnerCheck->setGeometry(Geo::ByInner);
    m_byInnerCheck->setChecked(true);

    auto *known = new QButtonGroup(this);
    m_slopeKnown = new QRadioButton(QStringLiteral("已知管道坡度"), this);
    m_slopeKnown->setObjectName(QStringLiteral("rb_ByPoDu"));
    m_slopeKnown->setGeometry(Geo::SlopeKnown);
    m_slopeKnown->setChecked(true);
    m_sizeKnown = new QRadioButton(QStringLiteral("已知雨水管径"), this);
    m_sizeKnown->setObjectName(QStringLiteral("rb_ByDiameter"));
    m_sizeKnown->setGeometry(Geo::SizeKnown);
    known->addButton(m_slopeKnown);
    known->addButton(m_sizeKnown);

    m_slopeLabel = placeFieldLabel("btn_PoDu", QStringLiteral("管道坡度："), Geo::SlopeLabel, this);
    m_slopeEdit = placeNumberBox("edt_PoDu", QStringLiteral("10"), Geo::Slope, this);
    m_slopeEdit->setToolTip(QStringLiteral("管道坡度"));
    auto *permille = new QLabel(QStringLiteral("‰"), this);
    permille->setObjectName(QStringLiteral("Label2"));
    permille->setGeometry(Geo::Permille);

    m_sizeLabel = placeFieldLabel("btn_Diameter", QStringLiteral("雨水管径："), Geo::SizeLabel, this);
    m_sizeBox = placeComboBox("cbb_Diameter", Geo::Size, this);

    // This placeholder text stays only until the first calculation at the end of construction
    // replaces it.
    m_resultLine = new QLabel(QStringLiteral("雨水管道最大排水量：100.00 L/s (100.00 m3/h)"), this);
    m_resultLine->setObjectName(QStringLiteral("lbl_RealFlow"));
    m_resultLine->setGeometry(Geo::Result);
    m_resultLine->setAlignment(Qt::AlignCenter);
    m_resultLine->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_calcButton = new QPushButton(QStringLiteral("计  算"), this);
    m_calcButton->setObjectName(QStringLiteral("btn_Calc"));
    m_calcButton->setGeometry(Geo::Calc);
    m_calcButton->setToolTip(QStringLiteral("计算管段外的转输流量"));
    m_calcButton->setDefault(true);
    m_closeButton = new QPushButton(QStringLiteral("退  出"), this);
    m_closeButton->setObjectName(QStringLiteral("Button1"));
    m_closeButton->setGeometry(Geo::Close);

    // The balloon serves the flow and slope boxes, the two inputs a calculation can refuse.
    m_balloon = makeToolBalloon(this, {m_flowEdit, m_slopeEdit});

    // the main window's list, without the ditch kinds; a ditch that was selected leaves the first material
    QStringList materials = preset.materials;
    toggleDitchKinds(materials, true);
    m_materialBox->addItems(materials);
    m_materialBox->setCurrentIndex(preset.selected >= 0 && preset.selected < materials.size() ? preset.selected : 0);
    m_slopeEdit->setText(preset.slopeText);
    m_flowUnitBox->setCurrentIndex(0);
    // The unit box is reset to its first entry before the preset flow is written, rounded by
    // roundDigits(2, …).
    m_flowEdit->setText(formatG(roundDigits(2, preset.flowLs)));

    connect(m_materialBox, &QComboBox::currentIndexChanged, this, &PipeToolWindow::materialChanged);
    connect(known, &QButtonGroup::buttonClicked, this, &PipeToolWindow::knownChanged);
    connect(m_calcButton, &QPushButton::clicked, this, &PipeToolWindow::calculate);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // Called by hand because the connections came after the boxes were set. knownChanged enables
    // one side, and materialChanged builds the tool and produces the first result.
    knownChanged();
    materialChanged();
}

PipeToolWindow::~PipeToolWindow() = default;

void PipeToolWindow::knownChanged()
{
    // Only the known side is editable: with the slope known, the size label and box are disabled,
    // and the other way round.
    const bool slope = m_slopeKnown->isChecked();
    m_slopeLabel->setEnabled(slope);
    m_slopeEdit->setEnabled(slope);
    m_sizeLabel->setEnabled(!slope);
    m_sizeBox->setEnabled(!slope);
}

void PipeToolWindow::materialChanged()
{
    // A new PipeTool per material. Its size list is loaded with signals blocked and no size
    // selected (-1), so refilling does not trigger a calculation of its own.
    m_tool = std::make_unique<PipeTool>(m_pipes, m_materialBox->currentText());
    {
        const QSignalBlocker block(m_sizeBox);
        m_sizeBox->clear();
        m_sizeBox->addItems(m_tool->sizeItems());
        m_sizeBox->setCurrentIndex(-1);
    }
    calculate();
}

void PipeToolWindow::calculate()
{
    // The flag stops a nested call while one is running, and without a tool there is nothing to
    // ask. The rollback resets the flag on every way out.
    if (m_calculating || !m_tool)
        return;
    const QScopedValueRollback<bool> busy(m_calculating, true);
    m_balloon->hide();
    PipeToolRequest request;
    request.byInner = m_byInnerCheck->isChecked();
    request.flowText = m_flowEdit->text();
    request.flowUnit = m_flowUnitBox->currentIndex();
    request.slopeKnown = m_slopeKnown->isChecked();
    request.slopeText = m_slopeEdit->text();
    request.sizeIndex = m_sizeBox->currentIndex();
    const PipeToolResult r = m_tool->calculate(request);
    switch (r.outcome) {
    case ToolOutcome::InputRefused: {
        // The balloon points at the flow box when the flow was refused, otherwise at the slope
        // box. Focus moves only when the window is visible, so the first calculation during
        // construction takes no focus.
        NumberEdit *edit = r.refusedInput == PipeToolInput::Flow ? m_flowEdit : m_slopeEdit;
        if (isVisible())
            edit->setFocus();
        m_balloon->showUnder(edit, r.message, 5000);
        break;
    }
    case ToolOutcome::NotFound:
        // the size searched is shown, also when none was chosen and the largest was taken
        if (!request.slopeKnown && r.sizeIndex >= 0)
            m_sizeBox->setCurrentIndex(r.sizeIndex);
        showMessage(r.message, QStringLiteral("出错"), QMessageBox::Critical);
        break;
    case ToolOutcome::Result:
        // Showing the result's size can change the size box. With the size known, the tool's slope
        // text replaces the slope box, since that was the unknown.
        if (r.sizeIndex >= 0)
            m_sizeBox->setCurrentIndex(r.sizeIndex);
        if (!request.slopeKnown)
            m_slopeEdit->setText(r.slopeText);
        m_resultLine->setText(r.resultLine);
        break;
    }
}

void PipeToolWindow::showMessage(const QString &text, const QString &caption, QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
    box.exec();
}

/*
 * Builds the small window in which one segment's inputs are typed, and hands them to DetailedLine
 * for checking and writing. The constructor creates the fields, fills them from the line's add or
 * modify form through showForm, and only then starts listening to the material box. A material
 * change lays out the middle form again and reloads the size list from the line. Confirming reads
 * every field into a SegmentForm and passes it, with the mode and row, to confirmSegment. A
 * refusal puts a balloon under the named field; an acceptance copies the form's texts back into
 * the fields and runs the confirmed callback.
 */
#include "ui/SegmentDialog.h"

#include "drainage/DitchKinds.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Digits and the point only: a minus sign only where the field's rule takes a value below 0.
QLineEdit *numberEdit(QWidget *parent, const QString &placeholder, SegmentInput input)
{
    // The rule decides whether a leading minus may be typed. The pattern only limits which
    // characters can be entered; whether the text is a usable number is left to confirmSegment,
    // which can name the field as bad.
    const bool signedValue = acceptsNegative(segmentInputRule(input));
    auto *e = new QLineEdit(parent);
    // The validator is parented to the edit, so it is deleted together with the edit.
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(signedValue ? QStringLiteral("-?[0-9.]*") : QStringLiteral("[0-9.]*")), e));
    e->setPlaceholderText(placeholder);
    return e;
}

// A row's caption: the field's name as every message calls it.
QString caption(SegmentInput input) { return QString::fromUtf8(segmentInputRule(input).label) + QStringLiteral("："); }

// Puts a field and its unit in one margin-less row widget, with the field taking the spare width.
// That wrapper becomes the field's parentWidget and is what the form row holds, which rowShown and
// layOut rely on when they look a field up in the form.
QWidget *withUnit(QWidget *field, QWidget *unit)
{
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(field, 1);
    h->addWidget(unit);
    return w;
}

// A node's plan coordinates side by side: "X [  ] Y [  ] m".
QWidget *coordinatePair(QLineEdit *x, QLineEdit *y)
{
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("X")));
    h->addWidget(x, 1);
    h->addWidget(new QLabel(QStringLiteral("Y")));
    h->addWidget(y, 1);
    h->addWidget(new QLabel(QStringLiteral("m")));
    return w;
}

} // namespace

// Qt::Tool with WindowStaysOnTopHint keeps this small window above the main window while the table
// behind it is being edited.
SegmentDialog::SegmentDialog(DetailedLine &line, const QStringList &materials, SegmentDialogMode mode, int row,
                             std::function<void()> confirmed, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_line(line),
      m_mode(mode),
      m_row(row),
      m_confirmed(std::move(confirmed))
{
    // Closing by the button or by losing activation destroys the dialog, so no one may keep using
    // a pointer to it after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FormAddDetailData"));
    // The table is indexed by the mode's integer value, in the order add, modify, insert. The
    // first text of each pair is the window title and the second is the confirm button's caption.
    const char *captions[3][2] = {{"添加数据", "添加"}, {"修改数据", "修改"}, {"插入数据", "插入"}};
    setWindowTitle(QString::fromUtf8(captions[int(mode)][0]));

    m_length = numberEdit(this, QStringLiteral("请输入管道长度"), SegmentInput::Length);
    m_lengthUnit = new QComboBox(this);
    // The item order matters: index 0 is m and 1 is km, matching lengthInKm in showForm and
    // readForm.
    m_lengthUnit->addItems({QStringLiteral("m"), QStringLiteral("km")});
    m_area = numberEdit(this, QStringLiteral("请输入汇水面积"), SegmentInput::Area);
    m_areaUnit = new QComboBox(this);
    // Index 0 is ha and 1 is m2, so areaInHectares true maps to index 0.
    m_areaUnit->addItems({QStringLiteral("ha"), QStringLiteral("m2")});
    m_returnPeriod = numberEdit(this, QStringLiteral("请输入重现期"), SegmentInput::ReturnPeriod);
    m_runoff = numberEdit(this, QStringLiteral("请输入径流系数"), SegmentInput::Runoff);
    m_material = new QComboBox(this);
    m_material->addItems(materials);
    m_size = new QComboBox(this);
    m_depth = numberEdit(this, QStringLiteral("请输入明沟深度"), SegmentInput::DitchDepth);
    m_depth->setToolTip(QStringLiteral("有效水深，导出excel后可以加上超高作为沟深"));
    m_width = numberEdit(this, QStringLiteral("明沟底部的宽度"), SegmentInput::DitchWidth);
    m_sideSlope = numberEdit(this, QStringLiteral("边坡系数m=B/H"), SegmentInput::SideSlope);
    m_roughness = numberEdit(this, QStringLiteral("请输入粗糙系数"), SegmentInput::Roughness);
    m_slope = numberEdit(this, QStringLiteral("请输入管段坡度"), SegmentInput::Slope);
    m_extraFlow = numberEdit(this, QStringLiteral("请输入附加流量"), SegmentInput::ExtraFlow);
    m_extraFlow->setToolTip(QStringLiteral("计算管段外的转输流量"));
    m_upstreamNode = new QLineEdit(this);
    m_upstreamNode->setPlaceholderText(QStringLiteral("空白时按行号编号"));
    m_downstreamNode = new QLineEdit(this);
    m_downstreamNode->setPlaceholderText(QStringLiteral("空白时按行号编号"));
    m_downstreamNode->setToolTip(QStringLiteral("下游井号与另一管段的上游井号相同时，本段流入该管段"));
    m_upstreamGround = numberEdit(this, QStringLiteral("可空：不计算纵断面"), SegmentInput::UpstreamGround);
    m_downstreamGround = numberEdit(this, QStringLiteral("可空：不计算纵断面"), SegmentInput::DownstreamGround);
    m_startDepth = numberEdit(this, QStringLiteral("可空：最小覆土深度+管径"), SegmentInput::StartDepth);
    m_startDepth->setToolTip(QStringLiteral("只用于支线起点（没有管段流入的检查井）"));
    const QString coordinateTip = QStringLiteral("平面图坐标，X 向东、Y 向北；可空。同一井号的坐标为各管段共用");
    // Loops over the addresses of the four coordinate members so that each edit is created and
    // stored in place. The two X members get the X rule and the other two get the Y rule.
    for (QLineEdit **e : {&m_upstreamX, &m_upstreamY, &m_downstreamX, &m_downstreamY}) {
        const bool isX = e == &m_upstreamX || e == &m_downstreamX;
        *e = numberEdit(this, QStringLiteral("可空"), isX ? SegmentInput::CoordinateX : SegmentInput::CoordinateY);
        (*e)->setToolTip(coordinateTip);
    }

    // The top form holds inputs that do not depend on the material, and m_form holds the rows that
    // layOut shows or hides. The network form holds node ids, ground levels, start depth and
    // coordinates.
    auto *top = new QFormLayout;
    top->addRow(caption(SegmentInput::Length), withUnit(m_length, m_lengthUnit));
    top->addRow(caption(SegmentInput::Area), withUnit(m_area, m_areaUnit));
    top->addRow(caption(SegmentInput::ReturnPeriod), withUnit(m_returnPeriod, new QLabel(QStringLiteral("年"))));
    top->addRow(caption(SegmentInput::Runoff), m_runoff);
    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    m_form = new QFormLayout;
    m_form->addRow(QStringLiteral("管道材质："), m_material);
    m_form->addRow(QStringLiteral("管径："), m_size);
    m_form->addRow(caption(SegmentInput::DitchDepth), withUnit(m_depth, new QLabel(QStringLiteral("m"))));
    m_form->addRow(caption(SegmentInput::DitchWidth), withUnit(m_width, new QLabel(QStringLiteral("m"))));
    m_form->addRow(caption(SegmentInput::SideSlope), m_sideSlope);
    m_form->addRow(caption(SegmentInput::Roughness), m_roughness);
    m_form->addRow(caption(SegmentInput::Slope), withUnit(m_slope, new QLabel(QStringLiteral("‰(千分)"))));
    m_form->addRow(caption(SegmentInput::ExtraFlow), withUnit(m_extraFlow, new QLabel(QStringLiteral("L/s"))));
    auto *networkBevel = new QFrame(this);
    networkBevel->setFrameShape(QFrame::HLine);
    networkBevel->setFrameShadow(QFrame::Sunken);
    auto *network = new QFormLayout;
    network->addRow(QStringLiteral("上游井号："), m_upstreamNode);
    network->addRow(QStringLiteral("下游井号："), m_downstreamNode);
    network->addRow(caption(SegmentInput::UpstreamGround), withUnit(m_upstreamGround, new QLabel(QStringLiteral("m"))));
    network->addRow(caption(SegmentInput::DownstreamGround),
                    withUnit(m_downstreamGround, new QLabel(QStringLiteral("m"))));
    network->addRow(caption(SegmentInput::StartDepth), withUnit(m_startDepth, new QLabel(QStringLiteral("m"))));
    network->addRow(QStringLiteral("上游井坐标："), coordinatePair(m_upstreamX, m_upstreamY));
    network->addRow(QStringLiteral("下游井坐标："), coordinatePair(m_downstreamX, m_downstreamY));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    m_confirm = new QPushButton(QString::fromUtf8(captions[int(mode)][1]), this);
    m_confirm->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(close);
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(bevel);
    v->addLayout(m_form);
    v->addWidget(networkBevel);
    v->addLayout(network);
    v->addLayout(buttons);

    // The form is filled before the material signal is connected, so setting the material from the
    // form does not mark m_materialChanged. showForm calls materialChanged itself for the first
    // layout and size list.
    showForm(mode == SegmentDialogMode::Modify ? line.modifyForm(row) : line.addForm());
    // Only later changes to the material set the flag. Once it is set, an Insert dialog switches
    // from the add layout to the full one.
    connect(m_material, &QComboBox::currentIndexChanged, this, [this] {
        m_materialChanged = true;
        materialChanged();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_confirm, &QPushButton::clicked, this, &SegmentDialog::confirm);
}

// Returns the line edit for a field. Size is a combo box rather than an edit, so it yields
// nullptr, and callers such as confirm must check for that.
QLineEdit *SegmentDialog::field(SegmentField f) const
{
    switch (f) {
    case SegmentField::Length:
        return m_length;
    case SegmentField::Area:
        return m_area;
    case SegmentField::ReturnPeriod:
        return m_returnPeriod;
    case SegmentField::Runoff:
        return m_runoff;
    case SegmentField::Depth:
        return m_depth;
    case SegmentField::Width:
        return m_width;
    case SegmentField::SideSlope:
        return m_sideSlope;
    case SegmentField::Roughness:
        return m_roughness;
    case SegmentField::Slope:
        return m_slope;
    case SegmentField::ExtraFlow:
        return m_extraFlow;
    case SegmentField::UpstreamNode:
        return m_upstreamNode;
    case SegmentField::DownstreamNode:
        return m_downstreamNode;
    case SegmentField::UpstreamGround:
        return m_upstreamGround;
    case SegmentField::DownstreamGround:
        return m_downstreamGround;
    case SegmentField::StartDepth:
        return m_startDepth;
    case SegmentField::UpstreamX:
        return m_upstreamX;
    case SegmentField::UpstreamY:
        return m_upstreamY;
    case SegmentField::DownstreamX:
        return m_downstreamX;
    case SegmentField::DownstreamY:
        return m_downstreamY;
    case SegmentField::Size:
        break;
    }
    return nullptr;
}

bool SegmentDialog::rowShown(SegmentField f) const
{
    // Size is the only field looked up through the combo box, since field() gives no widget for
    // it.
    QWidget *w = f == SegmentField::Size ? static_cast<QWidget *>(m_size) : field(f);
    if (!w)
        return false;
    // a field with a unit label sits in its own row widget
    QWidget *row = w->parentWidget() == this ? w : w->parentWidget();
    int at = -1;
    QFormLayout::ItemRole role;
    // getWidgetPosition leaves at at -1 for a widget that is not in m_form. Rows of the top and
    // network forms therefore report false: for example, Length is always false even though its
    // row is visible.
    m_form->getWidgetPosition(row, &at, &role);
    return at >= 0 && m_form->isRowVisible(row);
}

// Fills every field from the form. materialChanged then sets the layout and refills the size list,
// which selects the first size. Only after that is f.size applied, because clearing the list would
// discard an earlier choice.
void SegmentDialog::showForm(const SegmentForm &f)
{
    m_length->setText(f.length);
    m_lengthUnit->setCurrentIndex(f.lengthInKm ? 1 : 0);
    m_area->setText(f.area);
    // areaInHectares true selects index 0 (ha); false selects m2.
    m_areaUnit->setCurrentIndex(f.areaInHectares ? 0 : 1);
    m_returnPeriod->setText(f.returnPeriod);
    m_runoff->setText(f.runoff);
    // This is only called from the constructor before the signal is connected, so this does not
    // count as a material change.
    m_material->setCurrentIndex(f.material);
    m_depth->setText(f.depth);
    m_width->setText(f.width);
    m_sideSlope->setText(f.sideSlope);
    m_roughness->setText(f.roughness);
    m_slope->setText(f.slope);
    m_extraFlow->setText(f.extraFlow);
    m_upstreamNode->setText(f.upstreamNode);
    m_downstreamNode->setText(f.downstreamNode);
    m_upstreamGround->setText(f.upstreamGround);
    m_downstreamGround->setText(f.downstreamGround);
    m_startDepth->setText(f.startDepth);
    m_upstreamX->setText(f.upstreamX);
    m_upstreamY->setText(f.upstreamY);
    m_downstreamX->setText(f.downstreamX);
    m_downstreamY->setText(f.downstreamY);
    materialChanged();
    // A negative size keeps the first size that materialChanged chose for add and insert. For
    // modify it clears the selection, so no size is shown.
    if (f.size >= 0)
        m_size->setCurrentIndex(f.size);
    else if (m_mode == SegmentDialogMode::Modify)
        m_size->setCurrentIndex(-1);
}

// Reads the fields as typed, without checks. size is -1 when nothing is selected, which includes a
// ditch, whose size list stays empty.
SegmentForm SegmentDialog::readForm() const
{
    SegmentForm f;
    f.length = m_length->text();
    f.lengthInKm = m_lengthUnit->currentIndex() == 1;
    f.area = m_area->text();
    f.areaInHectares = m_areaUnit->currentIndex() == 0;
    f.returnPeriod = m_returnPeriod->text();
    f.runoff = m_runoff->text();
    f.material = m_material->currentIndex();
    f.size = m_size->currentIndex();
    f.depth = m_depth->text();
    f.width = m_width->text();
    f.sideSlope = m_sideSlope->text();
    f.roughness = m_roughness->text();
    f.slope = m_slope->text();
    f.extraFlow = m_extraFlow->text();
    f.upstreamNode = m_upstreamNode->text();
    f.downstreamNode = m_downstreamNode->text();
    f.upstreamGround = m_upstreamGround->text();
    f.downstreamGround = m_downstreamGround->text();
    f.startDepth = m_startDepth->text();
    f.upstreamX = m_upstreamX->text();
    f.upstreamY = m_upstreamY->text();
    f.downstreamX = m_downstreamX->text();
    f.downstreamY = m_downstreamY->text();
    return f;
}

void SegmentDialog::materialChanged()
{
    // Shows the full material name as a tooltip, for when the box is too narrow to show it.
    m_material->setToolTip(m_material->currentText());
    // an insert dialog lays out as for modifying once the material changed: its caption is no "添加"
    layOut(m_mode == SegmentDialogMode::Add || (m_mode == SegmentDialogMode::Insert && !m_materialChanged));
    // A ditch has no size list; the box stays empty, so readForm reports size -1.
    m_size->clear();
    if (isDitch(m_material->currentText()))
        return;
    m_size->addItems(m_line.sizeItems(m_material->currentIndex()).items);
    // Selects the first size, or leaves no selection (-1) when the line offers no sizes for this
    // material.
    m_size->setCurrentIndex(m_size->count() ? 0 : -1);
}

// Shows or hides rows of m_form by material and layout. For example, a pipe in Modify shows the
// size and hides depth, width, side slope and roughness. A trapezoid ditch in Add shows width,
// side slope and roughness, but not depth or size.
void SegmentDialog::layOut(bool addLayout)
{
    const QString material = m_material->currentText();
    const bool ditch = isDitch(material);
    // setRowVisible needs the widget the row actually holds, which is why depth and slope are
    // passed by their withUnit wrapper.
    auto show = [this](QWidget *w, bool on) { m_form->setRowVisible(w, on); };
    show(m_size, !ditch && !addLayout);
    show(m_depth->parentWidget(), ditch && !addLayout);
    show(m_width->parentWidget(), ditch);
    show(m_sideSlope, ditch && isTrapezoidDitch(material));
    show(m_roughness, ditch);
    // The slope row keeps its unit but changes its caption to 明沟坡度 for a ditch, and back to the
    // shared caption otherwise.
    if (auto *label = qobject_cast<QLabel *>(m_form->labelForField(m_slope->parentWidget())))
        label->setText(ditch ? QStringLiteral("明沟坡度") : caption(SegmentInput::Slope));
    // Resizes the window to fit the rows now shown.
    adjustSize();
}

void SegmentDialog::confirm()
{
    SegmentForm f = readForm();
    const SegmentConfirmation r = m_line.confirmSegment(m_mode, m_row, f);
    // The balloon is kept whether or not the segment was accepted.
    m_lastBalloon = r.balloon;
    if (!r.accepted) {
        if (r.badField) {
            // field() gives nullptr for Size, in which case no balloon is shown even though the
            // confirmation was refused.
            QLineEdit *e = field(*r.badField);
            if (e) {
                e->setFocus();
                // The balloon appears under the edit's lower left corner and stays for 5000 ms.
                QToolTip::showText(e->mapToGlobal(QPoint(0, e->height())), r.balloon, e, QRect(), 5000);
            }
        }
        // On refusal the dialog stays open with the inputs as typed.
        return;
    }
    // Copies these texts from the form back into their fields after acceptance, so that the window
    // shows what was passed to the line for the next segment.
    m_length->setText(f.length);
    m_area->setText(f.area);
    m_runoff->setText(f.runoff);
    m_slope->setText(f.slope);
    m_extraFlow->setText(f.extraFlow);
    m_width->setText(f.width);
    m_roughness->setText(f.roughness);
    m_sideSlope->setText(f.sideSlope);
    m_upstreamGround->setText(f.upstreamGround);
    m_downstreamGround->setText(f.downstreamGround);
    m_startDepth->setText(f.startDepth);
    m_upstreamX->setText(f.upstreamX);
    m_upstreamY->setText(f.upstreamY);
    m_downstreamX->setText(f.downstreamX);
    m_downstreamY->setText(f.downstreamY);
    // The callback is optional; when set, it runs only after an accepted confirmation.
    if (m_confirmed)
        m_confirmed();
}

// The dialog closes only when another window of this program becomes active. Switching to another
// application leaves activeWindow() null, so the dialog stays open.
void SegmentDialog::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // another window of the program became active: the dialog goes
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && QApplication::activeWindow() &&
        QApplication::activeWindow() != this)
        close();
}

/*
 * Asks for the options of the DXF export: a two-item combo and two scale spin boxes. The combo
 * offers either the branch the profile window draws or every branch, and request turns the choices
 * into a DrawingRequest. askDrawingOptions builds the first item's text from the line, runs the
 * dialog modally and returns nothing unless it is accepted.
 */
#include "ui/DrawingExportDialog.h"

#include "presenter/DetailedLine.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

#include <tuple>

DrawingExportDialog::DrawingExportDialog(const QString &branchText, QWidget *parent)
    : QDialog(parent), m_branches(new QComboBox(this)), m_horizontal(new QSpinBox(this)), m_vertical(new QSpinBox(this))
{
    setObjectName(QStringLiteral("DrawingExportDialog"));
    setWindowTitle(QStringLiteral("导出纵断面图 DXF"));
    auto *form = new QFormLayout(this);
    m_branches->setObjectName(QStringLiteral("cbx_DrawingBranches"));
    m_branches->addItem(branchText);
    m_branches->addItem(QStringLiteral("全部支线（每条支线画到它汇入的检查井）"));
    form->addRow(QStringLiteral("纵断面："), m_branches);
    // Both spin boxes are set up alike: range 1 to 100000, shown as "1:N", starting at the default
    // scales.
    for (auto [box, name, value] : {std::tuple{m_horizontal, "spn_HorizontalScale", kDefaultHorizontalScale},
                                    std::tuple{m_vertical, "spn_VerticalScale", kDefaultVerticalScale}}) {
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(1, 100000);
        box->setPrefix(QStringLiteral("1:"));
        box->setValue(value);
    }
    form->addRow(QStringLiteral("横向比例（平面示意同）："), m_horizontal);
    form->addRow(QStringLiteral("竖向比例："), m_vertical);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("导出…"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

DrawingRequest DrawingExportDialog::request(int branch) const
{
    DrawingRequest r;
    r.horizontalScale = m_horizontal->value();
    r.verticalScale = m_vertical->value();
    // Index 1 is the all-branches item added second. Choosing it sets branch to -1, whatever value
    // was passed in.
    r.allBranches = m_branches->currentIndex() == 1;
    r.branch = r.allBranches ? -1 : branch;
    return r;
}

std::optional<DrawingRequest> askDrawingOptions(QWidget *parent, const DetailedLine &line)
{
    const int branch = line.drawnBranchStart();
    // A branch is named only when the line has both a drawn branch start and a branch choice. For
    // example, start 3 with a choice gives 从管段 followed by the label of segments()[3]; otherwise
    // the first item reads as the main line.
    const QString branchText =
        branch >= 0 && line.drawnBranchChoice() >= 0
            ? QStringLiteral("从管段 %1 到出水口").arg(segmentLabel(line.segments()[size_t(branch)], branch))
            : QStringLiteral("主干线（到出水口最长）");
    DrawingExportDialog dialog(branchText, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // With no branch choice, -1 is passed, so a single-profile request means the main line.
    return dialog.request(line.drawnBranchChoice() >= 0 ? branch : -1);
}

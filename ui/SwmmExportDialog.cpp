/*
 * Asks for the Chicago storm shape of a SWMM export, prefilled from kSwmmStorm, and keeps the
 * shape only if it validates. accept checks the peak-ratio text and then the whole shape with
 * stormShapeProblem. On a problem the message shows in red and the dialog stays open; otherwise
 * m_shape is stored and the dialog closes as accepted.
 */
#include "ui/SwmmExportDialog.h"

#include "common/NumberText.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QSpinBox>

SwmmExportDialog::SwmmExportDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SwmmExportDialog"));
    setWindowTitle(QStringLiteral("导出 SWMM 模型"));
    auto *form = new QFormLayout(this);
    auto *intro =
        new QLabel(QStringLiteral("降雨采用芝加哥雨型，重现期取出水口管段的 P，公式为计算所用的公式。"), this);
    intro->setWordWrap(true);
    form->addRow(intro);
    m_peakRatioBox = new QLineEdit(generalNumberText(kSwmmStorm.peakRatio), this);
    m_peakRatioBox->setObjectName(QStringLiteral("edt_SwmmPeakRatio"));
    m_peakRatioBox->setToolTip(QStringLiteral("雨峰位置系数 r：雨峰前的历时占总历时的比例，大于 0 且小于 1"));
    form->addRow(QStringLiteral("雨峰位置系数 r："), m_peakRatioBox);
    // Both minute boxes share this builder and its 1–10080 min range.
    const auto minutes = [this](const char *name, int value) {
        auto *box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(1, 7 * 24 * 60);
        box->setValue(value);
        return box;
    };
    m_durationBox = minutes("spn_SwmmDuration", kSwmmStorm.duration);
    form->addRow(QStringLiteral("降雨历时(min)："), m_durationBox);
    m_stepBox = minutes("spn_SwmmStep", kSwmmStorm.step);
    form->addRow(QStringLiteral("时段(min)："), m_stepBox);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("lbl_SwmmProblem"));
    m_problem->setStyleSheet(QStringLiteral("color:#c00000"));
    m_problem->setWordWrap(true);
    form->addRow(m_problem);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("导出…"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SwmmExportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SwmmExportDialog::reject);
    form->addRow(buttons);
}

void SwmmExportDialog::accept()
{
    StormShape shape;
    shape.duration = m_durationBox->value();
    shape.step = m_stepBox->value();
    QString problem;
    // Parsing comes first, so stormShapeProblem sees only a numeric r; its empty result means the
    // shape is acceptable.
    if (!parseNumber(m_peakRatioBox->text(), shape.peakRatio))
        problem = QStringLiteral("雨峰位置系数 r 应为数值，如 0.4");
    else
        problem = stormShapeProblem(shape);
    // The label is always set, which clears an earlier message once the input is fixed.
    m_problem->setText(problem);
    if (!problem.isEmpty())
        return;
    // m_shape changes only on success, so a cancelled or refused dialog leaves the previous shape.
    m_shape = shape;
    QDialog::accept();
}

/*
 * Two dialogs around the SWMM dynamic check. SwmmCheckDialog collects the storm shape and, for the
 * waterlogging option, a return period and a manhole ponded area. It validates in accept and
 * stores m_choice only when every check passes, so choice() means something only after acceptance.
 * SwmmCheckWindow shows a finished DynamicCheckOutcome, built once in its constructor, and deletes
 * itself when closed.
 */
#include "ui/SwmmCheckWindow.h"

#include "common/NumberText.h"
#include "detail/SwmmCheck.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

SwmmCheckDialog::SwmmCheckDialog(double designPeriod, int duration, QWidget *parent)
    : QDialog(parent), m_designPeriod(designPeriod)
{
    setObjectName(QStringLiteral("SwmmCheckDialog"));
    setWindowTitle(QStringLiteral("SWMM 动态校核"));
    auto *form = new QFormLayout(this);
    auto *intro = new QLabel(QStringLiteral("把算出的管网导出为 SWMM 模型，在芝加哥雨型下用 SWMM 计算程序计算，"
                                            "列出各管段的最大流量、超载与检查井溢流。降雨历时默认取出水口汇流时间的 "
                                            "2 倍（不少于 120 分钟）。"),
                             this);
    intro->setWordWrap(true);
    form->addRow(intro);
    m_peakRatioBox = new QLineEdit(QStringLiteral("0.4"), this);
    m_peakRatioBox->setObjectName(QStringLiteral("edt_CheckPeakRatio"));
    form->addRow(QStringLiteral("雨峰位置系数 r："), m_peakRatioBox);
    // Shared builder for the two minute spin boxes, each limited to 1–10080 min.
    const auto minutes = [this](const char *name, int value) {
        auto *box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(1, 7 * 24 * 60);
        box->setValue(value);
        return box;
    };
    m_durationBox = minutes("spn_CheckDuration", duration);
    form->addRow(QStringLiteral("降雨历时(min)："), m_durationBox);
    // The step starts at 1 min, while the duration comes from the caller.
    m_stepBox = minutes("spn_CheckStep", 1);
    form->addRow(QStringLiteral("时段(min)："), m_stepBox);
    m_waterlogging = new QCheckBox(QStringLiteral("内涝校核（采用更高的重现期，检查井允许积水）"), this);
    m_waterlogging->setObjectName(QStringLiteral("chk_Waterlogging"));
    form->addRow(m_waterlogging);
    m_periodBox = new QLineEdit(formatG(designPeriod), this);
    m_periodBox->setObjectName(QStringLiteral("edt_CheckPeriod"));
    m_periodBox->setToolTip(QStringLiteral("内涝防治设计重现期按 GB 51222-2017 及当地规定选取"));
    form->addRow(QStringLiteral("重现期 P(年)："), m_periodBox);
    m_pondedBox = new QLineEdit(formatG(kDefaultPondedArea), this);
    m_pondedBox->setObjectName(QStringLiteral("edt_CheckPondedArea"));
    form->addRow(QStringLiteral("检查井积水面积(m²)："), m_pondedBox);
    // The P and ponded-area boxes are editable only while waterlogging is checked. Unchecking also
    // restores the design P, so a discarded higher P is not left showing. The call with false just
    // below sets this starting state.
    const auto follow = [this](bool on) {
        m_periodBox->setEnabled(on);
        m_pondedBox->setEnabled(on);
        if (!on)
            m_periodBox->setText(formatG(m_designPeriod));
    };
    follow(false);
    connect(m_waterlogging, &QCheckBox::toggled, this, follow);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("lbl_CheckProblem"));
    m_problem->setStyleSheet(QStringLiteral("color:#c00000"));
    m_problem->setWordWrap(true);
    form->addRow(m_problem);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("计算"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SwmmCheckDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SwmmCheckDialog::reject);
    form->addRow(buttons);
}

void SwmmCheckDialog::accept()
{
    SwmmCheckChoice choice;
    choice.shape.duration = m_durationBox->value();
    choice.shape.step = m_stepBox->value();
    QString problem;
    double period = 0, ponded = 0;
    // The r text is parsed first; only a number goes on to stormShapeProblem, whose empty result
    // means the whole shape is acceptable.
    if (!parseNumber(m_peakRatioBox->text(), choice.shape.peakRatio))
        problem = QStringLiteral("雨峰位置系数 r 应为数值，如 0.4");
    else
        problem = stormShapeProblem(choice.shape);
    // P and ponded area are checked only for the waterlogging option; otherwise returnPeriod stays
    // empty and pondedArea stays 0. The negated comparisons also reject NaN, which a plain period
    // <= 0 test would let through.
    if (problem.isEmpty() && m_waterlogging->isChecked()) {
        if (!parseNumber(m_periodBox->text(), period) || !(period > 0))
            problem = QStringLiteral("重现期 P 应为大于 0 的数值");
        else if (!parseNumber(m_pondedBox->text(), ponded) || !(ponded > 0))
            problem = QStringLiteral("检查井积水面积应为大于 0 的数值（m²）");
        choice.returnPeriod = period;
        choice.pondedArea = ponded;
    }
    // Setting the label even when empty clears an earlier message. On any problem the dialog stays
    // open and m_choice keeps its previous value.
    m_problem->setText(problem);
    if (!problem.isEmpty())
        return;
    m_choice = choice;
    QDialog::accept();
}

SwmmCheckWindow::SwmmCheckWindow(const DynamicCheckOutcome &outcome, const QStringList &classLines, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SwmmCheckWindow"));
    setWindowTitle(QStringLiteral("SWMM 动态校核结果"));
    // The window frees itself when closed, so the opener need not keep or delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(outcome.heading, this);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    if (!outcome.warnings.isEmpty()) {
        auto *warnings = new QLabel(outcome.warnings.join(QLatin1Char('\n')), this);
        warnings->setObjectName(QStringLiteral("lbl_CheckWarnings"));
        warnings->setStyleSheet(QStringLiteral("color:#c00000"));
        warnings->setWordWrap(true);
        layout->addWidget(warnings);
    }
    const QStringList &headers = dynamicCheckHeaders();
    // Display rows come from dynamicCheckRows, while the colouring reads outcome.check.rows at the
    // same index, so the two lists must line up one to one.
    const QVector<QStringList> rows = dynamicCheckRows(outcome);
    auto *table = new QTableWidget(int(rows.size()), int(headers.size()), this);
    table->setObjectName(QStringLiteral("tbl_SwmmCheck"));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QColor surcharged(255, 230, 200), flooded(255, 200, 200);
    for (int r = 0; r < rows.size(); ++r) {
        const SwmmCheckRow &row = outcome.check.rows[size_t(r)];
        for (int c = 0; c < headers.size(); ++c) {
            auto *item = new QTableWidgetItem(rows[r].value(c));
            // Columns 0, 9 and the last are centred; every other column is right-aligned.
            item->setTextAlignment(c == 0 || c == 9 || c == headers.size() - 1 ? Qt::AlignCenter
                                                                               : Qt::AlignRight | Qt::AlignVCenter);
            // A flooded row gets the red background even if it is also surcharged; surcharge alone
            // gets the orange one.
            if (row.flooded())
                item->setBackground(flooded);
            else if (row.surcharged())
                item->setBackground(surcharged);
            table->setItem(r, c, item);
        }
    }
    table->resizeColumnsToContents();
    layout->addWidget(table, 1);
    // The check's own notes come first, followed by the caller's classLines.
    auto *notes = new QLabel((outcome.check.notes + classLines).join(QLatin1Char('\n')), this);
    notes->setObjectName(QStringLiteral("lbl_CheckNotes"));
    notes->setWordWrap(true);
    layout->addWidget(notes);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    // The Close button carries the reject role, so rejected is what it emits. It is wired to close
    // so that delete-on-close applies.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(1000, 560);
}

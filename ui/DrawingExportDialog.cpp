#include "ui/DrawingExportDialog.h"

#include "presenter/DetailedLine.h"
#include "presenter/DrawingFile.h"
#include "common/CalcError.h"
#include "common/TextFiles.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QMessageBox>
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
    r.allBranches = m_branches->currentIndex() == 1;
    r.branch = r.allBranches ? -1 : branch;
    return r;
}

QString exportDrawing(QWidget *parent, const DetailedLine &line)
{
    if (const QString blocker = line.exportBlocker(); !blocker.isEmpty()) {
        QMessageBox::information(parent, QStringLiteral("提示"), blocker);
        return {};
    }
    const int branch = line.drawnBranchStart();
    const QString branchText =
        branch >= 0 && line.drawnBranchChoice() >= 0
            ? QStringLiteral("从管段 %1 到出水口").arg(segmentLabel(line.segments()[size_t(branch)], branch))
            : QStringLiteral("主干线（到出水口最长）");
    DrawingExportDialog dialog(branchText, parent);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const NetworkDrawing drawing = drawingOf(line, dialog.request(line.drawnBranchChoice() >= 0 ? branch : -1));
    if (!drawing.problem.isEmpty()) {
        QMessageBox::warning(parent, QStringLiteral("提示"), drawing.problem);
        return {};
    }
    const QString base =
        line.filePath().isEmpty() ? QStringLiteral("管网") : QFileInfo(line.filePath()).completeBaseName();
    const QString path =
        QFileDialog::getSaveFileName(parent, QStringLiteral("导出纵断面图 DXF"), base + QStringLiteral(".dxf"),
                                     QStringLiteral("DXF图形文件 (*.dxf)"));
    if (path.isEmpty())
        return {};
    try {
        writeFileAtomically(path, drawing.file);
    } catch (const CalcError &e) {
        QMessageBox::critical(parent, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
        return {};
    }
    if (!drawing.notes.isEmpty())
        QMessageBox::information(parent, QStringLiteral("提示"), drawing.notes.join(QLatin1Char('\n')));
    return path;
}

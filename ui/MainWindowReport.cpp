// The 文件 menu's 计算书抬头…, 打印计算书… and 导出PDF…, and the 工具 menu's 暴雨强度曲线, 设计暴雨雨型 and
// 暴雨强度公式拟合.
#include "print/ReportDocument.h"
#include "ui/CurveWindow.h"
#include "ui/FileFilters.h"
#include "ui/StormWindow.h"
#include "ui/FitWindow.h"
#include "ui/DetailPanel.h"
#include "ui/MainWindow.h"
#include "ui/ProjectHeadingDialog.h"
#include "common/NumberText.h"

#include <QFileDialog>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>

// Cancelling leaves the heading unchanged. Accepting hands it to the presenter and redraws the
// state.
void MainWindow::editProjectHeading()
{
    ProjectHeadingDialog dialog(m_presenter.state().project, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_presenter.setProjectHeading(dialog.heading());
    showState();
}

void MainWindow::printReport()
{
    // The detailed mode prints the panel's sheet instead of the report.
    if (m_presenter.state().mode == CalcMode::OutdoorDetailed) // the segment table is that mode's sheet
        return detailPanel().printSheet();
    if (m_presenter.state().report.isEmpty()) {
        showMessage(QStringLiteral("还没有计算书，请先完成一次计算。"), QStringLiteral("提示"),
                    MessageIcon::Information);
        return;
    }
    const ReportDocument document(reportHeaderOf(m_presenter), m_presenter.state().report,
                                  m_presenter.state().warnings);
    QPrinter printer(QPrinter::HighResolution);
    // QMarginsF takes left, top, right, bottom in order, so the A4 page gets 20 mm at the sides
    // and 15 mm at the top and bottom.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 20, 15),
                                      QPageLayout::Millimeter));
    printer.setDocName(QStringLiteral("雨水计算书"));
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("打印计算书"));
    // The preview can repaint many times. document stays alive until exec returns, so the
    // reference the lambda holds stays valid.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&document](QPrinter *p) { document.paint(p); });
    preview.exec();
}

void MainWindow::exportReportPdf()
{
    if (m_presenter.state().mode == CalcMode::OutdoorDetailed)
        return detailPanel().exportSheetPdf();
    const CalculatorState &st = m_presenter.state();
    if (st.report.isEmpty()) {
        showMessage(QStringLiteral("还没有计算书，请先完成一次计算。"), QStringLiteral("提示"),
                    MessageIcon::Information);
        return;
    }
    // Proposes "计算书-province-city.pdf". A cancel leaves the path empty and ends the export.
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("导出PDF"),
        QStringLiteral("计算书-%1-%2.pdf").arg(st.province.selectedText(), st.city.selectedText()),
        fileFilter(FileKind::Pdf));
    if (path.isEmpty())
        return;
    const ReportDocument document(reportHeaderOf(m_presenter), st.report, st.warnings);
    QString error;
    if (!document.writePdf(path, &error))
        showMessage(QStringLiteral("出错：") + error, QStringLiteral("错误"), MessageIcon::Error);
}

// Gathers the selections shared by the curve and storm windows. The return period and the duration
// are set only when their boxes parse to a value above zero. A box holding "0" or text leaves that
// field at its default.
CurveSelection MainWindow::curveSelection() const
{
    const CalculatorState &st = m_presenter.state();
    CurveSelection selection;
    selection.province = st.province.selectedText();
    selection.city = st.city.selectedText();
    selection.formulaIndex = st.formulas.index;
    selection.mainFormulaOnly = st.mainFormulaOnly;
    double value = 0;
    if (parseNumber(m_presenter.input(InputBox::ReturnPeriod), value) && value > 0)
        selection.returnPeriod = value;
    // in the detailed mode the time box holds the inlet time t1, not a rain duration
    if (st.mode != CalcMode::OutdoorDetailed && parseNumber(m_presenter.input(InputBox::StormTime), value) && value > 0)
        selection.duration = value;
    return selection;
}

void MainWindow::openCurves()
{
    // Created once and kept. Each opening shows the current selection and brings the window to the
    // front.
    if (!m_curveWindow)
        m_curveWindow = new CurveWindow(m_presenter.paths().programFolder, this);
    m_curveWindow->showSelection(curveSelection());
    m_curveWindow->show();
    m_curveWindow->raise();
}

void MainWindow::openStorm()
{
    // Follows the same pattern as openCurves, so a reopened storm window keeps its place but
    // receives the current selection.
    if (!m_stormWindow)
        m_stormWindow = new StormWindow(m_presenter.paths().programFolder, this);
    m_stormWindow->showSelection(curveSelection());
    m_stormWindow->show();
    m_stormWindow->raise();
}

void MainWindow::openFit()
{
    if (!m_fitWindow) {
        m_fitWindow = new FitWindow(this);
        // The saver first checks the fitted formula like a table row, and a bad row is refused
        // with its reason. A good row is added inside run. An empty message afterwards means
        // nothing was saved, so it is replaced with a generic failure and false is returned.
        m_fitWindow->setSaver([this](const CustomFormulaFields &formula, QString &message) {
            FormulaTableRow row;
            row.fields = formula;
            m_presenter.checkFormulaRow(row);
            if (!row.isGood()) {
                message = QStringLiteral("拟合的公式未保存：%1").arg(row.reason);
                return false;
            }
            run([this, &row, &message] { message = addFormulas({row.fields}); });
            if (!message.isEmpty())
                return true;
            message = QStringLiteral("拟合的公式未保存");
            return false;
        });
    }
    m_fitWindow->show();
    m_fitWindow->raise();
}

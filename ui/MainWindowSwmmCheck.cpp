// 工具 > SWMM 动态校核 and 选项 > SWMM 计算程序.
#include "ui/MainWindow.h"

#include "presenter/DetailedLine.h"
#include "presenter/IntensityCurves.h"
#include "presenter/SwmmRun.h"
#include "intensity/DesignStorm.h"
#include "ui/DetailPanel.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QProgressDialog>

// Runs the dynamic check through a fixed series of gates. The sheet must have no export blocker,
// and the saved engine must pass findSwmmEngine. The user must then accept the dialog and pick a
// city. Any refusal returns before the progress dialog opens. Only an outcome that is neither
// cancelled nor carrying a problem is stored in the sheet and shown.
void MainWindow::runSwmmCheck()
{
    DetailedLine &line = detailPanel().line();
    if (const QString blocker = line.exportBlocker(); !blocker.isEmpty()) {
        showMessage(blocker, QStringLiteral("提示"), MessageIcon::Information);
        return;
    }
    const SwmmEngine engine = findSwmmEngine(m_presenter.state().swmmEngine);
    if (!engine.problem.isEmpty()) {
        showMessage(engine.problem, QStringLiteral("提示"), MessageIcon::Warning);
        return;
    }
    const SegmentList &segments = line.segments();
    const SegmentNetwork network = buildNetwork(segments);
    // The design period offered in the dialog is the return period of the last segment in the
    // network order; an empty order offers 0.
    const double designPeriod = network.order.empty() ? 0 : segments[size_t(network.order.back())].returnPeriod;
    SwmmCheckChoice choice;
    if (!askSwmmCheck(designPeriod, checkStormDuration(line, kSwmmStorm), choice))
        return;
    CurveSession session(m_presenter.paths().programFolder);
    if (!selectSheetCity(session, line))
        return;
    // A range of 0 to 0 makes the progress bar a busy indicator. A minimum duration of 0 shows it
    // at once rather than after a delay.
    QProgressDialog progress(QStringLiteral("SWMM 正在计算…"), QStringLiteral("取消"), 0, 0, this);
    progress.setObjectName(QStringLiteral("SwmmCheckProgress"));
    progress.setWindowTitle(QStringLiteral("SWMM 动态校核"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.show();
    DynamicCheckRequest request;
    request.shape = choice.shape;
    request.returnPeriod = choice.returnPeriod;
    request.pondedArea = choice.pondedArea;
    request.engine = engine.path;
    // runDynamicCheck calls keepGoing while it blocks this thread. Pumping events here is what
    // lets the 取消 button be clicked, and the lambda answers false once it has. It holds progress
    // by reference, so it is only valid inside this method.
    request.keepGoing = [&progress] {
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
    const DynamicCheckOutcome outcome =
        runDynamicCheck(line, session.calculating(), m_presenter.pipeCatalogue(), request);
    progress.close();
    if (outcome.cancelled) {
        showStatus(QStringLiteral("SWMM 动态校核已取消"));
        return;
    }
    if (!outcome.problem.isEmpty()) {
        // Any warnings gathered during the run are shown above the problem, one per line.
        showMessage((outcome.warnings + QStringList{outcome.problem}).join(QLatin1Char('\n')), QStringLiteral("提示"),
                    MessageIcon::Warning);
        return;
    }
    const QStringList classLines =
        capacityClassLines(capacityClasses(segments, outcome.periods), segments, outcome.periods);
    // The outcome and its capacity-class lines go into the sheet before the result window opens.
    line.setCheckSheet(dynamicCheckSheet(outcome, classLines));
    showSwmmCheck(outcome, classLines);
}

bool MainWindow::askSwmmCheck(double designPeriod, int duration, SwmmCheckChoice &choice)
{
    SwmmCheckDialog dialog(designPeriod, duration, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = dialog.choice();
    return true;
}

void MainWindow::showSwmmCheck(const DynamicCheckOutcome &outcome, const QStringList &classLines)
{
    (new SwmmCheckWindow(outcome, classLines, this))->show();
}

QString MainWindow::askSwmmEnginePath(const QString &current)
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("SWMM 计算程序"), current);
}

void MainWindow::chooseSwmmEngine()
{
    const QString path = askSwmmEnginePath(m_presenter.state().swmmEngine);
    // An empty path means the file dialog was cancelled, and the stored engine stays as it was.
    if (path.isEmpty())
        return;
    const SwmmEngine engine = findSwmmEngine(path);
    if (!engine.problem.isEmpty()) {
        showMessage(engine.problem, QStringLiteral("提示"), MessageIcon::Warning);
        return;
    }
    // Only a path that findSwmmEngine accepts is stored, in cleaned form. The status line shows it
    // with native separators.
    m_presenter.setSwmmEngine(QDir::cleanPath(path));
    showStatus(QStringLiteral("SWMM 计算程序：%1").arg(QDir::toNativeSeparators(path)));
}

// The 工具 menu's 海绵城市与调蓄计算: its weighted ψ comes back into the ψ box and recalculates, or
// into one segment of the detailed sheet as an edit of it (undone like any other).
#include "ui/MainWindow.h"
#include "ui/SpongeWindow.h"
#include "ui/DetailPanel.h"
#include "presenter/DetailedLine.h"

#include <QFileInfo>

void MainWindow::openSpongeTool()
{
    if (!m_spongeWindow) {
        const QString userFile = m_presenter.paths().userFormulaFile;
        m_spongeWindow = new SpongeWindow(m_presenter.paths().programFolder,
                                          userFile.isEmpty() ? QString() : QFileInfo(userFile).absolutePath(), this);
        m_spongeWindow->setFlowCoefficientReceiver([this](const QString &psi) {
            m_presenter.setInput(InputBox::RunoffCoefficient, psi);
            run([this] { m_presenter.recalculate(); });
        });
        m_spongeWindow->setSegmentReceiver(
            [this] {
                QStringList labels;
                if (m_detailPanel) {
                    const SegmentList &segments = m_detailPanel->line().segments();
                    for (int i = 0; i < int(segments.size()); ++i)
                        labels << segmentLabel(segments[size_t(i)], i);
                }
                return labels;
            },
            [this](int segment, const QString &psi) {
                DetailedLine &line = m_detailPanel->line();
                const int row = segment + 1; // the sheet's rows start under its header
                SegmentForm form = line.modifyForm(row);
                form.runoff = psi;
                const SegmentConfirmation done = line.confirmSegment(SegmentDialogMode::Modify, row, form);
                m_detailPanel->refresh();
                return done.accepted ? QString() : done.balloon;
            });
    }
    m_spongeWindow->setProjectHeading(m_presenter.state().project);
    m_spongeWindow->show();
    m_spongeWindow->raise();
}

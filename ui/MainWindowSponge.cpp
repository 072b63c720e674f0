// The 工具 menu's 海绵城市与调蓄计算: its weighted ψ comes back into the ψ box and recalculates.
#include "ui/MainWindow.h"
#include "ui/SpongeWindow.h"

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
    }
    m_spongeWindow->setProjectHeading(m_presenter.state().project);
    m_spongeWindow->show();
    m_spongeWindow->raise();
}

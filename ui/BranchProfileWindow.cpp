#include "ui/BranchProfileWindow.h"

#include "ui/DrawingExportDialog.h"
#include "presenter/DetailedLine.h"
#include "print/BranchProfilePainter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

BranchProfileView::BranchProfileView(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(480, 260);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void BranchProfileView::setBranch(BranchProfile branch)
{
    m_branch = std::move(branch);
    update();
}

void BranchProfileView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBranchProfile(p, QRectF(rect()).adjusted(8, 6, -8, -6), m_branch, font());
}

BranchProfileWindow::BranchProfileWindow(DetailedLine &line, QWidget *parent)
    : QDialog(parent, Qt::Window), m_line(line), m_branches(new QComboBox(this)), m_view(new BranchProfileView(this))
{
    setObjectName(QStringLiteral("FormBranchProfile"));
    setWindowTitle(QStringLiteral("纵断面示意"));
    m_branches->setObjectName(QStringLiteral("cbx_Branch"));
    m_branches->setToolTip(QStringLiteral("从所选管段到出水口的纵断面，打印计算书时一同打印"));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("起点管段："), this));
    top->addWidget(m_branches, 1);
    auto *v = new QVBoxLayout(this);
    auto *menus = new QMenuBar(this);
    QAction *dxf = menus->addMenu(QStringLiteral("文件"))->addAction(QStringLiteral("导出纵断面图 DXF…"));
    dxf->setObjectName(QStringLiteral("menu_ExportProfileDxf"));
    connect(dxf, &QAction::triggered, this, [this] { exportDrawing(this, m_line); });
    v->setMenuBar(menus);
    v->addLayout(top);
    v->addWidget(m_view, 1);
    resize(820, 420);
    connect(m_branches, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_line.setDrawnBranch(m_branches->itemData(index).toInt());
        m_view->setBranch(m_line.drawnBranch());
    });
    refresh();
}

void BranchProfileWindow::refresh()
{
    {
        const QSignalBlocker quiet(m_branches);
        m_branches->clear();
        m_branches->addItem(QStringLiteral("主干线（到出水口最长）"), -1);
        const SegmentList &segments = m_line.segments();
        for (int i = 0; i < int(segments.size()); ++i)
            m_branches->addItem(segmentLabel(segments[size_t(i)], i), i);
        const int chosen = m_branches->findData(m_line.drawnBranchChoice());
        m_branches->setCurrentIndex(std::max(0, chosen));
    }
    m_view->setBranch(m_line.drawnBranch());
}

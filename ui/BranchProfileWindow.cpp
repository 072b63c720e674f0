/*
 * Shows a sectional profile of one branch of the detailed line and saves it as a picture.
 * BranchProfileView paints the current BranchProfile into its own rectangle.
 * saveBranchProfilePicture paints the same profile, with the same margins, into an SVG or PNG
 * file. BranchProfileWindow pairs a combo box of segments with that view: picking an entry sets
 * the line's drawn branch and hands the resulting profile to the view, and refresh rebuilds the
 * list from the line's segments. The dialog's size is read from the settings file when it is built
 * and written back each time it hides.
 */
#include "ui/BranchProfileWindow.h"

#include "presenter/DetailedLine.h"
#include "print/BranchProfilePainter.h"
#include "common/FileErrors.h"
#include "common/CalcError.h"
#include "ui/WindowPlacement.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSvgGenerator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Section of the settings file under which this window's size is read in the constructor and
// written in hideEvent.
const QString kSizeSection = QStringLiteral("PROFILEWINDOW");

} // namespace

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
    // The 8 px side and 6 px top and bottom margins match saveBranchProfilePicture, so a saved
    // picture lays out as the view does at the same size.
    paintBranchProfile(p, QRectF(rect()).adjusted(8, 6, -8, -6), m_branch, font());
}

bool saveBranchProfilePicture(const BranchProfile &branch, const QFont &font, const QSize &size, const QString &path,
                              QString *error)
{
    // QSaveFile writes to a temporary file, so a failed drawing or commit leaves any file already
    // at `path` as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = fileErrorReason(file);
        return false;
    }
    const QRectF area = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(8, 6, -8, -6);
    bool drawn = false;
    // The suffix alone picks the format: ".svg" in any letter case gives vector output, and
    // anything else is written as PNG.
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        // A view box equal to `size` keeps one SVG unit per window pixel, so `area` needs no
        // scaling.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(branch.title.isEmpty() ? QStringLiteral("纵断面示意") : branch.title);
        svg.setDescription(QStringLiteral("澜禾雨算"));
        QPainter painter;
        if (painter.begin(&svg)) {
            painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
            paintBranchProfile(painter, area, branch, font);
            drawn = painter.end();
        }
    } else {
        // twice the window's pixels: sharp enough to print
        QImage image(size * 2, QImage::Format_RGB32);
        // With a device pixel ratio of 2 the painter still works in window units: for 820 × 420
        // the image is 1640 × 840 pixels, while `area` stays in 820 × 420 units.
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        {
            // The painter is scoped so that it has finished before save reads the image.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            paintBranchProfile(painter, area, branch, font);
        }
        drawn = image.save(&file, "PNG");
    }
    if (!drawn) {
        // Discards the temporary file, so a failed drawing leaves nothing behind.
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("无法生成图片");
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = fileErrorReason(file);
        return false;
    }
    return true;
}

BranchProfileWindow::BranchProfileWindow(DetailedLine &line, const QString &settingsFile, QWidget *parent)
    : QDialog(parent, Qt::Window),
      m_line(line),
      m_settingsFile(settingsFile),
      m_branches(new QComboBox(this)),
      m_save(new QPushButton(QStringLiteral("保存图片…"), this)),
      m_view(new BranchProfileView(this))
{
    setObjectName(QStringLiteral("FormBranchProfile"));
    setWindowTitle(QStringLiteral("纵断面示意"));
    m_branches->setObjectName(QStringLiteral("cbx_Branch"));
    m_branches->setToolTip(QStringLiteral("从所选管段到出水口的纵断面，打印计算书时一同打印"));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("起点管段："), this));
    top->addWidget(m_branches, 1);
    m_save->setObjectName(QStringLiteral("btn_SaveProfile"));
    m_save->setToolTip(QStringLiteral("把纵断面示意保存为 SVG 图形或 PNG 图片"));
    top->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, &BranchProfileWindow::savePicture);
    auto *v = new QVBoxLayout(this);
    auto *menus = new QMenuBar(this);
    QAction *dxf = menus->addMenu(QStringLiteral("文件"))->addAction(QStringLiteral("导出纵断面图 DXF…"));
    dxf->setObjectName(QStringLiteral("menu_ExportProfileDxf"));
    dxf->setEnabled(false); // until the main window gives its export
    m_exportAction = dxf;
    connect(dxf, &QAction::triggered, this, [this] {
        if (m_exportDrawing)
            m_exportDrawing();
    });
    v->setMenuBar(menus);
    v->addLayout(top);
    v->addWidget(m_view, 1);
    QSize size(820, 420);
    // An empty settings file name skips the read; a kept size replaces the 820 × 420 default.
    if (const auto kept = m_settingsFile.isEmpty() ? std::nullopt : readWindowSize(m_settingsFile, kSizeSection))
        size = *kept;
    // The size is then clipped to the available area of the parent's screen, or this window's own
    // screen when there is no parent.
    if (const QScreen *s = parent ? parent->screen() : screen())
        size = size.boundedTo(s->availableGeometry().size());
    resize(size);
    connect(m_branches, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Each entry carries its segment index as item data, -1 for the main trunk, and that value
        // is what setDrawnBranch receives.
        m_line.setDrawnBranch(m_branches->itemData(index).toInt());
        m_view->setBranch(m_line.drawnBranch());
    });
    // The first fill runs with signals blocked, so refresh sets the view itself.
    refresh();
}

void BranchProfileWindow::setDrawingExport(std::function<void()> run)
{
    m_exportDrawing = std::move(run);
    // The menu item is enabled only while a non-empty callback is held; passing an empty function
    // disables it again.
    m_exportAction->setEnabled(bool(m_exportDrawing));
}

void BranchProfileWindow::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    if (m_settingsFile.isEmpty())
        return;
    try {
        writeWindowSize(m_settingsFile, kSizeSection, size());
    } catch (const CalcError &) {
        // a settings file that cannot be written only costs the size
    }
}

void BranchProfileWindow::refresh()
{
    {
        // Blocking signals keeps clear and addItem from firing currentIndexChanged, which would
        // call setDrawnBranch while the list is only half built.
        const QSignalBlocker quiet(m_branches);
        m_branches->clear();
        m_branches->addItem(QStringLiteral("主干线（到出水口最长）"), -1);
        const SegmentList &segments = m_line.segments();
        for (int i = 0; i < int(segments.size()); ++i)
            m_branches->addItem(segmentLabel(segments[size_t(i)], i), i);
        const int chosen = m_branches->findData(m_line.drawnBranchChoice());
        // When the stored choice is no longer in the list, findData returns -1 and the max falls
        // back to index 0, the main trunk.
        m_branches->setCurrentIndex(std::max(0, chosen));
    }
    m_view->setBranch(m_line.drawnBranch());
}

void BranchProfileWindow::savePicture()
{
    QString name = m_view->branch().title;
    // The title becomes the suggested file name: that character turns into a space and slashes are
    // dropped so the name stays a single path component.
    name.replace(QChar(0xFF1A), QLatin1Char(' ')).remove(QLatin1Char('/'));
    if (name.isEmpty())
        name = QStringLiteral("纵断面示意");
    QString filter;
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("保存纵断面示意"), name + QStringLiteral(".svg"),
                                     QStringLiteral("SVG图形 (*.svg);;PNG图片 (*.png)"), &filter);
    if (path.isEmpty())
        return;
    // a name without a suffix takes the chosen kind's
    QString target = path;
    if (!target.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) &&
        !target.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        target += filter.contains(QStringLiteral("png")) ? QStringLiteral(".png") : QStringLiteral(".svg");
    QString error;
    // The picture is saved at the view's current size and font, so it matches what the window
    // shows.
    if (!saveBranchProfilePicture(m_view->branch(), m_view->font(), m_view->size(), target, &error))
        QMessageBox::critical(this, QStringLiteral("错误"),
                              QStringLiteral("出错：无法保存图片 %1：%2").arg(target, error));
}

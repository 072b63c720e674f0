#include "ui/DetailPanel.h"

#include "print/SegmentSheetDocument.h"
#include "ui/BranchProfileWindow.h"
#include "ui/DetailTableWindow.h"
#include "ui/SegmentDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolTip>
#include <QSet>
#include <QTableWidget>
#include <QUrl>

namespace {

bool confirmed(QWidget *parent, const QString &text, const QString &title, QMessageBox::Icon icon)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

} // namespace

DetailPanel::DetailPanel(CalculatorPresenter &presenter, CalculatorView *view, const DetailPanelWidgets &widgets,
                         std::function<void(const std::function<void()> &)> run, std::function<void()> relayout,
                         QWidget *window)
    : QObject(window),
      m_presenter(presenter),
      m_view(view),
      m_line(presenter, view),
      m_widgets(widgets),
      m_run(std::move(run)),
      m_relayout(std::move(relayout)),
      m_window(window)
{
    setObjectName(QStringLiteral("DetailPanel"));
    for (int tag = 1; tag <= 6; ++tag) {
        QPushButton *b = m_widgets.buttons[tag - 1];
        b->setEnabled(true);
        connect(b, &QPushButton::clicked, this, [this, tag] { toolbar(tag); });
    }
    QTableWidget *grid = m_widgets.grid;
    m_menu = new QMenu(grid);
    m_menu->setObjectName(QStringLiteral("PopupMenu_StringGrid"));
    auto item = [this, grid](const char *name, const QString &caption, const QKeySequence &key,
                             void (DetailPanel::*slot)()) {
        QAction *a = m_menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            grid->addAction(a);
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QAction *add = m_menu->addAction(QStringLiteral("添加 ..."));
    add->setObjectName(QStringLiteral("mni_Add"));
    connect(add, &QAction::triggered, this, [this] { openDialog(SegmentDialogMode::Add); });
    QAction *modify = m_menu->addAction(QStringLiteral("修改 ..."));
    modify->setObjectName(QStringLiteral("mni_Modify"));
    connect(modify, &QAction::triggered, this, [this] { openDialog(SegmentDialogMode::Modify); });
    item("mni_InsertRow", QStringLiteral("插入一行"), QKeySequence(Qt::CTRL | Qt::Key_Insert), &DetailPanel::insertRow);
    item("mni_DeleteRow", QStringLiteral("删除一行"), QKeySequence(Qt::CTRL | Qt::Key_Delete), &DetailPanel::deleteRow);
    m_menu->addSeparator();
    item("mni_moveUp", QStringLiteral("向上移动"), QKeySequence(Qt::CTRL | Qt::Key_U), &DetailPanel::moveUp);
    item("mni_MoveDown", QStringLiteral("向下移动"), QKeySequence(Qt::CTRL | Qt::Key_D), &DetailPanel::moveDown);
    m_menu->addSeparator();
    item("mni_Copy", QStringLiteral("复制"), QKeySequence::Copy, &DetailPanel::copyRows);
    m_menu->addSeparator();
    item("mni_NetworkOptions", QStringLiteral("管网设置 ..."), {}, &DetailPanel::editNetworkOptions);
    item("mni_Profile", QStringLiteral("纵断面示意 ..."), {}, &DetailPanel::showProfile);
    m_menu->addSeparator();
    item("mni_ClearAllData", QStringLiteral("清空所有数据"), {}, &DetailPanel::clearAll);
    m_menu->addSeparator();
    m_maximise = item("mni_MaxXiangSuanArea", QStringLiteral("最大化计算区"), QKeySequence(Qt::Key_F11),
                      &DetailPanel::toggleMaximised);
    m_maximise->setCheckable(true);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint &p) { m_menu->popup(grid->viewport()->mapToGlobal(p)); });
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { openDialog(SegmentDialogMode::Modify); });
    refresh();
}

SegmentDialog *DetailPanel::dialog() const { return m_dialog; }

int DetailPanel::currentRow() const { return m_widgets.grid->currentRow() + 1; }

void DetailPanel::setCurrentRow(int row)
{
    if (row >= 1 && row <= m_widgets.grid->rowCount())
        m_widgets.grid->setCurrentCell(row - 1, std::max(0, m_widgets.grid->currentColumn()));
}

void DetailPanel::refresh()
{
    QTableWidget *grid = m_widgets.grid;
    const SegmentGrid &g = m_line.grid();
    const int current = grid->currentRow();
    grid->setRowCount(g.rowCount() - 1);
    // the profile's columns only for a sheet that uses the network, as every output shows them
    const bool network = m_line.usesNetwork();
    for (int c = kSegmentColumns; c < grid->columnCount(); ++c)
        grid->setColumnHidden(c, !network);
    for (int r = 1; r < g.rowCount(); ++r) {
        const QStringList profile = m_line.profileRow(r);
        for (int c = 0; c < grid->columnCount(); ++c) {
            QTableWidgetItem *it = grid->item(r - 1, c);
            if (!it) {
                it = new QTableWidgetItem;
                grid->setItem(r - 1, c, it);
            }
            it->setText(c < kSegmentColumns ? g.cell(r, c) : profile.value(c - kSegmentColumns));
            it->setTextAlignment(c == 13 ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                         : Qt::Alignment(Qt::AlignCenter));
        }
    }
    if (current >= 0 && current < grid->rowCount())
        grid->setCurrentCell(current, std::max(0, grid->currentColumn()));
    m_widgets.totalLength->setText(m_line.totalLengthText());
    m_widgets.totalArea->setText(m_line.totalAreaText());
    markCells();
    if (m_profileWindow && m_profileWindow->isVisible()) // a hidden one redraws when it is shown again
        m_profileWindow->refresh();
    if (m_fileCommands.tableShown)
        m_fileCommands.tableShown();
}

void DetailPanel::showResultState()
{
    if (m_line.resultsOutOfDate() != m_shownOutOfDate)
        markCells();
}

void DetailPanel::markCells()
{
    // columns the chain computes; the sizes stay as chosen
    static const QSet<int> results = {3, 5, 6, 7, 9, 10, 12, 15, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28};
    const bool outOfDate = m_line.resultsOutOfDate();
    const bool current = m_line.resultsCurrent();
    const SegmentChecks &checks = m_line.checks();
    QTableWidget *grid = m_widgets.grid;
    const QBrush normal = grid->palette().brush(QPalette::Text);
    const QBrush grey = grid->palette().brush(QPalette::Disabled, QPalette::Text);
    QHash<QPair<int, int>, QStringList> marks;
    if (current)
        for (const SegmentCheck &c : checks)
            marks[{c.segment, c.column}] << c.text;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            QTableWidgetItem *it = grid->item(r, c);
            if (!it)
                continue;
            const auto mark = marks.constFind({r, c});
            if (mark != marks.constEnd()) {
                it->setForeground(Qt::red);
                it->setBackground(QColor(255, 228, 228));
                it->setToolTip(mark->join(QLatin1Char('\n')));
            } else {
                it->setForeground(outOfDate && results.contains(c) ? grey : normal);
                it->setBackground(QBrush());
                it->setToolTip(QString());
            }
        }
    m_shownOutOfDate = outOfDate;
    QLabel *status = m_widgets.status;
    status->setText(m_line.statusText());
    status->setToolTip(current ? checkLines(checks).join(QLatin1Char('\n')) : QString());
    status->setVisible(!status->text().isEmpty());
}

void DetailPanel::toolbar(int tag)
{
    switch (tag) {
    case 1:
        openDialog(SegmentDialogMode::Add);
        break;
    case 2:
        if (m_fileCommands.save)
            m_fileCommands.save();
        break;
    case 3:
        if (m_fileCommands.load)
            m_fileCommands.load();
        break;
    case 4:
        m_run([this] { m_line.runInitial(); });
        refresh();
        break;
    case 6:
        m_run([this] { m_line.runRecalculation(); });
        refresh();
        break;
    case 5: {
        const QString blocker = m_line.exportBlocker();
        if (!blocker.isEmpty()) {
            m_view->showMessage(blocker, QStringLiteral("提示"), MessageIcon::Information);
            return;
        }
        const QString path =
            QFileDialog::getSaveFileName(m_window, QString(), QDir::home().filePath(m_line.defaultWorkbookName()),
                                         QStringLiteral("EXCEL表格文件（*.xlsx）;;所有文件（*.*）"));
        if (path.trimmed().isEmpty())
            return;
        bool written = false;
        m_run([this, path, &written] { written = m_line.exportWorkbook(path); });
        if (written) {
            const QFileInfo info(path);
            const QString target =
                info.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0
                    ? path
                    : info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xlsx");
            QDesktopServices::openUrl(QUrl::fromLocalFile(target));
        }
        break;
    }
    default:
        break;
    }
}

void DetailPanel::openDialog(SegmentDialogMode mode)
{
    const int row = currentRow();
    if (mode == SegmentDialogMode::Modify && (row < 1 || m_line.segments().empty()))
        return;
    if (m_dialog)
        m_dialog->close();
    // owned by the table window while it is open, so it stays above it
    QWidget *owner = m_tableWindow ? m_tableWindow.data() : m_window;
    m_dialog = new SegmentDialog(
        m_line, m_presenter.state().pipes.items, mode, row, [this] { refresh(); }, owner);
    if (mode == SegmentDialogMode::Insert) {
        const QPoint gridTop = m_widgets.grid->mapToGlobal(QPoint(0, 0));
        const QRect frame = m_window->frameGeometry();
        m_dialog->adjustSize();
        m_dialog->move(frame.center().x() - m_dialog->width() / 2, std::max(0, gridTop.y() - m_dialog->height()));
    }
    m_dialog->show();
}

void DetailPanel::insertRow()
{
    openDialog(m_line.insertAddsAtEnd(currentRow()) ? SegmentDialogMode::Add : SegmentDialogMode::Insert);
}

void DetailPanel::deleteRow()
{
    const int row = currentRow();
    if (!m_line.canDelete(row))
        return;
    if (!confirmed(m_window, QStringLiteral("确定要删除管段“%1”吗？").arg(m_line.grid().cell(row, 0).trimmed()),
                   QStringLiteral("删除"), QMessageBox::Warning))
        return;
    m_line.deleteSegment(row);
    refresh();
}

void DetailPanel::moveUp()
{
    const int row = m_line.moveSegmentUp(currentRow());
    refresh();
    setCurrentRow(row);
}

void DetailPanel::moveDown()
{
    const int row = m_line.moveSegmentDown(currentRow());
    refresh();
    setCurrentRow(row);
}

void DetailPanel::clearAll()
{
    // unsaved work: the save question is the confirmation
    if (m_line.isModified()) {
        if (m_fileCommands.keepUnsavedWork && !m_fileCommands.keepUnsavedWork())
            return;
    } else if (!confirmed(m_window, QStringLiteral("确定要清空所有的数据吗？"), QStringLiteral("确认"),
                          QMessageBox::Warning)) {
        return;
    }
    m_line.clearAll();
    refresh();
}

void DetailPanel::toggleMaximised()
{
    if (!m_maximise->isChecked()) {
        if (m_tableWindow)
            m_tableWindow->close();
        return;
    }
    int width = 0;
    for (int c = 0; c < m_widgets.grid->columnCount(); ++c)
        if (!m_widgets.grid->isColumnHidden(c))
            width += m_widgets.grid->columnWidth(c) + 4;
    auto *w = new DetailTableWindow(m_widgets.panel, width, m_relayout, m_window);
    m_tableWindow = w;
    w->exec();
    m_maximise->setChecked(false);
    delete w;
}

void DetailPanel::editNetworkOptions()
{
    QDialog dialog(m_tableWindow ? m_tableWindow.data() : m_window);
    dialog.setObjectName(QStringLiteral("FormNetworkOptions"));
    dialog.setWindowTitle(QStringLiteral("管网设置"));
    NetworkForm form = m_line.networkForm();
    auto *connection = new QComboBox(&dialog);
    connection->addItems(
        {pipeConnectionText(PipeConnection::CrownToCrown), pipeConnectionText(PipeConnection::WaterSurface)});
    connection->setCurrentIndex(form.waterSurface ? 1 : 0);
    auto *cover = new QLineEdit(form.minimumCover, &dialog);
    cover->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), cover));
    auto *flowRule = new QCheckBox(QStringLiteral("下游设计流量不小于上游"), &dialog);
    flowRule->setChecked(form.flowNotBelowUpstream);
    flowRule->setToolTip(QStringLiteral("算得的设计流量小于流入管段的最大设计流量时，取上游的设计流量"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto *layout = new QFormLayout(&dialog);
    layout->addRow(QStringLiteral("管道连接方式："), connection);
    auto *coverRow = new QWidget(&dialog);
    auto *h = new QHBoxLayout(coverRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(cover, 1);
    h->addWidget(new QLabel(QStringLiteral("m"), coverRow));
    layout->addRow(QStringLiteral("最小覆土深度："), coverRow);
    layout->addRow(flowRule);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        form.waterSurface = connection->currentIndex() == 1;
        form.minimumCover = cover->text();
        form.flowNotBelowUpstream = flowRule->isChecked();
        const QString balloon = m_line.confirmNetworkOptions(form);
        if (balloon.isEmpty()) {
            dialog.accept();
            return;
        }
        cover->setFocus();
        QToolTip::showText(cover->mapToGlobal(QPoint(0, cover->height())), balloon, cover, QRect(), 5000);
    });
    if (dialog.exec() == QDialog::Accepted)
        refresh();
}

void DetailPanel::showProfile()
{
    // kept once made, so that it opens again at the size and place the user left it
    if (!m_profileWindow)
        m_profileWindow = new BranchProfileWindow(m_line, m_window);
    m_profileWindow->refresh();
    m_profileWindow->show();
    m_profileWindow->raise();
}

BranchProfileWindow *DetailPanel::profileWindow() const { return m_profileWindow; }

void DetailPanel::printSheet()
{
    const QString blocker = m_line.exportBlocker();
    if (!blocker.isEmpty()) {
        m_view->showMessage(blocker, QStringLiteral("提示"), MessageIcon::Information);
        return;
    }
    const SegmentSheetDocument document(segmentSheetOf(m_line));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(SegmentSheetDocument::pageLayout());
    printer.setDocName(QStringLiteral("雨水管道计算表"));
    QPrintPreviewDialog preview(&printer, m_window);
    preview.setWindowTitle(QStringLiteral("打印计算书"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&document](QPrinter *p) { document.paint(p); });
    preview.exec();
}

void DetailPanel::exportSheetPdf()
{
    const QString blocker = m_line.exportBlocker();
    if (!blocker.isEmpty()) {
        m_view->showMessage(blocker, QStringLiteral("提示"), MessageIcon::Information);
        return;
    }
    const QString name = QFileInfo(m_line.defaultWorkbookName()).completeBaseName() + QStringLiteral(".pdf");
    const QString path = QFileDialog::getSaveFileName(m_window, QStringLiteral("导出PDF"), QDir::home().filePath(name),
                                                      QStringLiteral("PDF文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!SegmentSheetDocument(segmentSheetOf(m_line)).writePdf(path, &error))
        m_view->showMessage(QStringLiteral("出错：") + error, QStringLiteral("错误"), MessageIcon::Error);
}

void DetailPanel::copyRows()
{
    // results that no longer belong to the inputs on screen never leave the program
    if (m_line.resultsOutOfDate()) {
        m_view->showMessage(DetailedLine::outOfDateMessage(), QStringLiteral("提示"), MessageIcon::Information);
        return;
    }
    QList<int> rows;
    for (const QModelIndex &index : m_widgets.grid->selectionModel()->selectedIndexes())
        rows << index.row() + 1;
    QGuiApplication::clipboard()->setText(m_line.copyText(rows));
}

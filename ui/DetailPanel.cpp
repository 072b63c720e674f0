/*
 * Builds and drives the detailed-calculation panel: a toolbar of six buttons, a read-only table of
 * segments with a context menu, and a totals row. All of these are placed by hand inside a panel
 * widget that starts hidden. Each edit goes through m_line, a DetailedLine over the presenter and
 * view, and is followed by refresh. refresh copies the line's rows and profile columns into the
 * table, recolours cells from the checks, and updates the totals and a visible profile window.
 * Calculations and the workbook export run through the m_run callback, and file work goes through
 * the m_fileCommands callbacks. Row 0 of m_line's grid has no table row, so line rows are 1-based
 * and table rows 0-based.
 */
#include "ui/DetailPanel.h"
#include "ui/FileFilters.h"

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
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolTip>
#include <QSet>
#include <QTableWidget>

namespace {

// Pixel sizes used by layoutPanel: the height of the button strip, the height of the totals bar,
// and the gap between each of them and the table.
constexpr int kButtonHeight = 26, kTotalsHeight = 26, kSpacing = 4;
constexpr int kMaterialColumnWidth = 120;

// The toolbar, left to right: tag, caption, hint.
const struct {
    // Each tag is both the button's slot in m_buttons (tag − 1) and the case that toolbar() runs.
    // The list puts tag 6 before 5, so 复算 appears left of 输出结果.
    int tag;
    const char *caption, *hint;
} kButtons[6] = {{1, "输入数据", "输入原始数据"},         {2, "保存数据", "保存数据"},
                 {3, "载入数据", "载入保存的数据"},       {4, "初  算", "锁定坡度自动计算"},
                 {6, "复  算", "锁定管径、坡度自动计算"}, {5, "输出结果", "输入计算书到excel表格"}};

// The line under the table gives way to the totals: shown cut with "…" where the row is too
// narrow (the whole text stays its text, and the tooltip lists the checks).
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A zero minimum width lets the layout shrink the label to nothing rather than widen the row;
    // the height stays QLabel's.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect area = contentsRect();
        // Elides to the contents width on every paint, so the cut follows resizing while text()
        // keeps the full status.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        style()->drawItemText(&p, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }
};

// A total shows its whole number whatever the row's width.
void fitToText(QLineEdit *e)
{
    const QMargins m = e->textMargins();
    // The minimum is the text's advance plus the left and right text margins plus 12 px; a number
    // 60 px wide asks for at least 72 px plus margins.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(e->text()) + m.left() + m.right() + 12);
}

bool confirmed(QWidget *parent, const QString &text, const QString &title, QMessageBox::Icon icon)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    // Cancel is the default button, so pressing Enter alone never confirms.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

} // namespace

DetailPanel::DetailPanel(CalculatorPresenter &presenter, CalculatorView *view, QWidget *home,
                         std::function<void(const std::function<void()> &)> run, QWidget *window)
    : QObject(window),
      m_presenter(presenter),
      m_view(view),
      m_line(presenter, view),
      m_run(std::move(run)),
      m_window(window)
{
    setObjectName(QStringLiteral("DetailPanel"));
    buildPanel(home);
    // Buttons are looked up by tag, which relies on buildPanel having filled m_buttons first.
    for (int tag = 1; tag <= 6; ++tag) {
        QPushButton *b = m_buttons[tag - 1];
        connect(b, &QPushButton::clicked, this, [this, tag] { toolbar(tag); });
    }
    QTableWidget *grid = m_grid;
    m_menu = new QMenu(grid);
    m_menu->setObjectName(QStringLiteral("PopupMenu_StringGrid"));
    // An action with a key is also added to the grid with a WidgetWithChildrenShortcut context, so
    // the key works while the table or its children have focus but nowhere else. An action without
    // a key lives only in the menu.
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
    // Add and Modify call openDialog with a mode rather than a plain member slot, so they are
    // built here instead of through item.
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
    item("mni_Undo", QStringLiteral("撤销"), QKeySequence(Qt::CTRL | Qt::Key_Z), &DetailPanel::undo);
    item("mni_Redo", QStringLiteral("重做"), QKeySequence(Qt::CTRL | Qt::Key_Y), &DetailPanel::redo);
    m_menu->addSeparator();
    item("mni_Copy", QStringLiteral("复制"), QKeySequence::Copy, &DetailPanel::copyRows);
    m_menu->addSeparator();
    item("mni_NetworkOptions", QStringLiteral("管网设置 ..."), {}, &DetailPanel::editNetworkOptions);
    item("mni_Profile", QStringLiteral("纵断面示意 ..."), {}, &DetailPanel::showProfile);
    item("mni_ImportCoordinates", QStringLiteral("导入检查井坐标 ..."), {}, &DetailPanel::importCoordinates);
    m_menu->addSeparator();
    item("mni_ClearAllData", QStringLiteral("清空所有数据"), {}, &DetailPanel::clearAll);
    m_menu->addSeparator();
    // The action is checkable, so toggleMaximised can read from its state whether the table window
    // should open or close.
    m_maximise = item("mni_MaxXiangSuanArea", QStringLiteral("最大化计算区"), QKeySequence(Qt::Key_F11),
                      &DetailPanel::toggleMaximised);
    m_maximise->setCheckable(true);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // customContextMenuRequested reports the point in the viewport's coordinates, so the point is
    // mapped from the viewport.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint &p) { m_menu->popup(grid->viewport()->mapToGlobal(p)); });
    // A double-click edits the current row, which the click has already made current.
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { openDialog(SegmentDialogMode::Modify); });
    refresh();
}

void DetailPanel::buildPanel(QWidget *home)
{
    m_panel = new QWidget(home);
    m_panel->setObjectName(QStringLiteral("Panel_CalcDetail"));
    // The panel is laid out by hand: the event filter calls layoutPanel on each resize.
    m_panel->hide();
    m_panel->installEventFilter(this);
    for (const auto &b : kButtons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), m_panel);
        button->setObjectName(QStringLiteral("btn_XiangSuan%1").arg(b.tag));
        button->setToolTip(QString::fromUtf8(b.hint));
        button->setProperty("Tag", b.tag);
        m_buttons[b.tag - 1] = button;
    }
    // every column of the schema; the profile's shown once the sheet uses the network
    m_grid = new QTableWidget(1, kSheetColumnCount, m_panel);
    m_grid->setObjectName(QStringLiteral("SG_DetailCalc"));
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false); // the arrows move in the table; Tab goes on past it
    // Each column starts as wide as its header in the window's font plus 10 px; Material is then
    // fixed at 120 px.
    const QFontMetrics fm(m_window->font());
    const QStringList headers = sheetHeaders(true);
    for (int c = 0; c < kSheetColumnCount; ++c) {
        m_grid->setHorizontalHeaderItem(c, new QTableWidgetItem(headers[c]));
        m_grid->setColumnWidth(c, fm.horizontalAdvance(headers[c]) + 10);
        m_grid->setColumnHidden(c, sheetColumn(c).group == ColumnGroup::Profile);
    }
    m_grid->setColumnWidth(columnIndex(SheetColumn::Material), kMaterialColumnWidth);

    m_totals = new QWidget(m_panel);
    m_totals->setObjectName(QStringLiteral("SegmentTotals"));
    auto *row = new QHBoxLayout(m_totals);
    row->setContentsMargins(4, 0, 4, 0);
    // Each total is a read-only edit painted with the window colour as its base, so it reads like
    // a label while its text can still be selected.
    auto total = [this, row](const char *name, const QString &caption, const QString &unit) {
        row->addWidget(new QLabel(caption, m_totals));
        auto *e = new QLineEdit(m_totals);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Window));
        e->setPalette(pal);
        row->addWidget(e);
        row->addWidget(new QLabel(unit, m_totals));
        return e;
    };
    m_totalLength = total("edt_TotalPipeLength", QStringLiteral("管(沟)总长度："), QStringLiteral("m"));
    row->addSpacing(12);
    m_totalArea = total("edt_TotalAreaNum", QStringLiteral("区域总面积："), QStringLiteral("ha"));
    row->addSpacing(12);
    // The status label stays hidden until markCells gives it text; a stretch of 1 lets it take
    // whatever width the totals leave.
    m_status = new ElidedLabel(m_totals);
    m_status->setObjectName(QStringLiteral("SegmentStatus"));
    QPalette red = m_status->palette();
    red.setColor(QPalette::WindowText, QColor(0xc0, 0, 0));
    m_status->setPalette(red);
    m_status->hide();
    row->addWidget(m_status, 1);
}

// Returns the buttons in toolbar order, left to right, not in tag order.
QList<QWidget *> DetailPanel::buttons() const
{
    QList<QWidget *> list;
    for (const auto &b : kButtons)
        list << m_buttons[b.tag - 1];
    return list;
}

void DetailPanel::layoutPanel()
{
    const int cw = m_panel->width();
    // The six buttons share the width less 20 px. A 620 px panel gives buttons 100 px wide at x =
    // 4, 106, 208, and so on, with 2 px gaps.
    const int bw = (cw - 20) / 6;
    for (int i = 0; i < 6; ++i)
        m_buttons[kButtons[i].tag - 1]->setGeometry(4 + i * (bw + 2), 0, bw, kButtonHeight);
    const int gridTop = kButtonHeight + kSpacing;
    const int barTop = m_panel->height() - kTotalsHeight;
    // The table fills the space between the buttons and the totals bar; qMax keeps its height from
    // going negative on a short panel.
    m_grid->setGeometry(0, gridTop, cw, qMax(0, barTop - gridTop - kSpacing));
    m_totals->setGeometry(0, barTop, cw, kTotalsHeight);
}

bool DetailPanel::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_panel && e->type() == QEvent::Resize)
        layoutPanel();
    // The event is passed on, so the panel still handles its own resize.
    return QObject::eventFilter(watched, e);
}

SegmentDialog *DetailPanel::dialog() const { return m_dialog; }

// Rows are 1-based like m_line's. With no current row Qt gives -1, so this returns 0.
int DetailPanel::currentRow() const { return m_grid->currentRow() + 1; }

void DetailPanel::setCurrentRow(int row)
{
    // Rows outside 1…rowCount are ignored. The column kept is the current one, or the first when
    // there is none.
    if (row >= 1 && row <= m_grid->rowCount())
        m_grid->setCurrentCell(row - 1, std::max(0, m_grid->currentColumn()));
}

void DetailPanel::refresh()
{
    QTableWidget *grid = m_grid;
    const SegmentGrid &g = m_line.grid();
    const int current = grid->currentRow();
    // The table holds rowCount − 1 rows, and line row r sits at table row r − 1.
    grid->setRowCount(g.rowCount() - 1);
    // the profile's columns only for a sheet that uses the network, as every output shows them
    const bool network = m_line.usesNetwork();
    for (int c = 0; c < grid->columnCount(); ++c)
        if (sheetColumn(c).group == ColumnGroup::Profile)
            grid->setColumnHidden(c, !network);
    for (int r = 1; r < g.rowCount(); ++r) {
        const QStringList profile = m_line.profileRow(r);
        for (int c = 0; c < grid->columnCount(); ++c) {
            QTableWidgetItem *it = grid->item(r - 1, c);
            if (!it) {
                it = new QTableWidgetItem;
                grid->setItem(r - 1, c, it);
            }
            // Columns before kChainColumnCount come from the grid's cells and the rest from
            // profileRow. value() gives an empty text for any column the profile row lacks.
            it->setText(c < kChainColumnCount ? g.cell(r, c) : profile.value(c - kChainColumnCount));
            it->setTextAlignment(sheetColumn(c).align == ColumnAlign::Left
                                     ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                     : Qt::Alignment(Qt::AlignCenter));
        }
    }
    // The remembered row is restored only while it still exists, so not after the last row has
    // been removed.
    if (current >= 0 && current < grid->rowCount())
        grid->setCurrentCell(current, std::max(0, grid->currentColumn()));
    m_totalLength->setText(m_line.totalLengthText());
    m_totalArea->setText(m_line.totalAreaText());
    fitToText(m_totalLength);
    fitToText(m_totalArea);
    markCells();
    if (m_profileWindow && m_profileWindow->isVisible()) // a hidden one redraws when it is shown again
        m_profileWindow->refresh();
    if (m_fileCommands.tableShown)
        m_fileCommands.tableShown();
}

// Redraws the marks only when the out-of-date state differs from the one last drawn; repeated
// calls with no change do nothing.
void DetailPanel::showResultState()
{
    if (m_line.resultsOutOfDate() != m_shownOutOfDate)
        markCells();
}

void DetailPanel::markCells()
{
    const bool outOfDate = m_line.resultsOutOfDate();
    const bool current = m_line.resultsCurrent();
    const SegmentChecks &checks = m_line.checks();
    QTableWidget *grid = m_grid;
    const QBrush normal = grid->palette().brush(QPalette::Text);
    const QBrush grey = grid->palette().brush(QPalette::Disabled, QPalette::Text);
    QHash<QPair<int, int>, QStringList> marks;
    // Checks are marked only while results are current. Several checks on one cell join into one
    // tooltip, one line each.
    if (current)
        for (const SegmentCheck &c : checks)
            marks[{c.segment, c.column}] << c.text;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            QTableWidgetItem *it = grid->item(r, c);
            if (!it)
                continue;
            // Checks are looked up by their segment and column, matched against 0-based table
            // rows.
            const auto mark = marks.constFind({r, c});
            if (mark != marks.constEnd()) {
                it->setForeground(Qt::red);
                it->setBackground(QColor(255, 228, 228));
                it->setToolTip(mark->join(QLatin1Char('\n')));
            } else {
                // what the chain computes greys; the sizes stay as chosen
                it->setForeground(outOfDate && sheetColumn(c).source == ColumnSource::Result ? grey : normal);
                it->setBackground(QBrush());
                it->setToolTip(QString());
            }
        }
    // Stored so that showResultState can tell whether the greying on screen is stale.
    m_shownOutOfDate = outOfDate;
    QLabel *status = m_status;
    status->setText(m_line.statusText());
    status->setToolTip(current ? checkLines(checks).join(QLatin1Char('\n')) : QString());
    // The label hides when statusText is empty, which gives the row back to the totals.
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
        // Both calculations go through m_run, and the table is refreshed afterwards whatever the
        // outcome.
        m_run([this] { m_line.runInitial(); });
        refresh();
        break;
    case 6:
        m_run([this] { m_line.runRecalculation(); });
        refresh();
        break;
    case 5: {
        // While exportBlocker gives a reason, the export stops at a message; printing and PDF
        // export check the same way.
        const QString blocker = m_line.exportBlocker();
        if (!blocker.isEmpty()) {
            m_view->showMessage(blocker, QStringLiteral("提示"), MessageIcon::Information);
            return;
        }
        const QString path = m_fileCommands.askWorkbookPath(QDir::home().filePath(m_line.defaultWorkbookName()));
        // A path of spaces only counts as cancelled.
        if (path.trimmed().isEmpty())
            return;
        QString written;
        bool exported = false;
        // written receives the path the export reports, and that is the path opened afterwards.
        m_run([this, path, &written, &exported] { exported = m_line.exportWorkbook(path, &written); });
        if (exported && m_fileCommands.open)
            m_fileCommands.open(written);
        break;
    }
    default:
        break;
    }
}

void DetailPanel::openDialog(SegmentDialogMode mode)
{
    const int row = currentRow();
    // Modify needs a current row and at least one segment; Add and Insert open even on an empty
    // line.
    if (mode == SegmentDialogMode::Modify && (row < 1 || m_line.segments().empty()))
        return;
    // Only one segment dialog is open at a time: an open one is closed before the next is made.
    if (m_dialog)
        m_dialog->close();
    // owned by the table window while it is open, so it stays above it
    QWidget *owner = m_tableWindow ? m_tableWindow.data() : m_window;
    m_dialog = new SegmentDialog(
        m_line, m_presenter.state().pipes.items, mode, row, [this] { refresh(); }, owner);
    // An inserting dialog is centred on the window horizontally and placed just above the table,
    // no higher than y = 0.
    if (mode == SegmentDialogMode::Insert) {
        const QPoint gridTop = m_grid->mapToGlobal(QPoint(0, 0));
        const QRect frame = m_window->frameGeometry();
        m_dialog->adjustSize();
        m_dialog->move(frame.center().x() - m_dialog->width() / 2, std::max(0, gridTop.y() - m_dialog->height()));
    }
    m_dialog->show();
}

void DetailPanel::insertRow()
{
    // Inserting becomes adding whenever insertAddsAtEnd says so for the current row.
    openDialog(m_line.insertAddsAtEnd(currentRow()) ? SegmentDialogMode::Add : SegmentDialogMode::Insert);
}

void DetailPanel::deleteRow()
{
    const int row = currentRow();
    // Rows that canDelete refuses are dropped before any question is asked.
    if (!m_line.canDelete(row))
        return;
    if (!confirmed(m_window,
                   QStringLiteral("确定要删除管段“%1”吗？")
                       .arg(m_line.grid().cell(row, columnIndex(SheetColumn::Id)).trimmed()),
                   QStringLiteral("删除"), QMessageBox::Warning))
        return;
    m_line.deleteSegment(row);
    refresh();
}

void DetailPanel::moveUp()
{
    // The line returns the row the segment moved to; that row is made current only after refresh
    // has rebuilt the table.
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
        // With no keepUnsavedWork callback there is no question, and clearing goes ahead.
        if (m_fileCommands.keepUnsavedWork && !m_fileCommands.keepUnsavedWork())
            return;
    } else if (!confirmed(m_window, QStringLiteral("确定要清空所有的数据吗？"), QStringLiteral("确认"),
                          QMessageBox::Warning)) {
        return;
    }
    m_line.clearAll();
    refresh();
}

void DetailPanel::undo()
{
    if (m_line.undo())
        refresh();
}

void DetailPanel::redo()
{
    if (m_line.redo())
        refresh();
}

void DetailPanel::toggleMaximised()
{
    if (!m_maximise->isChecked()) {
        // Unchecking only closes an open table window; the exec below then returns.
        if (m_tableWindow)
            m_tableWindow->close();
        return;
    }
    // The window width is the sum of the visible columns' widths plus 4 px for each.
    int width = 0;
    for (int c = 0; c < m_grid->columnCount(); ++c)
        if (!m_grid->isColumnHidden(c))
            width += m_grid->columnWidth(c) + 4;
    auto *w = new DetailTableWindow(
        m_panel, width, [this] { layoutPanel(); }, m_window);
    m_tableWindow = w;
    // exec blocks until the table window closes, whether through F11 or otherwise. The check is
    // then cleared and the window deleted.
    w->exec();
    m_maximise->setChecked(false);
    delete w;
}

void DetailPanel::importCoordinates()
{
    if (!m_fileCommands.askCoordinatePath)
        return;
    const QString path = m_fileCommands.askCoordinatePath();
    if (path.isEmpty())
        return;
    // The table is refreshed only when the import reports success.
    if (m_line.importCoordinates(path))
        refresh();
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
    // Only digits and dots can be typed; whether the value is acceptable is judged by
    // confirmNetworkOptions on OK.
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
    // On OK the form is filled and handed to the line. A non-empty reply keeps the dialog open and
    // shows that text under the cover field for 5 s.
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
    // The table is refreshed only after an accepted dialog.
    if (dialog.exec() == QDialog::Accepted)
        refresh();
}

void DetailPanel::showProfile()
{
    // kept once made, so that it opens again at the size and place the user left it
    if (!m_profileWindow)
        m_profileWindow = new BranchProfileWindow(
            m_line, m_presenter.paths().settingsFolder.isEmpty() ? QString() : m_presenter.paths().settingsFile,
            m_window);
    // The export callback is set again on every show, so it follows any later change to
    // m_fileCommands.
    m_profileWindow->setDrawingExport(m_fileCommands.exportDrawing);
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
    // The document is built before the preview opens and painted on each paintRequested during
    // exec, so the reference captured below stays valid.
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
    // The default name is the workbook's base name with .pdf, in the home folder.
    const QString name = QFileInfo(m_line.defaultWorkbookName()).completeBaseName() + QStringLiteral(".pdf");
    const QString path = QFileDialog::getSaveFileName(m_window, QStringLiteral("导出PDF"), QDir::home().filePath(name),
                                                      fileFilter(FileKind::Pdf));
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
    // Table rows are turned into the line's 1-based rows.
    for (const QModelIndex &index : m_grid->selectionModel()->selectedIndexes())
        rows << index.row() + 1;
    auto *data = new QMimeData;
    data->setText(m_line.copyText(rows));
    data->setHtml(m_line.copyHtml(rows));
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(data);
}

/*
 * A dialog that edits one pipe material: its grid of nominal and inner diameters, its diameter
 * prefix, roughness and class. Picking a listed material, or typing its exact name, loads that
 * material's draft through load and showDraft; typing a new name clears the fields once. Every
 * grid button first commits the cell being typed in, so draft() reads what the user sees. save
 * writes that draft to the catalogue's custom pipe file for the trimmed name, adds a new name to
 * the list and runs the saved callback.
 */
#include "ui/PipeEditorWindow.h"

#include "ui/InputWidgets.h"
#include "common/CalcError.h"
#include "drainage/DitchKinds.h"
#include "drainage/PipeCatalogue.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {

namespace Geo {
constexpr int ClientWidth = 304, ClientHeight = 341;
// Fixed pixel layout: the labels sit at x 6 and the boxes at x 104, with rows 30 px apart from y
// 10.
constexpr int RowHeight = 24, LabelX = 6, LabelW = 96, BoxX = 104, BoxW = 192;
constexpr QRect MaterialLabel{LabelX, 10, LabelW, RowHeight};
constexpr QRect Material{BoxX, 10, BoxW, RowHeight};
constexpr QRect PrefixLabel{LabelX, 40, LabelW, RowHeight};
constexpr QRect Prefix{BoxX, 40, BoxW, RowHeight};
constexpr QRect ClassLabel{LabelX, 70, LabelW, RowHeight};
constexpr QRect Class{BoxX, 70, BoxW, RowHeight};
constexpr QRect RoughnessLabel{LabelX, 100, LabelW, RowHeight};
constexpr QRect Roughness{BoxX, 100, BoxW, RowHeight};
constexpr int GridTop = 134, GridHeight = 198, ColumnWidth = 104, GridRowHeight = 19;
// The grid is two 104 px columns plus 6 px of frame, 214 px wide.
constexpr QRect Grid{8, GridTop, 2 * ColumnWidth + 6, GridHeight};
constexpr int ButtonX = 230, ButtonW = 66, ButtonH = 26, ButtonPitch = 32;
// The 退出 button's bottom lines up with the grid's bottom: 134 + 198 − 26 = 306.
constexpr int CloseTop = GridTop + GridHeight - ButtonH;
} // namespace Geo

// Tags start at 1. Each button carries its tag in the "Tag" property, and the click handler
// switches on it, with the remaining tag closing the dialog.
enum Tag { Add = 1, Delete, MoveUp, MoveDown, Save, Close };

// The grid hands over the cell being typed in before it is read.
class SizeGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    void commitEditing()
    {
        // Outside EditingState there is no open editor, so the items already hold every cell's
        // text.
        if (state() != EditingState)
            return;
        if (QWidget *editor = indexWidget(currentIndex())) {
            // commitData writes the editor's text into its item, and closeEditor removes the
            // editor, so later reads of the item see the typed value.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

} // namespace

PipeEditorWindow::PipeEditorWindow(const PipeCatalogue &pipes, const QStringList &materials, int selected,
                                   std::function<void()> saved, QWidget *parent)
    : QDialog(parent, kToolWindowFlags), m_pipes(pipes), m_saved(std::move(saved))
{
    setUpToolWindow(*this, "FormPipeInfo", QStringLiteral("编辑管道参数"), {Geo::ClientWidth, Geo::ClientHeight});

    placeFieldLabel("btn_Pipe", QStringLiteral("管道材质："), Geo::MaterialLabel, this);
    m_materialBox = placeComboBox("cbb_Pipe", Geo::Material, this);
    m_materialBox->setEditable(true);
    m_materialBox->setInsertPolicy(QComboBox::NoInsert);
    m_materialBox->setCompleter(nullptr); // a new name is typed whole, not completed to a listed one

    placeFieldLabel("btn_Pre", QStringLiteral("管径符号："), Geo::PrefixLabel, this);
    m_prefixEdit = new QLineEdit(QStringLiteral("dn"), this);
    m_prefixEdit->setObjectName(QStringLiteral("edt_Pre"));
    m_prefixEdit->setGeometry(Geo::Prefix);

    placeFieldLabel("btn_PipeType", QStringLiteral("管道类别："), Geo::ClassLabel, this);
    m_classBox = placeComboBox("cbb_PipeType", Geo::Class, this);
    m_classBox->addItems(pipeClasses());

    placeFieldLabel("SpeedButton1", QStringLiteral("粗糙系数n："), Geo::RoughnessLabel, this);
    m_roughnessEdit = new QLineEdit(this);
    m_roughnessEdit->setObjectName(QStringLiteral("edt_HW"));
    m_roughnessEdit->setGeometry(Geo::Roughness);
    m_roughnessEdit->setToolTip(QStringLiteral("曼宁粗糙系数n，如塑料管0.009、铸铁管0.013"));
    // With the input method off and this pattern, only digits and dots can be typed, as in 0.013.
    // An empty box also matches.
    m_roughnessEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_roughnessEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this));

    // Created as a SizeGrid so that commitEditing can cast m_grid back to it. The grid starts with
    // no rows and two columns.
    auto *grid = new SizeGrid(0, 2, this);
    m_grid = grid;
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    m_grid->setGeometry(Geo::Grid);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("管径(mm)"), QStringLiteral("计算内径(mm)")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(Geo::GridRowHeight);
    m_grid->horizontalHeader()->setDefaultSectionSize(Geo::ColumnWidth);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Any key or click opens an editor, which is why every button commits the editor before
    // reading or moving rows.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);

    const struct {
        const char *name, *caption;
        int tag;
    } buttons[] = {{"Button2", "增加", Add},      {"Button3", "删除", Delete}, {"Button5", "上移", MoveUp},
                   {"Button4", "下移", MoveDown}, {"Button6", "保存", Save},   {"Button1", "退出", Close}};
    int top = Geo::GridTop;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QLatin1String(b.name));
        button->setProperty("Tag", b.tag);
        button->setAutoDefault(false);
        // Buttons stack from the grid's top, 32 px apart, with an extra 16 px after 下移: 增加 134, 删除
        // 166, 上移 198, 下移 230, 保存 278. 退出 ignores this stack and sits at CloseTop.
        const int y = b.tag == Close ? Geo::CloseTop : top;
        button->setGeometry(Geo::ButtonX, y, Geo::ButtonW, Geo::ButtonH);
        top += Geo::ButtonPitch + (b.tag == MoveDown ? Geo::ButtonPitch / 2 : 0);
        connect(button, &QPushButton::clicked, this, [this, tag = b.tag] {
            switch (tag) {
            case Add:
                addRow();
                break;
            case Delete:
                deleteRow();
                break;
            case MoveUp:
                moveRowUp();
                break;
            case MoveDown:
                moveRowDown();
                break;
            case Save:
                save();
                break;
            default:
                reject();
                break;
            }
        });
    }

    QStringList items = materials;
    // The selection is checked against the list as handed in, and again after toggleDitchKinds
    // shortens it. Either failure falls back to the first item.
    int index = selected >= 0 && selected < items.size() ? selected : -1;
    toggleDitchKinds(items, true);
    if (index >= items.size() || index < 0)
        index = 0;
    m_materialBox->addItems(items);
    // An empty list leaves no current item (-1), and materialPicked then loads nothing.
    m_materialBox->setCurrentIndex(items.isEmpty() ? -1 : index);
    connect(m_materialBox, &QComboBox::currentIndexChanged, this, &PipeEditorWindow::materialPicked);
    connect(m_materialBox->lineEdit(), &QLineEdit::textEdited, this, &PipeEditorWindow::nameTyped);
    // Called directly because the first selection was made before the signal was connected.
    materialPicked(m_materialBox->currentIndex());
}

void PipeEditorWindow::materialPicked(int index)
{
    if (index < 0)
        return;
    load(m_materialBox->itemText(index));
}

void PipeEditorWindow::nameTyped(const QString &text)
{
    // The match is exact and case-sensitive, so typing "PE" does not load a listed "pe".
    const int listed = m_materialBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (listed >= 0) {
        load(text);
        return;
    }
    // A new name starts from empty fields once; what the user has entered for it since stays
    // while the name is corrected.
    if (m_showsListedMaterial)
        load(QString());
}

void PipeEditorWindow::load(const QString &name)
{
    // An empty name is how nameTyped asks for blank fields. The flag records whether the fields
    // now show a listed material.
    try {
        showDraft(loadPipeMaterialDraft(m_pipes, name));
        // Set only after showDraft, so after a CalcError both the fields and the flag keep their
        // previous state.
        m_showsListedMaterial = !name.isEmpty();
    } catch (const CalcError &e) {
        showMessage(QStringLiteral("出错：") + e.message(), QStringLiteral("错误"), QMessageBox::Critical);
    }
}

void PipeEditorWindow::showDraft(const PipeMaterialDraft &d)
{
    m_prefixEdit->setText(d.prefix);
    m_roughnessEdit->setText(d.roughness);
    // A class that is not in the list selects the first class, since findText's -1 becomes 0.
    m_classBox->setCurrentIndex(std::max(0, m_classBox->findText(d.pipeClass)));
    // Resetting to 0 rows drops every old item before the new row count is set.
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(d.rows.size()));
    for (int r = 0; r < d.rows.size(); ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem(d.rows[r].nominal));
        m_grid->setItem(r, 1, new QTableWidgetItem(d.rows[r].inner));
    }
}

QString PipeEditorWindow::cellText(int row, int column) const
{
    const QTableWidgetItem *item = m_grid->item(row, column);
    // A cell without an item reads as an empty string.
    return item ? item->text() : QString();
}

void PipeEditorWindow::commitEditing() { static_cast<SizeGrid *>(m_grid)->commitEditing(); }

PipeMaterialDraft PipeEditorWindow::draft() const
{
    PipeMaterialDraft d;
    d.name = m_materialBox->currentText();
    d.prefix = m_prefixEdit->text();
    d.roughness = m_roughnessEdit->text();
    d.pipeClass = m_classBox->currentText();
    // Every row is taken in grid order, including blank ones.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        d.rows.append({cellText(r, 0), cellText(r, 1)});
    return d;
}

void PipeEditorWindow::addRow()
{
    commitEditing();
    const int row = m_grid->rowCount();
    // The new row goes at the end with empty items, so cellText and exchangeRows find items there.
    // The cursor then moves to its first cell.
    m_grid->insertRow(row);
    m_grid->setItem(row, 0, new QTableWidgetItem);
    m_grid->setItem(row, 1, new QTableWidgetItem);
    m_grid->setCurrentCell(row, 0);
}

void PipeEditorWindow::deleteRow()
{
    commitEditing();
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_grid->rowCount())
        return;
    // The question shows both diameters of the row. confirm makes Cancel the default button, so
    // pressing Enter keeps the row.
    const QString question =
        QStringLiteral("确定删除[直径-%1 计算内径-%2]吗？").arg(cellText(row, 0), cellText(row, 1));
    if (confirm(question, QStringLiteral("确认")))
        m_grid->removeRow(row);
}

void PipeEditorWindow::exchangeRows(int a, int b)
{
    for (int c = 0; c < 2; ++c) {
        // takeItem detaches both items without deleting them, so setItem can place each one in the
        // other row. The row count does not change.
        QTableWidgetItem *first = m_grid->takeItem(a, c);
        QTableWidgetItem *second = m_grid->takeItem(b, c);
        m_grid->setItem(a, c, second);
        m_grid->setItem(b, c, first);
    }
}

void PipeEditorWindow::moveRowUp()
{
    commitEditing();
    const int row = m_grid->currentRow();
    if (row < 1)
        return;
    exchangeRows(row, row - 1);
    // The cursor follows the moved row and keeps its column, or uses column 0 when no column is
    // current.
    m_grid->setCurrentCell(row - 1, std::max(0, m_grid->currentColumn()));
}

void PipeEditorWindow::moveRowDown()
{
    commitEditing();
    const int row = m_grid->currentRow();
    // Neither the last row nor a missing current row can move down.
    if (row < 0 || row + 1 >= m_grid->rowCount())
        return;
    exchangeRows(row, row + 1);
    m_grid->setCurrentCell(row + 1, std::max(0, m_grid->currentColumn()));
}

void PipeEditorWindow::save()
{
    commitEditing();
    const PipeMaterialDraft d = draft();
    // The target file is chosen for the trimmed name.
    const QString file = m_pipes.customPipeFileFor(d.name.trimmed());
    try {
        savePipeMaterialDraft(file, d);
    } catch (const CalcError &e) {
        showMessage(QStringLiteral("出错：") + e.message(), QStringLiteral("错误"), QMessageBox::Critical);
        // A failed write returns before the list, the flag or the callback change, so m_saved runs
        // only after a save that wrote the file.
        return;
    }
    const QString name = d.name.trimmed();
    if (m_materialBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        // Signals are blocked while the new name is added and selected, so materialPicked does not
        // reload it over the fields just saved.
        const QSignalBlocker block(m_materialBox);
        m_materialBox->addItem(name);
        m_materialBox->setCurrentIndex(m_materialBox->count() - 1);
    }
    // The fields now count as a listed material, so typing another new name clears them once more.
    m_showsListedMaterial = true;
    if (m_saved)
        m_saved();
    showMessage(QStringLiteral("保存成功：%1").arg(QDir::toNativeSeparators(file)), QStringLiteral("确认"),
                QMessageBox::Information);
}

void PipeEditorWindow::showMessage(const QString &text, const QString &caption, QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
    box.exec();
}

bool PipeEditorWindow::confirm(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Cancel);
    // Only the Ok button returns true; Cancel does not.
    return box.exec() == QMessageBox::Ok;
}

/*
 * Runs a dialog that loads a formula table, checks it and previews it before saving. Pasted
 * clipboard text or an opened file's text goes through the check function passed to the
 * constructor, and the resulting FormulaTable is stored in m_table. showTable then rebuilds the
 * grid, the summary line and the state of 保存 from m_table alone. 保存 only accepts the dialog, so
 * after acceptance the caller reads the rows with goodFormulas(). When a file cannot be read, the
 * table is replaced by an empty one that carries only the file's problem text.
 */
#include "ui/FormulaImportWindow.h"

#include "ui/TableFile.h"

#include "common/NumberText.h"
#include "common/Units.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The text colour for every cell of a row that failed its check, so bad rows stand out in red.
const QColor kBadRow(0xc0, 0x00, 0x00);
}

// m_check is called again on each paste and each opened file, and it always replaces the whole
// table.
FormulaImportWindow::FormulaImportWindow(std::function<FormulaTable(const QString &)> check, QWidget *parent)
    : QDialog(parent), m_check(std::move(check))
{
    setObjectName(QStringLiteral("FormulaImportWindow"));
    setWindowTitle(QStringLiteral("导入公式表"));
    resize(1100, 560);
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(
        QStringLiteral(
            "从 Excel、WPS 或 LibreOffice 复制整张表后点“粘贴”，或打开 CSV 文件（UTF-8 或 GBK）。第 1 行为表头，"
            "列的次序不限：省、市、标题、单位、A1、C、b、n，可另有 条件、出处；单位为 L/(s·hm²) 或 mm/min；"
            "每行一个公式 A1(1+C·lgP)/(t+b)^n。"),
        this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lbl_ImportSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("tbl_Import"));
    // The grid is a preview only, since goodFormulas() reads m_table and not the cells, so any
    // edits there would have no effect.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);

    auto *bar = new QHBoxLayout;
    // Adds buttons to the bar in call order, so 粘贴 and 打开文件 sit left of the stretch and 保存 and 取消
    // sit right of it. With autoDefault off, no button becomes the default just by taking focus.
    const auto button = [this, bar](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    QPushButton *pasteButton = button(QStringLiteral("粘贴"), "btn_Paste");
    QPushButton *openButton = button(QStringLiteral("打开文件"), "btn_OpenFile");
    bar->addStretch();
    m_saveButton = button(QStringLiteral("保存"), "btn_Save");
    QPushButton *cancelButton = button(QStringLiteral("取消"), "btn_Cancel");
    layout->addLayout(bar);
    connect(pasteButton, &QPushButton::clicked, this, &FormulaImportWindow::paste);
    connect(openButton, &QPushButton::clicked, this, &FormulaImportWindow::openFile);
    // 保存 saves nothing itself; it closes the dialog as accepted, and the caller collects
    // goodFormulas().
    connect(m_saveButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // This must run after m_saveButton is created, because showTable uses it. With the empty
    // m_table it gives an empty grid, a disabled 保存 and the "还没有公式表" summary.
    showTable();
}

void FormulaImportWindow::setTableText(const QString &text)
{
    // Nothing from an earlier paste or file survives; the table is whatever m_check returns for
    // this text.
    m_table = m_check(text);
    showTable();
}

// The fields of the rows that pass their check, in table order; the list is empty when no row
// passes.
QList<CustomFormulaFields> FormulaImportWindow::goodFormulas() const
{
    QList<CustomFormulaFields> good;
    for (const FormulaTableRow &row : m_table.rows)
        if (row.isGood())
            good << row.fields;
    return good;
}

void FormulaImportWindow::paste() { setTableText(QApplication::clipboard()->text()); }

void FormulaImportWindow::openFile()
{
    // An empty path leaves the current table and grid as they were.
    const OpenedTable opened = openTableFile(this, QStringLiteral("公式表"));
    if (opened.path.isEmpty())
        return;
    if (opened.problem.isEmpty()) {
        setTableText(opened.text);
        return;
    }
    // Clearing the rows as well means that 保存 gets disabled and only the red problem text is
    // shown.
    m_table = {};
    m_table.problem = opened.problem;
    showTable();
}

void FormulaImportWindow::showTable()
{
    const QStringList header{QStringLiteral("行"),   QStringLiteral("省"),   QStringLiteral("市"),
                             QStringLiteral("标题"), QStringLiteral("单位"), QStringLiteral("A1"),
                             QStringLiteral("C"),    QStringLiteral("b"),    QStringLiteral("n"),
                             QStringLiteral("条件"), QStringLiteral("出处"), QStringLiteral("q(5,10)\nL/(s·hm²)"),
                             QStringLiteral("检查")};
    // clear() also removes the header labels, so they are set again on every rebuild.
    m_grid->clear();
    m_grid->setColumnCount(int(header.size()));
    m_grid->setHorizontalHeaderLabels(header);
    m_grid->setRowCount(int(m_table.rows.size()));
    int good = 0;
    for (int r = 0; r < m_table.rows.size(); ++r) {
        const FormulaTableRow &row = m_table.rows[r];
        const CustomFormulaFields &f = row.fields;
        good += row.isGood() ? 1 : 0;
        // The unit shown follows the formula's type: unit field 2 means mm/min, and any other
        // value means the report's intensity unit.
        const QString unit = formulaUnitField(f.type) == 2 ? QStringLiteral("mm/min") : ReportUnit::intensity();
        // For example, a row rejected with column "n" and reason R shows "“n”列：R". A reason with
        // no column is shown alone.
        const QString check = row.isGood()           ? QStringLiteral("可保存")
                              : row.column.isEmpty() ? row.reason
                                                     : QStringLiteral("“%1”列：%2").arg(row.column, row.reason);
        // The unit cell is left blank when the row was rejected for its 单位 column, so a unit
        // derived from a bad value is not shown. The q column stays blank when the row has no
        // sample intensity.
        const QStringList cells{QString::number(row.line),
                                f.province,
                                f.city,
                                f.title,
                                row.isGood() || row.column != QLatin1String("单位") ? unit : QString(),
                                f.a1,
                                f.c,
                                f.b,
                                f.n,
                                f.condition,
                                f.source,
                                row.sampleIntensity ? formatFixedDecimals(*row.sampleIntensity, 2) : QString(),
                                check};
        // Each row builds fresh items, and the grid takes ownership of every item set into it.
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (!row.isGood())
                item->setForeground(kBadRow);
            // Right-aligns the numeric columns: the row number (0), A1, C, b and n (5–8), and
            // q(5,10) (11).
            if (c == 0 || (c >= 5 && c <= 8) || c == 11)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    }
    m_grid->resizeColumnsToContents();
    // 保存 is enabled only when at least one row passes, so accepting always hands over one or more
    // formulas.
    m_saveButton->setEnabled(good > 0);
    // A file or table problem takes precedence over the row counts. It is HTML-escaped because the
    // label shows it as rich text inside the red span.
    if (!m_table.problem.isEmpty())
        m_summary->setText(
            QStringLiteral("<span style=\"color:#c00000\">%1</span>").arg(m_table.problem.toHtmlEscaped()));
    else if (m_table.rows.isEmpty())
        m_summary->setText(QStringLiteral("还没有公式表"));
    else
        m_summary->setText(QStringLiteral("共 %1 行：%2 行可保存，%3 行有误（不保存）")
                               .arg(m_table.rows.size())
                               .arg(good)
                               .arg(m_table.rows.size() - good));
}

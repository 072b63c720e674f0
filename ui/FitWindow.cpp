/*
 * A tool window that takes a rainfall intensity table, either pasted into the text box or read
 * from a CSV file, and fits a storm intensity formula to it. The table is parsed into m_grid and
 * fitted into m_result, which showResult turns into a summary and a side-by-side table. m_grid and
 * m_result are shared state: fit() sets both, any edit of the box clears both, and a unit change
 * refits only while a grid exists. The whole-table fit can be saved as a custom formula through
 * the Saver callback, after asking for a province and city.
 */
#include "ui/FitWindow.h"

#include "ui/TableFile.h"

#include "common/NumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

FitWindow::FitWindow(QWidget *parent) : ToolWindow(parent)
{
    setObjectName(QStringLiteral("FitWindow"));
    setWindowTitle(QStringLiteral("暴雨强度公式拟合"));
    resize(1000, 680);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_openButton = new QPushButton(QStringLiteral("打开CSV…"), this);
    m_openButton->setObjectName(QStringLiteral("btn_OpenTable"));
    bar->addWidget(m_openButton);
    bar->addWidget(new QLabel(QStringLiteral("强度单位："), this));
    m_unitBox = new QComboBox(this);
    m_unitBox->setObjectName(QStringLiteral("cbb_FitUnit"));
    m_unitBox->addItems({QStringLiteral("L/(s·hm²)"), QStringLiteral("mm/min")});
    bar->addWidget(m_unitBox);
    m_singlePeriod = new QCheckBox(QStringLiteral("每个重现期分别拟合 A/(t+b)^n"), this);
    m_singlePeriod->setObjectName(QStringLiteral("chk_SinglePeriod"));
    bar->addWidget(m_singlePeriod);
    m_fitButton = new QPushButton(QStringLiteral("拟合"), this);
    m_fitButton->setObjectName(QStringLiteral("btn_Fit"));
    bar->addWidget(m_fitButton);
    m_saveButton = new QPushButton(QStringLiteral("保存为自定义公式"), this);
    m_saveButton->setObjectName(QStringLiteral("btn_SaveFormula"));
    // Stays disabled until showResult finds both a whole-table fit and a parsed grid.
    m_saveButton->setEnabled(false);
    bar->addWidget(m_saveButton);
    bar->addStretch();
    layout->addLayout(bar);
    m_saveStatus = new QLabel(this);
    m_saveStatus->setObjectName(QStringLiteral("lbl_SaveStatus"));
    m_saveStatus->setWordWrap(true);
    m_saveStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_saveStatus);

    auto *split = new QSplitter(Qt::Vertical, this);
    m_input = new QPlainTextEdit(split);
    m_input->setObjectName(QStringLiteral("edt_Table"));
    m_input->setPlaceholderText(
        QStringLiteral("从 Excel、WPS 或 LibreOffice 复制整张表粘贴到这里，或打开 CSV 文件：\n"
                       "第 1 行为一个标签格和各重现期（年），其后每行为降雨历时（分钟）和各重现期的强度，例如\n"
                       "t(min)\t2\t5\t10\n5\t2.54\t3.12\t3.55\n10\t2.02\t2.49\t2.83\n…"));
    m_summary = new QLabel(split);
    m_summary->setObjectName(QStringLiteral("lbl_FitSummary"));
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setWordWrap(true);
    m_summary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_table = new QTableWidget(split);
    m_table->setObjectName(QStringLiteral("tbl_Fit"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    split->addWidget(m_input);
    split->addWidget(m_summary);
    split->addWidget(m_table);
    // The summary keeps the default stretch of 0, so extra height is shared between the input box
    // and the table in the ratio 2:3.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(2, 3);
    layout->addWidget(split, 1);

    connect(m_openButton, &QPushButton::clicked, this, &FitWindow::openFile);
    connect(m_fitButton, &QPushButton::clicked, this, &FitWindow::fit);
    connect(m_saveButton, &QPushButton::clicked, this, &FitWindow::askPlaceAndSave);
    // The fit shown, and the one saved, belong to the table and the unit on screen: an edited table
    // is another table (its name no longer says where it came from), another unit is fitted anew.
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        // Setting the text from a file also lands here, which is why openFile sets the file name
        // only after setTableText.
        m_tableName = QStringLiteral("粘贴的强度表");
        // The widgets are redrawn only when a grid, a fit or a reason is on screen, so typing into
        // an already empty result does no work on every keystroke.
        if (m_grid || m_result.fitted() || !m_result.problem.isEmpty()) {
            m_grid.reset();
            m_result = {};
            showResult();
        }
    });
    // Without a grid there is nothing to refit, so a failed parse keeps its reason shown when the
    // unit changes.
    connect(m_unitBox, &QComboBox::currentIndexChanged, this, [this] {
        if (m_grid)
            fit();
    });
}

void FitWindow::setTableText(const QString &text) { m_input->setPlainText(text); }

void FitWindow::askPlaceAndSave()
{
    QDialog ask(this);
    ask.setObjectName(QStringLiteral("FitPlaceDialog"));
    ask.setWindowTitle(QStringLiteral("保存为自定义公式"));
    auto *form = new QFormLayout(&ask);
    auto *province = new QLineEdit(&ask);
    auto *city = new QLineEdit(&ask);
    form->addRow(QStringLiteral("省/直辖市："), province);
    form->addRow(QStringLiteral("市/地："), city);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    // Cancelling leaves the save status as it was.
    if (ask.exec() == QDialog::Accepted)
        saveAsCustomFormula(province->text(), city->text());
}

bool FitWindow::saveAsCustomFormula(const QString &province, const QString &city)
{
    QString message;
    bool saved = false;
    // The button can be pressed only with a general fit and a grid, but the public method can also
    // be called directly, and an unset saver is refused here too.
    if (!m_result.general || !m_grid || !m_saver) {
        message = QStringLiteral("没有整表拟合的公式可以保存");
    } else if (province.trimmed().isEmpty() || city.trimmed().isEmpty()) {
        message = QStringLiteral("请填写省/直辖市与市/地");
    } else if (const QString problem = fieldTextProblem(province) + fieldTextProblem(city); !problem.isEmpty()) {
        message = QStringLiteral("省、市名称%1").arg(problem);
    } else {
        CustomFormulaFields formula =
            fittedFormulaFields(m_result, *m_grid, m_unitBox->currentIndex() == 1, m_tableName);
        formula.province = province.trimmed();
        formula.city = city.trimmed();
        // The saver writes its message on success as well as on failure, and that message is shown
        // either way.
        saved = m_saver(formula, message);
    }
    // The message is HTML-escaped before display, and a failure is wrapped in red.
    m_saveStatus->setText(saved
                              ? message.toHtmlEscaped()
                              : QStringLiteral("<span style=\"color:#c00000\">%1</span>").arg(message.toHtmlEscaped()));
    return saved;
}

void FitWindow::openFile()
{
    const OpenedTable opened = openTableFile(this, QStringLiteral("强度表"));
    // An empty path means no file was chosen, so the current table and fit stay as they are.
    if (opened.path.isEmpty())
        return;
    if (!opened.problem.isEmpty()) {
        // A file that cannot be read clears the fit and shows only the reason; m_grid is kept, so
        // a later unit change refits the text still in the box.
        m_result = {};
        m_result.problem = opened.problem;
        showResult();
        return;
    }
    setTableText(opened.text);
    // This must follow setTableText, whose textChanged handler resets the name to the pasted-table
    // label.
    m_tableName = QFileInfo(opened.path).fileName();
    fit();
}

bool FitWindow::fit()
{
    m_result = {};
    QString problem;
    // On failure the parser leaves m_grid empty and fills problem, which becomes the reason shown.
    m_grid = parseIntensityGrid(m_input->toPlainText(), problem);
    if (!m_grid)
        m_result.problem = problem;
    else
        m_result =
            fitIntensityGrid(*m_grid, m_unitBox->currentIndex() == 1 ? 1 : 60.0 / 10000, m_singlePeriod->isChecked());
    showResult();
    // This can be false even with a parsed grid, when the fit itself reports a problem.
    return m_result.fitted();
}

void FitWindow::showResult()
{
    m_saveButton->setEnabled(m_result.general.has_value() && m_grid.has_value());
    m_saveStatus->clear();
    // Clearing the items and zeroing both counts leaves a failed fit with an empty table rather
    // than the previous one.
    m_table->clear();
    m_table->setRowCount(0);
    m_table->setColumnCount(0);
    // After a reset with no reason, the red span is empty, so the summary appears blank.
    if (!m_result.fitted() || !m_grid) {
        m_summary->setText(
            QStringLiteral("<span style=\"color:#c00000\">%1</span>").arg(m_result.problem.toHtmlEscaped()));
        return;
    }
    const bool perMinute = m_unitBox->currentIndex() == 1;
    m_summary->setText(fitDescription(m_result, *m_grid, perMinute).join(QLatin1Char('\n')));

    // each return period's tabulated value beside the fitted one
    const IntensityGrid &grid = *m_grid;
    QStringList header{QStringLiteral("t(min)")};
    // Column 0 holds the duration, followed by two columns per return period. With periods 2 and 5
    // the headers are t(min), P=2 表列, P=2 拟合, P=5 表列, P=5 拟合.
    for (double p : grid.returnPeriods)
        header << QStringLiteral("P=%1\n表列").arg(formatG(p)) << QStringLiteral("P=%1\n拟合").arg(formatG(p));
    m_table->setColumnCount(int(header.size()));
    m_table->setHorizontalHeaderLabels(header);
    m_table->setRowCount(int(grid.durations.size()));
    const auto put = [this](int row, int column, const QString &text, bool fitted) {
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (fitted)
            item->setForeground(QColor(0x1f, 0x4e, 0x9a));
        m_table->setItem(row, column, item);
    };
    for (int i = 0; i < grid.durations.size(); ++i) {
        put(i, 0, formatG(grid.durations[i]), false);
        for (int j = 0; j < grid.returnPeriods.size(); ++j) {
            // The values are indexed [duration][period]. Period j's tabulated value goes in column
            // 1+2j and its fitted value in column 2+2j.
            put(i, 1 + 2 * j, formatG(grid.values[size_t(i)][size_t(j)]), false);
            // Fitted values are shown with three decimals and in blue, so they stand apart from
            // the tabulated ones.
            put(i, 2 + 2 * j, formatFixedDecimals(m_result.valueAt(grid, i, j), 3), true);
        }
    }
    m_table->resizeColumnsToContents();
}

/*
 * Builds a design-storm hyetograph from the inputs in the top bar and shows it three ways: a
 * description label, a stepped intensity chart and a per-step table. build reads the boxes,
 * selects the city in the session and calls designStorm. The resulting StormOutcome is kept in
 * m_outcome, and showOutcome redraws everything from it. Both save buttons write that same outcome
 * through save, which reports a failed write in a message box. showSelection is the entry point
 * from outside: it stores the city, takes the P when the selection has one, and rebuilds.
 */
#include "ui/StormWindow.h"
#include "ui/FileFilters.h"

#include "common/CalcError.h"
#include "common/NumberText.h"
#include "common/TextFiles.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

StormWindow::StormWindow(const QString &programFolder, QWidget *parent) : ToolWindow(parent), m_session(programFolder)
{
    setObjectName(QStringLiteral("StormWindow"));
    resize(980, 680);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // Adds a caption label and then its input to the top bar, so the bar reads left to right in
    // the order the fields are created.
    const auto field = [this, bar](const QString &caption, QWidget *box) {
        bar->addWidget(new QLabel(caption, this));
        bar->addWidget(box);
    };
    m_returnPeriodBox = new QLineEdit(QStringLiteral("5"), this);
    m_returnPeriodBox->setObjectName(QStringLiteral("edt_StormP"));
    m_returnPeriodBox->setMaximumWidth(70);
    field(QStringLiteral("重现期 P(年)："), m_returnPeriodBox);
    m_durationBox = new QSpinBox(this);
    m_durationBox->setObjectName(QStringLiteral("spn_Duration"));
    // Both minute boxes accept 1 to 10080 min, which is one week, and start at a
    // default-constructed StormShape's values.
    m_durationBox->setRange(1, 7 * 24 * 60);
    m_durationBox->setValue(StormShape{}.duration);
    field(QStringLiteral("降雨历时(min)："), m_durationBox);
    m_stepBox = new QSpinBox(this);
    m_stepBox->setObjectName(QStringLiteral("spn_Step"));
    m_stepBox->setRange(1, 7 * 24 * 60);
    m_stepBox->setValue(StormShape{}.step);
    field(QStringLiteral("时段(min)："), m_stepBox);
    m_peakRatioBox = new QLineEdit(generalNumberText(StormShape{}.peakRatio), this);
    m_peakRatioBox->setObjectName(QStringLiteral("edt_PeakRatio"));
    m_peakRatioBox->setMaximumWidth(70);
    m_peakRatioBox->setToolTip(QStringLiteral("雨峰位置系数 r：雨峰前的历时占总历时的比例，大于 0 且小于 1"));
    field(QStringLiteral("雨峰位置系数 r："), m_peakRatioBox);
    m_buildButton = new QPushButton(QStringLiteral("生成"), this);
    m_buildButton->setObjectName(QStringLiteral("btn_BuildStorm"));
    m_buildButton->setDefault(true);
    bar->addWidget(m_buildButton);
    bar->addStretch();
    m_csvButton = new QPushButton(QStringLiteral("保存CSV…"), this);
    m_csvButton->setObjectName(QStringLiteral("btn_SaveCsv"));
    bar->addWidget(m_csvButton);
    m_swmmButton = new QPushButton(QStringLiteral("保存SWMM雨量…"), this);
    m_swmmButton->setObjectName(QStringLiteral("btn_SaveSwmm"));
    m_swmmButton->setToolTip(QStringLiteral("EPA SWMM 5 输入文件的 [RAINGAGES] 与 [TIMESERIES] 段"));
    bar->addWidget(m_swmmButton);
    layout->addLayout(bar);

    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("lbl_StormDescription"));
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_description->setWordWrap(true);
    layout->addWidget(m_description);

    auto *split = new QSplitter(Qt::Horizontal, this);
    m_view = new QChartView(new QChart, split);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_table = new QTableWidget(0, 6, split);
    m_table->setObjectName(QStringLiteral("tbl_Storm"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("开始\n(min)"), QStringLiteral("结束\n(min)"),
                                        QStringLiteral("强度\n(mm/min)"), QStringLiteral("强度\n(mm/h)"),
                                        QStringLiteral("时段雨量\n(mm)"), QStringLiteral("累计雨量\n(mm)")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    split->addWidget(m_view);
    split->addWidget(m_table);
    // the chart takes what the table's columns leave
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    layout->addWidget(split, 1);

    connect(m_buildButton, &QPushButton::clicked, this, &StormWindow::build);
    // Only these two line edits rebuild on Enter; a changed duration or step takes effect at the
    // next build.
    for (QLineEdit *box : {m_returnPeriodBox, m_peakRatioBox})
        connect(box, &QLineEdit::returnPressed, this, &StormWindow::build);
    // Asks for a target path and calls the given writer member on it. A cancelled dialog gives an
    // empty path, so nothing is written. save reports any failure itself, so the result is ignored
    // here.
    const auto chooseAndSave = [this](const QString &title, const QString &name, const QString &filter,
                                      bool (StormWindow::*write)(const QString &)) {
        const QString path = QFileDialog::getSaveFileName(this, title, name, filter);
        if (!path.isEmpty())
            (this->*write)(path);
    };
    connect(m_csvButton, &QPushButton::clicked, this, [this, chooseAndSave] {
        // The suggested name carries the selected province and city; for example, 广东-广州 proposes
        // 广东-广州设计暴雨雨型.csv.
        chooseAndSave(QStringLiteral("保存雨型表"),
                      QStringLiteral("%1-%2设计暴雨雨型.csv").arg(m_selection.province, m_selection.city),
                      fileFilter(FileKind::StormTable), &StormWindow::saveCsv);
    });
    connect(m_swmmButton, &QPushButton::clicked, this, [this, chooseAndSave] {
        chooseAndSave(QStringLiteral("保存SWMM雨量"), QStringLiteral("storm.inp"), fileFilter(FileKind::StormSwmm),
                      &StormWindow::saveSwmm);
    });
}

StormWindow::~StormWindow() = default;

QChart *StormWindow::chart() const { return m_view->chart(); }

void StormWindow::showSelection(const CurveSelection &selection)
{
    m_selection = selection;
    // P is overwritten only when the selection carries one; otherwise the user's current entry is
    // kept and used by the build below.
    if (selection.returnPeriod)
        m_returnPeriodBox->setText(generalNumberText(*selection.returnPeriod));
    setWindowTitle(QStringLiteral("设计暴雨雨型 - %1-%2").arg(selection.province, selection.city));
    build();
}

bool StormWindow::build()
{
    // Clearing the outcome first means any early failure leaves no storm behind, so the save
    // buttons are disabled and saveCsv/saveSwmm refuse.
    m_outcome = {};
    StormShape shape;
    shape.duration = m_durationBox->value();
    shape.step = m_stepBox->value();
    // The checks run in this order and only the first failure is reported: the P text, then the r
    // text, then whether the session knows the selected city. designStorm runs only when all three
    // pass, and its outcome replaces m_outcome whole.
    if (!parseNumber(m_returnPeriodBox->text(), m_returnPeriod))
        m_outcome.problem = QStringLiteral("重现期 P 应为数值");
    else if (!parseNumber(m_peakRatioBox->text(), shape.peakRatio))
        m_outcome.problem = QStringLiteral("雨峰位置系数 r 应为数值，如 0.4");
    else if (!m_session.select(m_selection))
        m_outcome.problem = QStringLiteral("公式目录中没有 %1-%2").arg(m_selection.province, m_selection.city);
    else
        m_outcome = designStorm(m_session.calculating(), m_returnPeriod, shape);
    showOutcome();
    // Returns true exactly when a storm is held, which is also what enables saving.
    return m_outcome.storm.has_value();
}

void StormWindow::showOutcome()
{
    const bool built = m_outcome.storm.has_value();
    m_csvButton->setEnabled(built);
    m_swmmButton->setEnabled(built);
    // Each line is HTML-escaped and ended with <br> because the label is given rich text.
    QStringList lines = built ? stormDescription(m_outcome, m_returnPeriod) : QStringList{m_outcome.problem};
    QString html;
    for (const QString &line : std::as_const(lines))
        html += line.toHtmlEscaped() + QStringLiteral("<br>");
    // a storm outside the formula's range is built, as the main window calculates, and says so
    for (const QString &warning : std::as_const(m_outcome.warnings))
        html += QStringLiteral("<span style=\"color:#c00000\">%1</span><br>").arg(warning.toHtmlEscaped());
    // Without a storm the label shows only the problem in red, dropping the plain line and any
    // warnings gathered above.
    if (!built)
        html = QStringLiteral("<span style=\"color:#c00000\">%1</span>").arg(m_outcome.problem.toHtmlEscaped());
    m_description->setText(html);

    // A fresh chart replaces the old one on every call. The new chart is installed before the
    // previous one is deleted, so the view never holds a freed chart. The delete is needed because
    // QChartView releases ownership of a chart it replaces.
    auto *chart = new QChart;
    QChart *previous = m_view->chart();
    m_view->setChart(chart);
    delete previous;
    chart->setTitle(QStringLiteral("%1-%2 设计暴雨雨型（芝加哥法）").arg(m_selection.province, m_selection.city));
    // The table is emptied and the chart keeps only its title before the early return, so a failed
    // build shows no leftover storm.
    m_table->setRowCount(0);
    if (!built)
        return;
    const Hyetograph &storm = *m_outcome.storm;

    // each step a bar: a step line and the area under it
    auto *top = new QLineSeries, *bottom = new QLineSeries;
    double high = 0;
    // Two points per step at one height draw a flat top; for example, a step from 5 to 10 min at
    // 48 mm/h adds (5,48) and (10,48), and neighbouring steps join with vertical edges. high
    // tracks the peak for the y range.
    for (const StormStep &s : storm.steps) {
        top->append(s.start, s.mmPerHour());
        top->append(s.end, s.mmPerHour());
        high = std::max(high, s.mmPerHour());
    }
    // The lower boundary is the time axis from 0 to the full duration, so the fill covers
    // everything under the step line.
    bottom->append(0, 0);
    bottom->append(storm.shape.duration, 0);
    auto *bars = new QAreaSeries(top, bottom);
    bars->setName(QStringLiteral("强度 (mm/h)"));
    bars->setColor(QColor(0x1f, 0x77, 0xb4));
    bars->setBorderColor(QColor(0x10, 0x40, 0x70));
    chart->addSeries(bars);
    chart->legend()->hide();
    auto *x = new QValueAxis, *y = new QValueAxis;
    x->setRange(0, storm.shape.duration);
    x->setLabelFormat(QStringLiteral("%g"));
    x->setTitleText(QStringLiteral("时间 (min)"));
    // 8% headroom keeps the peak off the frame; a 120 mm/h peak gives 129.6, which
    // applyNiceNumbers then widens to round tick values.
    y->setRange(0, high * 1.08);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%g"));
    y->setTitleText(QStringLiteral("降雨强度 i (mm/h)"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(x);
    bars->attachAxis(y);

    const QStringList rows = hyetographTable(storm, QLatin1Char('\t'), QStringLiteral("\n")).split(QLatin1Char('\n'));
    m_table->setRowCount(int(storm.steps.size()));
    for (int r = 0; r < int(storm.steps.size()); ++r) {
        const QStringList cells = rows.value(r + 1).split(QLatin1Char('\t'));
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, c, item);
        }
    }
    // Fixing the table at its columns' width plus a vertical scroll bar and both frame edges keeps
    // every column visible. With stretch factor 0 on the table, the splitter gives all remaining
    // width to the chart.
    m_table->setFixedWidth(m_table->horizontalHeader()->length() + m_table->verticalScrollBar()->sizeHint().width() +
                           2 * m_table->frameWidth());
}

bool StormWindow::save(const QString &path, const QByteArray &bytes)
{
    // writeFileAtomically signals failure with CalcError; it is caught here so callers see only
    // false, after the user has seen the path and the message.
    try {
        writeFileAtomically(path, bytes);
        return true;
    } catch (const CalcError &e) {
        QMessageBox::critical(this, QStringLiteral("错误"),
                              QStringLiteral("无法保存文件 %1：%2").arg(path, e.message()));
        return false;
    }
}

bool StormWindow::saveCsv(const QString &path)
{
    // Without a built storm nothing is written and false is returned with no message. The button
    // is disabled in that state, so this guard matters for direct calls.
    if (!m_outcome.storm)
        return false;
    return save(path, stormCsvFile(*m_outcome.storm));
}

bool StormWindow::saveSwmm(const QString &path)
{
    // Same guard as saveCsv; only the file content differs.
    if (!m_outcome.storm)
        return false;
    return save(path, stormSwmmFile(*m_outcome.storm));
}

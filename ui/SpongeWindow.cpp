/*
 * Builds the sponge-city window: five tabs (site runoff coefficient, design rainfall, and three
 * volume kinds) above a red problem line and a read-only report pane. Each action hands the
 * relevant texts to the presenter, calls one presenter method, and passes its success to
 * showOutcome, which redraws the table, volume edits, curve, report and message from the
 * presenter's state. The report pane, printing and PDF export all use state().reports at the
 * current tab's index. Receivers set from outside let the window send ψm to the main window or to
 * a chosen segment of the detailed sheet; their buttons stay hidden until those receivers are set.
 */
#include "ui/SpongeWindow.h"

#include "print/ReportDocument.h"
#include "presenter/CalculatorPresenter.h"
#include "sponge/SpongeReports.h"
#include "font/ReportFont.h"
#include "ui/InputWidgets.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScatterSeries>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

// Column indices of the site table. ColumnCount comes last, so it equals the number of columns (5)
// and sizes the cell array in showSite.
enum SiteTableColumn { NameColumn, VolumeColumn, FlowColumn, AreaColumn, SourceColumn, ColumnCount };

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Fixed 90 px width, so the short number boxes line up in the forms.
NumberEdit *numberBox(const QString &name, QWidget *parent)
{
    auto *e = new NumberEdit(parent);
    e->setObjectName(name);
    e->setFixedWidth(90);
    return e;
}

QString volumeTabTitle(VolumeKind kind)
{
    switch (kind) {
    case VolumeKind::Capture:
        return QStringLiteral("容积法");
    case VolumeKind::StorageTank:
        return QStringLiteral("调蓄池");
    case VolumeKind::RunoffControl:
        return QStringLiteral("径流控制容积");
    }
    // Only reached for a value outside the three listed kinds.
    return {};
}

const char *volumeTabName(VolumeKind kind)
{
    switch (kind) {
    case VolumeKind::Capture:
        return "tab_CaptureVolume";
    case VolumeKind::StorageTank:
        return "tab_StorageTank";
    case VolumeKind::RunoffControl:
        return "tab_RunoffControl";
    }
    return "";
}

} // namespace

// The presenter measures report text through this function. The static ReportWidths is created on
// its first call and shared by every later call.
SpongeWindow::SpongeWindow(const QString &programFolder, const QString &userDataFolder, QWidget *parent)
    : ToolWindow(parent), m_presenter([](const QString &text) {
          static ReportWidths widths;
          return widths.width(text);
      })
{
    setObjectName(QStringLiteral("FormSponge"));
    setWindowTitle(QStringLiteral("海绵城市与调蓄计算"));
    setFont(mainWindowFont());
    // The table is opened before the tabs are built, because buildSiteTab and buildDepthTab read
    // the presenter's state to fill themselves.
    m_presenter.openSurfaceTable(programFolder, userDataFolder);

    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs_Sponge"));
    m_tabs->addTab(buildSiteTab(), QStringLiteral("综合径流系数"));
    m_tabs->addTab(buildDepthTab(), QStringLiteral("设计降雨量"));
    // Together with the first two tabs, this fixes each tab's index. That index selects the entry
    // of state().reports that is shown, printed and exported for the tab.
    for (VolumeKind kind : {VolumeKind::Capture, VolumeKind::StorageTank, VolumeKind::RunoffControl})
        m_tabs->addTab(buildVolumeTab(kind), volumeTabTitle(kind));
    layout->addWidget(m_tabs, 3);

    m_problemLine = new QLabel(this);
    m_problemLine->setObjectName(QStringLiteral("lbl_Problem"));
    m_problemLine->setWordWrap(true);
    m_problemLine->setStyleSheet(QStringLiteral("color: red"));
    // Lets the user select and copy the message text.
    m_problemLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_problemLine);

    m_report = new QPlainTextEdit(this);
    m_report->setObjectName(QStringLiteral("Memo_Result"));
    m_report->setReadOnly(true);
    m_report->setFont(reportFont());
    m_report->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_report, 2);

    auto *paper = new QHBoxLayout;
    paper->addStretch();
    QPushButton *print = button(QStringLiteral("打印计算书…"), "btn_Print", this);
    QPushButton *pdf = button(QStringLiteral("导出PDF…"), "btn_ExportPdf", this);
    paper->addWidget(print);
    paper->addWidget(pdf);
    layout->addLayout(paper);
    connect(print, &QPushButton::clicked, this, &SpongeWindow::printReport);
    connect(pdf, &QPushButton::clicked, this, &SpongeWindow::exportPdf);
    // Changing tab clears the old message and shows the new tab's report.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        m_problemLine->clear();
        showReport();
    });

    // At start a problem with the table takes precedence. Otherwise the table's notes are shown,
    // joined by "；" after the 径流系数表 prefix.
    if (!m_presenter.state().problem.isEmpty())
        m_problemLine->setText(m_presenter.state().problem);
    else if (!m_presenter.state().tableNotes.isEmpty())
        m_problemLine->setText(QStringLiteral("径流系数表") +
                               m_presenter.state().tableNotes.join(QStringLiteral("；")));
    resize(760, 640);
}

QWidget *SpongeWindow::buildSiteTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab_RunoffCoefficient"));
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(
        new QLabel(QStringLiteral("填写场地内各下垫面的面积（没有的留空）；系数可改，“保存系数表”写回%1。")
                       .arg(surfaceTableFileName()),
                   tab));
    m_siteTable = new QTableWidget(0, ColumnCount, tab);
    m_siteTable->setObjectName(QStringLiteral("SG_Surfaces"));
    m_siteTable->setHorizontalHeaderLabels({QStringLiteral("下垫面"), QStringLiteral("雨量径流系数ψc"),
                                            QStringLiteral("流量径流系数ψm"), QStringLiteral("面积(m²)"),
                                            QStringLiteral("出处")});
    m_siteTable->horizontalHeader()->setStretchLastSection(true);
    m_siteTable->verticalHeader()->setDefaultSectionSize(22);
    layout->addWidget(m_siteTable);
    // showSite creates every cell, which emits itemChanged. m_showingSite stops those redraws from
    // being written back to the presenter as edits. Only the two coefficient columns and the area
    // column are passed on; the name and source cells are read-only.
    connect(m_siteTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_showingSite)
            return;
        const int column = item->column();
        if (column == VolumeColumn || column == FlowColumn || column == AreaColumn)
            m_presenter.setSiteCell(item->row(),
                                    column == VolumeColumn ? SiteColumn::VolumeCoefficient
                                    : column == FlowColumn ? SiteColumn::FlowCoefficient
                                                           : SiteColumn::Area,
                                    item->text());
    });

    auto *row = new QHBoxLayout;
    m_siteResult = new QLabel(tab);
    m_siteResult->setObjectName(QStringLiteral("lbl_SiteResult"));
    row->addWidget(m_siteResult, 1);
    QPushButton *calc = button(QStringLiteral("计  算"), "btn_WeighSite", tab);
    QPushButton *save = button(QStringLiteral("保存系数表"), "btn_SaveTable", tab);
    // Hidden until setFlowCoefficientReceiver is given a callable receiver.
    auto *send = button(QStringLiteral("送至主窗口ψ"), "btn_SendPsi", tab);
    send->setToolTip(QStringLiteral("把综合流量径流系数 ψm 填入主窗口的“综合径流系数ψ”并重新计算"));
    send->setVisible(false);
    m_sendButton = send;
    row->addWidget(calc);
    row->addWidget(save);
    row->addWidget(send);
    layout->addLayout(row);

    // ψm for one segment of the detailed sheet, chosen by its id
    m_segmentRow = new QWidget(tab);
    auto *toSegment = new QHBoxLayout(m_segmentRow);
    toSegment->setContentsMargins(0, 0, 0, 0);
    toSegment->addStretch();
    toSegment->addWidget(new QLabel(QStringLiteral("室外详算管段："), m_segmentRow));
    m_segmentBox = new QComboBox(m_segmentRow);
    m_segmentBox->setObjectName(QStringLiteral("cbx_Segment"));
    m_segmentBox->setMinimumContentsLength(10);
    toSegment->addWidget(m_segmentBox);
    auto *sendToSegment = button(QStringLiteral("送至管段ψ"), "btn_SendPsiSegment", m_segmentRow);
    sendToSegment->setToolTip(QStringLiteral("把综合流量径流系数 ψm 填入所选管段的径流系数（可撤销）"));
    toSegment->addWidget(sendToSegment);
    // Hidden until setSegmentReceiver is given both callables.
    m_segmentRow->setVisible(false);
    layout->addWidget(m_segmentRow);
    connect(sendToSegment, &QPushButton::clicked, this, &SpongeWindow::sendFlowCoefficientToSegment);
    connect(calc, &QPushButton::clicked, this, &SpongeWindow::weighSite);
    connect(save, &QPushButton::clicked, this, &SpongeWindow::saveSurfaceTable);
    connect(send, &QPushButton::clicked, this, &SpongeWindow::sendFlowCoefficient);
    // Fills the table from the state loaded in the constructor.
    showSite();
    return tab;
}

QWidget *SpongeWindow::buildDepthTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab_CaptureDepth"));
    auto *layout = new QVBoxLayout(tab);
    auto *files = new QHBoxLayout;
    QPushButton *daily = button(QStringLiteral("载入日降雨资料…"), "btn_LoadDaily", tab);
    daily->setToolTip(QStringLiteral("CSV：每行“日期,降雨量mm”，可加第三列“雪”；UTF-8 或 GBK；宜有 30 年以上"));
    QPushButton *table = button(QStringLiteral("载入控制率—设计降雨量表…"), "btn_LoadPairs", tab);
    table->setToolTip(QStringLiteral("当地公布的表：每行“年径流总量控制率%,设计降雨量mm”"));
    m_rainfallFile = new QLabel(QStringLiteral("（未载入）"), tab);
    m_rainfallFile->setObjectName(QStringLiteral("lbl_RainfallFile"));
    files->addWidget(daily);
    files->addWidget(table);
    files->addWidget(m_rainfallFile, 1);
    layout->addLayout(files);

    auto *inputs = new QHBoxLayout;
    inputs->addWidget(new QLabel(QStringLiteral("年径流总量控制率(%)："), tab));
    m_rateEdit = numberBox(QStringLiteral("edt_Rate"), tab);
    // Starts from the rate text held in the presenter's state.
    m_rateEdit->setText(m_presenter.state().rateText);
    inputs->addWidget(m_rateEdit);
    inputs->addSpacing(16);
    inputs->addWidget(new QLabel(QStringLiteral("反求：设计降雨量(mm)："), tab));
    m_depthEdit = numberBox(QStringLiteral("edt_Depth"), tab);
    m_depthEdit->setToolTip(QStringLiteral("可不填；填写时另求该降雨量的控制率"));
    inputs->addWidget(m_depthEdit);
    inputs->addStretch();
    QPushButton *calc = button(QStringLiteral("计  算"), "btn_FindDepth", tab);
    inputs->addWidget(calc);
    layout->addLayout(inputs);

    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setTitle(QStringLiteral("年径流总量控制率 α(X)"));
    // The series are parented to the chart, which deletes them.
    m_curveSeries = new QLineSeries(chart);
    m_targetSeries = new QScatterSeries(chart);
    m_targetSeries->setMarkerSize(9);
    chart->addSeries(m_curveSeries);
    chart->addSeries(m_targetSeries);
    auto *x = new QValueAxis(chart);
    x->setTitleText(QStringLiteral("设计降雨量 X (mm)"));
    x->setLabelFormat(QStringLiteral("%.0f"));
    // Initial span of 0–50 mm, used until showCurve sets the range from loaded data.
    x->setRange(0, 50);
    x->applyNiceNumbers();
    auto *y = new QValueAxis(chart);
    y->setTitleText(QStringLiteral("控制率 α (%)"));
    y->setRange(0, 100);
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Each series is attached to both axes only after both the series and the axes have been added
    // to the chart, which attachAxis requires.
    for (QAbstractSeries *s :
         {static_cast<QAbstractSeries *>(m_curveSeries), static_cast<QAbstractSeries *>(m_targetSeries)}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    m_chart = new QChartView(chart, tab);
    m_chart->setObjectName(QStringLiteral("chart_Capture"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumHeight(200);
    layout->addWidget(m_chart, 1);

    // Both buttons use one handler. The flag picks a daily rainfall series (false) or a published
    // control-rate table (true).
    connect(daily, &QPushButton::clicked, this, [this] { loadRainfall(false); });
    connect(table, &QPushButton::clicked, this, [this] { loadRainfall(true); });
    connect(calc, &QPushButton::clicked, this, &SpongeWindow::findDesignDepth);
    return tab;
}

QWidget *SpongeWindow::buildVolumeTab(VolumeKind kind)
{
    auto *tab = new QWidget;
    tab->setObjectName(QLatin1String(volumeTabName(kind)));
    auto *outer = new QVBoxLayout(tab);
    // The formula label only describes the calculation, which the presenter performs.
    const char *formula = kind == VolumeKind::Capture ? "V = 10·H·ψc·F（m³）"
                          : kind == VolumeKind::StorageTank ? "V = 10·D·F·Ψ·β（m³）；放空时间 t = V / (3.6·Q′·η)（h）"
                                                            : "W = 10·(ψc − ψ0)·h·F（m³）";
    outer->addWidget(new QLabel(QString::fromUtf8(formula), tab));
    auto *form = new QFormLayout;
    const QList<VolumeInput> &inputs = volumeInputs(kind);
    // One edit per VolumeInput, in the order volumeInputs gives them. The caption gets the unit in
    // brackets and an optional mark where they apply.
    for (const VolumeInput &in : inputs) {
        NumberEdit *edit = numberBox(QStringLiteral("edt_") + in.key, tab);
        QString caption = in.label;
        if (!in.unit.isEmpty())
            caption += QStringLiteral("(%1)").arg(in.unit);
        if (in.optional)
            caption += QStringLiteral("（可选）");
        form->addRow(caption + QStringLiteral("："), edit);
        m_volumeEdits[int(kind)] << edit;
        // The edit's position in m_volumeEdits for this kind is the index the presenter uses for
        // that input.
        const int index = int(m_volumeEdits[int(kind)].size() - 1);
        // textEdited is emitted only for typing, not for setText, so refilling the edits in
        // showVolumeTexts does not send the texts back.
        connect(edit, &QLineEdit::textEdited, this,
                [this, kind, index](const QString &text) { m_presenter.setVolumeInput(kind, index, text); });
    }
    outer->addLayout(form);
    if (kind != VolumeKind::StorageTank)
        outer->addWidget(
            new QLabel(QStringLiteral("ψc 与设计降雨量取自前两页最近一次的计算结果，也可直接填写。"), tab));
    auto *row = new QHBoxLayout;
    row->addStretch();
    QPushButton *calc = button(QStringLiteral("计  算"), "btn_Calc", tab);
    row->addWidget(calc);
    outer->addLayout(row);
    outer->addStretch();
    connect(calc, &QPushButton::clicked, this, [this, kind] { computeVolume(kind); });
    // Refills the edits of every kind built so far. Kinds whose tabs do not exist yet have empty
    // lists and are skipped.
    showVolumeTexts();
    return tab;
}

void SpongeWindow::setFlowCoefficientReceiver(std::function<void(const QString &)> receiver)
{
    m_flowReceiver = std::move(receiver);
    // The send button appears only when the receiver holds a callable.
    m_sendButton->setVisible(bool(m_flowReceiver));
}

void SpongeWindow::setSegmentReceiver(std::function<QStringList()> labels,
                                      std::function<QString(int, const QString &)> send)
{
    m_segmentLabels = std::move(labels);
    m_segmentSender = std::move(send);
    // The segment row needs both the label source and the sender to be set.
    m_segmentRow->setVisible(m_segmentLabels && m_segmentSender);
    refreshSegments();
}

// Rebuilds the segment list from the current labels, storing each label's position as its item
// data. The previously chosen label stays chosen if it is still present; otherwise indexOf gives
// -1 and the first label is chosen. With no labels the box stays without a selection.
void SpongeWindow::refreshSegments()
{
    if (!m_segmentLabels)
        return;
    const QString chosen = m_segmentBox->currentText();
    const QStringList labels = m_segmentLabels();
    m_segmentBox->clear();
    for (int i = 0; i < labels.size(); ++i)
        m_segmentBox->addItem(labels[i], i);
    m_segmentBox->setCurrentIndex(std::max(0, int(labels.indexOf(chosen))));
}

bool SpongeWindow::event(QEvent *e)
{
    // the sheet may have changed while this window was in the background
    if (e->type() == QEvent::WindowActivate)
        refreshSegments();
    return ToolWindow::event(e);
}

// The rollback resets m_showingSite when the method returns. An empty source is shown as the
// program's default source text.
void SpongeWindow::showSite()
{
    const QScopedValueRollback<bool> showing(m_showingSite, true);
    const QList<SiteRow> &site = m_presenter.state().site;
    m_siteTable->setRowCount(int(site.size()));
    for (int i = 0; i < site.size(); ++i) {
        const SiteRow &r = site[i];
        const QString cells[ColumnCount] = {r.name, r.volumeText, r.flowText, r.areaText,
                                            r.source.isEmpty() ? programDefaultSourceText() : r.source};
        for (int c = 0; c < ColumnCount; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c == NameColumn || c == SourceColumn)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c == SourceColumn)
                item->setToolTip(cells[c]);
            m_siteTable->setItem(i, c, item);
        }
    }
    m_siteTable->resizeColumnToContents(NameColumn);
    const auto &w = m_presenter.state().weighted;
    // With no weighted result the label is cleared.
    m_siteResult->setText(w ? QStringLiteral("综合雨量径流系数 ψc = %1　综合流量径流系数 ψm = %2")
                                  .arg(coefficientText(w->volumeCoefficient), coefficientText(w->flowCoefficient))
                            : QString());
}

void SpongeWindow::showVolumeTexts()
{
    for (int k = 0; k < 3; ++k) {
        const QStringList &texts = m_presenter.state().volumeTexts[k];
        for (qsizetype i = 0; i < m_volumeEdits[k].size(); ++i)
            m_volumeEdits[k][i]->setText(texts.value(i));
    }
}

void SpongeWindow::showCurve()
{
    const SpongeState &st = m_presenter.state();
    QList<QPointF> points;
    for (const CapturePoint &p : st.curve.points())
        points << QPointF(p.depth, p.ratio * 100);
    m_curveSeries->replace(points);
    m_targetSeries->clear();
    if (st.designDepth)
        m_targetSeries->append(*st.designDepth, st.curve.ratioAt(*st.designDepth) * 100);
    // the part of the curve that matters: up to 99 % (a series' last days stretch far)
    const std::optional<double> far = st.curve.depthAt(std::min(0.99, st.curve.highestRatio()));
    const auto axes = m_chart->chart()->axes(Qt::Horizontal);
    if (auto *x = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.first())) {
        // The axis reaches 10 % past the depth found. For example, a depth of 40 mm gives 0–44 and
        // 3 mm gives the 5 mm minimum; when no depth is found the axis spans 0–50 mm.
        x->setRange(0, far ? std::max(5.0, *far * 1.1) : 50.0);
        // whole ticks, so that each label names its grid line (11.25 would read "11")
        x->applyNiceNumbers();
    }
    m_rainfallFile->setText(st.rainfallPath.isEmpty() ? QStringLiteral("（未载入）")
                                                      : QDir::toNativeSeparators(st.rainfallPath));
}

void SpongeWindow::showReport() { m_report->setPlainText(m_presenter.state().reports[m_tabs->currentIndex()]); }

void SpongeWindow::showOutcome(bool ok)
{
    const SpongeState &st = m_presenter.state();
    showSite();
    showVolumeTexts();
    showCurve();
    showReport();
    // On success any warnings are shown one per line; on failure the state's problem is shown with
    // an 出错： prefix.
    m_problemLine->setText(ok ? st.warnings.join(QLatin1Char('\n')) : QStringLiteral("出错：") + st.problem);
}

void SpongeWindow::weighSite() { showOutcome(m_presenter.weighSite()); }

void SpongeWindow::saveSurfaceTable()
{
    const bool ok = m_presenter.saveSurfaceTable();
    showOutcome(ok);
    // After a save, the saved path replaces any warnings that showOutcome put on the line.
    if (ok)
        m_problemLine->setText(
            QStringLiteral("径流系数表已保存到 %1").arg(QDir::toNativeSeparators(m_presenter.state().tablePath)));
}

void SpongeWindow::loadRainfall(bool publishedTable)
{
    const QString path = askRainfallPath(publishedTable);
    // An empty path means the file dialog was cancelled, so the state is left untouched.
    if (path.isEmpty())
        return;
    // The typed rate and depth reach the presenter before loading, since typing in these boxes
    // does not send them on its own.
    m_presenter.setRateText(m_rateEdit->text());
    m_presenter.setDepthText(m_depthEdit->text());
    showOutcome(m_presenter.loadRainfall(path, publishedTable));
}

void SpongeWindow::findDesignDepth()
{
    m_presenter.setRateText(m_rateEdit->text());
    m_presenter.setDepthText(m_depthEdit->text());
    showOutcome(m_presenter.findDesignDepth());
}

void SpongeWindow::computeVolume(VolumeKind kind)
{
    // Sends every edit's current text again before calculating, not just the ones edited by
    // typing.
    for (qsizetype i = 0; i < m_volumeEdits[int(kind)].size(); ++i)
        m_presenter.setVolumeInput(kind, int(i), m_volumeEdits[int(kind)][i]->text());
    const bool ok = m_presenter.computeVolume(kind);
    showOutcome(ok);
    // refusedInput is the index of the refused edit in this kind's list; focus moves there so it
    // can be corrected.
    if (!ok && m_presenter.state().refusedInput >= 0)
        m_volumeEdits[int(kind)].value(m_presenter.state().refusedInput)->setFocus();
}

void SpongeWindow::sendFlowCoefficient()
{
    // If no weighted result exists yet, it is calculated first. If that calculation fails,
    // showOutcome has shown the error and nothing is sent.
    if (!m_presenter.state().weighted)
        weighSite();
    if (m_flowReceiver && m_presenter.state().weighted)
        m_flowReceiver(m_presenter.flowCoefficientText());
}

void SpongeWindow::sendFlowCoefficientToSegment()
{
    if (!m_segmentSender || !m_segmentLabels)
        return;
    if (!m_presenter.state().weighted)
        weighSite();
    if (!m_presenter.state().weighted)
        return;
    // the segment the user sees chosen, still at its place in the sheet; else nothing is changed
    const int index = m_segmentBox->currentData().toInt();
    const QString chosen = m_segmentBox->currentText();
    const QStringList labels = m_segmentLabels();
    if (m_segmentBox->currentIndex() < 0 || labels.value(index) != chosen) {
        refreshSegments();
        m_problemLine->setText(labels.isEmpty()
                                   ? QStringLiteral("出错：室外详算表中还没有管段")
                                   : QStringLiteral("出错：管段“%1”已不在室外详算表中，请重新选择").arg(chosen));
        return;
    }
    // The sender returns a problem text, or an empty one on success, which clears the message
    // line.
    const QString problem = m_segmentSender(index, m_presenter.flowCoefficientText());
    m_problemLine->setText(problem.isEmpty() ? QString() : QStringLiteral("出错：") + problem);
}

QString SpongeWindow::askRainfallPath(bool publishedTable)
{
    return QFileDialog::getOpenFileName(
        this, publishedTable ? QStringLiteral("载入控制率—设计降雨量表") : QStringLiteral("载入日降雨资料"), QString(),
        QStringLiteral("CSV 或文本文件 (*.csv *.txt);;所有文件 (*)"));
}

QString SpongeWindow::askPdfPath()
{
    // The suggested file name is the current tab's title, for example 调蓄池.pdf.
    return QFileDialog::getSaveFileName(this, QStringLiteral("导出PDF"),
                                        QStringLiteral("%1.pdf").arg(m_tabs->tabText(m_tabs->currentIndex())),
                                        QStringLiteral("PDF文件 (*.pdf)"));
}

namespace {

// The header carries the project heading, the program's version constant and today's date.
ReportHeader spongeHeader(const ProjectHeading &heading)
{
    ReportHeader h;
    h.title = QStringLiteral("海绵城市与调蓄计算书");
    h.programName = QStringLiteral("澜禾雨算");
    h.version = QString::fromLatin1(CalculatorPresenter::kProgramVersion);
    h.date = QDate::currentDate();
    h.project = heading;
    return h;
}

} // namespace

void SpongeWindow::printReport()
{
    const QString text = m_presenter.state().reports[m_tabs->currentIndex()];
    // A tab with no calculated report cannot be printed; a message is shown instead.
    if (text.isEmpty()) {
        m_problemLine->setText(QStringLiteral("本页还没有计算结果，请先计算。"));
        return;
    }
    const ReportDocument document(spongeHeader(m_heading), text);
    QPrinter printer(QPrinter::HighResolution);
    // A4 portrait with 20 mm left and right margins and 15 mm top and bottom margins.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 20, 15),
                                      QPageLayout::Millimeter));
    printer.setDocName(QStringLiteral("海绵城市与调蓄计算书"));
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("打印计算书"));
    // The preview asks for pages whenever it needs them, and each request paints the same
    // document. The lambda refers to the local document, which lives until exec returns.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&document](QPrinter *p) { document.paint(p); });
    preview.exec();
}

void SpongeWindow::exportPdf()
{
    const QString text = m_presenter.state().reports[m_tabs->currentIndex()];
    // Same check as for printing: no file dialog is shown for a tab without a report.
    if (text.isEmpty()) {
        m_problemLine->setText(QStringLiteral("本页还没有计算结果，请先计算。"));
        return;
    }
    const QString path = askPdfPath();
    if (path.isEmpty())
        return;
    const ReportDocument document(spongeHeader(m_heading), text);
    QString error;
    // writePdf fills error when it fails, and that text is shown on the problem line.
    if (!document.writePdf(path, &error))
        m_problemLine->setText(QStringLiteral("出错：") + error);
}

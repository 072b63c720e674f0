/*
 * Draws the storm-intensity curves of one selection as a Qt chart and saves the view as a PNG.
 * showSelection asks the session for the table over the standard return periods and durations, and
 * a one-cell table for the chosen P and t, then calls redraw. The unit box and the log checkbox
 * also call redraw. redraw rebuilds a whole chart from m_table, m_current and m_selection, so it
 * shows nothing until showSelection has filled them. On log axes the two helpers add text labels
 * between the powers of ten, which follow the plot area as the chart lays itself out.
 */
#include "ui/CurveWindow.h"
#include "ui/FileFilters.h"

#include "common/NumberText.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
// Indexed by int(Unit): the combo lists the units in this order, so its index is the unit, and the
// y-axis title takes its unit text from here.
const char *kUnitNames[] = {"L/s·ha", "mm/min", "mm/h"};

// One colour per return period, told apart in print as on screen; red is left to the mark of
// the current P and t.
const QColor kCurveColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
                                QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2),
                                QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf),
                                QColor(0x00, 0x00, 0x00)};

// Values between the powers of ten a log axis labels by itself (it labels only those): 2, 3
// and 5 of each decade, and finer steps when the range holds fewer than three labels in all.
QList<double> logAxisExtraTicks(double low, double high)
{
    // Walks every decade from floor(log10 low) to ceil(log10 high) and keeps each m·10^k inside
    // [low, high], widened by a relative 1e-9 so that exact endpoints survive rounding; withPowers
    // decides whether m = 1, the power itself, counts.
    const auto ticks = [low, high](std::initializer_list<double> mantissas, bool withPowers) {
        QList<double> values;
        for (int k = int(std::floor(std::log10(low))); k <= int(std::ceil(std::log10(high))); ++k)
            for (double m : mantissas) {
                const double v = m * std::pow(10.0, k);
                if (v >= low * (1 - 1e-9) && v <= high * (1 + 1e-9) && (withPowers || m != 1))
                    values << v;
            }
        return values;
    };
    QList<double> values = ticks({2, 3, 5}, false);
    // Counts labels with the powers included. For x = 5…180 that gives 5, 10, 20, 30, 50, 100, so
    // the extras are 5, 20, 30, 50. For y = 40…90 only 50 qualifies, so the finer steps give 40,
    // 50, 60, 80.
    if (ticks({1, 2, 3, 5}, true).size() < 3)
        values = ticks({1.5, 2, 3, 4, 5, 6, 8}, false);
    return values;
}

// Labels the extra ticks of a log axis in the axis's own font, kept under (or beside) the plot
// area as the chart lays itself out again.
void labelLogAxis(QChart *chart, QLogValueAxis *axis, Qt::Orientation orientation, const QList<double> &extra)
{
    // The items are children of the chart, so they go with it when redraw deletes that chart.
    QList<QPair<double, QGraphicsSimpleTextItem *>> labels;
    for (double v : extra) {
        auto *item = new QGraphicsSimpleTextItem(generalNumberText(v), chart);
        item->setFont(axis->labelsFont());
        item->setBrush(axis->labelsBrush());
        labels.append({v, item});
    }
    // A value at fraction f of the axis's log span sits f of the way along the plot area, measured
    // up from the bottom on a vertical axis, and is centred on that point. For example, on 5…180,
    // 30 sits at log 6 / log 36 = 0.5.
    const auto place = [chart, axis, orientation, labels] {
        const QRectF plot = chart->plotArea();
        const double lo = std::log10(axis->min()), span = std::log10(axis->max()) - lo;
        for (const auto &[v, item] : labels) {
            // A zero span, where min equals max, puts every label at the axis start instead of
            // dividing by zero.
            const double f = span > 0 ? (std::log10(v) - lo) / span : 0;
            const QRectF box = item->boundingRect();
            if (orientation == Qt::Horizontal)
                item->setPos(plot.left() + f * plot.width() - box.width() / 2, plot.bottom() + 4);
            else
                item->setPos(plot.left() - box.width() - 6, plot.bottom() - f * plot.height() - box.height() / 2);
        }
    };
    // The chart is the connection's context, so repositioning stops when the chart is deleted. It
    // reruns whenever the plot area changes, and the direct call places the labels now.
    QObject::connect(chart, &QChart::plotAreaChanged, chart, place);
    place();
}
} // namespace

// Any unit other than the two millimetre ones, L/s·ha included, reads lsha.
double intensityIn(const Intensity &q, CurveWindow::Unit unit)
{
    switch (unit) {
    case CurveWindow::Unit::MillimetresPerMinute:
        return q.mmMin;
    case CurveWindow::Unit::MillimetresPerHour:
        return q.mmH;
    default:
        return q.lsha;
    }
}

// Builds only the controls; the chart stays empty until showSelection. Every control change
// redraws the whole chart.
CurveWindow::CurveWindow(const QString &programFolder, QWidget *parent) : ToolWindow(parent), m_session(programFolder)
{
    setObjectName(QStringLiteral("FormIntensityCurves"));
    setWindowTitle(QStringLiteral("暴雨强度曲线"));
    resize(900, 620);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("单位："), this));
    m_unitBox = new QComboBox(this);
    m_unitBox->setObjectName(QStringLiteral("cbb_Unit"));
    for (const char *name : kUnitNames)
        m_unitBox->addItem(QString::fromUtf8(name));
    bar->addWidget(m_unitBox);
    m_logAxes = new QCheckBox(QStringLiteral("对数坐标"), this);
    m_logAxes->setObjectName(QStringLiteral("chk_LogAxes"));
    bar->addWidget(m_logAxes);
    bar->addStretch();
    m_saveButton = new QPushButton(QStringLiteral("保存为PNG…"), this);
    m_saveButton->setObjectName(QStringLiteral("btn_SavePng"));
    bar->addWidget(m_saveButton);
    layout->addLayout(bar);
    m_view = new QChartView(new QChart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_view, 1);

    connect(m_unitBox, &QComboBox::currentIndexChanged, this, &CurveWindow::redraw);
    connect(m_logAxes, &QCheckBox::toggled, this, &CurveWindow::redraw);
    connect(m_saveButton, &QPushButton::clicked, this, &CurveWindow::saveClicked);
}

CurveWindow::~CurveWindow() = default;

QChart *CurveWindow::chart() const { return m_view->chart(); }

void CurveWindow::showSelection(const CurveSelection &selection)
{
    m_selection = selection;
    // Cleared first, so a selection the session refuses draws an empty chart under the new title
    // rather than the old curves.
    m_table = {};
    m_current.reset();
    if (m_session.select(selection)) {
        m_table = m_session.table(standardReturnPeriods(), standardDurations());
        if (selection.returnPeriod && selection.duration) {
            // A one-cell table for exactly the chosen P and t; its cells[0][0] is that one value
            // and may itself be empty.
            const IntensityTable one = m_session.table({*selection.returnPeriod}, {*selection.duration});
            m_current = one.cells[0][0];
        }
    }
    setWindowTitle(QStringLiteral("暴雨强度曲线 - %1-%2").arg(selection.province, selection.city));
    redraw();
}

void CurveWindow::redraw()
{
    // The max with 0 keeps an empty combo's -1 from becoming a Unit.
    const Unit unit = Unit(std::max(0, m_unitBox->currentIndex()));
    const bool logAxes = m_logAxes->isChecked();
    // a new chart each time: axes removed from a shown chart leave their items until the event
    // loop runs, which a picture saved at once would show
    auto *chart = new QChart;
    // The view takes the new chart before the old one is deleted, so the view never holds a freed
    // chart.
    QChart *previous = m_view->chart();
    m_view->setChart(chart);
    delete previous;
    chart->setTitle(QStringLiteral("%1-%2 暴雨强度曲线").arg(m_selection.province, m_selection.city));

    // low starts at infinity and high at 0. high stays 0 when no value is positive, and each y
    // range below is then left to the axis default.
    double low = HUGE_VAL, high = 0;
    QList<QAbstractSeries *> series;
    for (int i = 0; i < m_table.returnPeriods.size(); ++i) {
        auto *line = new QLineSeries;
        line->setName(QStringLiteral("P=%1年").arg(generalNumberText(m_table.returnPeriods[i])));
        QList<QPointF> points;
        points.reserve(m_table.durations.size());
        for (int j = 0; j < m_table.durations.size(); ++j) {
            if (const auto &q = m_table.cells[i][j]) {
                const double v = intensityIn(*q, unit);
                // Values not above zero are left out: a log axis cannot place them.
                if (v > 0) {
                    points.append(QPointF(m_table.durations[j], v));
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            }
        }
        line->replace(points);
        // Colours repeat after ten return periods, so an eleventh curve takes the first colour
        // again.
        QPen pen(kCurveColours[size_t(i) % std::size(kCurveColours)]);
        pen.setWidthF(1.5);
        line->setPen(pen);
        series << line;
    }
    // The mark needs a stored intensity and both the chosen P and t; like the curve points, a
    // value not above zero is left out.
    if (m_current && m_selection.returnPeriod && m_selection.duration && intensityIn(*m_current, unit) > 0) {
        auto *mark = new QScatterSeries;
        const double v = intensityIn(*m_current, unit);
        mark->setName(QStringLiteral("当前 P=%1年 t=%2min q=%3")
                          .arg(generalNumberText(*m_selection.returnPeriod), generalNumberText(*m_selection.duration),
                               generalNumberText(roundDigits(3, v))));
        mark->setMarkerSize(11);
        mark->setColor(Qt::red);
        mark->append(*m_selection.duration, v);
        low = std::min(low, v);
        high = std::max(high, v);
        series << mark;
    }
    // attachAxis needs both the series and the axis on the chart, so every series is added before
    // the axes are.
    for (QAbstractSeries *s : series)
        chart->addSeries(s);

    QAbstractAxis *x, *y;
    if (logAxes) {
        auto *lx = new QLogValueAxis, *ly = new QLogValueAxis;
        lx->setBase(10), ly->setBase(10);
        lx->setMinorTickCount(8), ly->setMinorTickCount(8);
        // x is fixed to 5…180 min on log axes and 0…180 on linear ones, whatever durations the
        // table holds.
        lx->setRange(5, 180);
        // y spans 0.9·low to 1.1·high; for example, intensities 80…400 give 72…440.
        if (high > 0)
            ly->setRange(low * 0.9, high * 1.1);
        lx->setLabelFormat(QStringLiteral("%g"));
        ly->setLabelFormat(QStringLiteral("%g"));
        x = lx, y = ly;
    } else {
        auto *vx = new QValueAxis, *vy = new QValueAxis;
        vx->setRange(0, 180);
        vx->setTickCount(7);
        vx->setLabelFormat(QStringLiteral("%d"));
        if (high > 0)
            vy->setRange(0, high * 1.05);
        // applyNiceNumbers rounds the range outward to tick-friendly values, so the top can exceed
        // 1.05·high.
        vy->applyNiceNumbers();
        vy->setLabelFormat(QStringLiteral("%g"));
        x = vx, y = vy;
    }
    x->setTitleText(QStringLiteral("降雨历时 t (min)"));
    y->setTitleText(QStringLiteral("暴雨强度 %1 (%2)")
                        .arg(unit == Unit::LitresPerSecondHectare ? QStringLiteral("q") : QStringLiteral("i"),
                             QString::fromUtf8(kUnitNames[int(unit)])));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries *s : series) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    // The extra labels come last because they read each axis's final min and max. The y labels are
    // skipped when no positive value set a range.
    if (logAxes) {
        auto *lx = static_cast<QLogValueAxis *>(x), *ly = static_cast<QLogValueAxis *>(y);
        labelLogAxis(chart, lx, Qt::Horizontal, logAxisExtraTicks(lx->min(), lx->max()));
        if (high > 0)
            labelLogAxis(chart, ly, Qt::Vertical, logAxisExtraTicks(ly->min(), ly->max()));
    }
}

// Writes through QSaveFile, so a failed open or encode leaves any existing file as it was; only
// commit replaces it.
bool CurveWindow::savePng(const QString &path)
{
    // the chart lays out its title and legend on posted events: a picture taken right after a
    // redraw would show the previous ones
    QCoreApplication::processEvents();
    // grab renders the chart view as it is on screen, at its current widget size.
    const QPixmap picture = m_view->grab();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG"))
        return false;
    return file.commit();
}

void CurveWindow::saveClicked()
{
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("保存曲线图片"),
        QStringLiteral("%1-%2暴雨强度曲线.png").arg(m_selection.province, m_selection.city),
        fileFilter(FileKind::CurvePicture));
    // An empty path means the dialog was cancelled; only a failed write reports an error.
    if (!path.isEmpty() && !savePng(path))
        QMessageBox::critical(this, QStringLiteral("错误"), QStringLiteral("出错：无法保存图片 ") + path);
}

/*
 * Keeps every tab's inputs, results and reports in one SpongeState, which each command changes by
 * either succeeding or refusing. refuse records the problem and the input it names, and drops the
 * warnings. succeed stores the tab's report and clears the problem. Results flow forward between
 * tabs: weighSite writes ψc into the volume tabs' input texts and findDesignDepth writes the
 * design depth, each found by option key, so computeVolume later reads them as if they were typed.
 * loadRainfall must come before findDesignDepth, which refuses while there is no curve.
 */
#include "presenter/SpongePresenter.h"

#include "sponge/SiteSurfaceFile.h"
#include "sponge/SpongeReports.h"
#include "common/CalcError.h"
#include "common/NumberText.h"
#include "common/TextFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

int kindIndex(VolumeKind kind) { return int(kind); }

// The position of an input of a kind by its option name, -1 when the kind has none.
int inputIndex(VolumeKind kind, const QString &key)
{
    const QList<VolumeInput> &inputs = volumeInputs(kind);
    for (qsizetype i = 0; i < inputs.size(); ++i)
        if (inputs[i].key == key)
            return int(i);
    // Callers pass this to setVolumeInput, which ignores -1, so a kind without the key is left
    // alone.
    return -1;
}

} // namespace

SpongeTab volumeTab(VolumeKind kind)
{
    switch (kind) {
    case VolumeKind::Capture:
        return SpongeTab::CaptureVolume;
    case VolumeKind::StorageTank:
        return SpongeTab::StorageTank;
    case VolumeKind::RunoffControl:
        return SpongeTab::RunoffControl;
    }
    // Reached only for a value outside the three named kinds.
    return SpongeTab::CaptureVolume;
}

SpongePresenter::SpongePresenter(TextWidth textWidth) : m_textWidth(std::move(textWidth))
{
    // the boxes as the tabs open: the worked example of the manual
    m_state.volumeTexts[kindIndex(VolumeKind::Capture)] = {QStringLiteral("25.3"), QStringLiteral("0.75"),
                                                           QStringLiteral("2")};
    m_state.volumeTexts[kindIndex(VolumeKind::StorageTank)] = {QStringLiteral("6"),   QStringLiteral("2"),
                                                               QStringLiteral("0.9"), QStringLiteral("1.2"),
                                                               QStringLiteral("20"),  QStringLiteral("0.5")};
    m_state.volumeTexts[kindIndex(VolumeKind::RunoffControl)] = {QStringLiteral("0.75"), QStringLiteral("0.45"),
                                                                 QStringLiteral("30"), QStringLiteral("2")};
    // Until openSurfaceTable succeeds, the site shows the program's built-in surfaces with no area
    // typed.
    for (const SurfaceType &s : defaultSurfaceTypes())
        m_state.site << SiteRow{s.name, generalNumberText(s.volumeCoefficient), generalNumberText(s.flowCoefficient),
                                QString(), s.source};
}

bool SpongePresenter::refuse(const QString &problem, int input)
{
    // Returning false lets each command end with return refuse(...); earlier reports and results
    // stay untouched.
    m_state.problem = problem;
    m_state.refusedInput = input;
    m_state.warnings.clear();
    return false;
}

void SpongePresenter::succeed(SpongeTab tab, const QString &report, const QStringList &warnings)
{
    m_state.reports[int(tab)] = report;
    m_state.problem.clear();
    m_state.refusedInput = -1;
    m_state.warnings = warnings;
}

void SpongePresenter::openSurfaceTable(const QString &programFolder, const QString &userDataFolder)
{
    // The path is set before the read, so saveSurfaceTable writes to it even when this read fails.
    m_state.tablePath = surfaceTablePath(programFolder, userDataFolder);
    SurfaceTableFile table;
    try {
        table = SurfaceTableFile::read(m_state.tablePath);
    } catch (const CalcError &e) {
        // On failure the rows already shown stay in place; at start these are the built-in ones.
        refuse(e.message() + QStringLiteral("，使用程序自带的径流系数"));
        return;
    }
    m_state.tableNotes = table.problems;
    m_state.site.clear();
    for (const SurfaceType &s : table.surfaces)
        m_state.site << SiteRow{s.name, generalNumberText(s.volumeCoefficient), generalNumberText(s.flowCoefficient),
                                QString(), s.source};
    // A weighing of the old rows no longer fits the new table, so flowCoefficientText is empty
    // until the next weighSite.
    m_state.weighted.reset();
}

void SpongePresenter::setSiteCell(int row, SiteColumn column, const QString &text)
{
    // Rows outside the table are ignored; any column other than the two coefficients edits the
    // area.
    if (row < 0 || row >= m_state.site.size())
        return;
    SiteRow &r = m_state.site[row];
    (column == SiteColumn::VolumeCoefficient ? r.volumeText
     : column == SiteColumn::FlowCoefficient ? r.flowText
                                             : r.areaText) = text;
}

bool SpongePresenter::weighSite()
{
    QList<SiteSurface> site;
    for (int i = 0; i < m_state.site.size(); ++i) {
        const SiteRow &r = m_state.site[i];
        SiteSurface s;
        s.name = r.name;
        // Rows are numbered from 1, both in messages and in s.row.
        s.row = i + 1;
        const QString where = QStringLiteral("第 %1 行（%2）").arg(i + 1).arg(r.name);
        if (!parseNumber(r.volumeText, s.volumeCoefficient))
            return refuse(where + QStringLiteral("：雨量径流系数不是有效的数值"));
        if (!parseNumber(r.flowText, s.flowCoefficient))
            return refuse(where + QStringLiteral("：流量径流系数不是有效的数值"));
        // A blank area is allowed and leaves s.area as constructed; only text that does not parse
        // is refused. The first bad row stops the weighing.
        if (!r.areaText.trimmed().isEmpty() && !parseNumber(r.areaText, s.area))
            return refuse(where + QStringLiteral("：面积不是有效的数值"));
        site << s;
    }
    const WeightedCoefficients w = weightCoefficients(site);
    if (!w.problem.isEmpty())
        return refuse(w.problem);
    // weighted changes only after every row has parsed and the weighting found no problem.
    m_state.weighted = w;
    const QString psiC = coefficientText(w.volumeCoefficient);
    setVolumeInput(VolumeKind::Capture, inputIndex(VolumeKind::Capture, QStringLiteral("psi-c")), psiC);
    setVolumeInput(VolumeKind::RunoffControl, inputIndex(VolumeKind::RunoffControl, QStringLiteral("psi-c")), psiC);
    succeed(SpongeTab::RunoffCoefficient, runoffCoefficientReport(site, w, m_textWidth));
    return true;
}

bool SpongePresenter::saveSurfaceTable()
{
    SurfaceTableFile file;
    try {
        file = SurfaceTableFile::read(m_state.tablePath); // its encoding
    } catch (const CalcError &) {
        // an unreadable file is replaced by what the window shows, in GBK
    }
    // Only the surfaces are replaced; the rest of what was read goes into the write unchanged.
    file.surfaces.clear();
    for (int i = 0; i < m_state.site.size(); ++i) {
        const SiteRow &r = m_state.site[i];
        SurfaceType s{r.name, 0, 0, r.source};
        // Every row is checked before anything is written, so one bad row leaves the file on disk
        // as it was.
        if (!parseNumber(r.volumeText, s.volumeCoefficient) || !parseNumber(r.flowText, s.flowCoefficient))
            return refuse(
                QStringLiteral("第 %1 行（%2）：径流系数不是有效的数值，系数表未保存").arg(i + 1).arg(r.name));
        if (const QString p = surfaceProblem(s, i + 1); !p.isEmpty())
            return refuse(p + QStringLiteral("，系数表未保存"));
        file.surfaces << s;
    }
    try {
        // The table's folder is created first, in case it does not exist yet.
        QDir().mkpath(QFileInfo(m_state.tablePath).absolutePath());
        file.write(m_state.tablePath);
    } catch (const CalcError &e) {
        return refuse(QStringLiteral("径流系数表未保存：") + e.message());
    }
    // Success clears the problem but leaves the reports and warnings as they were.
    m_state.problem.clear();
    return true;
}

bool SpongePresenter::loadRainfall(const QString &path, bool publishedTable)
{
    QStringList lines;
    QString problem;
    // A file that cannot be read at all is refused before anything changes, so an earlier curve
    // and its report stay.
    if (!readTextLines(path, lines, &problem))
        return refuse(QStringLiteral("无法读取 %1：%2").arg(QDir::toNativeSeparators(path), problem));
    QStringList notices;
    const CaptureCurve curve = captureCurveOf(lines, publishedTable, problem, notices);
    if (!problem.isEmpty()) {
        // nothing of a refused file stays on screen
        m_state.curve = CaptureCurve();
        m_state.rainfallPath.clear();
        m_state.designDepth.reset();
        m_state.reports[int(SpongeTab::CaptureDepth)].clear();
        return refuse(QDir::toNativeSeparators(path) + QStringLiteral("：\n") + problem);
    }
    // The new curve replaces the old one only when it was built without a problem. The depth is
    // then found with the current rate text.
    m_state.curve = curve;
    m_state.rainfallPath = path;
    m_state.publishedTable = publishedTable;
    m_state.rainfallNotices = notices;
    return findDesignDepth();
}

bool SpongePresenter::findDesignDepth()
{
    if (m_state.curve.isEmpty())
        return refuse(QStringLiteral("请先载入日降雨资料或控制率—设计降雨量表"));
    double rate = 0;
    // Refusals here name input 0, the rate box, and input 1, the depth box.
    if (!parseNumber(m_state.rateText, rate))
        return refuse(QStringLiteral("年径流总量控制率不是有效的数值：%1").arg(m_state.rateText), 0);
    if (const QString p = captureTargetProblem(rate, m_state.curve); !p.isEmpty())
        return refuse(p, 0);
    std::optional<double> depth;
    if (!m_state.depthText.trimmed().isEmpty()) {
        double x = 0;
        // !(x > 0) refuses zero, negatives and NaN alike.
        if (!parseNumber(m_state.depthText, x) || !(x > 0))
            return refuse(QStringLiteral("设计降雨量须大于 0：%1").arg(m_state.depthText), 1);
        depth = x;
    }
    // The rate is a percentage: 75 becomes 0.75 for the curve. The optional depth only adds its
    // control rate to the report and does not change the design depth.
    m_state.designDepth = m_state.curve.depthAt(rate / 100);
    const QString h = designDepthText(*m_state.designDepth);
    setVolumeInput(VolumeKind::Capture, inputIndex(VolumeKind::Capture, QStringLiteral("H")), h);
    setVolumeInput(VolumeKind::RunoffControl, inputIndex(VolumeKind::RunoffControl, QStringLiteral("h")), h);
    QStringList warnings;
    for (const QString &n : m_state.rainfallNotices)
        warnings << QStringLiteral("警告：") + n;
    // Each rainfall notice goes into the report and, prefixed with 警告：, into the warnings.
    succeed(SpongeTab::CaptureDepth, captureDepthReport(m_state.curve, m_state.rainfallNotices, rate, depth), warnings);
    return true;
}

void SpongePresenter::setVolumeInput(VolumeKind kind, int index, const QString &text)
{
    QStringList &texts = m_state.volumeTexts[kindIndex(kind)];
    if (index >= 0 && index < texts.size())
        texts[index] = text;
}

bool SpongePresenter::computeVolume(VolumeKind kind)
{
    // The scope operator calls the free function of sponge/, not this member; r.refused names the
    // input to mark.
    const VolumeResult r = ::computeVolume(kind, m_state.volumeTexts[kindIndex(kind)]);
    if (!r.problem.isEmpty())
        return refuse(r.problem, r.refused);
    m_state.volumes[kindIndex(kind)] = r;
    succeed(volumeTab(kind), r.report, r.warnings);
    return true;
}

QString SpongePresenter::flowCoefficientText() const
{
    // Empty until a weighSite succeeds, and empty again after openSurfaceTable loads a table.
    return m_state.weighted ? coefficientText(m_state.weighted->flowCoefficient) : QString();
}

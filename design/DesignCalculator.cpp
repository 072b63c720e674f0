/*
 * Runs one design calculation. calculate chooses a path from the request's city rule, or takes a
 * formula from a list, and finds a formula or a tabulated value for the record's P and t. It works
 * the intensity and flows into the CalculationRecord, sizes the pipes, and appends report text to
 * the outcome. Any CalcError thrown along the way is caught in calculate and kept in the outcome.
 * m_scratch holds a formula made for a single run (interpolated, or with its parameters worked
 * out), while m_prepared keeps a bounded cache of prepared formulas between calls. Run carries the
 * references every step reads and writes.
 */
#include "design/DesignCalculator.h"

#include "common/CalcError.h"
#include "common/NumberText.h"
#include "design/DesignWarnings.h"
#include "drainage/DitchKinds.h"
#include "drainage/Hydraulics.h"
#include "drainage/PipeCatalogue.h"
#include "drainage/RoofSizing.h"
#include "design/SizingReport.h"
#include "intensity/Strategies.h"

#include <cmath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Pixels the first column of a tabulated city's report takes in the window font.
constexpr int kTableReportColumnWidth = 220;
const QString kNoFittingFormula = QStringLiteral("[按P-t自动选择]，没有找到合适的公式");

// Both outdoor modes size as an estimate; the detailed mode returns from evaluate before sizing,
// so only its report heading needs its own name.
SizingKind sizingKindOf(CalcMode mode)
{
    switch (mode) {
    case CalcMode::RoofSingle:
        return SizingKind::RoofSingle;
    case CalcMode::RoofMulti:
        return SizingKind::RoofMulti;
    default:
        return SizingKind::OutdoorEstimate;
    }
}

// An intensity that is not a positive number is no design value, whatever the formula gives.
void requirePositiveIntensity(double lsha, double returnPeriod, double duration)
{
    // isfinite rejects NaN and infinities, and the comparison rejects zero and negatives.
    if (lsha > 0 && std::isfinite(lsha))
        return;
    throw CalcError(QStringLiteral("重现期P=%1年、降雨历时t=%2分钟时算得暴雨强度q=%3 %4，不是正数，"
                                   "请检查公式及其适用范围")
                        .arg(formatG(returnPeriod), formatG(duration), formatG(lsha), ReportUnit::intensity()),
                    ErrorKind::Intensity);
}

QString calculationTypeLine(CalcMode mode, const QString &material)
{
    const QString name = mode == CalcMode::OutdoorDetailed ? QStringLiteral("室外详算")
                                                           : calculationTypeName(sizingKindOf(mode), material);
    return QStringLiteral("计算类型：") + name + kCrLf;
}

} // namespace

// Bound for the length of one calculate call. evaluated is read by designWarnings, and sized tells
// calculate to look up a maximum velocity.
struct DesignCalculator::Run {
    const DesignRequest &request;
    CalculationRecord &record;
    DesignOutcome &outcome;
    std::vector<FormulaRecord> &formulas;
    const FormulaRecord *evaluated = nullptr; // the formula whose range the warnings check
    bool sized = false;
};

DesignCalculator::DesignCalculator(const Catalogue &catalogue, const PipeCatalogue &pipes, TextWidth textWidth)
    : m_catalogue(catalogue), m_pipes(pipes), m_textWidth(std::move(textWidth))
{
}

DesignOutcome DesignCalculator::calculate(const DesignRequest &request, CalculationRecord &record)
{
    DesignOutcome outcome;
    std::vector<FormulaRecord> none;
    // none gives run.formulas something to refer to when the request has no city formulas; it
    // lives as long as run does.
    Run run{request, record, outcome, request.cityFormulas ? *request.cityFormulas : none};
    // The heading lines go into the report before anything is computed; runConditionOnlyRule may
    // clear them again.
    outcome.report = calculationTypeLine(request.mode, record.material) + request.project.reportLines() +
                     QStringLiteral("计算过程：") + kCrLf;
    try {
        if (request.rule) {
            switch (request.rule->kind) {
            case CityRule::Interpolation:
                runInterpolationRule(run);
                break;
            case CityRule::ConditionsWithMainFormula:
            case CityRule::ConditionsWithReturnPeriodList:
            case CityRule::ConditionsOnly:
                runConditionOnlyRule(run);
                break;
            case CityRule::Table:
                runTableRule(run);
                break;
            case CityRule::ConditionsReported:
                runConditionRule(run);
                break;
            case CityRule::Unsupported:
                break; // an unknown rule computes nothing
            }
        } else {
            FormulaRecord *formula = request.listFormula;
            outcome.formulaUsed = formula;
            // Without a listed formula, calculate returns here: the outcome is not completed and
            // gets no warnings, even when a report was asked for.
            if (!formula)
                return outcome;
            run.evaluated = formula;
            // The formula returned for this P and t may be m_scratch; it is the one evaluated and
            // shown as used.
            formula =
                evaluateParameterExpressions(formula, m_scratch, record.returnPeriod, record.duration, outcome.report);
            outcome.formulaUsed = formula;
            evaluate(run, formula);
        }
        // Reached only when no CalcError escaped. A rule that found no formula still counts as
        // completed.
        outcome.completed = true;
    } catch (const CalcError &e) {
        // The report built so far stays in the outcome, and warnings are still worked out below.
        outcome.error = e;
    }
    if (!request.withReport)
        return outcome;
    double maxVelocity = 0;
    // A velocity limit is looked up only after pipes were sized and only for a pipe material;
    // ditches have no catalogue row for it.
    if (run.sized && !isDitch(record.material)) {
        try {
            maxVelocity = maximumPipeVelocity(m_pipes.readMaterial(record.material));
        } catch (const CalcError &) {
            // a material without a catalogue row has no maximum to hold it to
        }
    }
    outcome.warnings = designWarnings({request.mode, &record, run.evaluated, run.sized, maxVelocity});
    return outcome;
}

const PreparedFormula &DesignCalculator::preparedFormula(const FormulaRecord &formula)
{
    // Linear search over the few kept entries; builtFrom matches the formula an entry was prepared
    // from.
    for (const PreparedFormula &p : m_prepared)
        if (p.builtFrom(formula))
            return p;
    // a city's few formulas (or formulas edited many times over): no need to keep them all
    if (m_prepared.size() >= 16)
        m_prepared.clear();
    return m_prepared.emplace_back(formula);
}

FormulaRecord *DesignCalculator::chooseByConditions(Run &run)
{
    // Reset first, so failing to find a formula leaves no formula from an earlier step as used.
    run.outcome.formulaUsed = nullptr;
    // A negative index means no formula's conditions cover this P and t.
    const int i = formulaMeetingConditions(run.formulas, run.record.returnPeriod, run.record.duration);
    if (i < 0)
        return nullptr;
    // chosenFormula is the index within run.formulas.
    run.outcome.chosenFormula = i;
    FormulaRecord *formula = &run.formulas[size_t(i)];
    run.outcome.formulaUsed = formula;
    run.evaluated = formula;
    formula = evaluateParameterExpressions(formula, m_scratch, run.record.returnPeriod, run.record.duration,
                                           run.outcome.report);
    run.outcome.formulaUsed = formula;
    return formula;
}

void DesignCalculator::evaluate(Run &run, FormulaRecord *formula)
{
    CalculationRecord &d = run.record;
    DesignOutcome &out = run.outcome;
    run.evaluated = formula;
    // parameters worked out for this P and t (an interval formula) make texts no later run shares:
    // read once here, they do not push the city's own formulas out of the kept ones
    std::optional<PreparedFormula> once;
    // once lives until evaluate returns, so a scratch formula's preparation stays valid throughout
    // and never enters m_prepared.
    const PreparedFormula &prepared = formula == &m_scratch ? once.emplace(*formula) : preparedFormula(*formula);
    out.captions = prepared.build(*formula);
    // A type with no unit field cannot be turned into L/s·ha, so evaluation stops before any value
    // is stored.
    if (formulaUnitField(formula->type) == 0)
        throw CalcError(QStringLiteral("公式类型%1没有注明强度单位（%2、mm/min或mm/h），无法计算")
                            .arg(formula->type)
                            .arg(ReportUnit::intensity()),
                        ErrorKind::FormulaType);
    const double value = prepared.evaluate(d.returnPeriod, d.duration);
    Intensity q;
    setIntensityFromValue(q, formula->type, value);
    // The check comes before the record is written, so a rejected value leaves the record's
    // intensity as it was.
    requirePositiveIntensity(q.lsha, d.returnPeriod, d.duration);
    d.intensity = q;

    // With k = 1, ψ = 0.9 and q = 200, the unit flow is 180; with F = 5000 m², the total is 90
    // L/s.
    d.unitFlow.ls = d.flowFactor * d.runoffCoefficient * d.intensity.lsha;
    d.totalFlow.ls = d.unitFlow.ls * d.area / 10000;
    // If L/s comes out as zero, fillFlowUnits would otherwise keep a stale m³/h or m³/s from an
    // earlier run.
    d.totalFlow.m3s = 0;
    d.totalFlow.m3h = 0;
    fillFlowUnits(d.totalFlow);
    out.intensityComputed = true;
    if (run.request.mode == CalcMode::OutdoorDetailed)
        return; // the segment calculation takes the intensity from the record
    // Cleared for the same reason before only L/s is set.
    d.flowPerPipe = Flow{};
    d.flowPerPipe.ls = d.totalFlow.ls / d.pipeCount;
    fillFlowUnits(d.flowPerPipe);
    if (run.request.withReport)
        appendFormulaBlock(*formula, out.report);

    SizingRequest sizing;
    sizing.kind = sizingKindOf(run.request.mode);
    sizing.returnPeriod = d.returnPeriod;
    sizing.duration = d.duration;
    sizing.area = d.area;
    sizing.runoffCoefficient = d.runoffCoefficient;
    sizing.flowFactor = d.flowFactor;
    sizing.pipeCount = d.pipeCount;
    sizing.material = d.material;
    sizing.byInnerDiameter = d.byInnerDiameter;
    sizing.intensity = d.intensity;
    sizing.totalFlow = d.totalFlow;
    sizing.flowPerPipe = d.flowPerPipe;
    // The record's runs are the sizing targets, and the same runs feed the sizing report.
    const SizingTargets runs{d.mainPipe, d.suspendedPipe, d.ditch, d.riser, d.roofRule};
    sizeRoofAndEstimate(sizing, m_pipes, runs);
    // Tells calculate that sizing ran, so it looks up the maximum velocity for the warnings.
    run.sized = true;
    if (run.request.withReport)
        appendSizingReport(sizing, runs, out.report, m_textWidth);
}

void DesignCalculator::runConditionRule(Run &run)
{
    // When no formula fits, a note goes into the report and no intensity is computed.
    if (FormulaRecord *formula = chooseByConditions(run))
        evaluate(run, formula);
    else
        run.outcome.report += kNoFittingFormula + kCrLf;
}

void DesignCalculator::runConditionOnlyRule(Run &run)
{
    if (FormulaRecord *formula = chooseByConditions(run)) {
        evaluate(run, formula);
        return;
    }
    // When no formula fits, the whole report is dropped and the placeholder text is shown instead.
    run.outcome.placeholderLabel = QStringLiteral("没有对应的公式");
    run.outcome.plainPanelText = QStringLiteral("没有对应的公式");
    run.outcome.report.clear();
}

void DesignCalculator::runInterpolationRule(Run &run)
{
    FormulaRecord *formula = chooseByConditions(run);
    if (!formula) {
        const double p = run.record.returnPeriod;
        run.outcome.report += QStringLiteral("公式重现期没有符合要求的，用插值法确定公式") + kCrLf;
        // The label carries the return period the interpolated formula is made for.
        run.outcome.placeholderLabel = QStringLiteral("插值法公式 P=%1").arg(formatG(p));
        // with fewer than two formulas, or conditions out of order, there is nothing to interpolate between
        const std::optional<InterpolationPair> pair = interpolationPair(run.formulas, p);
        if (!pair) {
            run.outcome.report += kNoFittingFormula + kCrLf;
            return;
        }
        // m_scratch becomes the formula used; the next interpolation or parameter evaluation
        // overwrites it.
        run.outcome.formulaUsed = &m_scratch;
        // A formula for p is built from the formula below p and the one above it.
        m_scratch = interpolatedFormula(run.formulas[size_t(pair->lower)], run.formulas[size_t(pair->upper)], p);
        formula = &m_scratch;
    }
    evaluate(run, formula);
}

void DesignCalculator::runTableRule(Run &run)
{
    CalculationRecord &d = run.record;
    DesignOutcome &out = run.outcome;
    const double p = d.returnPeriod, t = d.duration;
    // The table is looked up with P and t cut to integers: P = 2.5 and t = 10.7 look up 2 and 10.
    const std::optional<TabulatedIntensity> row =
        m_catalogue.tabulatedIntensity(run.request.rule->autoCityId, int(p), int(t));
    const bool withReport = run.request.withReport;
    const QString lookup =
        withReport
            ? QStringLiteral("依据重现期P=%1年，降雨历时t=%2分钟进行数据库查询……").arg(formatG(p), formatG(t)) + kCrLf
            : QString();
    if (row) {
        const double q = tabulatedIntensityLsha(*row);
        requirePositiveIntensity(q, p, t);
        // Tabulated values are in L/s·ha; mm/min and mm/h are filled from that value.
        d.intensity = Intensity{q, 0, 0};
        fillIntensityUnits(d.intensity);
        out.intensityComputed = true;
        // the source and area of a tabulated city are those of its first formula
        FormulaRecord *first = run.formulas.empty() ? nullptr : &run.formulas.front();
        out.formulaUsed = first;
        out.placeholderLabel = QStringLiteral("直接查表");
        out.plainPanelText = QStringLiteral("q = %1 (L/s.ha)").arg(formatG(q));
        // On this path no flow is worked into the record and no sizing runs; only the intensity is
        // stored.
        if (!withReport)
            return;
        out.report += lookup;
        out.report += QStringLiteral("在数据库中查询到%1-%2暴雨强度：%3 %4")
                          .arg(d.province, d.city, formatG(q), ReportUnit::intensity()) +
                      kCrLf;
        if (first) {
            if (!first->source.trimmed().isEmpty())
                out.report += QStringLiteral("数据出处：") + first->source + kCrLf;
            if (!first->area.trimmed().isEmpty())
                out.report += QStringLiteral("适用地区：") + first->area + kCrLf;
        }
        // The "where" and "calculation" lines follow the lookup lines.
        appendTableReport(run, q);
        return;
    }
    if (withReport) {
        out.report += lookup;
        out.report +=
            QStringLiteral("没有在数据库中查询到%1-%2对应暴雨强度,按公式计算").arg(d.province, d.city) + kCrLf;
    }
    // With no table row, the city's formulas are chosen by their conditions, as for a condition
    // rule.
    FormulaRecord *formula = chooseByConditions(run);
    if (!formula) {
        out.report += kNoFittingFormula + kCrLf;
        return;
    }
    evaluate(run, formula);
}

void DesignCalculator::appendTableReport(Run &run, double q)
{
    const CalculationRecord &d = run.record;
    // Only the roof modes list the flow factor k in the inputs and in the flow formula.
    const bool roof = run.request.mode == CalcMode::RoofSingle || run.request.mode == CalcMode::RoofMulti;
    // The first column is padded to 220 px of the report font, so the second column lines up.
    auto pad = [this](const QString &s) { return padToWidth(s, kTableReportColumnWidth, m_textWidth); };
    QString &r = run.outcome.report;
    r += QStringLiteral("其中：\r\n");
    r += pad(QStringLiteral("      重现期 P = %1年").arg(formatG(d.returnPeriod))) +
         QStringLiteral("降雨历时 t = %1分钟").arg(formatG(d.duration)) + kCrLf;
    r += pad(QStringLiteral("      汇水面积 F = %1 ").arg(formatG(d.area)) + ReportUnit::area()) +
         QStringLiteral("综合径流系数 ψ = %1").arg(formatG(d.runoffCoefficient)) + kCrLf;
    if (roof)
        r += QStringLiteral("      流量校正系数 k = %1").arg(formatG(d.flowFactor)) + kCrLf;
    r += QStringLiteral("计算：\r\n");
    // q is rounded to 3 decimals before the flow uses it, so the printed product matches the
    // printed q: 183.4567 prints and computes as 183.457.
    const double q3 = roundDigits(3, q);
    r += QStringLiteral("      暴雨强度 q = %1").arg(formatG(q3)) + QLatin1Char(' ') + ReportUnit::intensity() + kCrLf;
    // The flow is rounded to 2 decimals after the product is formed.
    const double flow = roundDigits(2, d.flowFactor * d.runoffCoefficient * q3 * d.area / 10000);
    if (roof) {
        r += QStringLiteral("      雨水流量 Q = k·ψ·q·F/10000\r\n");
        r += QStringLiteral("      = %1×%2×%3×%4/10000\r\n")
                 .arg(formatG(d.flowFactor), formatG(d.runoffCoefficient), formatG(q3), formatG(d.area));
    } else {
        r += QStringLiteral("      雨水流量 Q = ψ·q·F/10000\r\n");
        r += QStringLiteral("      = %1×%2×%3/10000\r\n")
                 .arg(formatG(d.runoffCoefficient), formatG(q3), formatG(d.area));
    }
    r += QStringLiteral("      = %1").arg(formatG(flow)) + QLatin1Char(' ') + ReportUnit::flow() + kCrLf;
}

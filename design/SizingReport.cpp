/*
 * Writes the sizing part of the report. First come the inputs this kind of calculation read, then
 * the flow derivation. Then each run gets a section: suspended pipe, riser, and outlet, pipe or
 * ditch. Each section gives the size, capacity and velocity, or a "×" line saying the flow exceeds
 * the largest size, followed by advice. Numbers go through formatG, mostly after rounding to a
 * fixed number of decimals. Columns are aligned by padToWidth against the window font's text
 * width. Every line ends in CRLF.
 */
#include "design/SizingReport.h"

#include "common/NumberText.h"
#include "drainage/DitchKinds.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Fills each "%g" or "%s" of the template with the next argument, in one pass, so an argument
// holding "%" (a user's material name) is never read as a placeholder.
QString fill(const QString &tpl, std::initializer_list<QString> args)
{
    QString out;
    out.reserve(tpl.size() + 64);
    auto arg = args.begin();
    for (qsizetype k = 0; k < tpl.size(); ++k) {
        // Only "%g" or "%s" with an argument still left is replaced. A lone "%", any other "%x",
        // or placeholders after the arguments run out are copied as they stand, and extra
        // arguments are ignored. For example, fill("P = %g年", {"5"}) gives "P = 5年".
        if (tpl[k] == QLatin1Char('%') && k + 1 < tpl.size() &&
            (tpl[k + 1] == QLatin1Char('g') || tpl[k + 1] == QLatin1Char('s')) && arg != args.end()) {
            out += *arg++;
            // Skips the format letter so it is not copied after the argument.
            ++k;
        } else {
            out += tpl[k];
        }
    }
    return out;
}

QString g(double x) { return formatG(x); }
// digits is a count of decimals to round to before formatting, not significant digits.
QString g(int digits, double x) { return formatG(roundDigits(digits, x)); }

const QString kCrLf = QStringLiteral("\r\n");
const QString kIncrease = QStringLiteral("  × 请增加管道数量或减少汇水面积");
// A rule of the standard whose clause is not at hand: named without a number.
const QString kRiserRule = QStringLiteral("立管管径不应小于悬吊管管径，GB 50015");
const QString kOutletRule = QStringLiteral("排出管管径不应小于立管管径，GB 50015");
const QString kOutletToSuspendedRule =
    QStringLiteral("排出管管径不应小于立管管径，立管管径不应小于悬吊管管径，GB 50015");

// x with `digits` significant digits, trailing zeros kept: the precision of the value beside it.
QString significant(double x, int digits)
{
    // log10 is undefined for zero and non-finite values, so these fall back to plain formatting.
    if (x == 0 || !std::isfinite(x))
        return formatG(x);
    // For 3.0368 with 6 digits, floor(log10) is 0, giving 5 decimals and "3.03680". For 182.208 it
    // is 2, giving 3 decimals. Values of 10^digits or more clamp to 0 decimals and so show extra
    // digits.
    const int decimals = std::max(0, digits - 1 - int(std::floor(std::log10(std::fabs(x)))));
    return formatDigits(decimals, x);
}

int significantDigits(const QString &number)
{
    int count = 0;
    bool leading = true;
    // Signs and the decimal point are skipped, and zeros count only after the first nonzero digit.
    // "0.050" counts 2 and "506.133" counts 6. The minimum of 1 makes "0" count as 1.
    for (const QChar c : number) {
        if (!c.isDigit())
            continue;
        if (leading && c == QLatin1Char('0'))
            continue;
        leading = false;
        ++count;
    }
    return std::max(count, 1);
}

QString withUnit(const QString &value, const QString &unit) { return value + QLatin1Char(' ') + unit; }

} // namespace

QString intensityText(const Intensity &q)
{
    const QString lsha = g(3, q.lsha);
    // The L/(s·hm²) figure, at three decimals, sets the precision for the other two units, so all
    // three carry the same number of significant digits.
    const int digits = significantDigits(lsha);
    return withUnit(lsha, ReportUnit::intensity()) + QStringLiteral(" = ") +
           withUnit(significant(q.mmMin, digits), QStringLiteral("mm/min")) + QStringLiteral(" = ") +
           withUnit(significant(q.mmH, digits), QStringLiteral("mm/h"));
}

QString calculationTypeName(SizingKind kind, const QString &material)
{
    // Roof kinds are named by kind alone. OutdoorEstimate, and any other value, falls through to
    // the material: pipe, open ditch or covered ditch.
    switch (kind) {
    case SizingKind::RoofSingle:
        return QStringLiteral("屋面单斗重力流");
    case SizingKind::RoofMulti:
        return QStringLiteral("屋面多斗重力流");
    case SizingKind::OutdoorEstimate:
        break;
    }
    if (!isDitch(material))
        return QStringLiteral("室外估算（管道）");
    return isOpenDitch(material) ? QStringLiteral("室外估算（明沟）") : QStringLiteral("室外估算（暗沟）");
}

void appendSizingReport(const SizingRequest &q, const SizingTargets &runs, QString &report, const TextWidth &textWidth)
{
    const bool roof = q.kind == SizingKind::RoofSingle || q.kind == SizingKind::RoofMulti;
    const bool multi = q.kind == SizingKind::RoofMulti;
    const bool ditch = isDitch(q.material);
    const bool openDitch = isOpenDitch(q.material);
    const PipeRun &main = runs.mainPipe;
    const PipeRun &suspended = runs.suspendedPipe;
    const DitchRun &dr = runs.ditch;
    const RoofSizeRule &rule = runs.roofRule;

    auto pad = [&](const QString &text) { return padToWidth(text, kReportColumnWidth, textWidth); };
    auto padInput = [&](const QString &text) { return padToWidth(text, kInputColumnWidth, textWidth); };
    auto pair = [&](const QString &left, const QString &right) {
        // An empty right item leaves the left one alone on its line, unpadded.
        if (right.isEmpty())
            return left + kCrLf;
        // a long material name pushes the second item along rather than running into it
        const QString padded = padInput(left);
        // If padding could not lengthen the left text, it already fills the column. Four spaces
        // then keep the right item from touching it.
        return padded + (padded == left ? QStringLiteral("    ") : QString()) + right + kCrLf;
    };
    const QString indent = QStringLiteral("        ");
    QString &r = report;

    // only the values this calculation read, each under its input's own name
    r += QStringLiteral("其中：") + kCrLf;
    r += pair(indent + fill(QStringLiteral("重现期 P = %g年"), {g(q.returnPeriod)}),
              fill(QStringLiteral("降雨历时 t = %g分钟"), {g(q.duration)}));
    r += pair(indent + withUnit(fill(QStringLiteral("汇水面积 F = %g"), {g(q.area)}), ReportUnit::area()),
              fill(QStringLiteral("综合径流系数 ψ = %g"), {g(q.runoffCoefficient)}));
    if (roof)
        r += pair(indent + fill(QStringLiteral("流量校正系数 k = %g"), {g(q.flowFactor)}),
                  fill(QStringLiteral("管道数量 n = %g"), {g(q.pipeCount)}));
    if (ditch) {
        r += pair(indent + fill(QStringLiteral("沟渠类型 = %s"), {q.material}),
                  fill(QStringLiteral("沟渠数量 n = %g"), {g(q.pipeCount)}));
        r += pair(indent + fill(QStringLiteral("沟渠坡度 = %g‰"), {g(main.slope)}),
                  withUnit(fill(QStringLiteral("沟渠底宽 = %g"), {g(dr.width)}), ReportUnit::length()));
        r +=
            pair(indent + fill(QStringLiteral("沟渠粗糙系数 = %g"), {g(dr.roughness)}),
                 isTrapezoidDitch(q.material) ? fill(QStringLiteral("边坡系数 m = %g"), {g(dr.sideSlope)}) : QString());
    } else {
        // On a roof the pipe count was already given beside k, so it is left off here.
        r += pair(indent + fill(QStringLiteral("管道材质 = %s"), {q.material}),
                  roof ? QString() : fill(QStringLiteral("管道数量 n = %g"), {g(q.pipeCount)}));
        // On a roof this slope is the outlet pipe's. The suspended pipe's slope appears only for
        // the multi-outlet roof.
        r += pair(indent + fill(roof ? QStringLiteral("排出管坡度 = %g‰") : QStringLiteral("管道坡度 = %g‰"),
                                {g(main.slope)}),
                  multi ? fill(QStringLiteral("悬吊管坡度 = %g‰"), {g(suspended.slope)}) : QString());
        r += indent + QStringLiteral("按内径计算 = ") +
             (q.byInnerDiameter ? QStringLiteral("是") : QStringLiteral("否")) + kCrLf;
    }
    r += kCrLf + QStringLiteral("[流量计算]") + kCrLf;

    const QString flowUnit = QLatin1Char(' ') + ReportUnit::flow();
    r += QStringLiteral("      暴雨强度 q = ") + intensityText(q.intensity) + kCrLf;
    // Only roof flows carry the correction factor k. q is printed at three decimals.
    if (roof) {
        r += QStringLiteral("      总雨水流量 Q = k·ψ·q·F/10000") + kCrLf;
        r += fill(QStringLiteral("      = %g×%g×%g×%g/10000"),
                  {g(q.flowFactor), g(q.runoffCoefficient), g(3, q.intensity.lsha), g(q.area)});
    } else {
        r += QStringLiteral("      总雨水流量 Q = ψ·q·F/10000") + kCrLf;
        r +=
            fill(QStringLiteral("      = %g×%g×%g/10000"), {g(q.runoffCoefficient), g(3, q.intensity.lsha), g(q.area)});
    }
    // Q and Q/n are the request's values at two decimals, not recomputed from the rounded factors
    // shown. For example, with ψ=0.9, q=506.133 and F=1000 the product line reads "=
    // 0.9×506.133×1000/10000".
    r += fill(QStringLiteral(" = %g"), {g(2, q.totalFlow.ls)}) + flowUnit + kCrLf;
    r += (ditch ? QStringLiteral("      单条沟渠流量 = Q/n") : QStringLiteral("      单根管道流量 = Q/n")) +
         fill(QStringLiteral(" = %g/%g"), {g(2, q.totalFlow.ls), g(q.pipeCount)}) +
         fill(QStringLiteral(" = %g"), {g(2, q.flowPerPipe.ls)}) + flowUnit + kCrLf + kCrLf;

    // Size and capacity are padded to the report column, and capacity and velocity are printed at
    // two decimals.
    auto pipeLine = [&](const QString &label, const PipeRun &run) {
        return pad(fill(QStringLiteral("  %s = %s%g"), {label, run.sizePrefix, g(run.nominalSize)})) +
               pad(fill(QStringLiteral("排水能力 = %g"), {g(2, run.capacity.ls)}) + flowUnit) +
               fill(QStringLiteral("流速 = %g"), {g(2, run.velocity)}) + QLatin1Char(' ') + ReportUnit::velocity() +
               kCrLf;
    };

    if (multi) {
        r += QStringLiteral("[悬吊管计算(充满度0.8)]") + kCrLf;
        // An unsized suspended pipe gets the over-capacity line and the advice to add pipes or
        // reduce area.
        if (suspended.sized)
            r += pipeLine(QStringLiteral("最小管径"), suspended) + kCrLf;
        else
            r += QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！") + kCrLf + kIncrease + kCrLf + kCrLf;
    }

    if (roof) {
        r += QStringLiteral("[立管计算]") + kCrLf;
        // An empty riser size means no riser table entry carries the flow.
        if (!runs.riser.size.trimmed().isEmpty()) {
            // A riser raised to match the suspended pipe is labelled as a plain size, not a
            // minimum. A note follows with the size the flow alone would give and the rule
            // applied.
            const bool raised = rule.riser == UpstreamFit::Raised;
            r += pad(fill(QStringLiteral("  %s = %s"),
                          {raised ? QStringLiteral("管径") : QStringLiteral("最小管径"), runs.riser.size})) +
                 fill(QStringLiteral("排水能力 = %g"), {g(2, runs.riser.capacityLs)}) + flowUnit + kCrLf;
            if (raised)
                r += fill(QStringLiteral("  按悬吊管管径取（按流量为%s；%s）"), {rule.riserByFlow, kRiserRule}) + kCrLf;
            else if (rule.riser == UpstreamFit::NoneLargeEnough)
                r += fill(QStringLiteral("  × 立管规格中没有不小于悬吊管%s%g的管径（%s）"),
                          {suspended.sizePrefix, g(suspended.nominalSize), kRiserRule}) +
                     kCrLf;
            r += kCrLf;
        } else {
            r += QStringLiteral("  × 雨水流量超出立管最大管径排水能力！！") + kCrLf + kIncrease + kCrLf + kCrLf;
        }
    }

    // The heading follows the run: roof outlet, outdoor pipe, open ditch, then covered ditch. The
    // three non-roof cases depend on the material.
    if (roof)
        r += QStringLiteral("[排出管计算(充满度1.0)]");
    else if (!ditch)
        r += QStringLiteral("[管道计算(充满度1.0)]");
    else if (openDitch)
        r += QStringLiteral("[明沟计算]");
    else
        r += QStringLiteral("[暗沟计算(充满度1.0)]");
    r += kCrLf;

    if (!main.sized) {
        r += QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！！") + kCrLf + kIncrease + kCrLf + kCrLf;
    } else if (ditch) {
        r += pad(fill(openDitch ? QStringLiteral("    明沟水深 = %g") : QStringLiteral("    暗沟深度 = %g"),
                      {g(3, dr.depth)}) +
                 QLatin1Char(' ') + ReportUnit::length()) +
             pad(fill(QStringLiteral("    排水能力 = %g"), {g(2, dr.capacity.ls)}) + flowUnit) + kCrLf;
        r += fill(QStringLiteral("    流速 = %g"), {g(2, dr.velocity)}) + QLatin1Char(' ') + ReportUnit::velocity() +
             kCrLf + kCrLf;
    } else {
        // As with the riser, a raised outlet loses the "minimum" label and gains a note.
        const bool raised = rule.outlet == UpstreamFit::Raised;
        r += pipeLine(raised ? QStringLiteral("管径") : QStringLiteral("最小管径"), main);
        // held to the suspended pipe where the riser table stops below it
        const QString upstream = rule.outletHeldToSuspended
                                     ? QStringLiteral("悬吊管") + suspended.sizePrefix + g(suspended.nominalSize)
                                     : QStringLiteral("立管") + runs.riser.size;
        const QString why = rule.outletHeldToSuspended ? kOutletToSuspendedRule : kOutletRule;
        // The note names whichever upstream run held the outlet and the rule that applies to it.
        if (raised)
            r += fill(QStringLiteral("  按%s管径取（按流量为%s；%s）"),
                      {rule.outletHeldToSuspended ? QStringLiteral("悬吊管") : QStringLiteral("立管"),
                       rule.outletByFlow, why}) +
                 kCrLf;
        else if (roof && rule.outlet == UpstreamFit::NoneLargeEnough)
            r += fill(QStringLiteral("  × 该管材没有不小于%s的管径（%s）"), {upstream, why}) + kCrLf;
        r += kCrLf;
    }
}

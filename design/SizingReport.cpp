#include "design/SizingReport.h"

#include "common/NumberText.h"
#include "drainage/DitchKinds.h"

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
        if (tpl[k] == QLatin1Char('%') && k + 1 < tpl.size()
            && (tpl[k + 1] == QLatin1Char('g') || tpl[k + 1] == QLatin1Char('s')) && arg != args.end()) {
            out += *arg++;
            ++k;
        } else {
            out += tpl[k];
        }
    }
    return out;
}

QString g(double x) { return formatG(x); }
QString g(int digits, double x) { return formatG(roundDigits(digits, x)); }

const QString kCrLf = QStringLiteral("\r\n");
const QString kIncrease = QStringLiteral("  × 请增加管道数量或减少汇水面积");

} // namespace

void appendSizingReport(const SizingRequest &q, const SizingTargets &runs, QString &report, const TextWidth &textWidth)
{
    const bool roof = q.kind == SizingKind::RoofSingle || q.kind == SizingKind::RoofMulti;
    const bool multi = q.kind == SizingKind::RoofMulti;
    const bool ditch = isDitch(q.material);
    const bool openDitch = isOpenDitch(q.material);
    const PipeRun &main = runs.mainPipe;
    const PipeRun &suspended = runs.suspendedPipe;
    const DitchRun &dr = runs.ditch;

    auto pad = [&](const QString &text) { return padToWidth(text, kReportColumnWidth, textWidth); };
    QString &r = report;

    if (ditch) {
        r += fill(QStringLiteral("其中：\r\n        重现期 P = %g年                  降雨历时 t = %g分钟\r\n        汇水面积 F = %gm2          综合径流系数ψ = %g \r\n        沟渠坡度 = %g‰                沟渠数量 n = %g\r\n        管道材质 = %s          沟渠宽度 = %gm\r\n"),
                  {g(q.returnPeriod), g(q.duration), g(q.area), g(q.runoffCoefficient), g(main.slope),
                   g(q.pipeCount), q.material, g(dr.width)});
        if (isTrapezoidDitch(q.material))
            r += fill(QStringLiteral("        粗糙系数 = %g              边坡系数 = %g"),
                      {g(dr.roughness), g(dr.sideSlope)});
        else
            r += fill(QStringLiteral("        粗糙系数 = %g"), {g(dr.roughness)});
        r += kCrLf;
    } else {
        r += fill(QStringLiteral("其中：\r\n        重现期 P = %g年            降雨历时 t = %g分钟\r\n        汇水面积 F = %gm2    综合径流系数ψ = %g \r\n        坡度 = %g‰          管道数量 n = %g\r\n        按内径计算 = %s\r\n        管道材质 = %s\r\n        流量校正系数 k = %g\r\n"),
                  {g(q.returnPeriod), g(q.duration), g(q.area), g(q.runoffCoefficient), g(main.slope),
                   g(q.pipeCount), q.byInnerDiameter ? QStringLiteral("是") : QStringLiteral("否"), q.material,
                   g(q.flowFactor)});
        if (multi)
            r += fill(QStringLiteral("      悬吊管坡度 = %g‰"), {g(suspended.slope)}) + kCrLf;
    }
    r += kCrLf + QStringLiteral("[流量计算]") + kCrLf;

    r += fill(QStringLiteral("      暴雨强度 q = %g(L/S.ha) = %g(mm/H)"), {g(3, q.intensity.lsha), g(0, q.intensity.mmH)})
        + kCrLf;
    r += QStringLiteral("      总雨水流量Q = K*ψ*q*F/10000") + kCrLf;
    r += fill(QStringLiteral("      = %g*%g*%g*%g/10000"),
              {g(q.flowFactor), g(q.runoffCoefficient), g(3, q.intensity.lsha), g(q.area)})
        + fill(QStringLiteral(" = %g(L/s)"), {g(2, q.totalFlow.ls)}) + kCrLf;
    r += QStringLiteral("      单雨水管(沟)流量 = Q/n")
        + fill(QStringLiteral(" = %g/%g"), {g(2, q.totalFlow.ls), g(q.pipeCount)})
        + fill(QStringLiteral(" = %g(L/s)"), {g(2, q.flowPerPipe.ls)}) + kCrLf + kCrLf;

    if (multi) {
        r += QStringLiteral("[悬吊管计算(充满度0.8)]") + kCrLf;
        if (suspended.sized)
            r += pad(fill(QStringLiteral("  最小管径 = %s%g"), {suspended.sizePrefix, g(suspended.nominalSize)}))
                + pad(fill(QStringLiteral("排水能力 = %g(L/s)"), {g(2, suspended.capacity.ls)}))
                + fill(QStringLiteral("流速 = %g(m/s)"), {g(2, suspended.velocity)}) + kCrLf + kCrLf;
        else
            r += QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！") + kCrLf + kIncrease + kCrLf + kCrLf;
    }

    if (roof) {
        r += QStringLiteral("[立管计算]") + kCrLf;
        if (!runs.riser.size.trimmed().isEmpty())
            r += pad(fill(QStringLiteral("  最小管径 = %s"), {runs.riser.size}))
                + fill(QStringLiteral("排水能力 = %g(L/s)"), {g(2, runs.riser.capacityLs)}) + kCrLf + kCrLf;
        else
            r += QStringLiteral("  × 雨水流量超出立管最大管径排水能力！！") + kCrLf + kIncrease + kCrLf + kCrLf;
    }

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
        r += pad(fill(openDitch ? QStringLiteral("    明沟水深 = %g(m)") : QStringLiteral("    暗沟深度 = %g(m)"),
                      {g(3, dr.depth)}))
            + pad(fill(QStringLiteral("    排水能力 = %g(L/s)"), {g(2, dr.capacity.ls)})) + kCrLf;
        r += fill(QStringLiteral("    流速 = %g(m/s)"), {g(2, dr.velocity)}) + kCrLf + kCrLf;
    } else {
        r += pad(fill(QStringLiteral("  最小管径 = %s%g"), {main.sizePrefix, g(main.nominalSize)}))
            + pad(fill(QStringLiteral("排水能力 = %g(L/s)"), {g(2, main.capacity.ls)}))
            + fill(QStringLiteral("流速 = %g(m/s)"), {g(2, main.velocity)}) + kCrLf + kCrLf;
    }
}

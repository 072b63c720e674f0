#include "drainage/RoofSizing.h"

#include "app/TextFormat.h"
#include "drainage/Hydraulics.h"
#include "drainage/PipeCatalogue.h"
#include "intensity/FormulaExpression.h"

#include <initializer_list>

namespace {

// Fills each "%g" or "%s" of the template with the next argument, in one pass, so an argument
// holding "%" (a user's material name) is never read as a placeholder.
QString Fill(const QString &tpl, std::initializer_list<QString> args)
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

QString G(double x) { return FormatG(x); }
QString G(int digits, double x) { return FormatG(RoundDigits(digits, x)); }

void DeriveFlowUnits(double m3s, double &ls, double &m3h)
{
    ls = 0;
    m3h = 0;
    ConvertFlowUnits(ls, m3s, m3h);
}

const QString kCrLf = QStringLiteral("\r\n");
const QString kIncrease = QStringLiteral("  × 请增加管道数量或减少汇水面积");

} // namespace

QString PadToWidth(const QString &text, int minWidth, const std::function<int(const QString &)> &textWidth)
{
    QString out = text;
    // The bound only guards against a width function that never grows.
    for (int k = 0; k < minWidth && textWidth(out) < minWidth; ++k)
        out += QLatin1Char(' ');
    return out;
}

int ApproxTextWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = u >= 0x2E80 && !(u >= 0xFF61 && u <= 0xFFDC);
        width += wide ? 12 : 6;
    }
    return width;
}

void CalcRoofAndEstimate(TAllData &d, CalcMode mode, const TPipeCatalogue &pipes, QString &report,
                         const std::function<int(const QString &)> &textWidth)
{
    const bool roof = mode == CalcMode::RoofSingle || mode == CalcMode::RoofMulti;
    const bool multi = mode == CalcMode::RoofMulti;
    const bool ditch = IsDitch(d.A_管道材质);
    const bool openDitch = IsOpenDitch(d.A_管道材质);

    if (roof)
        pipes.FindRiser(d.A_管道材质, d.A_雨水流量_ls, d.A_立管管径, d.A_立管排水能力_ls);

    if (ditch) {
        const DitchDepthResult r = SolveDitchDepth(openDitch, d.A_明沟边坡系数, d.A_横管坡度 / 1000,
                                                   d.A_明沟粗糙系数, d.A_明沟宽_m, d.A_雨水流量_ls);
        d.A_明沟水深_m = r.depth;
        d.A_明沟流速_ms = r.velocity;
        d.A_明沟最大流量_ls = r.capacityLs;
        d.A_明沟最大流量_m3s = 0;
        d.A_明沟最大流量_m3h = 0;
        ConvertFlowUnits(d.A_明沟最大流量_ls, d.A_明沟最大流量_m3s, d.A_明沟最大流量_m3h);
        d.A_横管状态 = r.ok;
    } else {
        const PipeSizeResult r = FindMinDiameter(pipes, d.A_管道材质, d.A_按内径计算, d.A_雨水流量_m3s, 1.0,
                                                 d.A_横管坡度);
        d.A_横管状态 = r.ok;
        d.A_横管管径前缀 = r.prefix;
        d.A_横管管径 = r.nominal;
        d.A_横管计算管径 = r.calcDiameter;
        d.A_横管排水能力_m3s = r.capacityM3s;
        d.A_横管流速_ms = r.velocity;
        if (r.ok)
            DeriveFlowUnits(d.A_横管排水能力_m3s, d.A_横管排水能力_ls, d.A_横管排水能力_m3h);
    }

    if (multi) {
        const PipeSizeResult r = FindMinDiameter(pipes, d.A_管道材质, d.A_按内径计算, d.A_雨水流量_m3s, 0.8,
                                                 d.A_悬吊管坡度);
        d.A_悬吊管状态 = r.ok;
        d.A_悬吊管管径前缀 = r.prefix;
        d.A_悬吊管管径 = r.nominal;
        d.A_悬吊管计算管径 = r.calcDiameter;
        d.A_悬吊管排水能力_m3s = r.capacityM3s;
        d.A_悬吊管流速_ms = r.velocity;
        if (r.ok)
            DeriveFlowUnits(d.A_悬吊管排水能力_m3s, d.A_悬吊管排水能力_ls, d.A_悬吊管排水能力_m3h);
    }

    auto pad = [&](const QString &text) { return PadToWidth(text, kReportColumnWidth, textWidth); };
    QString &r = report;

    if (ditch) {
        r += Fill(QStringLiteral("其中：\r\n        重现期 P = %g年                  降雨历时 t = %g分钟\r\n        汇水面积 F = %gm2          综合径流系数ψ = %g \r\n        沟渠坡度 = %g‰                沟渠数量 n = %g\r\n        管道材质 = %s          沟渠宽度 = %gm\r\n"),
                  {G(d.A_重现期), G(d.A_降雨历时), G(d.A_汇水面积), G(d.A_综合径流系数), G(d.A_横管坡度),
                   G(d.A_管道数量), d.A_管道材质, G(d.A_明沟宽_m)});
        if (IsTrapezoidDitch(d.A_管道材质))
            r += Fill(QStringLiteral("        粗糙系数 = %g              边坡系数 = %g"),
                      {G(d.A_明沟粗糙系数), G(d.A_明沟边坡系数)});
        else
            r += Fill(QStringLiteral("        粗糙系数 = %g"), {G(d.A_明沟粗糙系数)});
        r += kCrLf;
    } else {
        r += Fill(QStringLiteral("其中：\r\n        重现期 P = %g年            降雨历时 t = %g分钟\r\n        汇水面积 F = %gm2    综合径流系数ψ = %g \r\n        坡度 = %g‰          管道数量 n = %g\r\n        按内径计算 = %s\r\n        管道材质 = %s\r\n        流量校正系数 k = %g\r\n"),
                  {G(d.A_重现期), G(d.A_降雨历时), G(d.A_汇水面积), G(d.A_综合径流系数), G(d.A_横管坡度),
                   G(d.A_管道数量), d.A_按内径计算 ? QStringLiteral("是") : QStringLiteral("否"), d.A_管道材质,
                   G(d.A_流量校正系数)});
        if (multi)
            r += Fill(QStringLiteral("      悬吊管坡度 = %g‰"), {G(d.A_悬吊管坡度)}) + kCrLf;
    }
    r += kCrLf + QStringLiteral("[流量计算]") + kCrLf;

    r += Fill(QStringLiteral("      暴雨强度 q = %g(L/S.ha) = %g(mm/H)"), {G(3, d.A_暴雨强度_LSha), G(0, d.A_暴雨强度_MmH)})
        + kCrLf;
    r += QStringLiteral("      总雨水流量Q = K*ψ*q*F/10000") + kCrLf;
    r += Fill(QStringLiteral("      = %g*%g*%g*%g/10000"),
              {G(d.A_流量校正系数), G(d.A_综合径流系数), G(3, d.A_暴雨强度_LSha), G(d.A_汇水面积)})
        + Fill(QStringLiteral(" = %g(L/s)"), {G(2, d.A_总雨水流量_ls)}) + kCrLf;
    r += QStringLiteral("      单雨水管(沟)流量 = Q/n")
        + Fill(QStringLiteral(" = %g/%g"), {G(2, d.A_总雨水流量_ls), G(d.A_管道数量)})
        + Fill(QStringLiteral(" = %g(L/s)"), {G(2, d.A_雨水流量_ls)}) + kCrLf + kCrLf;

    if (multi) {
        r += QStringLiteral("[悬吊管计算(充满度0.8)]") + kCrLf;
        if (d.A_悬吊管状态)
            r += pad(Fill(QStringLiteral("  最小管径 = %s%g"), {d.A_悬吊管管径前缀, G(d.A_悬吊管管径)}))
                + pad(Fill(QStringLiteral("排水能力 = %g(L/s)"), {G(2, d.A_悬吊管排水能力_ls)}))
                + Fill(QStringLiteral("流速 = %g(m/s)"), {G(2, d.A_悬吊管流速_ms)}) + kCrLf + kCrLf;
        else
            r += QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！") + kCrLf + kIncrease + kCrLf + kCrLf;
    }

    if (roof) {
        r += QStringLiteral("[立管计算]") + kCrLf;
        if (!d.A_立管管径.trimmed().isEmpty())
            r += pad(Fill(QStringLiteral("  最小管径 = %s"), {d.A_立管管径}))
                + Fill(QStringLiteral("排水能力 = %g(L/s)"), {G(2, d.A_立管排水能力_ls)}) + kCrLf + kCrLf;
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

    if (!d.A_横管状态) {
        r += QStringLiteral("  × 雨水流量超出该管材最大管径排水能力！！") + kCrLf + kIncrease + kCrLf + kCrLf;
    } else if (ditch) {
        r += pad(Fill(openDitch ? QStringLiteral("    明沟水深 = %g(m)") : QStringLiteral("    暗沟深度 = %g(m)"),
                      {G(3, d.A_明沟水深_m)}))
            + pad(Fill(QStringLiteral("    排水能力 = %g(L/s)"), {G(2, d.A_明沟最大流量_ls)})) + kCrLf;
        r += Fill(QStringLiteral("    流速 = %g(m/s)"), {G(2, d.A_明沟流速_ms)}) + kCrLf + kCrLf;
    } else {
        r += pad(Fill(QStringLiteral("  最小管径 = %s%g"), {d.A_横管管径前缀, G(d.A_横管管径)}))
            + pad(Fill(QStringLiteral("排水能力 = %g(L/s)"), {G(2, d.A_横管排水能力_ls)}))
            + Fill(QStringLiteral("流速 = %g(m/s)"), {G(2, d.A_横管流速_ms)}) + kCrLf + kCrLf;
    }
}

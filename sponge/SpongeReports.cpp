/*
 * Builds the plain-text report blocks for the area-weighted runoff coefficients and for the
 * rainfall-capture table. Each block is returned as newline-joined lines with a final newline. The
 * coefficient report takes its sums from a WeightedCoefficients the caller has already computed.
 * The capture report asks a CaptureCurve for the depth at fixed and requested rates, and for the
 * rate at a requested depth.
 */
#include "sponge/SpongeReports.h"

#include "common/NumberText.h"

#include <algorithm>

QString runoffCoefficientReport(const QList<SiteSurface> &site, const WeightedCoefficients &w, const TextWidth &width)
{
    const QString nameHeading = QStringLiteral("下垫面");
    // The name column is as wide as the widest of the heading and the names of surfaces with area,
    // plus two full-width spaces as a gap. Widths are measured by the caller's width function, not
    // by character count.
    int nameWidth = width(nameHeading);
    for (const SiteSurface &s : site)
        if (s.area > 0)
            nameWidth = std::max(nameWidth, width(s.name));
    nameWidth += width(QStringLiteral("　　"));
    auto row = [&](const QString &name, const QString &area, const QString &c, const QString &m) {
        // After the padded name, the numeric columns are right-justified to fixed widths of 12, 8
        // and 8 characters.
        return padToWidth(name, nameWidth, width) + area.rightJustified(12) + c.rightJustified(8) + m.rightJustified(8);
    };
    QStringList lines{QStringLiteral("综合径流系数（各下垫面按面积加权）："),
                      row(nameHeading, QStringLiteral("面积(m²)"), QStringLiteral("ψc"), QStringLiteral("ψm"))};
    // Surfaces with no positive area are left out, as they add nothing to the weighted sums.
    for (const SiteSurface &s : site)
        if (s.area > 0)
            lines << row(s.name, formatFixedDecimals(s.area, 2), generalNumberText(s.volumeCoefficient),
                         generalNumberText(s.flowCoefficient));
    // The total row shows only ΣF; its coefficient columns stay blank because the weighted values
    // follow on their own lines.
    lines << row(QStringLiteral("合计"), formatFixedDecimals(w.area, 2), QString(), QString());
    // The sums are shown through roundDigits with 4 and the quotient through coefficientText with
    // three decimals, e.g. 1050 / 2000 = 0.525.
    lines << QStringLiteral("综合雨量径流系数 ψc = Σ(Fi·ψci) / ΣFi = %1 / %2 = %3")
                 .arg(generalNumberText(roundDigits(4, w.volumeProduct)), generalNumberText(roundDigits(4, w.area)),
                      coefficientText(w.volumeCoefficient));
    lines << QStringLiteral("综合流量径流系数 ψm = Σ(Fi·ψmi) / ΣFi = %1 / %2 = %3")
                 .arg(generalNumberText(roundDigits(4, w.flowProduct)), generalNumberText(roundDigits(4, w.area)),
                      coefficientText(w.flowCoefficient));
    lines << QStringLiteral("ψc 用于容积计算（容积法、径流控制容积），ψm 用于雨水流量计算。");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QList<double> tabulatedCaptureRates() { return {55, 60, 65, 70, 75, 80, 85, 90}; }

QString designDepthText(double mm) { return formatFixedDecimals(mm, 1); }

QString captureDepthReport(const CaptureCurve &curve, const QStringList &notices, std::optional<double> target,
                           std::optional<double> depth)
{
    QStringList lines{QStringLiteral("年径流总量控制率与设计降雨量：")};
    // A curve from the published table is interpolated between its points, and the line reports
    // one fewer group than the curve holds points.
    if (curve.fromTable()) {
        lines << QStringLiteral("按公布的控制率—设计降雨量表（%1 组）线性插值").arg(curve.points().size() - 1);
    } else {
        // For a curve from daily records, the summary gives the record span, the counts of wet,
        // dry and snow days and the wet-day total, with kNoRunoffDepth as the wet-day threshold.
        lines << QStringLiteral("日降雨资料：%1 至 %2；日降雨量大于 %3 mm 的雨天 %4 天，雨量合计 %5 mm")
                     .arg(curve.first.toString(QStringLiteral("yyyy-MM-dd")),
                          curve.last.toString(QStringLiteral("yyyy-MM-dd")), generalNumberText(kNoRunoffDepth))
                     .arg(curve.wetDays)
                     .arg(formatFixedDecimals(curve.total, 1));
        lines << QStringLiteral("不计日降雨量不大于 %1 mm 的 %2 天与降雪 %3 天")
                     .arg(generalNumberText(kNoRunoffDepth))
                     .arg(curve.dryDays)
                     .arg(curve.snowDays);
        lines << QStringLiteral("α(X) = (不大于 X 的日雨量之和 + X × 大于 X 的天数) / 全部日雨量之和，"
                                "设计降雨量在资料的日雨量之间线性插值");
    }
    for (const QString &n : notices)
        lines << QStringLiteral("注意：") + n;
    lines << QStringLiteral("控制率α(%)  设计降雨量H(mm)");
    // Rates are in percent and depthAt takes a fraction, so 85 becomes 0.85. A rate the curve
    // gives no depth for is left out of the table rather than printed empty.
    for (double rate : tabulatedCaptureRates())
        if (const std::optional<double> h = curve.depthAt(rate / 100))
            lines << generalNumberText(rate).leftJustified(13) + designDepthText(*h);
    // The line for the requested rate appears only when the curve can give its depth.
    if (target) {
        if (const std::optional<double> h = curve.depthAt(*target / 100))
            lines << QStringLiteral("年径流总量控制率 %1% 对应的设计降雨量 H = %2 mm")
                         .arg(generalNumberText(*target), designDepthText(*h));
    }
    // ratioAt returns a fraction, printed as a percent with one decimal, so 0.8 prints as 80.0%.
    if (depth)
        lines << QStringLiteral("设计降雨量 %1 mm 对应的年径流总量控制率 α = %2%")
                     .arg(generalNumberText(*depth), formatFixedDecimals(curve.ratioAt(*depth) * 100, 1));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

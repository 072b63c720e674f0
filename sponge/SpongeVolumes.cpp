/*
 * Checks the texts of the input boxes and computes the three sponge-city volumes from them.
 * volumeInputs gives each kind a fixed input list with its limits and usual ranges. computeVolume
 * reads the texts in that order through readInput, stops at the first refused one and gathers
 * usual-range warnings. It then applies the kind's formula from the header and writes the report
 * lines. The tank kind also checks that its two optional inputs come together and, when they do,
 * adds an emptying time.
 */
#include "sponge/SpongeVolumes.h"

#include "common/NumberText.h"

namespace {

const QString kTankSource = QStringLiteral("GB 50014-2021 调蓄池有关条文");

// A required input that must be above zero, with no upper limit and no usual range. The braces
// fill VolumeInput's fields in declaration order.
VolumeInput positive(const char *key, const char *label, const char *unit)
{
    return {QString::fromUtf8(key), QString::fromUtf8(label), QString::fromUtf8(unit), 0, false, 0, 0, 0, {}, false};
}

// A coefficient input allowed from 0 to 1, both ends included.
VolumeInput coefficient(const char *key, const char *label)
{
    return {QString::fromUtf8(key), QString::fromUtf8(label), QString(), 0, true, 1, 0, 0, {}, false};
}

QList<VolumeInput> captureInputs()
{
    return {positive("H", "设计降雨量 H", "mm"), coefficient("psi-c", "综合雨量径流系数 ψc"),
            positive("F", "汇水面积 F", "hm²")};
}

// Depth, safety factor and efficiency carry usual ranges that only warn. Efficiency is also capped
// at 1 and, like the outflow, may be left empty.
QList<VolumeInput> tankInputs()
{
    VolumeInput depth = positive("D", "调蓄量 D", "mm");
    depth.usualLow = 4;
    depth.usualHigh = 8;
    depth.usualSource = kTankSource;
    VolumeInput beta = positive("beta", "安全系数 β", "");
    beta.usualLow = 1.1;
    beta.usualHigh = 1.5;
    beta.usualSource = kTankSource;
    VolumeInput outflow = positive("outflow", "下游排水能力 Q′", "L/s");
    outflow.optional = true;
    VolumeInput efficiency = positive("eta", "排放效率 η", "");
    efficiency.highest = 1;
    efficiency.usualLow = 0.3;
    efficiency.usualHigh = 0.9;
    efficiency.usualSource = kTankSource;
    efficiency.optional = true;
    // This order is the order of the boxes and of v[] in computeVolume, so StorageTank's positions
    // 4 and 5 are the outflow and the efficiency.
    return {depth, positive("F", "汇水面积 F", "hm²"), coefficient("psi", "径流系数 Ψ"), beta, outflow, efficiency};
}

QList<VolumeInput> controlInputs()
{
    return {coefficient("psi-c", "开发后综合雨量径流系数 ψc"), coefficient("psi-0", "开发前径流系数 ψ0"),
            positive("h", "设计降雨量 h", "mm"), positive("F", "汇水面积 F", "hm²")};
}

QString withUnit(double x, const QString &unit)
{
    // A unitless value such as β prints without a trailing space.
    return unit.isEmpty() ? generalNumberText(x) : generalNumberText(x) + QLatin1Char(' ') + unit;
}

// The value of one box, or why it is refused.
QString readInput(const VolumeInput &in, const QString &text, double &value)
{
    if (!parseNumber(text, value))
        return QStringLiteral("%1 不是有效的数值：%2").arg(in.label, text.isEmpty() ? QStringLiteral("（空）") : text);
    // The lower bound is inclusive only when lowestAllowed is set, so a coefficient may be 0 while
    // a positive input may not.
    const bool aboveLowest = in.lowestAllowed ? value >= in.lowest : value > in.lowest;
    // Only inputs with both an upper limit and an inclusive lower bound get the range message; a
    // coefficient of 1.2 gets "须在 0～1 之间".
    if (in.highest > 0 && in.lowestAllowed && !(aboveLowest && value <= in.highest))
        return QStringLiteral("%1 须在 %2～%3 之间：%4")
            .arg(in.label, generalNumberText(in.lowest), generalNumberText(in.highest), generalNumberText(value));
    // Efficiency has an exclusive lower bound and an upper limit, so 0 is refused here and 1.2 by
    // the next check.
    if (!aboveLowest)
        return QStringLiteral("%1 须大于 %2：%3").arg(in.label, generalNumberText(in.lowest), generalNumberText(value));
    if (in.highest > 0 && value > in.highest)
        return QStringLiteral("%1 不能大于 %2：%3")
            .arg(in.label, generalNumberText(in.highest), generalNumberText(value));
    return {};
}

QString inputLine(const VolumeInput &in, double value)
{
    return in.label + QStringLiteral(" = ") + withUnit(value, in.unit);
}

} // namespace

const QList<VolumeInput> &volumeInputs(VolumeKind kind)
{
    // The lists are built once, on the first call, so the returned references stay valid for the
    // rest of the run.
    static const QList<VolumeInput> capture = captureInputs(), tank = tankInputs(), control = controlInputs();
    switch (kind) {
    case VolumeKind::Capture:
        return capture;
    case VolumeKind::StorageTank:
        return tank;
    case VolumeKind::RunoffControl:
        return control;
    }
    // Reached only for a value outside the listed kinds.
    return capture;
}

VolumeResult computeVolume(VolumeKind kind, const QStringList &texts)
{
    const QList<VolumeInput> &inputs = volumeInputs(kind);
    VolumeResult r;
    QList<bool> given;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const VolumeInput &in = inputs[i];
        // A missing text reads as empty. A required input is then refused through parseNumber, and
        // an optional one counts as not given.
        const QString text = texts.value(i).trimmed();
        double value = 0;
        // An optional input left empty is neither read nor warned about. It still gets a 0 in
        // values so the indices keep matching the inputs.
        given << !(in.optional && text.isEmpty());
        if (given.last()) {
            // The first refusal ends the computation: its message and position are returned, and
            // values is cleared so no partial inputs are passed on.
            if (const QString p = readInput(in, text, value); !p.isEmpty()) {
                r.problem = p;
                r.refused = int(i);
                r.values.clear();
                return r;
            }
            // A usual range exists when either bound is non-zero; a tank depth of 10 mm, outside
            // 4～8, only adds a warning.
            if ((in.usualLow > 0 || in.usualHigh > 0) && (value < in.usualLow || value > in.usualHigh))
                r.warnings << QStringLiteral("警告：%1 超出 %2 给出的 %3～%4%5")
                                  .arg(inputLine(in, value), in.usualSource, generalNumberText(in.usualLow),
                                       generalNumberText(in.usualHigh),
                                       in.unit.isEmpty() ? QString() : QLatin1Char(' ') + in.unit);
        }
        r.values << value;
    }
    const QList<double> &v = r.values;
    QStringList lines;
    auto inputLines = [&](qsizetype count) {
        for (qsizetype i = 0; i < count; ++i)
            lines << inputLine(inputs[i], v[i]);
    };
    switch (kind) {
    case VolumeKind::Capture:
        // The factor 10 turns mm over hm² into m³: 20 mm × 0.6 × 1.5 hm² gives 180 m³.
        r.volume = captureVolume(v[0], v[1], v[2]);
        lines << QStringLiteral("容积法计算调蓄容积：V = 10·H·ψc·F");
        inputLines(3);
        lines << QStringLiteral("V = 10 × %1 × %2 × %3 = %4 m³")
                     .arg(generalNumberText(v[0]), generalNumberText(v[1]), generalNumberText(v[2]),
                          formatFixedDecimals(r.volume, 2));
        break;
    case VolumeKind::StorageTank: {
        // The emptying time needs both the outflow and the efficiency. Given only one, the refusal
        // points at the other: Q′ without η refuses position 5.
        if (given[4] != given[5]) {
            const int missing = given[4] ? 5 : 4;
            r.problem = QStringLiteral("计算放空时间须同时给出 %1 与 %2").arg(inputs[4].label, inputs[5].label);
            r.refused = missing;
            r.values.clear();
            r.warnings.clear();
            return r;
        }
        r.volume = firstFlushVolume(v[0], v[1], v[2], v[3]);
        lines << QStringLiteral("调蓄池（分流制初期雨水调蓄）有效容积：V = 10·D·F·Ψ·β");
        inputLines(4);
        lines << QStringLiteral("V = 10 × %1 × %2 × %3 × %4 = %5 m³")
                     .arg(generalNumberText(v[0]), generalNumberText(v[1]), generalNumberText(v[2]),
                          generalNumberText(v[3]), formatFixedDecimals(r.volume, 2));
        if (given[4]) {
            r.hasTime = true;
            // With D 6 mm, F 2 hm², Ψ 0.9 and β 1.2, V is 129.6 m³. Q′ 20 L/s and η 0.5 then give
            // t = 129.6 / 36 = 3.6 h.
            r.hours = emptyingHours(r.volume, v[4], v[5]);
            lines << QStringLiteral("放空时间：t = V / (3.6·Q′·η)");
            lines << inputLine(inputs[4], v[4]) << inputLine(inputs[5], v[5]);
            lines << QStringLiteral("t = %1 / (3.6 × %2 × %3) = %4 h")
                         .arg(formatFixedDecimals(r.volume, 2), generalNumberText(v[4]), generalNumberText(v[5]),
                              formatFixedDecimals(r.hours, 2));
        }
        break;
    }
    case VolumeKind::RunoffControl:
        r.volume = runoffControlVolume(v[0], v[1], v[2], v[3]);
        lines << QStringLiteral("径流控制容积：W = 10·(ψc − ψ0)·h·F");
        inputLines(4);
        // When ψc does not exceed ψ0 the product would be zero or negative. W is then set to 0,
        // and the report says why instead of showing the product.
        if (v[0] <= v[1]) {
            r.volume = 0;
            lines << QStringLiteral("ψc 不大于 ψ0：开发后的径流不超过开发前，W = 0.0 m³");
        } else {
            lines << QStringLiteral("W = 10 × (%1 − %2) × %3 × %4 = %5 m³")
                         .arg(generalNumberText(v[0]), generalNumberText(v[1]), generalNumberText(v[2]),
                              generalNumberText(v[3]), formatFixedDecimals(r.volume, 1));
        }
        break;
    }
    // Warnings end the report as well as staying in r.warnings.
    lines << r.warnings;
    r.report = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return r;
}

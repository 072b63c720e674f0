/*
 * runDitchTool checks the boxes in turn (width, roughness, gradient, and the side slope for
 * trapezoidal kinds) and refuses at the first that is not a positive number. It then either
 * computes flow and velocity at a given depth with ditchSection, or searches for the depth that
 * carries a given flow. A refused box gives InputRefused with its balloon text. A result out of
 * range gives NotFound, with the reason in resultLine.
 */
#include "drainage/DitchTool.h"

#include "common/NumberText.h"
#include "drainage/DitchKinds.h"
#include "drainage/Hydraulics.h"

#include <cmath>

namespace {

// Records the refused box and a balloon text built from the bracketed field name; every other
// field keeps its default.
DitchToolResult refused(DitchToolInput input, const char *fieldName)
{
    DitchToolResult r;
    r.outcome = ToolOutcome::InputRefused;
    r.refusedInput = input;
    r.message = inputErrorText(QString::fromUtf8(fieldName));
    return r;
}

const QString kCheckInputs = QStringLiteral("，请检查沟宽、粗糙系数、水力坡降与水深，取消计算");

// A flow that would print as INF, or as 0.00 for a ditch given a depth, is no result: the inputs
// lie beyond what the formulas can carry. Names the quantity; empty when the result is fine.
QString flowOutOfRange(double flowLs, double velocity)
{
    if (!std::isfinite(flowLs))
        return QStringLiteral("流量超出计算范围") + kCheckInputs;
    if (!std::isfinite(velocity))
        return QStringLiteral("流速超出计算范围") + kCheckInputs;
    if (formatFixedDecimals(flowLs, 2) == QLatin1String("0.00"))
        return QStringLiteral("流量不足0.01 L/s") + kCheckInputs;
    return {};
}

DitchToolResult notFound(const QString &line)
{
    DitchToolResult r;
    r.outcome = ToolOutcome::NotFound;
    r.resultLine = line;
    return r;
}

} // namespace

DitchToolResult runDitchTool(const DitchToolRequest &q)
{
    double B = 0, n = 0, i = 0, m = 0;
    if (!readPositiveInput(q.widthText, B))
        return refused(DitchToolInput::Width, "[沟宽]");
    if (!readPositiveInput(q.roughnessText, n))
        return refused(DitchToolInput::Roughness, "[粗糙系数]");
    if (!readPositiveInput(q.gradientText, i))
        return refused(DitchToolInput::Gradient, "[水力坡降]");
    // The gradient box holds per mille unless flagged as a fraction: 5 becomes 0.005.
    if (!q.gradientIsFraction)
        i /= 1000;
    // a rectangular ditch has no side slope, whatever its box holds
    if (isTrapezoidDitch(q.kind) && !readPositiveInput(q.sideSlopeText, m))
        return refused(DitchToolInput::SideSlope, "[边坡系数]");
    // For a closed kind, ditchSection adds the cover to the wetted perimeter, which lowers the
    // velocity and flow at the same depth.
    const bool open = isOpenDitch(q.kind);

    DitchToolResult r;
    if (q.depthKnown) {
        double h = 0;
        if (!readPositiveInput(q.depthText, h))
            return refused(DitchToolInput::Depth, "[沟深]");
        const SectionResult s = ditchSection(open, m, i, n, h, B);
        if (!s.ok)
            return notFound(QStringLiteral("流量超出计算范围") + kCheckInputs);
        const Flow flow = flowFromM3s(s.Q);
        if (const QString problem = flowOutOfRange(flow.ls, s.V); !problem.isEmpty())
            return notFound(problem);
        r.flow = flow;
        r.depth = h;
        r.velocity = s.V;
        r.resultLine = QStringLiteral("流量：%1 L/s (%2 m3/h) 流速：%3 m/s")
                           .arg(formatFixedDecimals(r.flow.ls, 2), formatFixedDecimals(r.flow.m3h, 2),
                                formatFixedDecimals(r.velocity, 2));
        return r;
    }
    double flow = 0;
    if (!readPositiveInput(q.flowText, flow))
        return refused(DitchToolInput::Flow, "[流量]");
    // The flow is converted from the unit at position flowUnit; a non-finite result means the
    // value is too large for the unit.
    const Flow wanted = flowInUnit(flow, q.flowUnit);
    if (!std::isfinite(wanted.ls) || !std::isfinite(wanted.m3h))
        return notFound(QStringLiteral("流量超出计算范围，请检查流量与单位，取消计算"));
    // The stepwise search raises the depth in 1 mm steps until the capacity reaches the wanted
    // flow. It fails after 1 000 000 steps, which is 1000 m.
    const DitchDepthResult d = solveDitchDepthStepwise(open, m, i, n, B, wanted.ls);
    if (!d.ok)
        return notFound(QStringLiteral("有效水深大于1000m，取消计算"));
    if (!std::isfinite(d.velocity) || !std::isfinite(d.capacityLs))
        return notFound(QStringLiteral("流速超出计算范围，请检查沟宽、粗糙系数、水力坡降与流量，取消计算"));
    // The reported flow is the capacity at the depth found, at least the wanted flow;
    // fillFlowUnits derives its other units from L/s.
    Flow carried;
    carried.ls = d.capacityLs;
    fillFlowUnits(carried);
    r.flow = carried;
    r.depth = d.depth;
    r.velocity = d.velocity;
    r.resultLine = QStringLiteral("有效水深：%1 m  流速：%2 m/s")
                       .arg(formatFixedDecimals(r.depth, 3), formatFixedDecimals(r.velocity, 2));
    return r;
}

#include "drainage/DitchTool.h"

#include "common/NumberText.h"
#include "drainage/DitchKinds.h"
#include "drainage/Hydraulics.h"

namespace {

DitchToolResult refused(DitchToolInput input, const char *fieldName)
{
    DitchToolResult r;
    r.outcome = ToolOutcome::InputRefused;
    r.refusedInput = input;
    r.message = inputErrorText(QString::fromUtf8(fieldName));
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
    // a rectangular ditch has no side slope, whatever its box holds
    if (isTrapezoidDitch(q.kind) && !readPositiveInput(q.sideSlopeText, m))
        return refused(DitchToolInput::SideSlope, "[边坡系数]");
    const bool open = isOpenDitch(q.kind);

    DitchToolResult r;
    if (q.depthKnown) {
        double h = 0;
        if (!readPositiveInput(q.depthText, h))
            return refused(DitchToolInput::Depth, "[沟深]");
        const SectionResult s = ditchSection(open, m, i, n, h, B);
        if (!s.ok) {
            r.outcome = ToolOutcome::NotFound;
            r.resultLine = QStringLiteral("数值超出计算范围，取消计算");
            return r;
        }
        r.flow = flowFromM3s(s.Q);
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
    const Flow wanted = flowInUnit(flow, q.flowUnit);
    const DitchDepthResult d = solveDitchDepthStepwise(open, m, i, n, B, wanted.ls);
    if (!d.ok) {
        r.outcome = ToolOutcome::NotFound;
        r.resultLine = QStringLiteral("有效水深大于1000m，取消计算");
        return r;
    }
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

/*
 * Sizes one rain pipe of one material, designed flowing full. The constructor reads the material
 * once and keeps, in m_readError, any reason its data cannot size a pipe. calculate checks the
 * typed boxes first and only then that error, so a refused box is reported even for damaged data.
 * It then hands a result already holding the design flow to slopeKnown, which searches the
 * catalogue for the smallest size, or to sizeKnown, which searches the slope for a listed size.
 */
#include "drainage/PipeTool.h"

#include "common/CalcError.h"
#include "common/NumberText.h"
#include "drainage/PipeMaterialDraft.h"

namespace {

// Passed as the fullness to both searches.
constexpr double kFull = 1.0; // rain pipes are designed flowing full

QString capacityText(double capacityM3s)
{
    const Flow c = flowFromM3s(capacityM3s);
    return QStringLiteral("排水能力：%1L/s(%2m3/h)").arg(formatDigits(2, c.ls), formatDigits(2, c.m3h));
}

} // namespace

// On a read fault the material keeps only its name, so sizeItems is empty and calculate answers
// NotFound with the fault's message.
PipeTool::PipeTool(const PipeCatalogue &pipes, QString material) : m_pipes(pipes), m_name(std::move(material))
{
    try {
        m_material = m_pipes.readMaterialAsWritten(m_name);
    } catch (const CalcError &e) {
        m_material = PipeMaterial{};
        m_material.name = m_name;
        m_readError = e.message();
        return;
    }
    // Damaged pipe data is named as such, rather than blamed on the slope or the size.
    if (m_material.diameters.isEmpty() && m_material.innerDiameters.isEmpty()) {
        m_readError = QStringLiteral("管道材质[%1]没有管径数据，请在“编辑管道参数”中补充").arg(m_name);
        return;
    }
    // A passing check means every size parses to a number above 0 and there is at least one row,
    // which sizeKnown relies on.
    const QString sizes = pipeSizeListProblem(m_material.diameters, m_material.innerDiameters);
    if (!sizes.isEmpty())
        m_readError = QStringLiteral("管道材质[%1]的管径数据有误：%2").arg(m_name, sizes);
    else if (!(m_material.roughness > 0))
        m_readError = QStringLiteral("管道材质[%1]没有有效的粗糙系数").arg(m_name);
}

QStringList PipeTool::sizeItems() const
{
    QStringList items;
    for (const QString &size : m_material.diameters)
        items << m_material.prefix + size;
    return items;
}

// Compares parsed values exactly, so "300" matches 300.0; the first match wins, and unparsable
// texts are skipped.
int PipeTool::sizeIndex(double nominal) const
{
    for (qsizetype k = 0; k < m_material.diameters.size(); ++k) {
        double v = 0;
        if (parseNumber(m_material.diameters[k], v) && v == nominal)
            return int(k);
    }
    return -1;
}

PipeToolResult PipeTool::calculate(const PipeToolRequest &request) const
{
    PipeToolResult r;
    double flow = 0;
    // The flow is checked before the slope, and both before m_readError, which fixes the order in
    // which messages appear.
    if (!readPositiveInput(request.flowText, flow)) {
        r.outcome = ToolOutcome::InputRefused;
        r.refusedInput = PipeToolInput::Flow;
        r.message = inputErrorText(QStringLiteral("[雨水流量]"));
        return r;
    }
    r.flow = flowInUnit(flow, request.flowUnit);
    if (request.slopeKnown) {
        double slope = 0;
        // Parsed here only to validate it; slopeKnown parses it again.
        if (!readPositiveInput(request.slopeText, slope)) {
            r.outcome = ToolOutcome::InputRefused;
            r.refusedInput = PipeToolInput::Slope;
            r.message = inputErrorText(QStringLiteral("[管道坡度]"));
            return r;
        }
    }
    if (!m_readError.isEmpty()) {
        r.outcome = ToolOutcome::NotFound;
        r.message = m_readError;
        return r;
    }
    return request.slopeKnown ? slopeKnown(request, r) : sizeKnown(request, r);
}

PipeToolResult PipeTool::slopeKnown(const PipeToolRequest &request, PipeToolResult r) const
{
    double slope = 0;
    // Already checked in calculate, so the return value is ignored.
    parseNumber(request.slopeText, slope);
    r.sizing = findMinDiameter(m_pipes, m_name, request.byInner, r.flow.m3s, kFull, slope);
    if (!r.sizing.ok) {
        r.outcome = ToolOutcome::NotFound;
        r.message = QStringLiteral("坡度太小，没有相应的管径，请增大坡度或选择其它管道材质");
        return r;
    }
    // Gives -1 when the size found is not in the material's list.
    r.sizeIndex = sizeIndex(r.sizing.nominal);
    r.resultLine = QStringLiteral("管径：%1；").arg(r.sizing.prefix + generalNumberText(r.sizing.nominal)) +
                   capacityText(r.sizing.capacityM3s);
    return r;
}

PipeToolResult PipeTool::sizeKnown(const PipeToolRequest &request, PipeToolResult r) const
{
    // Any index outside the list, including -1, takes the largest size: with 5 sizes, an index of
    // 7 gives k = 4. The list is never empty here, because calculate stops on m_readError.
    const qsizetype last = m_material.diameters.size() - 1;
    const qsizetype k = request.sizeIndex >= 0 && request.sizeIndex <= last ? request.sizeIndex : last;
    double nominal = 0;
    parseNumber(m_material.diameters[k], nominal); // checked when the material was read
    r.sizing = findSlopeForDiameter(m_material, request.byInner, nominal, r.flow.m3s, kFull);
    // Set even on failure, so the view still shows the size that was searched.
    r.sizeIndex = int(k);
    if (!r.sizing.ok) {
        r.outcome = ToolOutcome::NotFound;
        r.message = QStringLiteral("管径太小，超出流速限制：金属管10m/s;非金属管5m/s");
        return r;
    }
    r.slopeText = formatDigits(2, r.sizing.slope);
    r.resultLine = QStringLiteral("坡度：%1‰；").arg(r.slopeText) + capacityText(r.sizing.capacityM3s);
    return r;
}

/*
 * Turns a computed detailed line into a SWMM input file and runs the dynamic check on it.
 * swmmModelFile combines the line's segments and network with a design storm from a separate
 * presenter and with pipe roughness from the catalogue. runDynamicCheck builds that file, hands it
 * to runSwmmEngine, and compares the engine's report with the segments through swmmCheck. The
 * check's table adds the sheet's capacity period at position 3 of swmmCheck's columns, so the
 * headers and the rows must insert at the same place.
 */
#include "presenter/SwmmModelFile.h"

#include "presenter/CalculatorPresenter.h"
#include "presenter/DetailedLine.h"
#include "presenter/IntensityCurves.h"
#include "presenter/StormDesign.h"
#include "detail/SheetSchema.h"
#include "detail/SwmmExport.h"
#include "common/CalcError.h"
#include "common/NumberText.h"
#include "presenter/SwmmRun.h"

#include <algorithm>
#include <cmath>

CurveSelection stormSelectionOf(const DetailedLine &line)
{
    // Taken from the basis the line's results were computed with, not from the window's current
    // choices; P and t stay unset.
    const LineBasis &basis = line.resultBasis();
    CurveSelection selection;
    selection.province = basis.province;
    selection.city = basis.city;
    selection.formulaIndex = basis.formulaIndex;
    selection.mainFormulaOnly = basis.mainFormulaOnly;
    return selection;
}

SwmmFileOutcome swmmModelFile(const DetailedLine &line, CalculatorPresenter &stormPresenter, const PipeCatalogue &pipes,
                              const StormShape &shape, std::optional<double> checkPeriod, double pondedArea)
{
    SwmmFileOutcome out;
    if (out.problem = line.exportBlocker(); !out.problem.isEmpty())
        return out;
    const SegmentList &segments = line.segments();
    const SegmentNetwork network = buildNetwork(segments);
    if (!network.error.isEmpty() || network.order.empty()) {
        // swmmModel is called with an empty request only to word the network's problem.
        out.problem = swmmModel(segments, network, line.profile(), {}).problem;
        return out;
    }
    // the outfall segment carries the whole network's design flow: its P is the storm's
    const double returnPeriod = checkPeriod ? *checkPeriod : segments[size_t(network.order.back())].returnPeriod;
    const StormOutcome storm = designStorm(stormPresenter, returnPeriod, shape);
    if (!storm.storm) {
        out.problem = storm.problem;
        return out;
    }
    out.warnings = storm.warnings;
    SwmmModelRequest request;
    request.storm = *storm.storm;
    request.title = QStringLiteral("Storm drainage network, P = %1 a, Chicago storm r = %2, %3 min in %4 min steps")
                        .arg(formatG(returnPeriod), formatG(shape.peakRatio))
                        .arg(shape.duration)
                        .arg(shape.step);
    // the overland time the design assumed, at the intensity the formula gives for it
    parseNumber(line.resultBasis().inletTime, request.inletTime);
    try {
        if (request.inletTime > 0)
            request.inletIntensity = storm.meanIntensity(request.inletTime) * 60;
    } catch (const CalcError &e) {
        out.problem = e.message();
        return out;
    }
    request.pondedArea = pondedArea;
    request.coordinates = line.coordinates();
    request.pipeRoughness = [&pipes](const QString &material) { return pipes.readMaterial(material).roughness; };
    try {
        const PipeCatalogue::LookupBatch batch(pipes);
        const SwmmModel model = swmmModel(segments, network, line.profile(), request);
        out.problem = model.problem;
        out.file = model.text.toUtf8();
        out.linkIds = model.linkIds;
        out.nodes = swmmNodeIds(segments, network);
    } catch (const CalcError &e) {
        out.problem = e.message();
    }
    return out;
}

int checkStormDuration(const DetailedLine &line, const StormShape &shape)
{
    const SegmentList &segments = line.segments();
    const SegmentNetwork network = buildNetwork(segments);
    // Without a usable network or a positive step, the requested duration is kept.
    if (!network.error.isEmpty() || network.order.empty() || !(shape.step > 0))
        return shape.duration;
    const Segment &last = segments[size_t(network.order.back())];
    const double twice = 2 * (last.concentrationTime + last.flowTime);
    // A time that is not finite, or longer than a week (7 × 24 × 60 minutes), also keeps the
    // requested duration.
    if (!std::isfinite(twice) || twice > 7 * 24 * 60)
        return shape.duration;
    // Twice the outfall's concentration plus flow time, rounded up to whole steps; the 1e-9 stops
    // an exact multiple from rounding up once more. Example: step 5 and times 10 and 12.3 give
    // 44.6 min, then 8.92 and 9 steps, so 45 min. A requested 120 stays 120.
    const int steps = int(std::ceil(twice / shape.step - 1e-9));
    return std::max(shape.duration, steps * shape.step);
}

DynamicCheckOutcome runDynamicCheck(const DetailedLine &line, CalculatorPresenter &session, const PipeCatalogue &pipes,
                                    const DynamicCheckRequest &request)
{
    DynamicCheckOutcome out;
    const SwmmFileOutcome model =
        swmmModelFile(line, session, pipes, request.shape, request.returnPeriod, request.pondedArea);
    out.warnings = model.warnings;
    if (!model.problem.isEmpty()) {
        out.problem = model.problem;
        return out;
    }
    const SegmentList &segments = line.segments();
    const SegmentNetwork network = buildNetwork(segments);
    // Same rule as in swmmModelFile; the network has an order here, since the model was built.
    const double p = request.returnPeriod ? *request.returnPeriod : segments[size_t(network.order.back())].returnPeriod;
    out.heading = QStringLiteral("SWMM 动态校核：芝加哥雨型 P=%1 年，降雨历时 %2 分钟，时段 %3 分钟，r=%4")
                      .arg(formatG(p))
                      .arg(request.shape.duration)
                      .arg(request.shape.step)
                      .arg(formatG(request.shape.peakRatio));
    if (request.pondedArea > 0)
        out.heading += QStringLiteral("，检查井积水面积 %1 m²").arg(formatG(request.pondedArea));
    const SwmmRunOutcome run = runSwmmEngine(request.engine, model.file, request.timeLimitMs, request.keepGoing);
    // Cancellation is passed on whether or not the run also reports a problem.
    out.cancelled = run.cancelled;
    if (!run.problem.isEmpty()) {
        out.problem = run.problem;
        return out;
    }
    out.check = swmmCheck(segments, model.linkIds, model.nodes.texts, model.nodes.ids, run.report);
    if (!out.check.problem.isEmpty()) {
        out.problem = out.check.problem;
        // A failed comparison leaves no partial rows for the table.
        out.check.rows.clear();
        return out;
    }
    out.warnings += out.check.warnings;
    // the sheet's own column, computed with its results
    for (const Segment &s : segments)
        out.periods.push_back(s.capacityPeriod);
    return out;
}

const QStringList &dynamicCheckHeaders()
{
    // Built once, on first use.
    static const QStringList headers = [] {
        QStringList h = swmmCheckHeaders();
        h.insert(3, QString::fromUtf8(sheetColumn(SheetColumn::CapacityPeriod).header));
        return h;
    }();
    return headers;
}

QVector<QStringList> dynamicCheckRows(const DynamicCheckOutcome &outcome)
{
    QVector<QStringList> rows;
    for (const SwmmCheckRow &r : outcome.check.rows) {
        QStringList cells = swmmCheckCells(r);
        // A row whose segment lies past periods gets an empty cell, so the columns stay aligned.
        cells.insert(3, size_t(r.segment) < outcome.periods.size()
                            ? capacityPeriodText(outcome.periods[size_t(r.segment)])
                            : QString());
        rows << cells;
    }
    return rows;
}

WorkbookTable dynamicCheckSheet(const DynamicCheckOutcome &outcome, const QStringList &classLines)
{
    WorkbookTable sheet;
    sheet.name = QStringLiteral("SWMM动态校核");
    sheet.lines = QStringList{outcome.heading} + outcome.warnings + outcome.check.notes + classLines;
    sheet.headers = dynamicCheckHeaders();
    sheet.rows = dynamicCheckRows(outcome);
    return sheet;
}

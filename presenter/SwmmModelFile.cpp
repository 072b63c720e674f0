#include "presenter/SwmmModelFile.h"

#include "presenter/CalculatorPresenter.h"
#include "presenter/DetailedLine.h"
#include "presenter/IntensityCurves.h"
#include "presenter/StormDesign.h"
#include "detail/SwmmExport.h"
#include "common/CalcError.h"
#include "common/NumberText.h"

CurveSelection stormSelectionOf(const DetailedLine &line)
{
    const LineBasis &basis = line.resultBasis();
    CurveSelection selection;
    selection.province = basis.province;
    selection.city = basis.city;
    selection.formulaIndex = basis.formulaIndex;
    selection.mainFormulaOnly = basis.mainFormulaOnly;
    return selection;
}

SwmmFileOutcome swmmModelFile(const DetailedLine &line, CalculatorPresenter &stormPresenter, const PipeCatalogue &pipes,
                              const StormShape &shape)
{
    SwmmFileOutcome out;
    if (out.problem = line.exportBlocker(); !out.problem.isEmpty())
        return out;
    const SegmentList &segments = line.segments();
    const SegmentNetwork network = buildNetwork(segments);
    if (!network.error.isEmpty() || network.order.empty()) {
        out.problem = swmmModel(segments, network, line.profile(), {}).problem;
        return out;
    }
    // the outfall segment carries the whole network's design flow: its P is the storm's
    const double returnPeriod = segments[size_t(network.order.back())].returnPeriod;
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
    request.pipeRoughness = [&pipes](const QString &material) { return pipes.readMaterial(material).roughness; };
    try {
        const PipeCatalogue::LookupBatch batch(pipes);
        const SwmmModel model = swmmModel(segments, network, line.profile(), request);
        out.problem = model.problem;
        out.file = model.text.toUtf8();
    } catch (const CalcError &e) {
        out.problem = e.message();
    }
    return out;
}

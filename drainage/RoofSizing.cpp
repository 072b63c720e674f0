#include "drainage/RoofSizing.h"

#include "drainage/Hydraulics.h"
#include "drainage/PipeCatalogue.h"
#include "drainage/DitchKinds.h"
#include "common/CalcError.h"
#include "common/NumberText.h"

#include <optional>

namespace {

// The smallest size of the material carrying the flow at the run's slope. The capacity's other
// units follow only for a size found; otherwise they keep their last values.
void sizePipeRun(PipeRun &run, const PipeCatalogue &pipes, const SizingRequest &q, double fullness)
{
    const PipeSizeResult r =
        findMinDiameter(pipes, q.material, q.byInnerDiameter, q.flowPerPipe.m3s, fullness, run.slope);
    run.sized = r.ok;
    run.sizePrefix = r.prefix;
    run.nominalSize = r.nominal;
    run.calcDiameter = r.calcDiameter;
    run.capacity.m3s = r.capacityM3s;
    run.velocity = r.velocity;
    if (r.ok)
        run.capacity = flowFromM3s(r.capacityM3s);
}

// The roof size key of the material's listed size `nominal`; none when it is not listed.
std::optional<double> listedSizeKey(const PipeMaterial &m, double nominal)
{
    for (qsizetype k = 0; k < m.diameters.size(); ++k)
        if (pipeSizeNumber(m.diameters[k]) == nominal)
            return roofSizeKey(m.pipeClass, m.diameters[k], m.innerDiameters.value(k));
    return std::nullopt;
}

QString sizeText(const PipeRun &run) { return run.sizePrefix + formatG(run.nominalSize); }

// Whether a size counts as not smaller than the upstream one, by class (kRoofSizeTolerance).
bool notSmaller(double size, double upstream) { return size >= upstream * (1 - kRoofSizeTolerance); }

// A riser not smaller than the suspended pipe.
void fitRiserToSuspended(const SizingRequest &q, const PipeCatalogue &pipes, const PipeMaterial &m,
                         const SizingTargets &runs)
{
    const std::optional<double> upstream = listedSizeKey(m, runs.suspendedPipe.nominalSize);
    if (!upstream || notSmaller(runs.riser.sizeKey, *upstream))
        return;
    const RiserRun larger = pipes.findRiser(q.material, q.flowPerPipe.ls, *upstream * (1 - kRoofSizeTolerance));
    if (larger.size.trimmed().isEmpty()) {
        runs.roofRule.riser = UpstreamFit::NoneLargeEnough;
        return;
    }
    runs.roofRule.riser = UpstreamFit::Raised;
    runs.roofRule.riserByFlow = runs.riser.size;
    runs.riser = larger;
}

// A discharge pipe not smaller than the riser, nor than the suspended pipe a riser table that tops
// out left larger: the smallest listed size that is, at the run's slope.
void fitOutletToRiser(const SizingRequest &q, const PipeCatalogue &pipes, const PipeMaterial &m,
                      const SizingTargets &runs)
{
    PipeRun &main = runs.mainPipe;
    const std::optional<double> own = listedSizeKey(m, main.nominalSize);
    double upstream = runs.riser.sizeKey;
    if (q.kind == SizingKind::RoofMulti && runs.suspendedPipe.sized) {
        const std::optional<double> suspended = listedSizeKey(m, runs.suspendedPipe.nominalSize);
        if (suspended && !notSmaller(upstream, *suspended)) {
            upstream = *suspended;
            runs.roofRule.outletHeldToSuspended = true;
        }
    }
    if (!own || notSmaller(*own, upstream))
        return;
    for (qsizetype k = 0; k < m.diameters.size(); ++k) {
        if (!notSmaller(roofSizeKey(m.pipeClass, m.diameters[k], m.innerDiameters.value(k)), upstream))
            continue;
        const PipeSizeResult r =
            pipeAtDiameter(pipes, q.material, q.byInnerDiameter, pipeSizeNumber(m.diameters[k]), 1.0, main.slope);
        if (!r.ok)
            break;
        runs.roofRule.outlet = UpstreamFit::Raised;
        runs.roofRule.outletByFlow = sizeText(main);
        main.sizePrefix = r.prefix;
        main.nominalSize = r.nominal;
        main.calcDiameter = r.calcDiameter;
        main.velocity = r.velocity;
        main.capacity = flowFromM3s(r.capacityM3s);
        return;
    }
    runs.roofRule.outlet = UpstreamFit::NoneLargeEnough;
}

} // namespace

void sizeRoofAndEstimate(const SizingRequest &q, const PipeCatalogue &pipes, const SizingTargets &runs)
{
    const bool roof = q.kind == SizingKind::RoofSingle || q.kind == SizingKind::RoofMulti;
    const bool multi = q.kind == SizingKind::RoofMulti;
    const bool ditch = isDitch(q.material);
    const bool openDitch = isOpenDitch(q.material);
    PipeRun &main = runs.mainPipe;
    DitchRun &dr = runs.ditch;

    if (roof)
        runs.riser = pipes.findRiser(q.material, q.flowPerPipe.ls);

    if (ditch) {
        const DitchDepthResult r = solveDitchDepthStepwise(openDitch, dr.sideSlope, main.slope / 1000, dr.roughness,
                                                           dr.width, q.flowPerPipe.ls);
        dr.depth = r.depth;
        dr.velocity = r.velocity;
        dr.capacity = Flow{};
        dr.capacity.ls = r.capacityLs;
        fillFlowUnits(dr.capacity);
        main.sized = r.ok;
    } else {
        sizePipeRun(main, pipes, q, 1.0);
    }

    if (multi)
        sizePipeRun(runs.suspendedPipe, pipes, q, 0.8);

    runs.roofRule = RoofSizeRule{};
    if (!roof || ditch || runs.riser.size.trimmed().isEmpty())
        return;
    PipeMaterial m;
    try {
        m = pipes.readMaterial(q.material);
    } catch (const CalcError &) {
        return; // sizing found no size of it either
    }
    if (multi && runs.suspendedPipe.sized)
        fitRiserToSuspended(q, pipes, m, runs);
    if (main.sized)
        fitOutletToRiser(q, pipes, m, runs);
}

#include "drainage/RoofSizing.h"

#include "drainage/Hydraulics.h"
#include "drainage/PipeCatalogue.h"
#include "drainage/DitchKinds.h"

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
        const DitchDepthResult r = solveDitchDepthStepwise(openDitch, dr.sideSlope, main.slope / 1000, dr.roughness, dr.width,
                                                   q.flowPerPipe.ls);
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
}

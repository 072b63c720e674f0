// A SWMM model of a 1 000-segment network: a trunk of 100 segments with a branch of 9 at each of its
// manholes, under a two-hour storm in one-minute steps; the engine's run of it (timed apart, skipped
// without the engine), the reading of its report, and the capacity return periods of its segments.
#include "detail/CapacityPeriod.h"
#include "detail/SwmmExport.h"
#include "detail/SwmmReport.h"
#include "tests/swmm_engine.h"

#include "benchmarks/SegmentTree.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// Each segment is 40 m long at a slope of 0.003, so pipe() sets a fall of 0.12 m per segment.
constexpr double kLength = 40, kSlope = 0.003;

// Passed to branchedNetwork to make every segment of the tree; it fills what the profile, the
// model and the capacity return periods read.
Segment pipe(const QString &up, const QString &down, double diameterMm, double groundUp, double groundDown)
{
    Segment s;
    s.upstreamNode = up;
    s.downstreamNode = down;
    s.material = QStringLiteral("钢筋混凝土管");
    s.innerDiameter = s.nominalSize = diameterMm;
    s.length = kLength;
    s.fall = kSlope * kLength;
    // Each segment drains 0.2 of its own area at a runoff coefficient of 0.6.
    s.ownArea = 0.2;
    s.runoffCoefficient = 0.6;
    s.upstreamGround = groundUp;
    s.downstreamGround = groundDown;
    // as a chain would leave it, for the capacity return period
    s.concentrationTime = 10 + diameterMm / 100;
    // Equal to runoffCoefficient, as a chain of uniform segments would average it.
    s.averageRunoff = 0.6;
    // Grows with the diameter: a 600 mm pipe carries 6 of transferred area.
    s.transferredArea = diameterMm / 100;
    // For 600 mm: 0.6 × 300 × (0.2 + 6) × (1 + 0.3) = 1450.8, so capacity rises with size together
    // with the area it serves.
    s.capacity = 0.6 * 300 * (s.ownArea + s.transferredArea) * (1 + diameterMm / 2000);
    return s;
}

// Only the writing of the model text is timed; the network and profile are built once before the
// loop.
void BM_SwmmModelOf1000Segments(benchmark::State &state)
{
    const SegmentList segments = branchedNetwork(pipe);
    const SegmentNetwork network = buildNetwork(segments);
    const LineProfile profile = computeProfile(segments, network, {});
    SwmmModelRequest request;
    // The storm's intensity curve is 12 / (t + 10)^0.7; at t = 10 that is 12 / 8.142 ≈ 1.474.
    request.storm = chicagoHyetograph({120, 1, 0.4}, [](double t) { return 12 / std::pow(t + 10, 0.7); });
    request.pipeRoughness = [](const QString &) { return 0.013; };
    request.inletTime = 10;
    // The same curve at the inlet time of 10 minutes, times 60: 60 × 1.474 ≈ 88.4.
    request.inletIntensity = 60 * 12 / std::pow(20, 0.7);
    for (auto _ : state) {
        const SwmmModel model = swmmModel(segments, network, profile, request);
        // A failed model skips the benchmark and leaves the loop, so no empty model is timed.
        if (!model.problem.isEmpty()) {
            state.SkipWithError(model.problem.toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(model.text.size());
    }
}
BENCHMARK(BM_SwmmModelOf1000Segments)->Unit(benchmark::kMillisecond);

// Builds the same model as BM_SwmmModelOf1000Segments outside any measurement, as UTF-8 bytes for
// the engine.
QByteArray modelOf1000Segments()
{
    const SegmentList segments = branchedNetwork(pipe);
    const SegmentNetwork network = buildNetwork(segments);
    SwmmModelRequest request;
    request.storm = chicagoHyetograph({120, 1, 0.4}, [](double t) { return 12 / std::pow(t + 10, 0.7); });
    request.pipeRoughness = [](const QString &) { return 0.013; };
    request.inletTime = 10;
    request.inletIntensity = 60 * 12 / std::pow(20, 0.7);
    return swmmModel(segments, network, computeProfile(segments, network, {}), request).text.toUtf8();
}

// The engine's own time: it dominates a dynamic check.
void BM_SwmmEngineRunOf1000Segments(benchmark::State &state)
{
    // Without an engine the benchmark is skipped rather than failed.
    if (testSwmmEngine().isEmpty()) {
        state.SkipWithError("no SWMM engine (../shared/tools/swmm/runswmm or YUSUAN_SWMM_ENGINE)");
        return;
    }
    const QByteArray model = modelOf1000Segments();
    for (auto _ : state)
        benchmark::DoNotOptimize(runTestSwmm(model).size());
}
// One iteration, in seconds: a single engine run is long enough to measure.
BENCHMARK(BM_SwmmEngineRunOf1000Segments)->Unit(benchmark::kSecond)->Iterations(1);

void BM_SwmmReportOf1000Segments(benchmark::State &state)
{
    if (testSwmmEngine().isEmpty()) {
        state.SkipWithError("no SWMM engine (../shared/tools/swmm/runswmm or YUSUAN_SWMM_ENGINE)");
        return;
    }
    // The engine runs once, before the loop, so only the reading of its report is timed.
    const QByteArray report = runTestSwmm(modelOf1000Segments());
    for (auto _ : state) {
        const SwmmReport r = readSwmmReport(report);
        // An invalid report puts the engine's error and the reader's problem together in the skip
        // message.
        if (!r.valid()) {
            state.SkipWithError((r.engineError + r.problem).toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(r.links.size());
    }
}
BENCHMARK(BM_SwmmReportOf1000Segments)->Unit(benchmark::kMillisecond);

// Works on the segments alone, with no network or profile: the capacities and concentration times
// set by pipe() are all it reads.
void BM_CapacityReturnPeriodsOf1000Segments(benchmark::State &state)
{
    const SegmentList segments = branchedNetwork(pipe);
    // Never returns nullopt; at p = 1 and t = 10 it gives 2001 / 18^0.711 ≈ 2001 / 7.807 ≈ 256.3.
    const IntensityAt intensity = [](double p, double t) -> std::optional<double> {
        return 2001 * (1 + 0.811 * std::log10(p)) / std::pow(t + 8, 0.711);
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(capacityReturnPeriods(segments, intensity).size());
}
BENCHMARK(BM_CapacityReturnPeriodsOf1000Segments)->Unit(benchmark::kMillisecond);

} // namespace

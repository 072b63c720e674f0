// The DXF drawings of a 1 000-segment tree with every branch profiled: a trunk of 100 segments with
// a branch of 9 at each of its manholes, so 101 profiles and a plan of 1 001 nodes.
#include "detail/NetworkDrawing.h"

#include "benchmarks/SegmentTree.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kLength = 40, kSlope = 0.003;

Segment pipe(const QString &up, const QString &down, double diameterMm, double groundUp, double groundDown)
{
    Segment s;
    s.upstreamNode = up;
    s.downstreamNode = down;
    s.material = QStringLiteral("钢筋混凝土管");
    s.sizePrefix = QStringLiteral("d");
    s.innerDiameter = s.nominalSize = diameterMm;
    s.length = kLength;
    s.slope = kSlope * 1000;
    s.fall = kSlope * kLength;
    s.upstreamGround = groundUp;
    s.downstreamGround = groundDown;
    return s;
}

void BM_DrawingOf1000SegmentsAllBranches(benchmark::State &state)
{
    const SegmentList segments = branchedNetwork(pipe);
    const SegmentNetwork network = buildNetwork(segments);
    const LineProfile profile = computeProfile(segments, network, {});
    DrawingRequest request;
    request.allBranches = true;
    for (auto _ : state) {
        const NetworkDrawing drawing = networkDrawing(segments, network, profile, {}, request);
        if (!drawing.problem.isEmpty() || !drawing.notes.isEmpty()) {
            state.SkipWithError((drawing.problem + drawing.notes.join(QLatin1Char(' '))).toUtf8().constData());
            break;
        }
        state.counters["bytes"] = double(drawing.file.size());
    }
}
BENCHMARK(BM_DrawingOf1000SegmentsAllBranches)->Unit(benchmark::kMillisecond);

} // namespace

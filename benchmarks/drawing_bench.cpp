// The DXF drawings of a 1 000-segment tree with every branch profiled: a trunk of 100 segments with
// a branch of 9 at each of its manholes, so 101 profiles and a plan of 1 001 nodes.
#include "detail/NetworkDrawing.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kTrunk = 100, kBranch = 9;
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

SegmentList branchedNetwork()
{
    SegmentList segments;
    const auto trunkNode = [](int k) { return QStringLiteral("干%1").arg(k); };
    const auto trunkGround = [](int k) { return 30 - 0.05 * k; };
    for (int k = 0; k < kTrunk; ++k) {
        segments.push_back(pipe(trunkNode(k), trunkNode(k + 1), 400 + 10 * k, trunkGround(k), trunkGround(k + 1)));
        for (int j = kBranch; j >= 1; --j) {
            const QString up = QStringLiteral("支%1-%2").arg(k).arg(j);
            const QString down = j == 1 ? trunkNode(k) : QStringLiteral("支%1-%2").arg(k).arg(j - 1);
            segments.push_back(pipe(up, down, 300, trunkGround(k) + 0.05 * j, trunkGround(k) + 0.05 * (j - 1)));
        }
    }
    return segments;
}

void BM_DrawingOf1000SegmentsAllBranches(benchmark::State &state)
{
    const SegmentList segments = branchedNetwork();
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

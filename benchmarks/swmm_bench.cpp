// A SWMM model of a 1 000-segment network: a trunk of 100 segments with a branch of 9 at each of its
// manholes, under a two-hour storm in one-minute steps.
#include "detail/SwmmExport.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int kTrunk = 100, kBranch = 9;
constexpr double kLength = 40, kSlope = 0.003;

Segment pipe(const QString &up, const QString &down, double diameterMm, double groundUp, double groundDown)
{
    Segment s;
    s.upstreamNode = up;
    s.downstreamNode = down;
    s.material = QStringLiteral("钢筋混凝土管");
    s.innerDiameter = s.nominalSize = diameterMm;
    s.length = kLength;
    s.fall = kSlope * kLength;
    s.ownArea = 0.2;
    s.runoffCoefficient = 0.6;
    s.upstreamGround = groundUp;
    s.downstreamGround = groundDown;
    return s;
}

SegmentList branchedNetwork()
{
    SegmentList segments;
    const auto trunkNode = [](int k) { return QStringLiteral("T%1").arg(k); };
    const auto trunkGround = [](int k) { return 30 - 0.05 * k; };
    for (int k = 0; k < kTrunk; ++k) {
        segments.push_back(pipe(trunkNode(k), trunkNode(k + 1), 400 + 10 * k, trunkGround(k), trunkGround(k + 1)));
        // the branch entering manhole k, its head furthest away
        for (int j = kBranch; j >= 1; --j) {
            const QString up = QStringLiteral("B%1-%2").arg(k).arg(j);
            const QString down = j == 1 ? trunkNode(k) : QStringLiteral("B%1-%2").arg(k).arg(j - 1);
            segments.push_back(pipe(up, down, 300, trunkGround(k) + 0.05 * j, trunkGround(k) + 0.05 * (j - 1)));
        }
    }
    return segments;
}

void BM_SwmmModelOf1000Segments(benchmark::State &state)
{
    const SegmentList segments = branchedNetwork();
    const SegmentNetwork network = buildNetwork(segments);
    const LineProfile profile = computeProfile(segments, network, {});
    SwmmModelRequest request;
    request.storm = chicagoHyetograph({120, 1, 0.4}, [](double t) { return 12 / std::pow(t + 10, 0.7); });
    request.pipeRoughness = [](const QString &) { return 0.013; };
    for (auto _ : state) {
        const SwmmModel model = swmmModel(segments, network, profile, request);
        if (!model.problem.isEmpty()) {
            state.SkipWithError(model.problem.toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(model.text.size());
    }
}
BENCHMARK(BM_SwmmModelOf1000Segments)->Unit(benchmark::kMillisecond);

} // namespace

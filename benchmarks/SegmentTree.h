#pragma once
// A generated tree of segments as the dialog would enter it, for benchmarks of the detailed
// line: a trunk W1 → W2 → … to the outfall and `branches` − 1 laterals Z<b>-1 → … → Z<b>-n that
// join the trunk one manhole apart, with ground falling toward the outfall. The rows come
// lateral by lateral, each before the trunk segment it drains into.
#include "presenter/DetailedLine.h"
#include "detail/Segment.h"

#include <vector>

// `segments` ≥ 2 × `branches` − 1, so that each lateral has a segment.
inline std::vector<SegmentForm> segmentTreeForms(const SegmentForm &base, int segments, int branches)
{
    const int laterals = branches - 1;
    // the trunk keeps at least one segment per branch, so every lateral has its own junction
    const int perLateral = laterals > 0 ? (segments - branches) / laterals : 0;
    const int trunk = segments - laterals * perLateral;
    auto trunkNode = [](int k) { return QStringLiteral("W%1").arg(k); };
    auto trunkGround = [](int k) { return 30.0 - 0.08 * k; };
    auto text = [](double x) { return QString::number(x, 'f', 3); };
    std::vector<SegmentForm> forms;
    forms.reserve(size_t(segments));
    for (int k = 1; k <= trunk; ++k) {
        if (k <= laterals) {
            // lateral k joins the trunk at W(k+1), rising away from it
            for (int m = 1; m <= perLateral; ++m) {
                SegmentForm f = base;
                f.upstreamNode = QStringLiteral("Z%1-%2").arg(k).arg(m);
                f.downstreamNode = m < perLateral ? QStringLiteral("Z%1-%2").arg(k).arg(m + 1) : trunkNode(k + 1);
                f.upstreamGround = text(trunkGround(k + 1) + 0.05 * (perLateral + 1 - m));
                f.downstreamGround = text(trunkGround(k + 1) + 0.05 * (perLateral - m));
                forms.push_back(f);
            }
        }
        SegmentForm f = base;
        f.upstreamNode = trunkNode(k);
        f.downstreamNode = trunkNode(k + 1);
        f.upstreamGround = text(trunkGround(k));
        f.downstreamGround = text(trunkGround(k + 1));
        forms.push_back(f);
    }
    return forms;
}

// A computed network of 1 000 segments for the output benchmarks: a trunk T0 → … → T100 of 100
// segments with a branch of 9 entering each of its manholes (B<k>-9 → … → B<k>-1 → T<k>), the
// ground falling toward the outfall. `pipe(up, down, diameter mm, ground up, ground down)` makes
// each segment as the benchmark needs it.
template <typename MakePipe> SegmentList branchedNetwork(MakePipe pipe)
{
    constexpr int trunk = 100, branch = 9;
    SegmentList segments;
    const auto trunkNode = [](int k) { return QStringLiteral("T%1").arg(k); };
    const auto trunkGround = [](int k) { return 30 - 0.05 * k; };
    for (int k = 0; k < trunk; ++k) {
        segments.push_back(pipe(trunkNode(k), trunkNode(k + 1), 400 + 10 * k, trunkGround(k), trunkGround(k + 1)));
        // the branch entering manhole k, its head furthest away
        for (int j = branch; j >= 1; --j) {
            const QString up = QStringLiteral("B%1-%2").arg(k).arg(j);
            const QString down = j == 1 ? trunkNode(k) : QStringLiteral("B%1-%2").arg(k).arg(j - 1);
            segments.push_back(pipe(up, down, 300, trunkGround(k) + 0.05 * j, trunkGround(k) + 0.05 * (j - 1)));
        }
    }
    return segments;
}

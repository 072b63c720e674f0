#pragma once
// A generated tree of segments as the dialog would enter it, for benchmarks of the detailed
// line: a trunk W1 → W2 → … to the outfall and `branches` − 1 laterals Z<b>-1 → … → Z<b>-n that
// join the trunk one manhole apart, with ground falling toward the outfall. The rows come
// lateral by lateral, each before the trunk segment it drains into.
#include "presenter/DetailedLine.h"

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

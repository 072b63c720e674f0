#include "detail/BranchProfile.h"

#include "common/NumberText.h"
#include "detail/SheetSchema.h"
#include "drainage/DitchKinds.h"

#include <algorithm>

namespace {

// The segment each one flows into; -1 at the outfall.
QString sizeText(const Segment &s)
{
    if (isDitch(s.material.trimmed()))
        return QStringLiteral("B×H=%1×%2").arg(formatDigits(2, s.ditchWidth), formatDigits(2, s.ditchDepth));
    return s.sizePrefix + generalNumberText(s.nominalSize);
}

} // namespace

BranchProfile branchProfile(const SegmentList &segments, const SegmentNetwork &network, const LineProfile &profile,
                            int first)
{
    BranchProfile out;
    const int count = int(segments.size());
    if (first < 0 || first >= count) {
        out.missing = QStringLiteral("没有选择管段");
        return out;
    }
    if (!network.error.isEmpty() || int(network.incoming.size()) != count) {
        out.missing = network.error.isEmpty() ? QStringLiteral("管段不构成管网") : network.error;
        return out;
    }
    if (int(profile.segments.size()) != count) {
        out.missing =
            profile.note.isEmpty() ? QStringLiteral("没有纵断面：请输入各管段两端的地面标高并计算") : profile.note;
        return out;
    }
    const std::vector<int> &next = network.next;
    double distance = 0;
    int last = first;
    out.manholes.push_back(
        {upstreamNodeOf(segments[size_t(first)], first), 0, *segments[size_t(first)].upstreamGround});
    out.lowest = out.highest = out.manholes.back().ground;
    // a tree has no cycle, so the walk ends at the outfall within `count` steps
    for (int i = first; i >= 0 && int(out.spans.size()) < count; i = next[size_t(i)]) {
        const Segment &s = segments[size_t(i)];
        const SegmentProfile &p = profile.segments[size_t(i)];
        ProfileSpan span;
        span.segment = i;
        span.from = distance;
        span.to = distance += s.length;
        span.upstreamInvert = *p.upstreamInvert;
        span.downstreamInvert = *p.downstreamInvert;
        span.height = sectionHeight(s);
        span.label =
            QStringLiteral("L=%1 m  i=%2‰  %3")
                .arg(generalNumberText(s.length), columnText(SheetColumn::Slope, appliedSlope(s)), sizeText(s));
        out.lowest = std::min({out.lowest, span.upstreamInvert, span.downstreamInvert});
        out.highest = std::max({out.highest, *s.downstreamGround, span.upstreamInvert + span.height});
        out.spans.push_back(span);
        out.manholes.push_back({downstreamNodeOf(s, i), distance, *s.downstreamGround});
        last = i;
    }
    // an outfall the user already named "出水口…" is not called 出水口 twice
    const QString outfall = downstreamNodeOf(segments[size_t(last)], last);
    const QString to = outfall.startsWith(QStringLiteral("出水口")) ? outfall : QStringLiteral("出水口 ") + outfall;
    out.title = QStringLiteral("纵断面示意：%1 至%2").arg(segmentLabel(segments[size_t(first)], first), to);
    return out;
}

int longestBranchStart(const SegmentList &segments, const SegmentNetwork &network)
{
    const int count = int(segments.size());
    if (!network.error.isEmpty() || int(network.order.size()) != count || count == 0)
        return -1;
    // the way from each segment's upstream end to the outfall, downstream segments first
    const std::vector<int> &next = network.next;
    std::vector<double> way(size_t(count), 0);
    for (auto it = network.order.rbegin(); it != network.order.rend(); ++it) {
        const int i = *it;
        way[size_t(i)] = segments[size_t(i)].length + (next[size_t(i)] >= 0 ? way[size_t(next[size_t(i)])] : 0);
    }
    int best = 0;
    for (int i = 1; i < count; ++i)
        if (way[size_t(i)] > way[size_t(best)])
            best = i;
    return best;
}

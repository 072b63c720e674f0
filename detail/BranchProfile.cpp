/*
 * Builds what a longitudinal profile drawing of one branch of a drainage tree needs: a walk from a
 * chosen segment along each segment's downstream link that collects manholes with their ground
 * levels, and spans with inverts, depths, covers and a label. branchProfile draws one branch from
 * any segment down to the outfall. allBranchProfiles draws the main line first, the start
 * longestBranchStart picks, and then every other head segment. Those walks share a vector of drawn
 * flags, so a later branch stops where it meets an earlier one. missingProfile gates both entry
 * points, so the walk itself never checks the network or the profile sizes.
 */
#include "detail/BranchProfile.h"

#include "common/NumberText.h"
#include "detail/SheetSchema.h"
#include "drainage/DitchKinds.h"

#include <algorithm>

// The ditch test trims the material first. A ditch is sized by width and depth with two digits
// each; any other segment by its size prefix and nominal size, so prefix "d" and 500 give "d500".
QString segmentDrawingLabel(const Segment &s)
{
    const QString size =
        isDitch(s.material.trimmed())
            ? QStringLiteral("B×H=%1×%2").arg(formatDigits(2, s.ditchWidth), formatDigits(2, s.ditchDepth))
            : s.sizePrefix + generalNumberText(s.nominalSize);
    // The slope shown is the one the computation applied, printed as the sheet's slope column
    // prints it, so the drawing and the table agree.
    return QStringLiteral("L=%1 m  i=%2‰  %3")
        .arg(generalNumberText(s.length), columnText(SheetColumn::Slope, appliedSlope(s)), size);
}

namespace {

// Why no branch can be drawn; empty when it can.
QString missingProfile(const SegmentList &segments, const SegmentNetwork &network, const LineProfile &profile)
{
    // A network error, or an incoming list not sized to this segment list, means the tree was not
    // built for these segments. The network's own error is preferred as the message.
    const int count = int(segments.size());
    if (!network.error.isEmpty() || int(network.incoming.size()) != count)
        return network.error.isEmpty() ? QStringLiteral("管段不构成管网") : network.error;
    // A profile with one entry per segment counts as computed. Otherwise its note, or a request to
    // enter the ground levels and compute, says why.
    if (int(profile.segments.size()) != count)
        return profile.note.isEmpty() ? QStringLiteral("没有纵断面：请输入各管段两端的地面标高并计算") : profile.note;
    return {};
}

// The branch from `first` downstream, ending at the outfall or after the first segment whose
// downstream end is `drawn` (then that manhole closes the branch).
BranchProfile walkBranch(const SegmentList &segments, const SegmentNetwork &network, const LineProfile &profile,
                         int first, std::vector<bool> *drawn)
{
    BranchProfile out;
    const int count = int(segments.size());
    const std::vector<int> &next = network.next;
    double distance = 0;
    int last = first;
    // The first manhole sits at distance 0 with the first segment's upstream ground. The optional
    // grounds and inverts are dereferenced unchecked; both callers reach here only after
    // missingProfile returns empty.
    out.manholes.push_back(
        {upstreamNodeOf(segments[size_t(first)], first), 0, *segments[size_t(first)].upstreamGround});
    // The elevation range starts at that ground and widens with each span's inverts, its upstream
    // crown and its downstream ground.
    out.lowest = out.highest = out.manholes.back().ground;
    // a tree has no cycle, so the walk ends at the outfall within `count` steps
    for (int i = first; i >= 0 && int(out.spans.size()) < count; i = next[size_t(i)]) {
        const Segment &s = segments[size_t(i)];
        const SegmentProfile &p = profile.segments[size_t(i)];
        ProfileSpan span;
        span.segment = i;
        span.from = distance;
        // Distances accumulate segment lengths: 60 m then 40 m give spans 0–60 and 60–100, and
        // manholes at 0, 60 and 100.
        span.to = distance += s.length;
        span.upstreamInvert = *p.upstreamInvert;
        span.downstreamInvert = *p.downstreamInvert;
        span.height = sectionHeight(s);
        span.ditch = isDitch(s.material.trimmed());
        span.upstreamDepth = p.upstreamDepth;
        span.downstreamDepth = p.downstreamDepth;
        span.upstreamCover = p.upstreamCover;
        span.downstreamCover = p.downstreamCover;
        span.label = segmentDrawingLabel(s);
        out.lowest = std::min({out.lowest, span.upstreamInvert, span.downstreamInvert});
        // The top of the range takes the upstream crown, the invert plus the section height, so
        // the drawing holds the full section.
        out.highest = std::max({out.highest, *s.downstreamGround, span.upstreamInvert + span.height});
        out.spans.push_back(span);
        // Each span adds its downstream manhole, which keeps the manholes one more than the spans.
        out.manholes.push_back({downstreamNodeOf(s, i), distance, *s.downstreamGround});
        last = i;
        if (drawn) {
            // The join is tested before this segment is marked. If the next segment already
            // belongs to an earlier branch, this span is kept and the walk stops there, so the
            // branch ends at the manhole where it meets that branch.
            const bool joins = next[size_t(i)] >= 0 && (*drawn)[size_t(next[size_t(i)])];
            (*drawn)[size_t(i)] = true;
            if (joins)
                break;
        }
    }
    // The title ends at the last walked segment's downstream node.
    const QString end = downstreamNodeOf(segments[size_t(last)], last);
    QString to = QStringLiteral("至 ") + end;
    if (next[size_t(last)] < 0) // an outfall the user already named "出水口…" is not called 出水口 twice
        to = end.startsWith(QStringLiteral("出水口")) ? QStringLiteral("至") + end : QStringLiteral("至出水口 ") + end;
    out.title = QStringLiteral("纵断面示意：%1 %2").arg(segmentLabel(segments[size_t(first)], first), to);
    return out;
}

} // namespace

// An index outside the list is rejected before anything else, so the walk can index
// segments[first] unchecked. No drawn flags are passed, so the walk goes all the way to the
// outfall.
BranchProfile branchProfile(const SegmentList &segments, const SegmentNetwork &network, const LineProfile &profile,
                            int first)
{
    BranchProfile out;
    if (first < 0 || first >= int(segments.size())) {
        out.missing = QStringLiteral("没有选择管段");
        return out;
    }
    out.missing = missingProfile(segments, network, profile);
    if (!out.missing.isEmpty())
        return out;
    return walkBranch(segments, network, profile, first, nullptr);
}

std::vector<BranchProfile> allBranchProfiles(const SegmentList &segments, const SegmentNetwork &network,
                                             const LineProfile &profile)
{
    std::vector<BranchProfile> out;
    // main is -1 for a broken network or an empty list. That case, like a missing profile, gives
    // no profiles at all.
    const int main = longestBranchStart(segments, network);
    if (main < 0 || !missingProfile(segments, network, profile).isEmpty())
        return out;
    const size_t count = segments.size();
    // the way from each segment's upstream end to the outfall, to take the heads longest first
    std::vector<double> way(count, 0);
    // Walking network.order backwards fills each segment after its downstream one, so way[j] is
    // ready when way[i] needs it. A 60 m segment into a 40 m segment at the outfall gets 100, the
    // latter 40.
    for (auto it = network.order.rbegin(); it != network.order.rend(); ++it) {
        const int i = *it;
        const int j = network.next[size_t(i)];
        way[size_t(i)] = segments[size_t(i)].length + (j >= 0 ? way[size_t(j)] : 0);
    }
    // Heads are segments with nothing flowing into them. The main line's start is left out, as it
    // is drawn first.
    std::vector<int> heads;
    for (size_t i = 0; i < count; ++i)
        if (int(i) != main && network.incoming[i].empty())
            heads.push_back(int(i));
    // Longest way first. stable_sort keeps index order among equal ways, so the list comes out the
    // same every time.
    std::stable_sort(heads.begin(), heads.end(), [&way](int a, int b) { return way[size_t(a)] > way[size_t(b)]; });
    // The flags are shared by every walk: the main line marks its segments, and each later head
    // stops after its first segment that flows into a marked one.
    std::vector<bool> drawn(count, false);
    out.push_back(walkBranch(segments, network, profile, main, &drawn));
    for (int head : heads)
        out.push_back(walkBranch(segments, network, profile, head, &drawn));
    return out;
}

// Returns -1 unless the network has no error and orders every segment. A tie keeps the lowest
// index, since only a strictly longer way replaces best. Segment 0 (60 m) and segment 1 (80 m)
// both flowing into segment 2 (40 m) at the outfall give ways 100, 120 and 40, so the result is 1.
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

/*
 * Turns the segment rows into a drainage tree and then into a vertical profile. buildNetwork links
 * segments by their node texts, orders them so each comes after every segment feeding it, and
 * refuses a split, a cycle or several outfall nodes with a message. computeProfile needs that
 * network and ground levels at both ends of every segment. It walks the same order, setting each
 * invert from the start depth, the minimum cover or the incoming segments, and then checks cover,
 * reverse steps and drops on the values as the columns show them. The other functions give the
 * sheet texts: connection labels, the heading and the profile cells.
 */
#include "detail/SegmentNetwork.h"

#include "detail/SheetSchema.h"

#include "common/NumberText.h"
#include "drainage/DitchKinds.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <tuple>

namespace {

using C = SheetColumn;

// Drop heights that call for a drop manhole (GB 50014-2021 第5.5.1条): from 1 m one should be
// built, above 2 m one shall.
constexpr double kDropShould = 1.0, kDropShall = 2.0;

} // namespace

QString quotedList(const QStringList &items)
{
    return QStringLiteral("“") + items.join(QStringLiteral("”、“")) + QStringLiteral("”");
}

// Ditches give their water depth in m. Pipes give their inner diameter divided by 1000, so 600
// gives 0.6.
double sectionHeight(const Segment &s) { return isDitch(s.material.trimmed()) ? s.ditchDepth : s.innerDiameter / 1000; }

QString pipeConnectionText(PipeConnection c)
{
    return c == PipeConnection::CrownToCrown ? QStringLiteral("管顶平接") : QStringLiteral("水面平接");
}

// Compares the trimmed text with each connection's label. Any other text, including an empty one,
// gives nullopt.
std::optional<PipeConnection> pipeConnectionFromText(const QString &text)
{
    for (PipeConnection c : {PipeConnection::CrownToCrown, PipeConnection::WaterSurface})
        if (text.trimmed() == pipeConnectionText(c))
            return c;
    return std::nullopt;
}

SegmentNetwork buildNetwork(const SegmentList &segments)
{
    SegmentNetwork net;
    const int count = int(segments.size());
    // A node can be left by only one segment. A second segment leaving the same node is refused at
    // once, and both segments are named.
    QHash<QString, int> leaving; // node → the segment leaving it
    for (int i = 0; i < count; ++i) {
        const QString node = upstreamNodeOf(segments[size_t(i)], i);
        if (const auto it = leaving.constFind(node); it != leaving.constEnd()) {
            net.error =
                QStringLiteral("节点“%1”有两个管段流出（管段%2），管网不能分流")
                    .arg(node,
                         quotedList({segmentLabel(segments[size_t(*it)], *it), segmentLabel(segments[size_t(i)], i)}));
            return net;
        }
        leaving.insert(node, i);
    }
    // the segment each one flows into; -1 at the outfall
    std::vector<int> next(size_t(count), -1);
    std::vector<std::vector<int>> incoming(static_cast<size_t>(count));
    std::vector<int> waiting(size_t(count), 0);
    // A segment's downstream node is looked up among the upstream nodes. waiting counts the
    // segments that must be placed before segment j can be.
    for (int i = 0; i < count; ++i) {
        const int j = leaving.value(downstreamNodeOf(segments[size_t(i)], i), -1);
        next[size_t(i)] = j;
        if (j >= 0) {
            incoming[size_t(j)].push_back(i);
            ++waiting[size_t(j)];
        }
    }
    // the lowest row first among those ready, so that a chain keeps its row order
    std::priority_queue<int, std::vector<int>, std::greater<>> ready;
    // Branch heads start as ready, and a segment becomes ready once its last incoming segment is
    // placed. The min-heap keeps row order: with 0→2 and 1→2, 0 is popped first (waiting[2]
    // becomes 1), then 1 (waiting[2] becomes 0), then 2.
    for (int i = 0; i < count; ++i)
        if (waiting[size_t(i)] == 0)
            ready.push(i);
    std::vector<int> order;
    order.reserve(size_t(count));
    while (!ready.empty()) {
        const int i = ready.top();
        ready.pop();
        order.push_back(i);
        if (const int j = next[size_t(i)]; j >= 0 && --waiting[size_t(j)] == 0)
            ready.push(j);
    }
    // Fewer placed segments than rows means some segments never became ready.
    if (int(order.size()) < count) {
        // every segment left waits on a cycle; walk down from the first until one repeats
        std::vector<int> seenAt(size_t(count), -1);
        int i = 0;
        while (waiting[size_t(i)] == 0)
            ++i;
        QList<int> walk;
        // seenAt keeps each segment's position in the walk, so the cycle is the tail that starts
        // at the first repeat. For example, 2→5→7→5 names 5 and 7.
        while (seenAt[size_t(i)] < 0) {
            seenAt[size_t(i)] = int(walk.size());
            walk << i;
            i = next[size_t(i)];
        }
        QStringList names;
        for (qsizetype k = seenAt[size_t(i)]; k < walk.size(); ++k)
            names << segmentLabel(segments[size_t(walk[k])], walk[k]);
        net.error = QStringLiteral("管段%1首尾相接成环，雨水无法排出").arg(quotedList(names));
        return net;
    }
    // segments ending at the same node join there: that node is the one outfall
    QStringList outfalls;
    QSet<QString> outfallSet;
    // Segments with no next end at an outfall. Each distinct end node is listed once, in row
    // order, for the message.
    for (int i = 0; i < count; ++i) {
        if (next[size_t(i)] >= 0)
            continue;
        const QString node = downstreamNodeOf(segments[size_t(i)], i);
        if (!outfallSet.contains(node)) {
            outfallSet.insert(node);
            outfalls << node;
        }
    }
    // Two or more distinct end nodes are refused. With no segments there are no outfalls and no
    // error.
    if (outfalls.size() > 1) {
        net.error = QStringLiteral("管网有%1个出水口（节点%2），应只有一个：请检查各管段的下游井号")
                        .arg(outfalls.size())
                        .arg(quotedList(outfalls));
        return net;
    }
    // Order, incoming and next are filled only here. Every refusal above returns with these
    // vectors empty and only error set.
    net.order = std::move(order);
    net.incoming = std::move(incoming);
    net.next = std::move(next);
    return net;
}

LineProfile computeProfile(const SegmentList &segments, const SegmentNetwork &network, const NetworkOptions &options)
{
    LineProfile out;
    const int count = int(segments.size());
    const bool anyGround = std::any_of(segments.begin(), segments.end(),
                                       [](const Segment &s) { return s.upstreamGround || s.downstreamGround; });
    // If no ground level is given anywhere, no profile was asked for: the result is empty and
    // carries no note.
    if (!anyGround)
        return out;
    // Once any ground level is given, both ends of every segment need one. The segments that lack
    // one are named together.
    QStringList missing;
    for (int i = 0; i < count; ++i) {
        const Segment &s = segments[size_t(i)];
        if (!s.upstreamGround || !s.downstreamGround)
            missing << segmentLabel(s, i);
    }
    if (!missing.isEmpty()) {
        out.note = QStringLiteral("管段%1缺少地面标高，纵断面各列未计算").arg(quotedList(missing));
        return out;
    }
    if (!network.error.isEmpty() || int(network.order.size()) != count) {
        out.note = network.error;
        return out;
    }
    // At a junction, each incoming segment's downstream ground must exactly equal the outgoing
    // segment's upstream ground. The first mismatch stops the profile.
    for (int i = 0; i < count; ++i)
        for (int k : network.incoming[size_t(i)])
            if (*segments[size_t(k)].downstreamGround != *segments[size_t(i)].upstreamGround) {
                out.note =
                    QStringLiteral("节点“%1”的地面标高在管段“%2”（%3 m）与管段“%4”（%5 m）中不同，纵断面各列未计算")
                        .arg(upstreamNodeOf(segments[size_t(i)], i), segmentLabel(segments[size_t(k)], k),
                             formatG(*segments[size_t(k)].downstreamGround), segmentLabel(segments[size_t(i)], i),
                             formatG(*segments[size_t(i)].upstreamGround));
                return out;
            }

    std::vector<SegmentProfile> profile(static_cast<size_t>(count));
    // Walking network.order ensures that every incoming segment's downstream invert is set before
    // the junction reads it.
    for (int i : network.order) {
        const Segment &s = segments[size_t(i)];
        SegmentProfile &p = profile[size_t(i)];
        const bool ditch = isDitch(s.material.trimmed());
        const double height = sectionHeight(s);
        p.fill = ditch ? s.ditchDepth : 1.0;
        const std::vector<int> &in = network.incoming[size_t(i)];
        double invert = 0;
        if (in.empty()) {
            // A head's invert is its ground minus its start depth, or else minus the minimum cover
            // plus its section height. For example, ground 10.00, cover 0.7 and a 0.6 m pipe give
            // 8.70.
            invert = *s.upstreamGround - (s.startDepth ? *s.startDepth : options.minimumCover + height);
        } else {
            // rain pipes are designed full and a ditch's top is its water surface, so under either
            // rule a segment meets the node at the top of what it carries
            invert = INFINITY;
            // Each incoming segment gives a candidate: its downstream invert plus its own height,
            // minus this segment's height. The lowest candidate wins. A 0.4 m pipe ending at 8.50
            // has its top at 8.90, so a 0.6 m pipe starts at 8.30.
            for (int k : in)
                invert = std::min(invert,
                                  *profile[size_t(k)].downstreamInvert + sectionHeight(segments[size_t(k)]) - height);
        }
        const double downInvert = invert - s.fall;
        // An invert that cannot be written as general number text stops the profile, and the
        // segment is named.
        if (!fitsGeneralNumberText(invert) || !fitsGeneralNumberText(downInvert)) {
            out.note = QStringLiteral("管段“%1”的管内底标高超出计算范围，纵断面各列未计算").arg(segmentLabel(s, i));
            return out;
        }
        p.upstreamInvert = invert;
        p.downstreamInvert = downInvert;
        p.upstreamDepth = *s.upstreamGround - invert;
        p.downstreamDepth = *s.downstreamGround - downInvert;
        // Only pipes get a cover. A ditch keeps it empty, so its cover checks below never fire.
        if (!ditch) {
            p.upstreamCover = *p.upstreamDepth - height;
            p.downstreamCover = *p.downstreamDepth - height;
        }
    }

    // checks and drops, compared as the columns show them
    const double minimumCover = shownValue(C::UpstreamCover, options.minimumCover);
    // The minimum cover is rounded like the cover column, so a mark always agrees with what the
    // cells show.
    for (int i : network.order) {
        const Segment &s = segments[size_t(i)];
        const SegmentProfile &p = profile[size_t(i)];
        // the texts only for what is marked: most segments pass
        auto name = [&s, i] { return QStringLiteral("管段“%1”：").arg(segmentLabel(s, i)); };
        for (const auto &[cover, column, end] : {std::tuple{p.upstreamCover, C::UpstreamCover, "上端"},
                                                 std::tuple{p.downstreamCover, C::DownstreamCover, "下端"}}) {
            // A missing cover never fails. A cover that fails adds a MinimumCover check on that
            // end's column.
            if (cover && shownValue(column, *cover) < minimumCover)
                out.checks.append({i, columnIndex(column), SegmentRule::MinimumCover,
                                   name() + QStringLiteral("%1覆土 %2 m 小于最小覆土深度 %3 m（未计管壁厚度）")
                                                .arg(QString::fromUtf8(end), columnText(column, *cover),
                                                     columnText(column, minimumCover))});
        }
        const double here = shownValue(C::UpstreamInvert, *p.upstreamInvert);
        for (int k : network.incoming[size_t(i)]) {
            const double upstream = shownValue(C::DownstreamInvert, *profile[size_t(k)].downstreamInvert);
            auto upName = [&segments, k] { return segmentLabel(segments[size_t(k)], k); };
            // A reverse step is marked on this segment's upstream invert column, once for each
            // incoming segment whose downstream invert is lower.
            if (here > upstream)
                out.checks.append({i, columnIndex(C::UpstreamInvert), SegmentRule::ReverseStep,
                                   name() + QStringLiteral("上端管内底标高 %1 m 高于上游管段“%2”的下端管内底标高 %3 m")
                                                .arg(columnText(C::UpstreamInvert, here), upName(),
                                                     columnText(C::DownstreamInvert, upstream))});
            // The drop is the incoming downstream invert minus this upstream invert, rounded to 2
            // places. It is listed from 1 m, and above 2 m the wording becomes "应". For example,
            // 9.20 minus 7.85 gives 1.35, which is listed with "宜".
            const double drop = roundDigits(2, upstream - here);
            if (drop >= kDropShould)
                out.drops.push_back(
                    {k, upstreamNodeOf(s, i), drop,
                     QStringLiteral("节点“%1”：管段“%2”跌水 %3 m，%4设跌水井（GB 50014-2021 第5.5.1条）")
                         .arg(upstreamNodeOf(s, i), upName(), formatDigits(2, drop),
                              drop > kDropShall ? QStringLiteral("应") : QStringLiteral("宜"))});
        }
    }
    // The profile is stored only here. Every early return leaves it empty, so an empty list means
    // no profile.
    out.segments = std::move(profile);
    return out;
}

bool usesNetwork(const SegmentList &segments, const NetworkOptions &options)
{
    // Any option that differs from the defaults, or any segment that passes usesNetworkFields,
    // calls for the profile columns.
    if (!(options == NetworkOptions{}))
        return true;
    return std::any_of(segments.begin(), segments.end(), usesNetworkFields);
}

QStringList profileCells(const Segment &s, const SegmentProfile *profile)
{
    // Cells are indexed from the first profile column, which is why the chain's column count is
    // subtracted. A missing value leaves its cell empty.
    QStringList cells(kProfileColumnCount);
    auto put = [&cells](C column, const std::optional<double> &v) {
        if (v)
            cells[columnIndex(column) - kChainColumnCount] = columnText(column, *v);
    };
    put(C::UpstreamGround, s.upstreamGround);
    put(C::DownstreamGround, s.downstreamGround);
    // Ground cells show what was entered even without a profile. The computed cells are filled
    // only when a profile is given.
    if (!profile)
        return cells;
    put(C::UpstreamInvert, profile->upstreamInvert);
    put(C::DownstreamInvert, profile->downstreamInvert);
    put(C::UpstreamDepth, profile->upstreamDepth);
    put(C::DownstreamDepth, profile->downstreamDepth);
    put(C::UpstreamCover, profile->upstreamCover);
    put(C::DownstreamCover, profile->downstreamCover);
    put(C::Fill, profile->fill);
    return cells;
}

QString networkHeading(const NetworkOptions &options)
{
    return QStringLiteral("管道连接方式：%1  下游设计流量不小于上游：%2  最小覆土深度：%3 m")
        .arg(pipeConnectionText(options.connection),
             options.flowNotBelowUpstream ? QStringLiteral("是") : QStringLiteral("否"),
             formatDigits(2, options.minimumCover));
}

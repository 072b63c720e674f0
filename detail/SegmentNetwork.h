#pragma once
// Segments as a tree draining to one outfall: the order the chain computes them in, what flows
// into each, and the profile (ground, inverts, depths, cover) that follows from the sizes.
#include "detail/Segment.h"
#include "detail/SegmentChecks.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// How pipes meet in a manhole, for the whole sheet (管道连接方式).
enum class PipeConnection { CrownToCrown, WaterSurface };

QString pipeConnectionText(PipeConnection c); // 管顶平接 / 水面平接
std::optional<PipeConnection> pipeConnectionFromText(const QString &text);

// Minimum cover over the crown under roadways, m.
constexpr double kDefaultMinimumCover = 0.7;

struct NetworkOptions {
    PipeConnection connection = PipeConnection::CrownToCrown;
    bool flowNotBelowUpstream = false;          // 下游设计流量不小于上游
    double minimumCover = kDefaultMinimumCover; // 最小覆土深度, m

    bool operator==(const NetworkOptions &) const = default;
};

struct SegmentNetwork {
    std::vector<int> order;                 // every segment, each after all that flow into it
    std::vector<std::vector<int>> incoming; // per segment: the segments ending at its upstream node
    std::vector<int> next;                  // per segment: the one it flows into; -1 into the outfall
    QString error;                          // why the segments form no tree; then the rest is empty
};

// Names in a message: “a”、“b”、“c”.
QString quotedList(const QStringList &items);
// The height a segment's inside occupies at its upstream end: the pipe's calculation diameter,
// or the ditch's water depth (a ditch's own height is not part of its data).
double sectionHeight(const Segment &s);

// The tree of the segments by their node texts. Refused, naming segments or nodes: a node two
// segments leave, a cycle, more than one outfall node (several segments may end at the outfall,
// which joins them). Segments that form a tree keep their row order where the flow allows it, so a
// chain is computed row by row.
SegmentNetwork buildNetwork(const SegmentList &segments);

// The profile of one segment; empty values where it could not be computed.
struct SegmentProfile {
    std::optional<double> upstreamInvert, downstreamInvert; // 管内底标高, m
    std::optional<double> upstreamDepth, downstreamDepth;   // 埋深 = ground − invert, m
    std::optional<double> upstreamCover, downstreamCover;   // 覆土 over the inside crown, m (pipes only)
    double fill = 0; // 充满度 h/D of a pipe (designed full), or a ditch's water depth in m
};

struct SegmentDrop {
    int segment = 0; // the segment dropping into the node
    QString node;
    double height = 0; // m
    QString text;
};

struct LineProfile {
    std::vector<SegmentProfile> segments; // empty when no profile was computed
    std::vector<SegmentDrop> drops;       // drops large enough for a drop manhole
    SegmentChecks checks;                 // cover below the minimum, reverse steps
    QString note;                         // why there is no profile; empty when there is one or none was asked for
};

// Inverts from each branch head's start depth downward: a segment falls by its slope; at a
// junction the outgoing invert is the lowest the connection rule gives for any incoming segment.
// Needs a calculated line whose network is valid and ground elevations at both ends of every
// segment; without any ground elevation no profile is asked for.
LineProfile computeProfile(const SegmentList &segments, const SegmentNetwork &network, const NetworkOptions &options);

// Whether the sheet needs the profile columns and the network heading.
bool usesNetwork(const SegmentList &segments, const NetworkOptions &options);

// The texts of the sheet's profile columns.
QStringList profileCells(const Segment &s, const SegmentProfile *profile);
// "管道连接方式：管顶平接  下游设计流量不小于上游：否  最小覆土深度：0.70 m"
QString networkHeading(const NetworkOptions &options);

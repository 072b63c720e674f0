#pragma once
// What a longitudinal profile (纵断面示意) of one branch shows, in metres: from a chosen segment
// down to the outfall, the manholes with their ground, and each segment's invert and crown.
// The window and the printed sheet draw it; nothing here knows about painting.
#include "detail/Segment.h"
#include "detail/SegmentNetwork.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct ProfileManhole {
    QString node;
    double distance = 0; // from the branch's first manhole along the segments, m
    double ground = 0;   // 地面标高, m
};

struct ProfileSpan {
    int segment = 0;         // index in the segment list
    double from = 0, to = 0; // distances of its ends, m
    double upstreamInvert = 0, downstreamInvert = 0;
    double height = 0;                                    // pipe diameter or ditch water depth: crown = invert + height
    bool ditch = false;                                   // drawn by its bed and top, not invert and crown
    std::optional<double> upstreamDepth, downstreamDepth; // 埋深, m
    std::optional<double> upstreamCover, downstreamCover; // 覆土, m (pipes only)
    QString label;                                        // "L=60 m  i=3‰  d500"
    bool fails = false; // a design check fails on the segment: drawn marked, as the table marks it
};

struct BranchProfile {
    std::vector<ProfileManhole> manholes; // upstream to downstream, one more than spans
    std::vector<ProfileSpan> spans;
    double lowest = 0, highest = 0; // elevations the drawing must hold, m
    QString title;                  // "纵断面示意：1-2 至出水口 6"
    QString missing;                // why nothing can be drawn; empty when spans are there
};

// A segment's length, slope and size as the drawings label it: "L=60 m  i=3.00‰  d500".
QString segmentDrawingLabel(const Segment &s);

// The branch from segment `first` to the outfall. Needs the profile of a complete run of a valid
// tree; otherwise only `missing` is set.
BranchProfile branchProfile(const SegmentList &segments, const SegmentNetwork &network, const LineProfile &profile,
                            int first);

// Every branch once: the main line to the outfall first, then each other branch head, the longest
// way first, down to the manhole where it joins a branch already listed. Empty without a profile.
std::vector<BranchProfile> allBranchProfiles(const SegmentList &segments, const SegmentNetwork &network,
                                             const LineProfile &profile);

// The segment where the branch with the longest way to the outfall begins (the main line), or
// -1 when the segments form no tree.
int longestBranchStart(const SegmentList &segments, const SegmentNetwork &network);

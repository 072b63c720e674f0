#pragma once
// The computed network as an EPA SWMM 5 input file, so that a designer can check the rational
// sizing with dynamic routing under a design storm. Every assumption the rational method does not
// know (imperviousness, width, infiltration, depression storage) is a stated default, written
// where a SWMM user finds and edits it.
#include "detail/NodeCoordinates.h"
#include "detail/Segment.h"
#include "detail/SegmentNetwork.h"
#include "intensity/DesignStorm.h"

#include <QString>
#include <functional>

// Imperviousness from ψ: roofs and paving run off 0.9 of the rain, green land 0.15, so a mix with
// the impervious share i has ψ = 0.9·i + 0.15·(1 − i). Returns i in percent, 0..100.
double imperviousPercent(double runoffCoefficient);

// The overland flow length, m, over which the kinematic-wave travel time (n·L)^0.6 / (i^0.4·S^0.3)
// (seconds, i in m/s) equals `travelMinutes` at `intensityMmH` on the surface of Manning n and slope S
// (m/m). A subcatchment of that length answers the storm as slowly as the rational method assumed.
double overlandFlowLength(double travelMinutes, double intensityMmH, double manningN, double slope);

// Defaults written for every subcatchment (SI units of the file).
struct SwmmSurfaceDefaults {
    double impervN = 0.013, pervN = 0.15;             // Manning n of overland flow
    double impervStorage = 2, pervStorage = 5;        // depression storage, mm
    double zeroStoragePercent = 25;                   // impervious share without depression storage, %
    double maxInfiltration = 76, minInfiltration = 3; // Horton rates, mm/h
    double decay = 4, dryTime = 7;                    // 1/h, days
};

struct SwmmModelRequest {
    QString title;
    Hyetograph storm;
    int tailMinutes = 120; // simulated after the rain stops, so the network drains
    // Each subcatchment's width is its area over the overland flow length that gives t1 on its
    // impervious surface at the formula's mean intensity over t1.
    double inletTime = 0;      // 地面集水时间 t1, min
    double inletIntensity = 0; // mm/h
    // Water over a manhole's rim ponds on this area, m², and flows back when the pipes drain
    // (the waterlogging check); 0 lets it leave the model.
    double pondedArea = 0;
    // Manning n of a pipe material (ditches carry their own n); not positive when it is unknown.
    std::function<double(const QString &material)> pipeRoughness;
    SwmmSurfaceDefaults surface;
    NodeCoordinates coordinates; // the nodes' plan coordinates, for the map (mapLayout)
};

struct SwmmModel {
    QString text;                 // the input file, CR LF lines; names and numbers ASCII, Chinese only in comments;
                                  // no line longer than the 1 023 bytes SWMM reads (UTF-8)
    QString problem;              // why no model was written, in Chinese; empty when text holds one
    std::vector<QString> linkIds; // per segment, the conduit's id (and its subcatchment's)
};

// The node ids of the model: a node text SWMM reads as one token, of at most 40 characters, is
// kept; any other becomes "J1", "J2" … (the outfall "O1") in tree order, skipping ids already
// taken. SWMM compares ids without letter case, so texts equal up to case get "_2", "_3" … in the
// same order.
struct SwmmNodeIds {
    QStringList texts, ids; // the node texts in tree order (outfall last) and their ids
};
SwmmNodeIds swmmNodeIds(const SegmentList &segments, const SegmentNetwork &network);

// Map positions, m, of the segments' upstream nodes (by segment) and of the outfall (last), for a
// tree without surveyed coordinates: x runs downstream by the segments' lengths; the branch draining
// most area stays on the line of the segment it enters, every other branch gets a line of its own,
// alternately above and below.
struct MapPoint {
    double x = 0, y = 0;
};
std::vector<MapPoint> schematicLayout(const SegmentList &segments, const SegmentNetwork &network);

// The positions the model's map and the plan drawing place nodes at, as schematicLayout orders
// them: the designer's coordinates when every node has them, else the schematic layout for all,
// since surveyed and schematic places mixed would show neither truly.
struct MapLayout {
    std::vector<MapPoint> at;
    bool surveyed = false;     // at holds the designer's coordinates
    QStringList withoutPlaces; // the nodes without coordinates when some others have them
};
MapLayout mapLayout(const SegmentList &segments, const SegmentNetwork &network, const NodeCoordinates &coordinates);

// The model of segments computed by the chain, with their network and profile. Refused: a network
// that is no tree, nodes without ground elevation (named), a profile that was not computed, a
// segment without a section or a pipe material without Manning n, an outfall several segments end
// at (SWMM takes one link into an outfall), no t1 or intensity for the widths.
SwmmModel swmmModel(const SegmentList &segments, const SegmentNetwork &network, const LineProfile &profile,
                    const SwmmModelRequest &request);

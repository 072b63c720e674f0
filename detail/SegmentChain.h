#pragma once
// The rational-method chain over a line of segments: transferred areas, weighted runoff
// coefficients, time of concentration t1 + Σt2, intensity and design flow per segment, then the
// pipe size or ditch depth (初算) or the capacity of the size already chosen (复算).
#include "design/CalculationRecord.h"
#include "detail/Segment.h"
#include "detail/SegmentNetwork.h"

#include <QString>
#include <functional>

class PipeCatalogue;

// What the chain needs from the calculation driver.
class SegmentDriver {
public:
    virtual ~SegmentDriver() = default;
    // Reads the inputs the chain takes from the window (t1, the inner-diameter switch) into the
    // record. False when one is refused; the user has then been told.
    virtual bool readInputs() = 0;
    // Intensity and flows for the segment values `setInputs` writes into the record. False when no
    // intensity came out; `told` says whether the user has already seen why.
    virtual bool calculate(const std::function<void(CalculationRecord &)> &setInputs, bool &told) = 0;
    virtual const CalculationRecord &record() const = 0;
};

struct ChainRequest {
    bool recalculation = false;        // 复算: sizes and depths kept, only capacity and velocity computed
    QString defaultSlope;              // 默认坡度 as typed, ‰; used for segments of slope 0
    bool flowNotBelowUpstream = false; // 下游设计流量不小于上游: a segment takes at least the largest incoming flow
};

struct ChainOutcome {
    bool ran = false;                      // false for an empty line: nothing was touched
    double totalLength = 0, totalArea = 0; // m, ha
    QString error;                         // why the chain stopped; empty when it ran through
    bool errorShown = false;               // the driver has already shown it
    int stoppedAt = -1;                    // segment index of the stop
    SegmentNetwork network;                // the tree the chain ran over, for what follows a complete run
};

// Runs the chain over every segment from the branch heads down (a line without node texts row by
// row), writing their calculated fields. At a junction the areas add, ψ is weighted over all of
// them and t is the latest arrival. Stops at the first segment that cannot be calculated (before
// any when the segments form no tree); segments computed before keep their new values, the
// others their old ones.
ChainOutcome runSegmentChain(SegmentList &segments, const ChainRequest &request, SegmentDriver &driver,
                             const PipeCatalogue &pipes);

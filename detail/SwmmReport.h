#pragma once
// What a checker reads in the report file of an EPA SWMM 5.2 run: both continuity errors, each
// conduit's peaks and surcharge, each flooded node.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

struct SwmmLinkResult {
    QString id;
    double maxFlow = 0;       // maximum |flow|, L/s (the model's FLOW_UNITS are LPS)
    double maxVelocity = 0;   // m/s
    double fullFlowRatio = 0; // maximum flow / full-pipe flow
    double fullDepthRatio = 0;
    double hoursSurcharged = 0; // hours with an end flowing full
};

struct SwmmNodeResult {
    QString id;
    double hoursFlooded = 0;
    double maxFloodRate = 0; // L/s
    double floodVolume = 0;  // m³
};

struct SwmmReport {
    // the first line holding "ERROR", trimmed; when it is there nothing else is read
    QString engineError;
    // why the report cannot be read (another engine version): the section that was not found
    QString problem;
    std::optional<double> runoffContinuityError; // %; none without subcatchments
    double routingContinuityError = 0;           // %
    std::vector<SwmmLinkResult> links;           // in the report's order
    std::vector<SwmmNodeResult> floodedNodes;    // only nodes that flooded

    bool valid() const { return engineError.isEmpty() && problem.isEmpty(); }
    const SwmmLinkResult *link(const QString &id) const;
    const SwmmNodeResult *floodedNode(const QString &id) const;
};

SwmmReport readSwmmReport(const QByteArray &report);

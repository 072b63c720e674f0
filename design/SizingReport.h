#pragma once
// The sizing lines of the calculation report: inputs, flows and each run's size as sizing left them.
#include "common/ReportText.h"
#include "drainage/RoofSizing.h"

#include <QString>

// Pixels a report column takes in the window font before the next item starts.
constexpr int kReportColumnWidth = 145;

// Appends the sizing lines of the request's kind for the runs sizeRoofAndEstimate filled.
void appendSizingReport(const SizingRequest &request, const SizingTargets &runs, QString &report,
                        const TextWidth &textWidth);

#pragma once
// The sizing lines of the calculation report: inputs, flows and each run's size as sizing left them.
#include "common/ReportText.h"
#include "drainage/RoofSizing.h"

#include <QString>

// Pixels a report column takes in the window font before the next item starts.
constexpr int kReportColumnWidth = 145;
// Pixels the first column of the input lines takes.
constexpr int kInputColumnWidth = 220;

// "屋面单斗重力流", "室外估算（明沟）" …: what the report calculates, for its first line.
QString calculationTypeName(SizingKind kind, const QString &material);
// "506.133 L/(s·hm²) = 3.03680 mm/min = 182.208 mm/h": q at three decimals, the other units with
// as many significant digits.
QString intensityText(const Intensity &intensity);

// Appends the sizing lines of the request's kind for the runs sizeRoofAndEstimate filled.
void appendSizingReport(const SizingRequest &request, const SizingTargets &runs, QString &report,
                        const TextWidth &textWidth);

#pragma once
// The report lines of the weighted runoff coefficients and of the design rainfall, the same in the
// window, on paper and from the command-line tool.
#include "sponge/CaptureCurve.h"
#include "sponge/SurfaceCoefficients.h"
#include "common/ReportText.h"

#include <optional>

QString runoffCoefficientReport(const QList<SiteSurface> &site, const WeightedCoefficients &weighted,
                                const TextWidth &textWidth);

// The control rates the design-rainfall report tabulates, in percent.
QList<double> tabulatedCaptureRates();

// target and depth are what was asked (percent, mm); either may be absent.
QString captureDepthReport(const CaptureCurve &curve, const QStringList &notices, std::optional<double> targetPercent,
                           std::optional<double> depth);

// "11.3": the design rainfall as the report prints it, one decimal.
QString designDepthText(double mm);

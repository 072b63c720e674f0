#pragma once
// Design storm hyetographs by the Chicago (Keifer–Chu) method: every window of the storm around
// its peak, split r before and 1 − r after it, holds the depth the intensity formula gives for a
// storm of that window's length. Steps are exact differences of that cumulative depth, so the
// storm's total equals the formula's depth for the whole duration.
#include <QString>
#include <functional>
#include <vector>

// The defaults are the storm window's and the storm command's.
struct StormShape {
    int duration = 120;     // 降雨历时, min
    int step = 5;           // 时段, min
    double peakRatio = 0.4; // 雨峰位置系数 r: the share of the duration before the peak
};

// The storm a SWMM model of the sheet starts from: steps as fine as the routing.
constexpr StormShape kSwmmStorm{120, 1, 0.4};

// The reason, in Chinese, why no storm can be built of this shape; empty when it can.
QString stormShapeProblem(const StormShape &shape);

struct StormStep {
    int start = 0, end = 0; // min from the storm's start
    double depth = 0;       // mm in this step
    double cumulative = 0;  // mm from the start to the step's end
    double mmPerMinute() const { return depth / (end - start); }
    double mmPerHour() const { return mmPerMinute() * 60; }
};

struct Hyetograph {
    StormShape shape;
    std::vector<StormStep> steps;
    double formulaDepth = 0; // mm: the formula's mean intensity for the duration × the duration
    double totalDepth() const { return steps.empty() ? 0 : steps.back().cumulative; }
    // the step holding the most rain
    int peakStep() const;
};

// meanIntensity(t) is the formula's mean intensity in mm/min for a storm lasting t minutes
// (0 < t ≤ duration). Throws CalcError naming t when it gives a non-positive or non-finite
// intensity, and naming the step when a step would hold no rain.
Hyetograph chicagoHyetograph(const StormShape &shape, const std::function<double(double)> &meanIntensity);

// The table with a header row naming the units: start, end, intensity in mm/min and mm/h, step
// depth and cumulative depth in mm. CSV is (',', "\r\n"), without a byte-order mark.
QString hyetographTable(const Hyetograph &storm, QChar separator, const QString &lineEnd);

// A rain gage and its time series for an EPA SWMM 5 input file ([RAINGAGES] and [TIMESERIES],
// intensity in mm/h, the gage interval equal to the step). The series ends with a zero at the
// storm's end so that no rain is carried past it.
QString swmmRainfall(const Hyetograph &storm, const QString &gageName, const QString &seriesName);

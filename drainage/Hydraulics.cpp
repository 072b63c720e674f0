#include "drainage/Hydraulics.h"

#include "common/CalcError.h"
#include "drainage/PipeCatalogue.h"
#include "common/Units.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kTwoThirds = 2.0 / 3.0;
constexpr double kHalf = 0.5;

// Manning on a section already measured; any non-finite value is an arithmetic fault.
SectionResult manning(double A, double P, double n, double gradient)
{
    SectionResult s;
    s.A = A;
    s.P = P;
    s.R = A / P;
    s.V = std::pow(s.R, kTwoThirds) * std::pow(gradient, kHalf) / n;
    s.Q = s.A * s.V;
    s.ok = std::isfinite(s.A) && std::isfinite(s.P) && std::isfinite(s.R) && std::isfinite(s.V) && std::isfinite(s.Q);
    if (!s.ok)
        s = SectionResult{};
    return s;
}

double innerDiameterAt(const PipeMaterial &m, qsizetype k)
{
    if (k >= m.innerDiameters.size())
        throw CalcError(QStringLiteral("List index out of bounds (%1)").arg(k), ErrorKind::ListIndex);
    return pipeSizeNumber(m.innerDiameters[k]);
}

// Size k of a material at a slope: the nominal size, the diameter the formula uses, and the flow.
SectionResult evaluateSize(const PipeMaterial &m, qsizetype k, bool byInner, double fullness, double slopePermille,
                           PipeSizeResult &r)
{
    r.nominal = pipeSizeNumber(m.diameters[k]);
    const double inner = innerDiameterAt(m, k);
    r.calcDiameter = byInner ? inner : r.nominal;
    const SectionResult s = circularPipeSection(m.roughness, slopePermille, fullness, r.calcDiameter);
    r.slope = slopePermille;
    r.velocity = s.V;
    r.capacityM3s = s.Q;
    return s;
}

} // namespace

SectionResult circularPipeSection(double n, double slopePermille, double fullness, double diameterMm)
{
    const double D = diameterMm / 1000;
    const double S = slopePermille / 1000;
    double A = 0, P = 0;
    if (fullness == 1.0) {
        A = std::numbers::pi * (D / 2) * (D / 2);
        P = std::numbers::pi * D;
    } else {
        // theta: half the central angle of the wetted arc
        const double g = 1 - 2 * fullness;
        const double theta = std::acos(g);
        A = D * D * (2 * theta - 2 * g * std::sqrt(1 - g * g)) / 8;
        P = D * theta;
    }
    return manning(A, P, n, S);
}

SectionResult ditchSection(bool open, double m, double i, double n, double h, double B)
{
    const double A = (m * h + B) * h;
    double P = B + 2 * std::sqrt((m * m + 1) * h * h);
    if (!open)
        P += B + 2 * m * h; // the cover of a closed ditch flowing full
    return manning(A, P, n, i);
}

DitchDepthResult solveDitchDepthStepwise(bool open, double m, double i, double n, double B, double flowLs)
{
    DitchDepthResult r;
    if (!std::isfinite(flowLs))
        return r;
    Flow flow;
    flow.ls = flowLs;
    fillFlowUnits(flow);
    const double m3s = flow.m3s;
    constexpr long kMaxSteps = 1000000; // 1000 m of water in 1 mm steps
    double h = 0, Q = 0, V = 0;
    long steps = 0;
    while (Q < m3s && steps < kMaxSteps) {
        h += 0.001;
        const SectionResult s = ditchSection(open, m, i, n, h, B);
        if (s.ok) {
            V = s.V;
            Q = s.Q;
        }
        ++steps;
    }
    if (steps >= kMaxSteps)
        return r;
    // With no flow no step is taken: depth, velocity and capacity stay 0.
    r.depth = h;
    r.velocity = V;
    r.capacityLs = Q * 1000;
    r.ok = true;
    return r;
}

namespace {

constexpr long kDepthSteps = 1000000; // the step search's limit: 1000 m in 1 mm steps
constexpr long kChunk = 1000;

// Depth after k steps of the step search is h(k) = h(k-1) + 0.001 in floating point, not k/1000;
// every 1000th value is kept so any grid depth is at most 999 additions away.
const std::vector<double> &depthCheckpoints()
{
    static const std::vector<double> table = [] {
        std::vector<double> t(kDepthSteps / kChunk);
        double h = 0;
        for (long k = 0; k < kDepthSteps - kChunk + 1; ++k) {
            if (k % kChunk == 0)
                t[size_t(k / kChunk)] = h;
            h += 0.001;
        }
        return t;
    }();
    return table;
}

} // namespace

DitchDepthResult solveDitchDepth(bool open, double m, double i, double n, double B, double flowLs)
{
    if (!(m >= 0) || !(B >= 0))
        return solveDitchDepthStepwise(open, m, i, n, B, flowLs); // capacity need not grow with depth there
    DitchDepthResult r;
    if (!std::isfinite(flowLs))
        return r;
    Flow flow;
    flow.ls = flowLs;
    fillFlowUnits(flow);
    const double m3s = flow.m3s;
    if (!(0 < m3s)) {
        r.ok = true; // no step taken: depth, velocity and capacity 0
        return r;
    }
    auto carries = [&](double h, SectionResult &s) {
        s = ditchSection(open, m, i, n, h, B);
        return s.ok && s.Q >= m3s;
    };
    SectionResult s;
    // Steps 1 … kDepthSteps − 1 count; reaching the flow at the last step fails, as in the step search.
    const std::vector<double> &marks = depthCheckpoints();
    const long chunks = long(marks.size()); // marks[c] = h(c·kChunk)
    long lo = 1, hi = chunks;               // first checkpoint c >= 1 that carries, or chunks for none
    while (lo < hi) {
        const long mid = (lo + hi) / 2;
        if (carries(marks[size_t(mid)], s))
            hi = mid;
        else
            lo = mid + 1;
    }
    const long firstStep = (lo - 1) * kChunk + 1;
    const long lastStep = std::min(lo * kChunk, kDepthSteps - 1);
    double grid[kChunk];
    double h = marks[size_t(lo - 1)];
    for (long k = firstStep; k <= lastStep; ++k) {
        h += 0.001;
        grid[k - firstStep] = h;
    }
    long a = 0, b = lastStep - firstStep + 1; // first index that carries, or b for none
    while (a < b) {
        const long mid = (a + b) / 2;
        if (carries(grid[mid], s))
            b = mid;
        else
            a = mid + 1;
    }
    if (a > lastStep - firstStep || !carries(grid[a], s))
        return r;
    r.depth = grid[a];
    r.velocity = s.V;
    r.capacityLs = s.Q * 1000;
    r.ok = true;
    return r;
}

double maximumPipeVelocity(const PipeMaterial &material)
{
    return material.pipeClass.trimmed() == QStringLiteral("塑料管") ? kMaxNonMetalVelocity : kMaxMetalVelocity;
}

PipeSizeResult findMinDiameter(const PipeCatalogue &pipes, const QString &material, bool byInner, double flowM3s,
                               double fullness, double slopePermille)
{
    PipeSizeResult r;
    try {
        const PipeMaterial mat = pipes.readMaterial(material);
        r.prefix = mat.prefix;
        r.slope = slopePermille;
        for (qsizetype k = 0; k < mat.diameters.size(); ++k) {
            const SectionResult s = evaluateSize(mat, k, byInner, fullness, slopePermille, r);
            if (s.ok && s.Q >= flowM3s) {
                r.ok = true;
                return r;
            }
        }
    } catch (const CalcError &) {
        r.ok = false;
    }
    return r;
}

PipeSizeResult pipeAtDiameter(const PipeCatalogue &pipes, const QString &material, bool byInner, double nominal,
                              double fullness, double slopePermille)
{
    PipeSizeResult r;
    try {
        const PipeMaterial mat = pipes.readMaterial(material);
        r.prefix = mat.prefix;
        r.slope = slopePermille;
        for (qsizetype k = 0; k < mat.diameters.size(); ++k) {
            if (pipeSizeNumber(mat.diameters[k]) != nominal)
                continue;
            r.ok = evaluateSize(mat, k, byInner, fullness, slopePermille, r).ok;
            return r;
        }
    } catch (const CalcError &) {
        r.ok = false;
    }
    return r;
}

PipeSizeResult findSlopeForDiameter(const PipeCatalogue &pipes, const QString &material, bool byInner, double nominal,
                                    double flowM3s, double fullness)
{
    try {
        return findSlopeForDiameter(pipes.readDatabaseMaterial(material), byInner, nominal, flowM3s, fullness);
    } catch (const CalcError &) {
        return {};
    }
}

PipeSizeResult findSlopeForDiameter(const PipeMaterial &mat, bool byInner, double nominal, double flowM3s,
                                    double fullness)
{
    PipeSizeResult r;
    try {
        r.prefix = mat.prefix;
        qsizetype k = 0;
        while (k < mat.diameters.size() && pipeSizeNumber(mat.diameters[k]) != nominal)
            ++k;
        if (k == mat.diameters.size())
            k = mat.diameters.size() - 1;
        if (k < 0)
            return r;
        const double maxVelocity = maximumPipeVelocity(mat);
        double slope = 2.0;
        for (int step = 0; step < 10000; ++step) {
            const SectionResult s = evaluateSize(mat, k, byInner, fullness, slope, r);
            if (!s.ok || s.V > maxVelocity)
                return r;
            if (s.Q >= flowM3s) {
                r.ok = true;
                return r;
            }
            slope += 1.0;
        }
        // Steps used up: the last slope tried is kept and counts as found.
        r.ok = true;
    } catch (const CalcError &) {
        r.ok = false;
    }
    return r;
}

#include "drainage/Hydraulics.h"

#include "common/CalcError.h"
#include "drainage/PipeCatalogue.h"
#include "common/Units.h"

#include <cmath>
#include <numbers>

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
    s.ok = std::isfinite(s.A) && std::isfinite(s.P) && std::isfinite(s.R) && std::isfinite(s.V)
        && std::isfinite(s.Q);
    if (!s.ok)
        s = SectionResult{};
    return s;
}

double innerDiameterAt(const PipeMaterial &m, qsizetype k)
{
    if (k >= m.innerDiameters.size())
        throw CalcError(QStringLiteral("List index out of bounds (%1)").arg(k), QStringLiteral("EStringListError"));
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

DitchDepthResult solveDitchDepth(bool open, double m, double i, double n, double B, double flowLs)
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

PipeSizeResult findMinDiameter(const PipeCatalogue &pipes, const QString &material, bool byInner,
                               double flowM3s, double fullness, double slopePermille)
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

PipeSizeResult pipeAtDiameter(const PipeCatalogue &pipes, const QString &material, bool byInner,
                                  double nominal, double fullness, double slopePermille)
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

PipeSizeResult findSlopeForDiameter(const PipeCatalogue &pipes, const QString &material, bool byInner,
                                    double nominal, double flowM3s, double fullness)
{
    PipeSizeResult r;
    try {
        const PipeMaterial mat = pipes.readDatabaseMaterial(material);
        r.prefix = mat.prefix;
        qsizetype k = 0;
        while (k < mat.diameters.size() && pipeSizeNumber(mat.diameters[k]) != nominal)
            ++k;
        if (k == mat.diameters.size())
            k = mat.diameters.size() - 1;
        if (k < 0)
            return r;
        const double maxVelocity = mat.pipeClass.trimmed() == QStringLiteral("塑料管") ? 5.0 : 10.0;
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

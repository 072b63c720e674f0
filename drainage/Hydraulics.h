#pragma once
#include <QString>

class PipeCatalogue;
struct PipeMaterial;

// Manning section values: area m², wetted perimeter m, hydraulic radius m, velocity m/s,
// flow m³/s. ok is false after an arithmetic fault (zero perimeter, n = 0, negative slope...).
struct SectionResult {
    double A = 0, P = 0, R = 0, V = 0, Q = 0;
    bool ok = false;
};

// Circular pipe: slope in ‰, fullness = depth / diameter (0 < y <= 1), diameter in mm.
SectionResult circularPipeSection(double n, double slopePermille, double fullness, double diameterMm);
// Rectangular (m = 0) or trapezoidal ditch, gradient i as a fraction, depth h and width B in m.
// A closed ditch counts its cover as wetted.
SectionResult ditchSection(bool open, double m, double i, double n, double h, double B);

struct DitchDepthResult {
    double depth = 0;      // m, a whole number of millimetres
    double velocity = 0;   // m/s
    double capacityLs = 0; // L/s, never below the flow when ok
    bool ok = false;
};

// Smallest depth, in 1 mm steps, at which the ditch carries the flow (L/s); fails above 1000 m.
// No flow: depth, velocity and capacity 0, ok. The definition the faster search is held to.
DitchDepthResult solveDitchDepthStepwise(bool open, double m, double i, double n, double B, double flowLs);
// The same depth, velocity and capacity as solveDitchDepthStepwise, found by bisection over the same
// millimetre grid: capacity grows with depth for every ditch kind (m, B >= 0), so about 40
// section evaluations replace up to a million. Other inputs take the step search. Every sizing
// (roof and estimate, the ditch tool, the detailed line) calls this one.
DitchDepthResult solveDitchDepth(bool open, double m, double i, double n, double B, double flowLs);

struct PipeSizeResult {
    bool ok = false;
    double nominal = 0;      // catalogue size, mm
    double calcDiameter = 0; // diameter used in the formula, mm
    QString prefix;
    double slope = 0; // ‰ (slope search only)
    double capacityM3s = 0;
    double velocity = 0;
};

// Highest design velocities, m/s: non-metal and metal conduits.
constexpr double kMaxNonMetalVelocity = 5.0, kMaxMetalVelocity = 10.0;
// Highest design velocity of a pipe material, m/s: kMaxNonMetalVelocity for non-metal pipe (class
// "塑料管"), kMaxMetalVelocity for metal pipe.
double maximumPipeVelocity(const PipeMaterial &material);

// First catalogue size (custom pipe file first) carrying the flow (m³/s). On failure the values
// are those of the last size tried.
PipeSizeResult findMinDiameter(const PipeCatalogue &pipes, const QString &material, bool byInner, double flowM3s,
                               double fullness, double slopePermille);
// Capacity of one catalogue size; fails when the size is not in the material's list.
PipeSizeResult pipeAtDiameter(const PipeCatalogue &pipes, const QString &material, bool byInner, double nominal,
                              double fullness, double slopePermille);
// Smallest whole-‰ slope from 2 ‰ up at which the size (catalogue row only; the last size when
// it is not listed) carries the flow, failing once the velocity passes 5 m/s for plastic pipe
// and 10 m/s for metal pipe.
PipeSizeResult findSlopeForDiameter(const PipeCatalogue &pipes, const QString &material, bool byInner, double nominal,
                                    double flowM3s, double fullness);
// The same search over a material already read (the rain-pipe tool reads it once, custom pipe
// file first, for both its size list and its searches).
PipeSizeResult findSlopeForDiameter(const PipeMaterial &material, bool byInner, double nominal, double flowM3s,
                                    double fullness);

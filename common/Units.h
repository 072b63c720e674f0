#pragma once

#include <QString>

// Units as the calculation report writes them, one form for each.
namespace ReportUnit {
inline QString intensity() { return QStringLiteral("L/(s·hm²)"); }
inline QString flow() { return QStringLiteral("L/s"); }
inline QString velocity() { return QStringLiteral("m/s"); }
inline QString area() { return QStringLiteral("m²"); }
inline QString length() { return QStringLiteral("m"); }
} // namespace ReportUnit

// A flow in the three units reports and tools show.
struct Flow {
    double ls = 0;  // L/s
    double m3s = 0; // m³/s
    double m3h = 0; // m³/h
};

// A storm intensity in the three units formulas are published in.
struct Intensity {
    double lsha = 0;  // q, L/s·ha
    double mmMin = 0; // i, mm/min
    double mmH = 0;   // i, mm/h
};

// Fills the two other units from the first non-zero one in the order L/s, m³/h, m³/s.
void fillFlowUnits(Flow &flow);
// A flow given in m³/s, with the two other units derived from it.
Flow flowFromM3s(double m3s);

// Fills the two zero units from the first non-zero one in the order L/s·ha, mm/min, mm/h
// (L/s·ha = mm/min × 10000/60).
void fillIntensityUnits(Intensity &intensity);

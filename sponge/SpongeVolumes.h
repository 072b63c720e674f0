#pragma once
// The volumes of sponge-city design: the volume method (容积法), the first-flush storage tank
// (调蓄池) with its emptying time, and a site's runoff-control volume. Each takes its inputs as the
// texts of its boxes, checks them, and returns the result or the first refused input.
#include <QList>
#include <QString>
#include <QStringList>

// One input of a volume calculation: its name as the report and the messages say it, its unit,
// and the range it must lie in (refused outside) and the usual range (warned outside).
struct VolumeInput {
    QString key;   // the command line's option name
    QString label; // "设计降雨量 H"
    QString unit;  // "mm", "hm²", empty
    double lowest = 0;
    bool lowestAllowed = false;         // the lowest value itself is allowed
    double highest = 0;                 // 0: no upper limit
    double usualLow = 0, usualHigh = 0; // both 0: no usual range
    QString usualSource;                // where the usual range is given
    bool optional = false;
};

struct VolumeResult {
    QString problem;  // the first refused input: nothing was computed
    int refused = -1; // its position in the inputs
    QStringList warnings;
    QList<double> values; // the inputs read
    double volume = 0;    // m³
    bool hasTime = false;
    double hours = 0; // emptying time, h
    QString report;
};

enum class VolumeKind {
    Capture,       // V = 10·H·ψc·F
    StorageTank,   // V = 10·D·F·Ψ·β, t = V / (3.6·Q′·η)
    RunoffControl, // W = 10·(ψc − ψ0)·h·F
};

// The inputs of a kind, in the order its boxes and its report show them.
const QList<VolumeInput> &volumeInputs(VolumeKind kind);

// Reads the texts (one per input, empty for an optional input not given) and computes. The
// report lines are those of the window and of the command-line tool.
VolumeResult computeVolume(VolumeKind kind, const QStringList &texts);

// The formulas on their own, for what already holds numbers.
inline double captureVolume(double depthMm, double psiC, double areaHm2) { return 10 * depthMm * psiC * areaHm2; }
inline double firstFlushVolume(double depthMm, double areaHm2, double psi, double beta)
{
    return 10 * depthMm * areaHm2 * psi * beta;
}
inline double emptyingHours(double volume, double outflowLs, double efficiency)
{
    return volume / (3.6 * outflowLs * efficiency);
}
inline double runoffControlVolume(double psiC, double psi0, double depthMm, double areaHm2)
{
    return 10 * (psiC - psi0) * depthMm * areaHm2;
}

#pragma once
// What a finished calculation should make a designer look twice at: P or t outside the range the
// formula was published for, a runoff coefficient above 1, a design velocity below the usual
// minimum. Each warning is one line "警告：…" naming the value, the limit and where the limit
// comes from. Warnings never change or stop the calculation.
#include "catalogue/FormulaRecord.h"
#include "design/CalculationRecord.h"

#include <QStringList>

struct DesignCheck {
    CalcMode mode = CalcMode::RoofSingle;
    const CalculationRecord *record = nullptr;
    const FormulaRecord *formula = nullptr; // the formula evaluated; none for a tabulated intensity
    bool sized = false;                     // this calculation sized the runs (their results are fresh)
    double maxPipeVelocity = 0;             // the pipe material's highest design velocity, m/s; 0 when unknown
};

QStringList designWarnings(const DesignCheck &check);

// "警告：…" for P or t outside the range the formula was published for; empty when inside.
QStringList formulaRangeWarnings(const FormulaRecord &formula, double returnPeriod, double duration);

// The usual minimum design velocities, m/s.
constexpr double kMinFullPipeVelocity = 0.75;      // rain pipes flowing full
constexpr double kMinSuspendedPipeVelocity = 0.75; // roof suspended pipes at fill 0.8
constexpr double kMinOpenDitchVelocity = 0.4;      // open channels

// The velocity rules' texts without "警告：", shared by the main window's warnings and the
// detailed line's checks. `shown` is the velocity as printed (two decimals).
QString pipeVelocityTooLow(const QString &run, double shown);
QString openDitchVelocityTooLow(const QString &run, double shown);
// maximum: the material's limit (maximumPipeVelocity).
QString pipeVelocityTooHigh(const QString &run, double shown, double maximum);
// A ditch (the ditch tool's) faster than any non-metal conduit may run; empty when it is not.
// velocity: m/s as computed; the text names it as printed.
QString ditchVelocityTooHigh(double velocity);

#pragma once
// A design storm of the presenter's city: the formula the city's rule picks for P and the storm's
// duration, spread over the storm by the Chicago method.
#include "intensity/DesignStorm.h"

#include <QStringList>
#include <functional>
#include <optional>

class CalculatorPresenter;

struct StormOutcome {
    std::optional<Hyetograph> storm;
    QString problem;      // why there is no storm, in Chinese
    QStringList warnings; // "警告：…" for P or the duration outside the formula's range
    QString formulaText;  // the formula the storm was built from, as people read it
    // that formula's mean intensity in mm/min over t minutes at the storm's P; throws CalcError
    std::function<double(double t)> meanIntensity;
};

// Runs the presenter's driver once for P and the duration (as a segment of the detailed line) to
// learn the formula, then evaluates that formula for every shorter window. A city whose
// intensity comes from a table, not a formula, gives no storm.
StormOutcome designStorm(CalculatorPresenter &presenter, double returnPeriod, const StormShape &shape);

// What the storm is and that it holds the formula's depth, one line each, for the window and the
// command-line tool: shape, formula, total against the formula's depth, the peak step.
QStringList stormDescription(const StormOutcome &outcome, double returnPeriod);

// The two files a storm is saved as: CSV in UTF-8 after a byte-order mark (spreadsheet programs
// then read the Chinese header), and the SWMM rain gage "RG1" with its series "STORM".
QByteArray stormCsvFile(const Hyetograph &storm);
QByteArray stormSwmmFile(const Hyetograph &storm);

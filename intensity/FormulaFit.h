#pragma once
// Fitting a storm-intensity formula to a table of intensities from a rain-station analysis:
// q = A1(1 + C·lgP)/(t + b)^n over the whole table, or A/(t + b)^n for each return period, by
// nonlinear least squares (Levenberg–Marquardt) on the intensities as the table gives them.
#include "catalogue/CustomFormulaFile.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// A P × t table as such tables are printed: the first row a label cell and the return periods
// (years), each further row a duration (min) and its intensities, all in one unit.
struct IntensityGrid {
    QList<double> returnPeriods;
    QList<double> durations;
    std::vector<std::vector<double>> values; // values[row of a duration][column of a P]
};

// The most intensity values a table may hold for a fit: a published table has 11 durations and up
// to 10 return periods, a station's minute-by-minute analysis a few thousand values; every table
// within this fits in seconds.
constexpr int kMaxFitTableValues = 10000;

// Reads a table pasted from a spreadsheet (tab-separated) or a CSV file (commas); empty lines are
// skipped. On a fault returns none and sets `problem` naming the row and column (counted from 1);
// a table of more than kMaxFitTableValues values is refused before its cells are read.
std::optional<IntensityGrid> parseIntensityGrid(const QString &text, QString &problem);

struct FormulaCoefficients {
    double a1 = 0, c = 0, b = 0, n = 0; // single-P fits: A in a1, c = 0
    double at(double returnPeriod, double duration) const;
};

// The accuracy figures of a fit over its table, in the usual form: for each return period the
// RMS of fitted − tabulated intensity over the durations, in mm/min (absolute) and as a share of
// that period's mean tabulated intensity (relative); each then averaged over the periods.
struct FitAccuracy {
    double meanAbsoluteRms = 0; // mm/min
    double meanRelativeRms = 0; // %
};

// The figures of any formula over a table: `value(row, column)` is its intensity at the table's
// duration `row` and return period `column`, in the table's unit. A published formula's figures
// on the same table are the yardstick for a fit.
FitAccuracy accuracyOf(const IntensityGrid &grid, double toMmPerMinute,
                       const std::function<double(int row, int column)> &value);

struct FitResult {
    std::optional<FormulaCoefficients> general; // the whole-table fit
    std::vector<FormulaCoefficients> perPeriod; // single-P fits, one per column, when asked
    FitAccuracy accuracy;                       // of the whole-table fit, or of the single-P fits
    QString problem;                            // why there is no fit, in Chinese

    bool fitted() const { return general || !perPeriod.empty(); }
    // The fitted intensity at the table's duration `row` and return period `column`.
    double valueAt(const IntensityGrid &grid, int row, int column) const;
};

// `toMmPerMinute` converts the table's unit to mm/min for the accuracy figures (1 for a table in
// mm/min, 60/10000 for L/(s·hm²)). Nothing is fitted from fewer points than coefficients, from a
// non-positive intensity, or when the solver does not converge: `problem` says which.
FitResult fitIntensityGrid(const IntensityGrid &grid, double toMmPerMinute, bool singlePeriod);

// The fit as people read it, one line each: the formula with its unit, the coefficients
// ("A1=… C=… b=… n=…", or one line per return period), the two accuracy figures, and a note that
// no pass/fail verdict is given. `perMinute`: the table is in mm/min, else in L/(s·hm²).
QStringList fitDescription(const FitResult &fit, const IntensityGrid &grid, bool perMinute);

// The whole-table fit as a custom formula of the first style with lg, titled "拟合公式" with the
// table's P and t range, which is also its condition (P≥1|P≤100|T≥5|T≤180), its source "拟合" with `tableName`
// and the two accuracy figures; province and city are left to the caller. Requires fit.general.
CustomFormulaFields fittedFormulaFields(const FitResult &fit, const IntensityGrid &grid, bool perMinute,
                                        const QString &tableName);

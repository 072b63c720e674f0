#pragma once
// How a city with several formulas, or with tabulated intensities, gets its intensity. Each
// function only decides; the calculation reports and shows what was decided.
#include "catalogue/FormulaRecord.h"

#include <optional>
#include <vector>

struct TabulatedIntensity;

// The first formula all of whose condition items (P≥2, T≤120, …, "|"-separated) hold for P and t;
// -1 for none. A formula without conditions always fits.
int formulaMeetingConditions(const std::vector<FormulaRecord> &formulas, double returnPeriod, double duration);

// The two formulas (by their P=… conditions, in list order) between which P is interpolated:
// the pair around P, or the first or last two when P lies outside. None with fewer than two
// formulas or with conditions that are not in ascending order of P.
struct InterpolationPair {
    int lower = 0;
    int upper = 0;
};
std::optional<InterpolationPair> interpolationPair(const std::vector<FormulaRecord> &formulas, double returnPeriod);

// The formula for P interpolated linearly in P between two formulas: a1, b, n (and A1C when both
// have one) at most five decimals; the rest from the lower one; title and condition "P=…".
FormulaRecord interpolatedFormula(const FormulaRecord &lower, const FormulaRecord &upper, double returnPeriod);

// A tabulated intensity in L/s·ha.
double tabulatedIntensityLsha(const TabulatedIntensity &row);

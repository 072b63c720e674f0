#pragma once
// The storms a calculation takes as plausible: one constant each, read by every check and message.
#include <QString>

// 重现期 P, years. Design return periods run from below one year (formulas fitted to annual
// multiple series start at 0.25 a) to 100 a for waterlogging prevention; up to 1000 a leaves room
// to look past a formula's published range, where the range warnings speak. Beyond that, lg P
// makes no storm a designer meets.
constexpr double kMinReturnPeriod = 0.1, kMaxReturnPeriod = 1000;

// Why P is no return period to calculate with ("重现期 P 应在 0.1 至 1000 年之间，而不是 …"); empty
// when it lies in the range.
QString returnPeriodProblem(double returnPeriod);

// The highest mean intensity a formula may give anywhere in its range, mm/min: about three times
// the greatest rainfall measured in one minute (31.2 mm). A formula above it has a mistyped
// parameter or unit, and the flows it gives would be no design values.
constexpr double kMaxPlausibleIntensityMmPerMinute = 100;

#pragma once
// The storms a calculation takes as plausible: one constant each, read by every check and message.

// The highest mean intensity a formula may give anywhere in its range, mm/min: about three times
// the greatest rainfall measured in one minute (31.2 mm). A formula above it has a mistyped
// parameter or unit, and the flows it gives would be no design values.
constexpr double kMaxPlausibleIntensityMmPerMinute = 100;

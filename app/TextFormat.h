#pragma once
#include <QString>

// Number texts used everywhere: "." is the decimal separator, whatever the process locale.

// Shortest general form with at most 15 significant digits (also what reports print for "%g"):
// 0.1, 30, 0.333333333333333; exponent form below 0.0001 or from 1E15 up (1E-5, 1E15).
QString GeneralNumberText(double x);

// Report "%g": the same text as GeneralNumberText.
inline QString FormatG(double x) { return GeneralNumberText(x); }

// Pattern "###0.#####"-style: at most maxDecimals decimals, rounded half away from zero,
// no trailing zeros, no thousands separator.
QString FormatMaxDecimals(double x, int maxDecimals);

// Exactly `decimals` decimals, rounded half away from zero ("0.00" pattern).
QString FormatFixedDecimals(double x, int decimals);

// Strict decimal reading of a box or file value: optional blanks around, optional sign,
// digits with one optional ".", optional exponent. Returns false for anything else.
bool ParseNumber(const QString &text, double &value);

// ParseNumber that throws TCalcError ("'x' is not a valid floating point value") for a text that is
// no number, for values read from the catalogue and from users' files.
double StrToFloat(const QString &text);

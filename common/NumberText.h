#pragma once
#include <QString>

// Number texts used everywhere: "." is the decimal separator, whatever the process locale.

// Shortest general form with at most 15 significant digits (also what reports print for "%g"):
// 0.1, 30, 0.333333333333333; exponent form below 0.0001 or from 1E15 up (1E-5, 1E15).
QString generalNumberText(double x);
// Whether x is finite and its generalNumberText reads back as a number: the 15 digits of the
// very largest doubles round past the largest one, so a file holding them could not be reread.
bool fitsGeneralNumberText(double x);

// The same digits as generalNumberText, never in exponent form (0.00001, not 1E-5): for numbers
// put into expression texts, where "E-5" would read as a subtraction.
QString decimalText(double x);

// Report "%g": the same text as generalNumberText.
inline QString formatG(double x) { return generalNumberText(x); }

// Pattern "###0.#####"-style: at most maxDecimals decimals, rounded half away from zero,
// no trailing zeros, no thousands separator.
QString formatMaxDecimals(double x, int maxDecimals);

// Exactly `decimals` decimals, rounded half away from zero ("0.00" pattern).
QString formatFixedDecimals(double x, int decimals);

// The value of a decimal numeral (ASCII digits, optional sign, point and exponent) as
// QLocale::c().toDouble reads it; *ok false when it is no number or out of range.
double numeralValue(QStringView numeral, bool *ok);

// Strict decimal reading of a box or file value: optional blanks around, optional sign,
// digits with one optional ".", optional exponent. Returns false for anything else.
bool parseNumber(const QString &text, double &value);

// parseNumber that throws CalcError ("“x”不是有效的数值") for a text that is
// no number, for values read from the catalogue and from users' files.
double numberFromText(const QString &text);

// x rounded half away from zero to `digits` decimals, as the user reads the number.
double roundDigits(int digits, double x);
// Text with exactly `digits` decimals, rounded half away from zero.
QString formatDigits(int digits, double x);

// 1 一, 10 十, 13 十三, 20 二十, 21 二十一; from 100 on the Arabic number.
QString chineseOrdinal(int number);

#pragma once
#include "catalogue/TFormulaObject.h"
#include "intensity/TAllData.h"

#include <QString>

// The five texts the formula panel shows as a built-up fraction.
struct FormulaCaptions {
    QString left;    // "q=", "i=" or empty
    QString top;     // numerator
    QString bottom1; // denominator base
    QString bottom2; // exponent
    QString right;   // unit: "(L/s.ha)", "(mm/min)", "(mm/h)" or empty
};

// Fills f.A_显示公式 (for people) and f.A_计算公式 (for TFormula, still holding P and t)
// and the panel captions from the formula's parameter texts and type word.
void BuildFormulaExpression(TFormulaObject &f, FormulaCaptions &captions);

// Evaluates current.A_计算公式 for d's P and t (the text is stored back with the numbers in),
// fills the intensities and flows of d and, outside the detailed mode, appends the formula block
// to report. Returns true when the caller must go on with the sizing (not detailed mode).
// Evaluator errors (TCalcError) leave at once.
bool EvaluateIntensity(TFormulaObject &current, TAllData &d, bool detailedMode, QString &report);

// For formulas whose a1, b and n are expressions of P and t: copies current into scratch, makes
// scratch current, evaluates each parameter to its number text and reports it under "区间变量计算：".
// Does nothing for other formulas (or when current is null).
void EvaluateParameterExpressions(TFormulaObject *&current, TFormulaObject &scratch, const TAllData &d,
                                  QString &report);

// Evaluates one parameter expression (display notation: lg, ln, P, t) and returns its value text
// (at most five decimals), which is also appended with a line break to report.
QString EvaluateParameter(const QString &expr, const TAllData &d, QString &report);

// Fills the two zero units from the first non-zero one, in the order of the arguments.
void ConvertIntensityUnits(double &lsha, double &mmMin, double &mmH);

// Fills the two other units from the first non-zero one in the order L/s, m³/h, m³/s.
void ConvertFlowUnits(double &ls, double &m3s, double &m3h);

#pragma once
#include "catalogue/FormulaRecord.h"
#include "common/Units.h"
#include "intensity/ExpressionEvaluator.h"

#include <QString>

// The five texts the formula panel shows as a built-up fraction.
struct FormulaCaptions {
    QString left;    // "q=", "i=" or empty
    QString top;     // numerator
    QString bottom1; // denominator base
    QString bottom2; // exponent
    QString right;   // unit: "(L/s.ha)", "(mm/min)", "(mm/h)" or empty
};

// Fills f.displayText (for people) and f.evaluationText (for the evaluator, still holding P and t)
// from the formula's parameter texts and type word, and returns the panel captions.
FormulaCaptions buildFormulaExpression(FormulaRecord &f);

// Evaluates current.evaluationText for P and t (the text is stored back with the numbers in) and
// returns the value in the formula's own unit. Evaluator errors (CalcError) leave at once.
double evaluateFormula(FormulaRecord &current, double returnPeriod, double duration);

// A formula's texts built and its evaluation text read once, for a run that evaluates the same
// formula at many P and t (the segments of a line). Built from the type and parameter texts only.
class PreparedFormula {
public:
    explicit PreparedFormula(const FormulaRecord &formula);
    // Whether `formula` has the type and parameter texts these were built from.
    bool builtFrom(const FormulaRecord &formula) const;
    // buildFormulaExpression: writes the texts into `formula` and returns the captions.
    FormulaCaptions build(FormulaRecord &formula) const;
    // evaluateFormula's value or error for the formula these texts were built from (whose
    // evaluation text, unlike evaluateFormula's, keeps P and t).
    double evaluate(double returnPeriod, double duration) const;

private:
    FormulaRecord m_built; // type and parameters, with the texts built from them
    FormulaCaptions m_captions;
    ExpressionEvaluator::Compiled m_expression;
};

// Puts a value in the formula's unit into the intensity, the two other units derived. A formula
// without a unit leaves the intensity as it was.
void setIntensityFromValue(Intensity &intensity, int32_t formulaType, double value);

// The report's formula block: the formula, its source, area and condition title.
void appendFormulaBlock(const FormulaRecord &current, QString &report);
// The formula's display text with its unit as the report writes it.
QString reportFormulaText(const FormulaRecord &formula);
// 公式出处: the catalogue's source, or "自定义公式" with the custom file's line, and the line's
// own source after it when it gives one.
QString formulaSourceText(const FormulaRecord &formula);

// For formulas whose a1, b and n are expressions of P and t: copies current into scratch,
// evaluates each parameter to its number text, reports it under "区间变量计算：" and returns scratch.
// Returns current unchanged for other formulas (and for none).
FormulaRecord *evaluateParameterExpressions(FormulaRecord *current, FormulaRecord &scratch, double returnPeriod,
                                            double duration, QString &report);

// Evaluates one parameter expression (display notation: lg, ln, P, t) and returns its value text
// (at most five decimals), which is also appended with a line break to report.
QString evaluateParameter(const QString &expr, double returnPeriod, double duration, QString &report);

#pragma once
#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>

// Evaluates the arithmetic texts that storm-intensity formulas are assembled into.
// Operators: + - * / ^ and g (a g b = logarithm of b to the base a), brackets, and the
// named constants of ConstValue. All operators are left-associative, ^ and g included.
// Errors are thrown as TCalcError; create one evaluator per evaluation.
class TFormula {
public:
    TFormula();

    // Names an operand may use, matched case-sensitively. Callers may add their own.
    // The two defaults are deliberately short decimals (3.1415926, 2.71828), so that results
    // agree to the last digit with the figures designers already have.
    QHash<QString, double> ConstValue;

    double Calc(const QString &AFormulaStr);

private:
    void ToPostfix(QStringList &list, const QString &text) const;
    double EvalPostfix(const QStringList &list) const;
    double OperandValue(const QString &token) const;
    static double ApplyOperator(QChar op, double left, double right);
    static int Priority(QChar c);
    static bool IsOperandChar(QChar c);
    static bool IsNumber(const QString &token);
};

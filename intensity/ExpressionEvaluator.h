#pragma once
#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>

// Evaluates the arithmetic texts that storm-intensity formulas are assembled into.
// Operators: + - * / ^ and g (a g b = logarithm of b to the base a), brackets, and the
// named constants. All operators are left-associative, ^ and g included.
// Errors are thrown as CalcError; create one evaluator per evaluation.
class ExpressionEvaluator {
public:
    ExpressionEvaluator();

    // A name an operand may use, matched case-sensitively. The two defaults, ∏ and e, are
    // deliberately short decimals (3.1415926, 2.71828), so that results agree to the last digit
    // with the figures designers already have.
    void setConstant(const QString &name, double value) { m_constants.insert(name, value); }
    qsizetype constantCount() const { return m_constants.size(); }

    double evaluate(const QString &expression);

private:
    void toPostfix(QStringList &list, const QString &text) const;
    double evaluatePostfix(const QStringList &list) const;
    double operandValue(const QString &token) const;
    static double applyOperator(QChar op, double left, double right);
    static int priority(QChar c);
    static bool isOperandChar(QChar c);
    static bool isNumber(const QString &token);

    QHash<QString, double> m_constants;
};

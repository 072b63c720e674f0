#pragma once
#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>
#include <vector>

// Evaluates the arithmetic texts that storm-intensity formulas are assembled into.
// Operators: + - * / ^ and g (a g b = logarithm of b to the base a), brackets, and the
// named constants. All operators are left-associative, ^ and g included.
// Errors are thrown as CalcError.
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
    // One postfix step: an operator, or an operand read as far as reading can go before the
    // evaluation reaches it (a text that is no number fails only there, as in evaluate()).
    struct Step {
        enum class Kind : std::uint8_t { Operator, Number, Variable, Unknown, TooLarge };
        Kind kind = Kind::Unknown;
        char16_t op = 0;
        int variable = 0; // index into the numerals of Compiled::evaluate
        double value = 0;
    };

public:
    // An expression read once and evaluated at many values of its variables: letters (either case,
    // no operator) standing as operands of their own, such as P and t of a storm formula.
    // evaluate(numerals) is evaluate() of the text with each variable's letter replaced, in order,
    // by its numeral: the same value or the same error.
    class Compiled {
    public:
        double evaluate(std::span<const QString> numerals) const;

    private:
        friend class ExpressionEvaluator;
        QHash<QString, double> m_constants;
        QString m_text, m_variables;
        bool m_read = false; // false: every evaluation goes through the text
        std::vector<Step> m_steps;
    };
    Compiled compile(const QString &expression, const QString &variables) const;

private:
    void toPostfix(QStringList &list, const QString &text) const;
    std::vector<Step> steps(const QStringList &list, const QString &variables) const;
    static double evaluatePostfix(const std::vector<Step> &steps, std::span<const Step> variables);
    Step operand(const QString &token, const QString &variables) const;
    static Step numberStep(const QString &numeral); // a token isNumber() accepts
    static double applyOperator(QChar op, double left, double right);
    static int priority(QChar c);
    static bool isOperandChar(QChar c);
    static bool isNumber(const QString &token);

    QHash<QString, double> m_constants;
};

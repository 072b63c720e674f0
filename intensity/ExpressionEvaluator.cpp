/*
 * Evaluates formula text in three stages: it converts the text to postfix with an operator stack,
 * turns each token into a Step, and runs the Steps on a value stack. evaluate() does all three on
 * every call. compile() does the first two once and leaves one-letter variables as indexed Steps.
 * Compiled::evaluate fills those with numerals, and it falls back to substituting the text
 * whenever a fast read might differ. Every arithmetic result passes a check that turns NaN,
 * infinity and logarithm poles into typed CalcErrors.
 */
#include "intensity/ExpressionEvaluator.h"

#include "common/CalcError.h"
#include "common/NumberText.h"

#include <QLocale>
#include <QStack>
#include <QVarLengthArray>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

// isOperandChar excludes these characters, so a g inside a word splits it into operands on either
// side of the logarithm operator.
const QString OperatorChars = QStringLiteral("+-*/^g");

[[noreturn]] void invalidOperation()
{
    throw CalcError(QStringLiteral("无效的浮点运算（如负数的对数、负数的非整数次幂）"), ErrorKind::InvalidOperation);
}

[[noreturn]] void overflow() { throw CalcError(QStringLiteral("浮点运算溢出（结果过大）"), ErrorKind::Overflow); }

[[noreturn]] void zeroDivide()
{
    throw CalcError(QStringLiteral("浮点运算除以零（如零的对数、以1为底的对数）"), ErrorKind::ZeroDivide);
}

[[noreturn]] void zeroToNegativePower() { throw CalcError(QStringLiteral("零不能取负数次幂"), ErrorKind::ZeroDivide); }

[[noreturn]] void unbalancedBracket() { throw CalcError(QStringLiteral("括号不配对"), ErrorKind::InvalidExpression); }

// Operands are always finite, so a non-finite result is the operation's own fault.
double checked(double value)
{
    // NaN is reported as an invalid operation and infinity as overflow.
    if (std::isnan(value))
        invalidOperation();
    if (std::isinf(value))
        overflow();
    return value;
}

// Exact for integral exponents (2^3 is 8, not exp(3 ln 2)), and defined for negative bases.
double integralPower(double base, int64_t exponent)
{
    // power() passes only exponents within the int32 range, so negating fits. Square-and-multiply,
    // for exponent 5: result takes base (y becomes 4), factor squares twice to base^4 (y becomes
    // 1), and the final multiply gives base^5.
    uint64_t y = exponent < 0 ? uint64_t(-exponent) : uint64_t(exponent);
    double factor = base;
    double result = 1.0;
    while (y > 0) {
        while ((y & 1) == 0) {
            y >>= 1;
            factor *= factor;
        }
        --y;
        result *= factor;
    }
    if (exponent < 0) {
        if (result == 0) {
            if (base == 0)
                zeroToNegativePower();
            overflow(); // the positive power underflowed, so its reciprocal is out of range
        }
        result = 1.0 / result;
    }
    return checked(result);
}

double power(double base, double exponent)
{
    constexpr double maxInt = std::numeric_limits<int32_t>::max();
    // Integral exponents go to exact multiplication, which also serves negative bases, as in
    // (-2)^3 = -8. Any other exponent needs exp(y·ln x) and so a positive base.
    if (exponent == std::trunc(exponent) && std::fabs(exponent) <= maxInt)
        return integralPower(base, int64_t(exponent));
    // Zero to a positive non-integral power is 0, as in 0^0.5 = 0.
    if (base == 0) {
        if (exponent < 0)
            zeroToNegativePower();
        return 0;
    }
    if (base < 0)
        invalidOperation();
    return checked(std::exp(exponent * std::log(base)));
}

// The left operand is the base: 10 g 100 is ln 100 / ln 10 = 2.
double logarithm(double base, double x)
{
    if (base < 0 || x < 0)
        invalidOperation();
    if (base == 0 || x == 0)
        zeroDivide(); // the logarithm's pole
    const double numerator = std::log(x);
    const double denominator = std::log(base);
    // A zero denominator means a base of 1: 1 g 1 is 0/0 and reported invalid, and any other x
    // divides by zero.
    if (denominator == 0) {
        if (numerator == 0)
            invalidOperation();
        zeroDivide();
    }
    return checked(numerator / denominator);
}

} // namespace

ExpressionEvaluator::ExpressionEvaluator()
{
    // The two default constants the header describes; setConstant adds others or replaces them by
    // exact name.
    setConstant(QString(QChar(0x220F)), 3.1415926);
    setConstant(QStringLiteral("e"), 2.71828);
}

double ExpressionEvaluator::evaluate(const QString &expression)
{
    if (expression.isEmpty())
        throw CalcError(QStringLiteral("无效的表达式"));
    QString text = expression;
    // Only a leading sign gets a 0 in front, so -3 reads as 0-3; a sign after another operator
    // still has no left operand.
    if (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))
        text.prepend(QLatin1Char('0'));
    QStringList list;
    toPostfix(list, text);
    // With no variables, every one-letter operand is looked up as a constant or stays Unknown.
    return evaluatePostfix(steps(list, {}), {});
}

ExpressionEvaluator::Compiled ExpressionEvaluator::compile(const QString &expression, const QString &variables) const
{
    Compiled c;
    c.m_constants = m_constants;
    c.m_text = expression;
    c.m_variables = variables;
    // An empty or unreadable text leaves m_read false, so each call substitutes into the text and
    // evaluate() raises the same error.
    if (expression.isEmpty())
        return c;
    QString text = expression;
    if (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))
        text.prepend(QLatin1Char('0'));
    QStringList list;
    try {
        toPostfix(list, text);
    } catch (const CalcError &) {
        return c; // each evaluation reports it, as evaluate() would
    }
    for (const QString &item : std::as_const(list)) {
        if (item.size() == 1)
            continue;
        // a variable's letter inside a longer operand would merge with its numeral
        for (const QChar ch : item)
            if (variables.contains(ch, Qt::CaseInsensitive))
                return c;
    }
    // Reached only when each variable letter stands as a token by itself, so its Step can take a
    // numeral in its place.
    c.m_steps = steps(list, variables);
    c.m_read = true;
    return c;
}

double ExpressionEvaluator::Compiled::evaluate(std::span<const QString> numerals) const
{
    // a numeral of digits and one point stays one operand wherever it is put; anything else (a
    // sign, an exponent) may change how the text reads, so it goes through the text
    auto plain = [](const QString &numeral) {
        qsizetype digits = 0, points = 0;
        for (const QChar ch : numeral) {
            if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
                ++digits;
            else if (ch == QLatin1Char('.'))
                ++points;
            else
                return false;
        }
        return digits > 0 && points <= 1;
    };
    // Compiled steps are used only when compile succeeded, the numeral count matches the variable
    // letters, and every numeral is plain; 1e3 or -2 goes through the text instead.
    bool read = m_read && qsizetype(numerals.size()) == m_variables.size();
    for (const QString &numeral : numerals)
        read = read && plain(numeral);
    if (!read) {
        QString text = m_text;
        for (qsizetype i = 0; i < m_variables.size() && i < qsizetype(numerals.size()); ++i)
            text.replace(m_variables[i], numerals[size_t(i)], Qt::CaseInsensitive);
        // The fresh evaluator gets the compiled constants, so the result matches evaluate() of the
        // substituted text.
        ExpressionEvaluator evaluator;
        evaluator.m_constants = m_constants;
        return evaluator.evaluate(text);
    }
    QVarLengthArray<Step, 4> values;
    for (const QString &numeral : numerals)
        values.push_back(numberStep(numeral));
    return evaluatePostfix(m_steps, values);
}

std::vector<ExpressionEvaluator::Step> ExpressionEvaluator::steps(const QStringList &list,
                                                                  const QString &variables) const
{
    std::vector<Step> out;
    out.reserve(size_t(list.size()));
    // a lone token is an operand, whatever it is
    if (list.size() == 1) {
        out.push_back(operand(list.front(), variables));
        return out;
    }
    for (const QString &item : list) {
        // Only a one-character token from OperatorChars becomes an operator; any other token, even
        // an unknown word, becomes an operand Step.
        if (item.size() == 1 && OperatorChars.contains(item.front())) {
            Step op;
            op.kind = Step::Kind::Operator;
            op.op = item.front().unicode();
            out.push_back(op);
        } else {
            out.push_back(operand(item, variables));
        }
    }
    return out;
}

void ExpressionEvaluator::toPostfix(QStringList &list, const QString &text) const
{
    QStack<QChar> operators;
    QString operand;
    auto flush = [&] {
        if (!operand.isEmpty()) {
            list.append(operand);
            operand.clear();
        }
    };
    // A bracket left open or closed twice would otherwise drop part of the expression and still
    // give a number, such as 8)) for a parameter b.
    int depth = 0;
    QChar previous;
    for (const QChar ch : text) {
        if (ch == QLatin1Char(' '))
            continue; // "1 0" is the number 10
        // previous holds the last non-space character, which lets a ')' directly after '(' be
        // caught.
        const QChar before = std::exchange(previous, ch);
        if (isOperandChar(ch)) {
            operand.append(ch);
            continue;
        }
        flush();
        if (ch == QLatin1Char('(')) {
            operators.push(ch);
            ++depth;
        } else if (ch == QLatin1Char(')')) {
            if (depth == 0)
                unbalancedBracket();
            if (before == QLatin1Char('('))
                throw CalcError(QStringLiteral("括号中没有内容"), ErrorKind::InvalidExpression);
            --depth;
            // Pops operators to the output until the matching '(', which is dropped.
            while (!operators.isEmpty()) {
                const QChar top = operators.pop();
                if (top == QLatin1Char('('))
                    break;
                list.append(QString(top));
            }
        } else if (operators.isEmpty()) {
            operators.push(ch);
        } else {
            // Operators of equal or higher priority leave before ch is pushed, which makes every
            // operator left-associative: 2^3^2 reads as (2^3)^2 = 64. '(' has priority 0, so
            // popping stops at it.
            for (;;) {
                const QChar top = operators.pop();
                if (priority(top) < priority(ch)) {
                    operators.push(top);
                    operators.push(ch);
                    break;
                }
                list.append(QString(top));
                if (operators.isEmpty()) {
                    operators.push(ch);
                    break;
                }
            }
        }
    }
    flush();
    if (depth != 0)
        unbalancedBracket();
    while (!operators.isEmpty())
        list.append(QString(operators.pop()));
}

double ExpressionEvaluator::evaluatePostfix(const std::vector<Step> &steps, std::span<const Step> variables)
{
    auto value = [variables](const Step &step) {
        // A variable Step is replaced by the caller's Step at its index, which may itself be a
        // Number or TooLarge.
        const Step &s = step.kind == Step::Kind::Variable ? variables[size_t(step.variable)] : step;
        switch (s.kind) {
        case Step::Kind::Number:
            return s.value;
        case Step::Kind::TooLarge:
            overflow();
        default:
            throw CalcError(QStringLiteral("无法识别的数值!"));
        }
    };
    // A lone operand returns directly; with no operator, last would stay 0.
    if (steps.size() == 1)
        return value(steps.front());
    QStack<double> values;
    auto pop = [&values] {
        if (values.isEmpty())
            throw CalcError(QStringLiteral("运算符缺少运算数"), ErrorKind::StackUnderflow);
        return values.pop();
    };
    double last = 0;
    for (const Step &step : steps) {
        if (step.kind == Step::Kind::Operator) {
            // Right is popped first, so 8 2 / gives 8 / 2 = 4.
            const double right = pop();
            const double left = pop();
            last = applyOperator(QChar(step.op), left, right);
            values.push(last);
        } else {
            values.push(value(step));
        }
    }
    // Operands nobody consumed, as in (3)(4) or a number standing before a bracket: any value
    // we could return would be wrong.
    if (values.size() > 1)
        throw CalcError(QStringLiteral("表达式有多余的操作数"));
    // Once a single value remains, the final step was an operator, so last is that value.
    return last;
}

ExpressionEvaluator::Step ExpressionEvaluator::numberStep(const QString &numeral)
{
    Step s;
    bool ok = false;
    // A failed read that comes back infinite becomes TooLarge, raised as overflow only when
    // evaluation reaches it; any other value stays a Number.
    s.value = numeralValue(numeral, &ok);
    // a numeral too small for a double reads as 0
    s.kind = !ok && std::isinf(s.value) ? Step::Kind::TooLarge : Step::Kind::Number;
    return s;
}

ExpressionEvaluator::Step ExpressionEvaluator::operand(const QString &token, const QString &variables) const
{
    Step s;
    if (token.size() == 1) {
        // Variable letters are checked before constants, so a variable shadows a constant of the
        // same letter, matched in either case.
        if (const qsizetype v = variables.indexOf(token.front(), 0, Qt::CaseInsensitive); v >= 0) {
            s.kind = Step::Kind::Variable;
            s.variable = int(v);
            return s;
        }
    }
    if (isNumber(token))
        return numberStep(token);
    // Constant names match exactly, case included; a token matching nothing stays Unknown and
    // fails only when evaluated.
    const auto found = m_constants.constFind(token);
    if (found != m_constants.constEnd()) {
        s.kind = Step::Kind::Number;
        s.value = found.value();
    }
    return s; // Unknown otherwise
}

double ExpressionEvaluator::applyOperator(QChar op, double left, double right)
{
    switch (op.unicode()) {
    case '+':
        return checked(left + right);
    case '-':
        return checked(left - right);
    case '*':
        return checked(left * right);
    case '/':
        // Checked before dividing, so x/0 is a ZeroDivide error rather than an infinity reported
        // as overflow.
        if (right == 0)
            throw CalcError(QStringLiteral("除数为零"), ErrorKind::ZeroDivide);
        return checked(left / right);
    case '^':
        return power(left, right);
    case 'g':
        return logarithm(left, right);
    }
    throw CalcError(QStringLiteral("无效的表达式"));
}

int ExpressionEvaluator::priority(QChar c)
{
    switch (c.unicode()) {
    case '+':
    case '-':
        return 1;
    case '*':
    case '/':
        return 2;
    case '^':
    case 'g':
        return 3;
    // '(' falls here with 0, below every operator, so toPostfix stops popping at it.
    default:
        return 0;
    }
}

bool ExpressionEvaluator::isOperandChar(QChar c)
{
    return c != QLatin1Char(' ') && c != QLatin1Char('(') && c != QLatin1Char(')') && !OperatorChars.contains(c);
}

bool ExpressionEvaluator::isNumber(const QString &token)
{
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    // Accepts digits with at most one point and at least one digit overall, then optionally e or E
    // followed by unsigned digits: .5, 3. and 2e10 pass, while 1e-5, 1e and an empty token fail.
    const qsizetype n = token.size();
    qsizetype i = 0;
    qsizetype digits = 0;
    while (i < n && isDigit(token[i])) {
        ++i;
        ++digits;
    }
    if (i < n && token[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(token[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (token[i] == QLatin1Char('e') || token[i] == QLatin1Char('E'))) {
        ++i;
        const qsizetype exponentStart = i;
        while (i < n && isDigit(token[i]))
            ++i;
        if (i == exponentStart)
            return false;
    }
    return i == n;
}

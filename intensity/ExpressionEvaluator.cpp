#include "intensity/ExpressionEvaluator.h"

#include "common/CalcError.h"
#include "common/NumberText.h"

#include <QLocale>
#include <QStack>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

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
    if (std::isnan(value))
        invalidOperation();
    if (std::isinf(value))
        overflow();
    return value;
}

// Exact for integral exponents (2^3 is 8, not exp(3 ln 2)), and defined for negative bases.
double integralPower(double base, int64_t exponent)
{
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
    if (exponent == std::trunc(exponent) && std::fabs(exponent) <= maxInt)
        return integralPower(base, int64_t(exponent));
    if (base == 0) {
        if (exponent < 0)
            zeroToNegativePower();
        return 0;
    }
    if (base < 0)
        invalidOperation();
    return checked(std::exp(exponent * std::log(base)));
}

double logarithm(double base, double x)
{
    if (base < 0 || x < 0)
        invalidOperation();
    if (base == 0 || x == 0)
        zeroDivide(); // the logarithm's pole
    const double numerator = std::log(x);
    const double denominator = std::log(base);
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
    setConstant(QString(QChar(0x220F)), 3.1415926);
    setConstant(QStringLiteral("e"), 2.71828);
}

double ExpressionEvaluator::evaluate(const QString &expression)
{
    if (expression.isEmpty())
        throw CalcError(QStringLiteral("无效的表达式"));
    QString text = expression;
    if (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))
        text.prepend(QLatin1Char('0'));
    QStringList list;
    toPostfix(list, text);
    return evaluatePostfix(list);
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
            while (!operators.isEmpty()) {
                const QChar top = operators.pop();
                if (top == QLatin1Char('('))
                    break;
                list.append(QString(top));
            }
        } else if (operators.isEmpty()) {
            operators.push(ch);
        } else {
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

double ExpressionEvaluator::evaluatePostfix(const QStringList &list) const
{
    if (list.size() == 1)
        return operandValue(list.front());
    QStack<double> values;
    auto pop = [&values] {
        if (values.isEmpty())
            throw CalcError(QStringLiteral("运算符缺少运算数"), ErrorKind::StackUnderflow);
        return values.pop();
    };
    double last = 0;
    for (const QString &item : list) {
        if (item.size() == 1 && OperatorChars.contains(item.front())) {
            const double right = pop();
            const double left = pop();
            last = applyOperator(item.front(), left, right);
            values.push(last);
        } else {
            values.push(operandValue(item));
        }
    }
    // Operands nobody consumed, as in (3)(4) or a number standing before a bracket: any value
    // we could return would be wrong.
    if (values.size() > 1)
        throw CalcError(QStringLiteral("表达式有多余的操作数"));
    return last;
}

double ExpressionEvaluator::operandValue(const QString &token) const
{
    if (isNumber(token)) {
        bool ok = false;
        const double value = numeralValue(token, &ok);
        if (!ok && std::isinf(value))
            overflow();
        return value; // a numeral too small for a double reads as 0
    }
    const auto found = m_constants.constFind(token);
    if (found != m_constants.constEnd())
        return found.value();
    throw CalcError(QStringLiteral("无法识别的数值!"));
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

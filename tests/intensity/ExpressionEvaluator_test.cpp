#include "intensity/ExpressionEvaluator.h"

#include "common/CalcError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

namespace {

const char *const Underflow = "运算符缺少运算数";
const char *const ZeroDivide = "浮点运算除以零（如零的对数、以1为底的对数）";
const char *const Invalid = "无效的浮点运算（如负数的对数、负数的非整数次幂）";
const char *const Overflow = "浮点运算溢出（结果过大）";
const char *const Unknown = "无法识别的数值!";

struct Case {
    const char *expr;
    double value;      // expected when error is null
    const char *error; // expected message, or null
};

// Value or message of one evaluation, for table rows.
struct Outcome {
    std::optional<double> value;
    QString error;
};

Outcome evaluate(const QString &expr)
{
    try {
        return {ExpressionEvaluator().evaluate(expr), {}};
    } catch (const CalcError &e) {
        return {std::nullopt, e.message()};
    }
}

void expectCase(const Case &c)
{
    const Outcome got = evaluate(QString::fromUtf8(c.expr));
    if (c.error) {
        EXPECT_FALSE(got.value) << c.expr << " gave " << got.value.value_or(0);
        EXPECT_EQ(got.error.toStdString(), c.error) << c.expr;
    } else {
        ASSERT_TRUE(got.value) << c.expr << " failed: " << got.error.toStdString();
        EXPECT_NEAR(*got.value, c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << c.expr;
    }
}

} // namespace

TEST(ExpressionEvaluator, ArithmeticPrecedenceAndAssociativity)
{
    const Case cases[] = {
        {"2+3*4", 14, nullptr},      {"(2+3)*4", 20, nullptr}, {"2*3-4/2", 4, nullptr},
        {"2^3*2", 16, nullptr},      {"2*3^2", 18, nullptr},   {"2^3^2", 64, nullptr}, // left-associative, not 2^9
        {"10g100^2", 4, nullptr},                                                      // (10g100)^2
        {"8/2/2", 2, nullptr},       {"7-2-1", 4, nullptr},    {"10g1000", 3, nullptr},
        {"2g8", 3, nullptr},         {"-5+2", -3, nullptr},    {"+5", 5, nullptr},
        {"2 0 0 * 2", 400, nullptr}, {"1.5", 1.5, nullptr},    {"2.*.5", 1, nullptr},
        {"1e3+1E1", 1010, nullptr},  {"(0-2)^3", -8, nullptr}, {"2^(0-2)", 0.25, nullptr},
        {"0^0", 1, nullptr},         {"0^0.5", 0, nullptr},    {"2^0.5", std::sqrt(2.0), nullptr},
    };
    for (const auto &c : cases)
        expectCase(c);
}

TEST(ExpressionEvaluator, RejectsWhatItCannotRead)
{
    const Case cases[] = {
        {"", 0, "无效的表达式"}, {"2*-3", 0, Underflow},
        {" -5", 0, Underflow}, // a sign is accepted only as the very first character
        {"(-5)", 0, Underflow},  {"2+", 0, Underflow},
        {"-", 0, Underflow},     {"E", 0, Unknown}, // names are case-sensitive
        {"1,5", 0, Unknown},     {"2P", 0, Unknown},
        {"2e", 0, Unknown},      {"1.5.5", 0, Unknown},
        {"2\t+1", 0, Unknown}, // only the space is skipped
        {"2G8", 0, Unknown},   // only lower-case g is the logarithm
        {"*", 0, Unknown},
    };
    for (const auto &c : cases)
        expectCase(c);
}

TEST(ExpressionEvaluator, FaultsThatWouldOtherwiseGiveAWrongNumber)
{
    const char *const unbalanced = "括号不配对", *const empty = "括号中没有内容";
    const Case cases[] = {
        {"2)+3", 0, unbalanced},
        {"1+2)*3", 0, unbalanced},
        {"(2+3", 0, unbalanced},
        {"2001*(1+0.811*(10g5))/(5+8))^(0.711)", 0, unbalanced}, // b typed as "8))"
        {"((1)", 0, unbalanced},
        {"()", 0, empty},
        {"2*( )", 0, empty},
        {"(1)+()", 0, empty},
        {"5/0", 0, "除数为零"},
        {"0/0", 0, "除数为零"},
        {"1/(2-2)", 0, "除数为零"},
        {"(3)(4)", 0, "表达式有多余的操作数"},
        {"(3)(4)+1", 0, "表达式有多余的操作数"},
        {"0.811(10g5)", 0, "表达式有多余的操作数"},
    };
    for (const auto &c : cases)
        expectCase(c);
}

TEST(ExpressionEvaluator, FloatingPointFaultsInPowerAndLogarithm)
{
    const Case cases[] = {
        {"10g0", 0, ZeroDivide},
        {"10g(0-1)", 0, Invalid},
        {"(0-10)g5", 0, Invalid},
        {"1g10", 0, ZeroDivide},
        {"1g1", 0, Invalid},
        {"(0-8)^(1/3)", 0, Invalid},
        {"0^(0-1)", 0, "零不能取负数次幂"},
        {"0^(0-0.5)", 0, "零不能取负数次幂"},
        {"10^400", 0, Overflow},
        {"10^400.5", 0, Overflow},
        {"0.1^(0-400)", 0, Overflow},
        {"1e300*1e300", 0, Overflow},
        {"1e999", 0, Overflow},
    };
    for (const auto &c : cases)
        expectCase(c);
}

TEST(ExpressionEvaluator, ConstantsAreTheShortDecimalsExactly)
{
    ExpressionEvaluator f;
    EXPECT_EQ(f.constantCount(), 2);
    EXPECT_EQ(f.evaluate(QStringLiteral("∏*2")), 3.1415926 * 2);
    EXPECT_EQ(f.evaluate(QStringLiteral("∏")), 3.1415926);
    EXPECT_EQ(f.evaluate(QStringLiteral("e")), 2.71828);
    EXPECT_EQ(f.evaluate(QStringLiteral("eg2.71828")), 1.0);
    // The natural logarithm is to the base 2.71828, not Euler's number.
    EXPECT_EQ(f.evaluate(QStringLiteral("eg10")), std::log(10.0) / std::log(2.71828));
    EXPECT_NE(f.evaluate(QStringLiteral("eg10")), std::log(10.0));
}

TEST(ExpressionEvaluator, CallersMayAddNames)
{
    ExpressionEvaluator f;
    f.setConstant(QStringLiteral("K1"), 2.5);
    EXPECT_EQ(f.evaluate(QStringLiteral("K1*4")), 10);
    EXPECT_EQ(f.evaluate(QStringLiteral("K1")), 2.5);
    EXPECT_THROW(f.evaluate(QStringLiteral("k1*4")), CalcError);
}

TEST(ExpressionEvaluator, IntegralPowersAreExact)
{
    // exp(4 ln 3) is 81.00000000000003; repeated multiplication is exact.
    ExpressionEvaluator f;
    EXPECT_EQ(f.evaluate(QStringLiteral("3^4")), 81.0);
    EXPECT_EQ(f.evaluate(QStringLiteral("2^3^2")), 64.0);
    EXPECT_EQ(f.evaluate(QStringLiteral("10^(0-3)")), 1.0 / 1000);
    EXPECT_EQ(f.evaluate(QStringLiteral("2^1000")), std::ldexp(1.0, 1000));
}

// The full test run prints the kind's name beside each message: math faults keep the names
// maintainers compare runs by.
TEST(ExpressionEvaluator, FaultsCarryTheirKindAndPrintedName)
{
    const struct {
        const char *expr;
        ErrorKind kind;
        const char *name;
    } cases[] = {
        {"1/0", ErrorKind::ZeroDivide, "EZeroDivide"},
        {"(0-8)g2", ErrorKind::InvalidOperation, "EInvalidOp"},
        {"10^400", ErrorKind::Overflow, "EOverflow"},
        {"(1+2", ErrorKind::InvalidExpression, "EInvalidExpression"},
        {"2*", ErrorKind::StackUnderflow, "EStackUnderflow"},
    };
    for (const auto &c : cases) {
        try {
            ExpressionEvaluator().evaluate(QString::fromUtf8(c.expr));
            ADD_FAILURE() << c.expr << " gave a value";
        } catch (const CalcError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.expr;
            EXPECT_EQ(e.className().toStdString(), c.name) << c.expr;
        }
    }
}

// A compiled expression gives exactly what the text with the numerals put in gives: the same
// double, or the same message and kind, also where a numeral or the text cannot be read as
// compiled (a sign, an exponent, a letter inside a longer name, brackets that do not match).
TEST(ExpressionEvaluator, CompiledGivesWhatTheTextWithItsNumeralsGives)
{
    const char *const texts[] = {
        "2001*(1+0.811*(10gP))/(t+8)^(0.711)",
        "(18+13.5*(egP))/(t+2)^(0.5)",
        "t",
        "-t+p",
        "+T*2",
        "P^t",
        "tg8",
        "(t)(p)", // an operand left over
        "t+",     // an operator short of an operand
        "2t+1",   // t merges with the number before it
        "t 5",    // a blank inside a numeral
        "tx",
        "e*t+∏",
        "((t)",
        "()+t",
        "",
    };
    const std::pair<const char *, const char *> numerals[] = {
        {"5", "3"}, {"0.5", "12.25"}, {"10", "0"}, {"-3", "2"}, {"1e3", "2"}, {"INF", "1"}, {"0.00001", ".5"},
    };
    auto outcome = [](const std::function<double()> &evaluate) {
        try {
            return std::tuple{std::optional<double>(evaluate()), QString(), ErrorKind::General};
        } catch (const CalcError &e) {
            return std::tuple{std::optional<double>(), e.message(), e.kind()};
        }
    };
    for (const char *text : texts) {
        const QString expression = QString::fromUtf8(text);
        const ExpressionEvaluator::Compiled compiled = ExpressionEvaluator().compile(expression, QStringLiteral("TP"));
        for (const auto &[t, p] : numerals) {
            const QString values[] = {QString::fromUtf8(t), QString::fromUtf8(p)};
            QString substituted = expression;
            substituted.replace(QLatin1Char('T'), values[0], Qt::CaseInsensitive);
            substituted.replace(QLatin1Char('P'), values[1], Qt::CaseInsensitive);
            const auto expected = outcome([&] { return ExpressionEvaluator().evaluate(substituted); });
            const auto got = outcome([&] { return compiled.evaluate(values); });
            EXPECT_EQ(got, expected) << text << " at t=" << t << ", P=" << p << ": " << std::get<1>(got).toStdString()
                                     << " / " << std::get<1>(expected).toStdString();
        }
    }
}

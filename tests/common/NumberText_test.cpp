#include "common/NumberText.h"

#include <gtest/gtest.h>
#include <limits>

TEST(GeneralNumberText, ShortestFifteenDigitForms)
{
    const struct {
        double x;
        const char *text;
    } cases[] = {
        {0.1, "0.1"},
        {30, "30"},
        {1.0 / 3, "0.333333333333333"},
        {5, "5"},
        {0.5, "0.5"},
        {0.00001, "1E-5"},
        {0.000001, "1E-6"},
        {0.0001, "0.0001"},
        {-2.5, "-2.5"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {0, "0"},
        {506.1300000000001, "506.13"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(generalNumberText(c.x).toStdString(), c.text) << c.x;
}

TEST(DecimalText, TheSameDigitsWithoutExponent)
{
    const struct {
        double x;
        const char *text;
    } cases[] = {
        {0.00001, "0.00001"},
        {1.5e-7, "0.00000015"},
        {-0.00002, "-0.00002"},
        {1e15, "1000000000000000"},
        {5, "5"},
        {17.5, "17.5"},
        {1.0 / 3, "0.333333333333333"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decimalText(c.x).toStdString(), c.text) << c.x;
}

TEST(FormatDecimals, RoundsHalfAwayFromZeroOnTheDecimalText)
{
    EXPECT_EQ(formatMaxDecimals(31.5, 5), "31.5");
    EXPECT_EQ(formatMaxDecimals(1375.0, 5), "1375");
    EXPECT_EQ(formatMaxDecimals(0.123456, 5), "0.12346");
    EXPECT_EQ(formatMaxDecimals(-0.000001, 5), "0");
    EXPECT_EQ(formatFixedDecimals(3, 2), "3.00");
    EXPECT_EQ(formatFixedDecimals(2.345, 2), "2.35");
    EXPECT_EQ(formatFixedDecimals(-2.345, 2), "-2.35");
    EXPECT_EQ(formatFixedDecimals(9.995, 2), "10.00");
    EXPECT_EQ(formatFixedDecimals(12.5, 2), "12.50");
}

TEST(ParseNumber, AcceptsOnlyDecimalNumerals)
{
    double v = 0;
    EXPECT_TRUE(parseNumber("5", v));
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(parseNumber(" 0.65 ", v));
    EXPECT_EQ(v, 0.65);
    EXPECT_TRUE(parseNumber(".5", v));
    for (const char *bad : {"", "abc", "1,5", "1.2.3", "5a", "--1"})
        EXPECT_FALSE(parseNumber(bad, v)) << bad;
}

TEST(FormatDigits, TiesRoundAsTheFifteenDigitsReadAndAgreeWithRoundDigits)
{
    const struct {
        double x;
        int digits;
        const char *text;
    } cases[] = {
        {1.005, 2, "1.01"},     {2.675, 2, "2.68"},      {-1.005, 2, "-1.01"},
        {0.0049999, 2, "0.00"}, {-0.001, 2, "0.00"},     {1e-310, 2, "0.00"},
        {99.995, 2, "100.00"},  {123456.5, 0, "123457"}, {0, 3, "0.000"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(formatDigits(c.digits, c.x).toStdString(), c.text) << c.x;
        EXPECT_EQ(formatDigits(c.digits, roundDigits(c.digits, c.x)).toStdString(), c.text) << c.x;
    }
    EXPECT_EQ(formatDigits(2, std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(formatDigits(0, 1.7976931348623157e308).size(), 309);
}

/*
 * Pins down the number text helpers. generalNumberText gives the shortest text holding at most 15
 * significant digits and switches to E notation at small and large magnitudes; decimalText gives
 * the same digits without an exponent. formatMaxDecimals, formatFixedDecimals and formatDigits
 * round half away from zero on the decimal text, and parseNumber takes only plain decimal
 * numerals. The last test checks, over random bit patterns and constructed ties, that each text
 * reads back as the 15-digit rounding of x and that roundDigits returns exactly the number
 * formatDigits prints.
 */
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

TEST(GeneralNumberText, ShortestFifteenDigitForms)
{
    // E notation starts below 0.0001, which is still written out, and at 1E15; a 15-digit integer
    // below that is written in full.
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
    // 506.1300000000001 prints as 506.13 because only 15 significant digits are kept, and the
    // 17th-digit 1 is dropped.
    for (const auto &c : cases)
        EXPECT_EQ(generalNumberText(c.x).toStdString(), c.text) << c.x;
}

TEST(DecimalText, TheSameDigitsWithoutExponent)
{
    // 1e15 and 1.5e-7 come out in full positional form, with as many zeros as the exponent calls
    // for.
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
    // A negative value that rounds to zero prints as 0, not -0.
    EXPECT_EQ(formatMaxDecimals(-0.000001, 5), "0");
    EXPECT_EQ(formatFixedDecimals(3, 2), "3.00");
    EXPECT_EQ(formatFixedDecimals(2.345, 2), "2.35");
    EXPECT_EQ(formatFixedDecimals(-2.345, 2), "-2.35");
    // 9.995 carries into a new integer digit, giving 10.00 with both decimals kept.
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
    // A leading point with no zero is accepted, and surrounding spaces are trimmed.
    EXPECT_TRUE(parseNumber(".5", v));
    // A comma separator, a second point, trailing letters and a doubled sign are all rejected.
    for (const char *bad : {"", "abc", "1,5", "1.2.3", "5a", "--1"})
        EXPECT_FALSE(parseNumber(bad, v)) << bad;
}

TEST(FormatDigits, TiesRoundAsTheFifteenDigitsReadAndAgreeWithRoundDigits)
{
    // 1.005 and 2.675 are stored just below their ties, yet round up because the tie is judged on
    // the 15-digit text, not on the exact binary value; the subnormal 1e-310 prints as 0.00.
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
        // roundDigits must land on the value whose text is the same, so formatting its result
        // again gives the same text.
        EXPECT_EQ(formatDigits(c.digits, roundDigits(c.digits, c.x)).toStdString(), c.text) << c.x;
    }
    EXPECT_EQ(formatDigits(2, std::numeric_limits<double>::infinity()), "INF");
    // DBL_MAX with no decimals is written out as all 309 integer digits, with no exponent.
    EXPECT_EQ(formatDigits(0, 1.7976931348623157e308).size(), 309);
}

// Every text carries the 15 significant digits of x rounded to nearest: it reads back as the same
// double as those digits written out in full, for doubles of every magnitude and for those whose
// 16th digit is a 5, where rounding is decided furthest down. Rounding agrees with the text.
TEST(GeneralNumberText, FifteenDigitsRoundedToNearestOverTheWholeRange)
{
    // Reference value: to_chars in scientific form with 14 digits after the point gives 15
    // significant digits rounded to nearest, and from_chars turns them back into a double.
    auto fifteen = [](double x) {
        char buf[64];
        const char *end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14).ptr;
        double v = 0;
        std::from_chars(buf, end, v);
        return v;
    };
    // Fails the test unless the whole text parses as one double, so trailing characters are
    // caught.
    auto readBack = [](const QString &text) {
        const std::string s = text.toStdString();
        double v = 0;
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
        EXPECT_TRUE(error == std::errc() && end == s.data() + s.size()) << s;
        return v;
    };
    // A fixed seed keeps the inputs the same on every run.
    std::mt19937_64 random(26);
    std::vector<double> xs = {1.7976931348623157e308,
                              2.2250738585072014e-308,
                              0.30000000000000004,
                              999999999999999.5,
                              9.999999999999995,
                              1.0000000000000005,
                              0.1 + 0.2};
    for (int i = 0; i < 20000; ++i) {
        // any bit pattern: every exponent, mostly 17-digit doubles
        double x = std::bit_cast<double>(random());
        if (std::isfinite(x))
            xs.push_back(x);
        // a 16-digit decimal ending in 5, and its neighbours
        const std::string tieText = std::to_string(100000000000000ULL + random() % 900000000000000ULL) + "5e" +
                                    std::to_string(int(random() % 600) - 300);
        double tie = 0;
        std::from_chars(tieText.data(), tieText.data() + tieText.size(), tie);
        xs.insert(xs.end(), {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300)});
    }
    for (const double x : xs) {
        // Values that fitsGeneralNumberText rejects are skipped, so only the range it accepts is
        // checked.
        if (!fitsGeneralNumberText(x))
            continue;
        ASSERT_EQ(readBack(generalNumberText(x)), fifteen(x)) << std::setprecision(17) << x;
        ASSERT_EQ(readBack(decimalText(x)), fifteen(x)) << std::setprecision(17) << x;
        // a rounded value is the number its text shows
        if (std::abs(x) < 1e20) {
            for (int digits : {0, 2, 3})
                ASSERT_EQ(roundDigits(digits, x), readBack(formatDigits(digits, x))) << std::setprecision(17) << x;
        }
    }
}

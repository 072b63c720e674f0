#include "common/NumberText.h"

#include "common/CalcError.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Significant digits of |x|, trailing zeros dropped, and the exponent e such that
// |x| = 0.d1d2d3... x 10^e. Written without the C library's printf, whose output follows the
// process locale, and without allocating: every table cell comes through here.
struct DecimalDigits {
    char digit[24];
    int count = 0;
    int exponent = 0;
};

// The digits to_chars writes in scientific form: `precision` of them rounded, or for 0 the fewest
// that read back as x.
DecimalDigits scientificDigits(double x, int precision)
{
    char buf[64];
    const double a = std::fabs(x);
    const auto end = precision > 0
                         ? std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, precision - 1).ptr
                         : std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific).ptr;
    // buf: d.dddde[+-]xx
    DecimalDigits d;
    const char *p = buf;
    d.digit[d.count++] = *p++;
    if (*p == '.')
        for (++p; *p != 'e'; ++p)
            d.digit[d.count++] = *p;
    int exponent = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
    d.exponent = exponent + 1;
    while (d.count > 1 && d.digit[d.count - 1] == '0')
        --d.count;
    return d;
}

// The 15 significant digits of |x|, rounded to nearest. The fewest digits that read back as x cost
// a fraction of rounding x's exact value, and they decide it: a normal double lies within half a
// unit in the last place of them, and 15-digit numbers lie more than four such units apart. So
// up to 15 of them are x's own; more round at the 16th, which is never exactly a half unless the
// 16 digits end in 5 (x may then lie on either side: its exact value decides).
DecimalDigits fifteenDigits(double x)
{
    if (!(std::fabs(x) >= std::numeric_limits<double>::min()))
        return scientificDigits(x, 15);
    DecimalDigits d = scientificDigits(x, 0);
    if (d.count <= 15)
        return d;
    if (d.count == 16 && d.digit[15] == '5')
        return scientificDigits(x, 15);
    const bool up = d.digit[15] >= '5';
    d.count = 15;
    if (up) {
        int i = 14;
        for (; i >= 0 && d.digit[i] == '9'; --i)
            d.digit[i] = '0';
        if (i < 0) {
            d.digit[0] = '1';
            d.count = 1;
            ++d.exponent;
        } else {
            ++d.digit[i];
        }
    }
    while (d.count > 1 && d.digit[d.count - 1] == '0')
        --d.count;
    return d;
}

// The 15 significant digits of x as text, in exponent form only when allowed and the number is
// very large or very small.
QString fifteenDigitText(double x, bool exponentForm)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (x == 0)
        return QStringLiteral("0");
    const DecimalDigits d = fifteenDigits(x);
    const int e = d.exponent;
    std::string out = x < 0 ? "-" : "";
    if (exponentForm && (e > 15 || e < -3)) {
        out += d.digit[0];
        if (d.count > 1) {
            out += '.';
            out.append(d.digit + 1, size_t(d.count - 1));
        }
        out += 'E';
        out += std::to_string(e - 1);
    } else if (e <= 0) {
        out += "0.";
        out.append(size_t(-e), '0');
        out.append(d.digit, size_t(d.count));
    } else if (d.count <= e) {
        out.append(d.digit, size_t(d.count));
        out.append(size_t(e - d.count), '0');
    } else {
        out.append(d.digit, size_t(e));
        out += '.';
        out.append(d.digit + e, size_t(d.count - e));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

// Reads a text this file wrote; false when it is out of the range of a double.
bool readBack(const std::string &text, double &value)
{
    double v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = v;
    return true;
}

} // namespace

QString generalNumberText(double x) { return fifteenDigitText(x, true); }

bool fitsGeneralNumberText(double x)
{
    // 1.79769313486231E308 is the largest 15-digit text below the largest double
    return std::isfinite(x) && std::abs(x) < 1.797693134862315e308;
}

QString decimalText(double x) { return fifteenDigitText(x, false); }

namespace {

// Rounds half away from zero at `decimals` decimals, working on the 15-digit decimal text so that
// 2.345 (stored as 2.34499999...) rounds as the user sees it.
std::string roundedFixedText(const DecimalDigits &d, bool negative, int decimals)
{
    const int e = d.exponent;
    // the integer digits and the first `decimals` fraction digits in one string, and the digit after
    std::string all;
    char next = '0';
    auto push = [&](char c, int position) { // position: index among integer + fraction digits
        if (position < std::max(e, 1) + decimals)
            all += c;
        else if (position == std::max(e, 1) + decimals)
            next = c;
    };
    int position = 0;
    if (e <= 0) {
        push('0', position++);
        for (int k = 0; k < -e; ++k)
            push('0', position++);
    }
    for (int k = 0; k < d.count; ++k)
        push(d.digit[k], position++);
    while (position < std::max(e, 1) + decimals)
        push('0', position++);
    if (next >= '5') {
        int i = int(all.size()) - 1;
        for (; i >= 0 && all[size_t(i)] == '9'; --i)
            all[size_t(i)] = '0';
        if (i < 0)
            all.insert(all.begin(), '1');
        else
            ++all[size_t(i)];
    }
    const bool allZero = all.find_first_not_of('0') == std::string::npos;
    std::string ip = all.substr(0, all.size() - size_t(decimals));
    const size_t lead = std::min(ip.find_first_not_of('0'), ip.size() - 1);
    std::string out = negative && !allZero ? "-" : "";
    out.append(ip, lead, std::string::npos);
    if (decimals > 0) {
        out += '.';
        out.append(all, all.size() - size_t(decimals), std::string::npos);
    }
    return out;
}

// x is finite.
std::string roundedFixedText(double x, int decimals)
{
    DecimalDigits d;
    if (x == 0) {
        d.digit[0] = '0';
        d.count = 1;
        d.exponent = 1;
    } else {
        d = fifteenDigits(x);
    }
    return roundedFixedText(d, x < 0, decimals);
}

QString roundedFixed(double x, int decimals)
{
    if (!std::isfinite(x))
        return generalNumberText(x);
    const std::string text = roundedFixedText(x, decimals);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace

QString formatFixedDecimals(double x, int decimals) { return roundedFixed(x, decimals); }

QString formatMaxDecimals(double x, int maxDecimals)
{
    QString s = roundedFixed(x, maxDecimals);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QStringLiteral("-0"))
        s = QStringLiteral("0");
    return s;
}

double numeralValue(QStringView numeral, bool *ok)
{
    // Conversion of a short ASCII numeral without Qt's generic path, which dominates a sweep;
    // anything else (and a value out of range) goes the generic way, so the results are the same.
    char buf[64];
    if (numeral.size() < qsizetype(sizeof buf)) {
        qsizetype n = 0;
        for (const QChar c : numeral) {
            if (c.unicode() > 0x7f)
                break;
            buf[n++] = char(c.unicode());
        }
        if (n == numeral.size() && n > 0) {
            const char *first = buf[0] == '+' ? buf + 1 : buf;
            double v = 0;
            const auto [end, error] = std::from_chars(first, buf + n, v);
            if (error == std::errc() && end == buf + n && first != buf + n) {
                if (ok)
                    *ok = true;
                return v;
            }
        }
    }
    return QLocale::c().toDouble(numeral, ok);
}

bool parseNumber(const QString &text, double &value)
{
    // Hand-checked rather than a regular expression: every calculation reads many boxes.
    const QString t = text.trimmed();
    int i = 0;
    const int n = int(t.size());
    auto digits = [&]() {
        const int start = i;
        while (i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
            ++i;
        return i - start;
    };
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    int mantissa = digits();
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        if (digits() == 0)
            return false;
    }
    if (i != n)
        return false;
    bool ok = false;
    const double v = numeralValue(t, &ok);
    if (!ok)
        return false;
    value = v;
    return true;
}

double numberFromText(const QString &text)
{
    double v = 0;
    if (!parseNumber(text, v))
        throw CalcError(QStringLiteral("“%1”不是有效的数值").arg(text), ErrorKind::Convert);
    return v;
}

namespace {

// x as its 15-digit text reads back. A normal double's 15 digits read back to the double nearest
// them, whose own 15 digits are the same again: the text of either is the text of both.
double roundTripFifteenDigits(double x)
{
    if (!std::isfinite(x))
        return x;
    if (x == 0)
        return 0; // "0" reads back without the sign of a negative zero
    const DecimalDigits d = fifteenDigits(x);
    std::string text = x < 0 ? "-" : "";
    text.append(d.digit, size_t(d.count));
    text += 'e';
    text += std::to_string(d.exponent - d.count);
    double v = x;
    return readBack(text, v) ? v : x;
}

} // namespace

double roundDigits(int digits, double x)
{
    if (std::isfinite(x) && std::abs(x) >= std::numeric_limits<double>::min()) {
        // the 15 digits of x are those of its round trip: one conversion serves both steps
        double rounded = 0;
        return readBack(roundedFixedText(fifteenDigits(x), x < 0, digits), rounded) ? rounded
                                                                                    : roundTripFifteenDigits(x);
    }
    const double v = roundTripFifteenDigits(x);
    if (!std::isfinite(v))
        return v;
    double rounded = v;
    return readBack(roundedFixedText(v, digits), rounded) ? rounded : v;
}

QString formatDigits(int digits, double x)
{
    // Rounded on the decimal text, not as s*Int(x/s + 0.5) in binary: the division puts ties
    // such as 1.005 just below the half and would print 1.00 where roundDigits gives 1.01.
    if (std::isfinite(x) && std::abs(x) >= std::numeric_limits<double>::min())
        return roundedFixed(x, digits); // the 15 digits of x are those of its round trip
    return formatFixedDecimals(roundTripFifteenDigits(x), digits);
}

QString chineseOrdinal(int number)
{
    static const QString numerals = QStringLiteral("一二三四五六七八九十");
    if (number < 1 || number > 99)
        return QString::number(number);
    if (number <= 10)
        return numerals.mid(number - 1, 1);
    const int tens = number / 10, units = number % 10;
    QString out;
    if (tens > 1)
        out += numerals.mid(tens - 1, 1);
    out += QStringLiteral("十");
    if (units)
        out += numerals.mid(units - 1, 1);
    return out;
}

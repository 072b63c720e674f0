#include "common/NumberText.h"

#include "common/CalcError.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Decimal digits of |x| rounded to `precision` significant digits, and the exponent e such that
// |x| = 0.d1d2d3... x 10^e (the leading digit is d1).
void decimalDigits(double x, int precision, QByteArray &digits, int &exponent)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(x));
    // buf: d.ddddde[+-]xx
    QByteArray s(buf);
    const int ePos = s.indexOf('e');
    digits = s.left(ePos);
    digits.remove(1, 1); // drop the point
    exponent = std::atoi(s.constData() + ePos + 1) + 1;
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
}

} // namespace

namespace {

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
    QByteArray digits;
    int e = 0;
    decimalDigits(x, 15, digits, e);
    QString out = x < 0 ? QStringLiteral("-") : QString();
    if (exponentForm && (e > 15 || e < -3)) {
        out += QChar(digits[0]);
        if (digits.size() > 1) {
            out += QLatin1Char('.');
            out += QString::fromLatin1(digits.mid(1));
        }
        out += QLatin1Char('E');
        out += QString::number(e - 1);
        return out;
    }
    if (e <= 0) {
        out += QStringLiteral("0.");
        out += QString(-e, QLatin1Char('0'));
        out += QString::fromLatin1(digits);
        return out;
    }
    if (digits.size() <= e) {
        out += QString::fromLatin1(digits);
        out += QString(e - digits.size(), QLatin1Char('0'));
        return out;
    }
    out += QString::fromLatin1(digits.left(e));
    out += QLatin1Char('.');
    out += QString::fromLatin1(digits.mid(e));
    return out;
}

} // namespace

QString generalNumberText(double x)
{
    return fifteenDigitText(x, true);
}

bool fitsGeneralNumberText(double x)
{
    // 1.79769313486231E308 is the largest 15-digit text below the largest double
    return std::isfinite(x) && std::abs(x) < 1.797693134862315e308;
}

QString decimalText(double x)
{
    return fifteenDigitText(x, false);
}

namespace {

// Rounds half away from zero at `decimals` decimals, working on the 15-digit decimal text so that
// 2.345 (stored as 2.34499999...) rounds as the user sees it.
QString roundedFixed(double x, int decimals)
{
    if (!std::isfinite(x))
        return generalNumberText(x);
    const bool negative = x < 0;
    QByteArray digits;
    int e = 0;
    if (x == 0) {
        digits = "0";
        e = 1;
    } else {
        decimalDigits(x, 15, digits, e);
    }
    // integer part and fraction digits as plain strings
    QByteArray intPart, frac;
    if (e <= 0) {
        intPart = "0";
        frac = QByteArray(-e, '0') + digits;
    } else if (digits.size() <= e) {
        intPart = digits + QByteArray(e - digits.size(), '0');
    } else {
        intPart = digits.left(e);
        frac = digits.mid(e);
    }
    bool roundUp = frac.size() > decimals && frac[decimals] >= '5';
    frac = frac.left(decimals);
    if (frac.size() < decimals)
        frac += QByteArray(decimals - frac.size(), '0');
    QByteArray all = intPart + frac;
    if (roundUp) {
        int i = all.size() - 1;
        while (i >= 0) {
            if (all[i] == '9') {
                all[i] = '0';
                --i;
            } else {
                all[i] = char(all[i] + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend('1');
    }
    QByteArray ip = all.left(all.size() - decimals);
    QByteArray fp = all.right(decimals);
    while (ip.size() > 1 && ip[0] == '0')
        ip.remove(0, 1);
    QString out = QString::fromLatin1(ip);
    if (decimals > 0)
        out += QLatin1Char('.') + QString::fromLatin1(fp);
    bool allZero = true;
    for (char c : all)
        if (c != '0')
            allZero = false;
    if (negative && !allZero)
        out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace

QString formatFixedDecimals(double x, int decimals)
{
    return roundedFixed(x, decimals);
}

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
    const double v = t.toDouble(&ok);
    if (!ok)
        return false;
    value = v;
    return true;
}

double numberFromText(const QString &text)
{
    double v = 0;
    if (!parseNumber(text, v))
        throw CalcError(QStringLiteral("'%1' is not a valid floating point value").arg(text),
                         QStringLiteral("EConvertError"));
    return v;
}

namespace {

double roundTripFifteenDigits(double x)
{
    double v = x;
    return parseNumber(generalNumberText(x), v) ? v : x;
}

} // namespace

double roundDigits(int digits, double x)
{
    const double v = roundTripFifteenDigits(x);
    double rounded = v;
    return parseNumber(formatFixedDecimals(v, digits), rounded) ? rounded : v;
}

QString formatDigits(int digits, double x)
{
    // Rounded on the decimal text, not as s*Int(x/s + 0.5) in binary: the division puts ties
    // such as 1.005 just below the half and would print 1.00 where roundDigits gives 1.01.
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


/*
 * Reads the check address's answer into an offer and compares version strings as exact decimals.
 * parseUpdateResponse cuts the body at the end marker, treats line ends like "|", and takes
 * version, archive address and news in that order. isNewerVersion rests on compareVersions, which
 * rests on readDecimal, so a version that is not digits with an optional fraction stops the
 * comparison instead of being guessed at.
 */
#include "update/UpdateOffer.h"

#include "common/CalcError.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Both digit runs are normalised so that equal values have equal strings: "007.50" gives whole "7"
// and fraction "5".
struct Decimal {
    QString whole, fraction; // without leading (whole) or trailing (fraction) zeros
};

std::optional<Decimal> readDecimal(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^([0-9]+)(?:\\.([0-9]+))?$"));
    const QRegularExpressionMatch m = plain.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    Decimal d{m.captured(1), m.captured(2)};
    // Stops at one digit so "000" becomes "0"; whole parts of equal length then compare as numbers
    // by plain string order.
    while (d.whole.size() > 1 && d.whole.startsWith(QLatin1Char('0')))
        d.whole.remove(0, 1);
    while (d.fraction.endsWith(QLatin1Char('0')))
        d.fraction.chop(1);
    return d;
}

} // namespace

UpdateOffer parseUpdateResponse(const QByteArray &body, const QUrl &checkUrl)
{
    QString text = QString::fromUtf8(body);
    const qsizetype marker = text.indexOf(QStringLiteral("@@@@"));
    if (marker < 0)
        throw CalcError(QStringLiteral("升级服务器的回答不完整（缺少结束标记）"));
    text.truncate(marker);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    text.replace(QLatin1Char('\n'), QLatin1Char('|'));
    QStringList items = text.split(QLatin1Char('|'));
    if (items.size() < 2)
        throw CalcError(QStringLiteral("升级服务器的回答不完整（缺少升级包地址）"));
    UpdateOffer offer;
    offer.version = items.takeFirst().trimmed();
    const QUrl archive(items.takeFirst().trimmed(), QUrl::TolerantMode);
    offer.archiveUrl = checkUrl.isEmpty() ? archive : checkUrl.resolved(archive);
    // the line end before the marker leaves an empty last item; it is no line of news
    while (!items.isEmpty() && items.last().trimmed().isEmpty())
        items.removeLast();
    offer.news = items.join(QStringLiteral("\r\n"));
    return offer;
}

std::optional<int> compareVersions(const QString &a, const QString &b)
{
    const std::optional<Decimal> x = readDecimal(a), y = readDecimal(b);
    if (!x || !y)
        return std::nullopt;
    // A longer whole part without leading zeros is the greater number, e.g. "10" against "9".
    if (x->whole.size() != y->whole.size())
        return x->whole.size() < y->whole.size() ? -1 : 1;
    if (const int c = x->whole.compare(y->whole))
        return c < 0 ? -1 : 1;
    // digit strings of unequal length compare as decimals once padded with zeros
    const qsizetype width = std::max(x->fraction.size(), y->fraction.size());
    // Example: "2.4" against "2.30" gives fractions "4" and "3", padded to width 2 as "40" and
    // "30", so 2.4 is the greater.
    const int c =
        x->fraction.leftJustified(width, QLatin1Char('0')).compare(y->fraction.leftJustified(width, QLatin1Char('0')));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool isNewerVersion(const QString &offered, const QString &running)
{
    const std::optional<int> c = compareVersions(offered, running);
    if (!c)
        throw CalcError(QStringLiteral("升级服务器给出的版本号“%1”无效").arg(offered));
    return *c > 0;
}

bool isHttpsUrl(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

// The check's answer and the version rule: what is read from the response, and which versions
// count as newer.
#include "common/CalcError.h"
#include "update/UpdateOffer.h"

#include <gtest/gtest.h>

// The response is read as lines: the version, the archive address, then news lines up to the first
// "@@@@". Both CRLF and LF line ends are accepted, and news lines come back joined with CRLF.
TEST(UpdateOffer, ResponseIsReadUpToTheMarker)
{
    const struct {
        const char *body, *version, *archive, *news;
    } cases[] = {
        {"2.30\r\nhttps://h/u.zip\r\n@@@@", "2.30", "https://h/u.zip", ""},
        {"2.31\r\nhttps://h/u.zip\r\n新增A\r\n新增B\r\n@@@@<p>server markup</p>", "2.31", "https://h/u.zip",
         "新增A\r\n新增B"},
        // a "|" in a news line splits it in two
        {"2.31\r\nhttps://h/u.zip\r\n修正A|修正B\r\n@@@@", "2.31", "https://h/u.zip", "修正A\r\n修正B"},
        // blanks around the first two items are trimmed; a second marker is part of what is ignored
        {" 2.4 \r\n https://h/u.zip \r\n一\r\n@@@@二@@@@", "2.4", "https://h/u.zip", "一"},
        {"2.31\nhttps://h/u.zip\n一\n@@@@", "2.31", "https://h/u.zip", "一"},
        // an address relative to the check address
        {"2.31\r\n/files/u.zip\r\n@@@@", "2.31", "https://check.example/files/u.zip", ""},
    };
    for (const auto &c : cases) {
        // The second argument is the check address. In the last case, a path-only archive address
        // is resolved against it and keeps its scheme and host.
        const UpdateOffer offer =
            parseUpdateResponse(QByteArray(c.body), QUrl(QStringLiteral("https://check.example/zb/update.php")));
        EXPECT_EQ(offer.version, QString::fromUtf8(c.version)) << c.body;
        EXPECT_EQ(offer.archiveUrl.toString(), QString::fromUtf8(c.archive)) << c.body;
        EXPECT_EQ(offer.news, QString::fromUtf8(c.news)) << c.body;
    }
}

TEST(UpdateOffer, ResponseWithoutMarkerOrArchiveFails)
{
    // Called with the body alone. Each body lacks a full answer: the first never reaches "@@@@",
    // and the third puts the marker straight after the version, so there is no archive line.
    for (const char *body : {"2.31\r\nhttps://h/u.zip\r\n", "", "2.31@@@@", "<html>404</html>"})
        EXPECT_THROW(parseUpdateResponse(QByteArray(body)), CalcError) << body;
}

// Versions compare as decimal numbers, not as separate parts. "2.4" means 2.40, so it is above
// 2.30, and "2.100" is below it. Leading and trailing zeros do not count. The last case has an
// integer part too long for a signed 64-bit integer, and it still compares correctly.
TEST(UpdateOffer, VersionsCompareAsDecimalNumbers)
{
    const struct {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"2.4", "2.30", 1},   {"2.100", "2.30", -1}, {"2.31", "2.30", 1},
        {"2.30", "2.30", 0},  {"2.3", "2.30", 0},    {"2.300", "2.30", 0},
        {"3", "2.99", 1},     {"10.0", "9.99", 1},   {"02.30", "2.3", 0},
        {"2.29", "2.30", -1}, {"0.5", "0.50", 0},    {"12345678901234567890.1", "12345678901234567890", 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(compareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected) << c.a << " " << c.b;
        // Swapping the arguments must negate the result in every case.
        EXPECT_EQ(compareVersions(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.expected) << c.b << " " << c.a;
    }
    // Each of these strings is refused, so the result must test false. Commas, prefixes, a second
    // dot, signs, exponents, a missing side of the dot and "inf" are all rejected.
    for (const char *bad : {"", "2,31", "v2.31", "2.31.1", "-2.31", "1e3", ".5", "2.", "inf"})
        EXPECT_FALSE(compareVersions(QString::fromUtf8(bad), QStringLiteral("2.30"))) << bad;
}

TEST(UpdateOffer, NewerNeedsAGreaterValidVersion)
{
    EXPECT_TRUE(isNewerVersion("2.4", "2.30"));
    EXPECT_FALSE(isNewerVersion("2.100", "2.30"));
    EXPECT_FALSE(isNewerVersion("2.30", "2.30"));
    // Unlike compareVersions, isNewerVersion throws CalcError on a version that is not a number.
    EXPECT_THROW(isNewerVersion("新版本", "2.30"), CalcError);
}

TEST(UpdateOffer, OnlyHttpsAddressesAreRequested)
{
    EXPECT_TRUE(isHttpsUrl(QUrl("https://www.zantero.com/zb_users/upload/yusuan/update.php")));
    EXPECT_TRUE(isHttpsUrl(QUrl("HTTPS://127.0.0.1:4433/u.zip")));
    for (const char *url :
         {"http://www.zantero.com/u.zip", "ftp://h/u.zip", "file:///tmp/u.zip", "https:///u.zip", "u.zip", ""})
        EXPECT_FALSE(isHttpsUrl(QUrl(url))) << url;
}

#pragma once
// What the publisher's check address answers: the latest version, where its archive lies and
// what is new. Versions compare as decimal numbers ("2.4" is newer than "2.30", "2.100" is not).
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

struct UpdateOffer {
    QString version; // as the server wrote it, trimmed
    QUrl archiveUrl; // resolved against the check address
    QString news;    // lines joined by CR LF
};

// Reads the response (UTF-8): everything from the first "@@@@" on is ignored; before it, lines
// (CR LF, also a bare LF) and "|" both separate items: version, archive address, news.
// CalcError when the marker is missing or fewer than two items remain.
UpdateOffer parseUpdateResponse(const QByteArray &body, const QUrl &checkUrl = {});

// Negative, zero or positive as a is lower than, equal to or greater than b, compared exactly
// as decimal numbers; none when either is not a plain decimal ("2", "2.31").
std::optional<int> compareVersions(const QString &a, const QString &b);

// True when offered is a valid version greater than running. CalcError for an offered version
// that is not a plain decimal.
bool isNewerVersion(const QString &offered, const QString &running);

// Only addresses with the https scheme and a host are requested.
bool isHttpsUrl(const QUrl &url);

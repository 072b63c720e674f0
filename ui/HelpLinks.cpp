/*
 * Reads the two web addresses from the settings file and derives the help pages from them.
 * helpLinksFrom runs each value through webAddress, which keeps only http or https addresses that
 * have a host; anything else becomes an empty QUrl meaning not set. homePage and formulaListPage
 * derive their pages from webSite, and findUserManual finds the manual by its file name pattern.
 */
#include "ui/HelpLinks.h"

#include "common/IniFile.h"

#include <QDir>
#include <QUrlQuery>

namespace {

QUrl webAddress(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    // "www.example.com" as typed into the settings means its http address
    const QUrl url = QUrl::fromUserInput(text.trimmed());
    const QString scheme = url.scheme().toLower();
    // A value that is invalid, has no host or uses another scheme yields an empty QUrl, the same
    // as when no value is set.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

} // namespace

QUrl HelpLinks::homePage() const
{
    if (webSite.isEmpty())
        return {};
    QUrl url = webSite;
    QUrlQuery query(url);
    // The item is added to any query already in the address, not put in its place.
    query.addQueryItem(QStringLiteral("from"), QStringLiteral("4"));
    url.setQuery(query);
    return url;
}

QUrl HelpLinks::formulaListPage() const
{
    if (webSite.isEmpty())
        return {};
    // The query and fragment are dropped so they are not carried over to formulas.html.
    QUrl base = webSite.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    // "https://host/yusuan" names a folder; "https://host/yusuan/index.html" a page beside the list
    if (!base.fileName().contains(QLatin1Char('.')) && !base.path().endsWith(QLatin1Char('/')))
        base.setPath(base.path() + QLatin1Char('/'));
    return base.resolved(QUrl(QStringLiteral("formulas.html")));
}

HelpLinks helpLinksFrom(const QString &settingsFile)
{
    IniFile ini(settingsFile);
    ini.load();
    const QString section = QStringLiteral("OPTIONS");
    HelpLinks links;
    links.webSite = webAddress(ini.readString(section, QStringLiteral("官网地址"), QString()));
    links.qqGroup = webAddress(ini.readString(section, QStringLiteral("QQ讨论群地址"), QString()));
    return links;
}

QString findUserManual(const QString &programFolder)
{
    const QDir folder(programFolder);
    // Only readable files directly in the folder are considered, sorted by name, and subfolders
    // are not searched.
    const QStringList manuals =
        folder.entryList({QStringLiteral("软件说明书*.*")}, QDir::Files | QDir::Readable, QDir::Name);
    return manuals.isEmpty() ? QString() : folder.absoluteFilePath(manuals.first());
}

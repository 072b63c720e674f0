#pragma once
// The web pages of the 帮助 menu and 访问官网, and the user manual beside the program.
#include <QString>
#include <QUrl>

struct HelpLinks {
    QUrl webSite; // 官网地址; empty when not set
    QUrl qqGroup; // QQ讨论群地址; empty when not set

    // The home page as 访问官网 opens it: the address with from=4 added to its query.
    QUrl homePage() const;
    // The page listing the formulas of all cities: formulas.html in the folder the address
    // names, or beside the page it names.
    QUrl formulaListPage() const;
};

// Reads section OPTIONS of options.ini. Only an http or https address counts (a bare host name is
// taken as http): anything else (a local path, another scheme) would hand the default program a
// file to open or run.
HelpLinks helpLinksFrom(const QString &settingsFile);

// The first file of programFolder itself (by name) matching 软件说明书*.*; empty when none.
QString findUserManual(const QString &programFolder);

#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

struct ProjectHeading;

// The window's rules for what a user can give, applied to a command line: only the options a
// command knows, numbers as an input box takes them (digits and one decimal point), switches
// 0 or 1, and the number of names a command reads. Returns the first breach, or empty; empty too
// for a command it does not know, which the caller reports.
QString argumentProblem(const QString &command, const QStringList &positional, const QMap<QString, QString> &named);

// Why `given` picks no entry of a formula list of `count` entries.
QString formulaIndexProblem(const QString &given, int count);

// The heading options a report's paper takes (--project, --designer, --checker, --date), without
// their dashes, and the heading they give.
QStringList headingOptionNames();
ProjectHeading headingFromOptions(const QMap<QString, QString> &named);

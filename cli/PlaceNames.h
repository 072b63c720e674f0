#pragma once
// Provinces and cities on the command line: the full name, or the pinyin initials a user types
// into the window's search boxes ("bj" for 北京) when they fit one name only.
#include <QString>
#include <QStringList>

class CalculatorPresenter;

struct NameChoice {
    int index = -1;          // in the list; -1 when no name or several fit
    bool byInitials = false; // chosen by its initials rather than its name
    QStringList candidates;  // every name the initials fit, when they fit several
};

// The exact name always wins; otherwise Latin letters (and digits) are initials, and choose the
// one name whose initials begin with them. Chinese text that is not a name chooses nothing: a
// near miss such as a mistyped character must not land on another city.
NameChoice chooseName(const QStringList &names, const QString &given);

// Select the province, or the city of the selected province, as a user picks it in its box.
// Return what is wrong with the name, or empty. A name chosen by its initials adds a line to
// `notes` unless it holds that line already, so that the user sees once which one was taken.
QString selectProvince(CalculatorPresenter &presenter, const QString &given, QStringList &notes);
QString selectCity(CalculatorPresenter &presenter, const QString &given, QStringList &notes);

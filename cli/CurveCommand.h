#pragma once
// `curve`: the table behind the intensity–duration curves of a city, one row per t, one column per P.
#include "cli/ExitCode.h"

#include <QMap>
#include <QString>
#include <QStringList>

class CalculatorPresenter;

// Reads a list of numbers: "1,2,5", "5-180" (every whole number from 5 to 180) or both mixed
// ("1-3,5,10"). False for an empty list, a bad number or a range running backwards.
bool parseNumberList(const QString &text, QList<double> &values);

// The city and formula entry of --province, --city, --formula and --main-only on a fresh session's
// presenter, calculations resumed; else the message is on stderr and the exit code is returned.
ExitCode chooseCityFormula(CalculatorPresenter &presenter, const QStringList &messages,
                           const QMap<QString, QString> &options);

// Runs the command on the presenter of a fresh session, once argumentProblem has passed its
// options. `messages` are what the presenter told while its city was chosen.
ExitCode runCurveCommand(CalculatorPresenter &presenter, const QStringList &messages,
                         const QMap<QString, QString> &options);

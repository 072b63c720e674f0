#pragma once
// `storm`: a design storm hyetograph (Chicago method) from a city's formula, as a table, and as CSV
// or an EPA SWMM rain gage with its time series.
#include "cli/ExitCode.h"

#include <QMap>
#include <QString>
#include <QStringList>

class CalculatorPresenter;

ExitCode runStormCommand(CalculatorPresenter &presenter, const QStringList &messages,
                         const QMap<QString, QString> &options);

#pragma once
// `storm`: a design storm hyetograph (Chicago method) from a city's formula, as a table, and as CSV
// or an EPA SWMM rain gage with its time series.
#include "cli/ExitCode.h"
#include "intensity/DesignStorm.h"

#include <QMap>
#include <QString>
#include <QStringList>

class CalculatorPresenter;

ExitCode runStormCommand(CalculatorPresenter &presenter, const QStringList &messages,
                         const QMap<QString, QString> &options);

// The storm's --<prefix>duration, --<prefix>step (whole minutes) and --<prefix>r over the defaults
// in `shape`; false after a message on stderr when one is no number or the shape cannot be built.
bool readStormShape(const QMap<QString, QString> &options, const QString &prefix, StormShape &shape);

#pragma once
// `fit`: a storm-intensity formula fitted to a P × t table of intensities.
#include "cli/ExitCode.h"

#include <QMap>
#include <QString>

// Needs no catalogue: the table is the whole input.
ExitCode runFitCommand(const QString &tablePath, const QMap<QString, QString> &options);

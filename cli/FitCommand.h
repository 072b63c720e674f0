#pragma once
// `fit`: a storm-intensity formula fitted to a P × t table of intensities.
#include "cli/ExitCode.h"

#include <QMap>
#include <QString>

class CalculatorPresenter;

// Needs no catalogue: the table is the whole input. With --save the fitted formula is checked and
// added to the custom formula file through `presenter`, which --save requires.
ExitCode runFitCommand(const QString &tablePath, const QMap<QString, QString> &options,
                       CalculatorPresenter *presenter = nullptr);

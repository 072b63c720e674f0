#pragma once
// `formulas-import`: formulas from a table file into the custom formula file, checked row by row.
#include "cli/ExitCode.h"

#include <QMap>
#include <QString>

class CalculatorPresenter;

// Saves the good rows in one write (none with --dry-run), prints each on stdout and each bad row
// (line, column, reason) on stderr; NoResult when any row or the table was refused.
ExitCode runFormulasImportCommand(CalculatorPresenter &presenter, const QString &tablePath,
                                  const QMap<QString, QString> &options);

#pragma once
// The hydraulic tools on the command line: each prints its window's result line for the same inputs.
#include "cli/ExitCode.h"

#include <QMap>
#include <QString>

class CalculatorPresenter;

bool isToolCommand(const QString &command);

// Runs "pipe-tool" or "ditch-tool" with the named options (without their "--"; argumentProblem has
// passed them), printing the result
// line on standard output and a refused input or a failed search on standard error.
ExitCode runToolCommand(const CalculatorPresenter &presenter, const QString &command,
                        const QMap<QString, QString> &options);

#pragma once
#include "cli/ExitCode.h"

#include <QMap>
#include <QString>
#include <QStringList>

class CalculatorPresenter;

class CalculatorView;

// yusuan-cli detail FILE [--initial] [--province P --city C] [--save OUT] [--xlsx OUT] [--pdf OUT]
// [--swmm OUT [--storm-r R --storm-duration MIN --storm-step MIN]]: loads a
// detailed data file as 载入数据 does, runs 复算 (初算 with --initial) and prints the table.
// `view` is the presenter's view; `messages` what it has collected. argumentProblem has passed
// the names and options.
ExitCode runDetailCommand(CalculatorPresenter &presenter, CalculatorView &view, const QStringList &messages,
                          const QStringList &positional, const QMap<QString, QString> &named);

#pragma once
// The sponge-city volumes on the command line: runoff-coefficient, capture-depth, capture-volume,
// storage-tank and runoff-control, each printing the lines of its tab of 海绵城市与调蓄计算.
#include "cli/ExitCode.h"

#include <QMap>
#include <QString>
#include <QStringList>

bool isSpongeCommand(const QString &command);

// positional holds the command and its file; options are without "--" (argumentProblem has passed
// them). programFolder and userDataFolder are where the coefficient table may lie.
ExitCode runSpongeCommand(const QString &command, const QStringList &positional, const QMap<QString, QString> &options,
                          const QString &programFolder, const QString &userDataFolder);

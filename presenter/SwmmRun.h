#pragma once
// Running the EPA SWMM 5 engine the user installed on an exported model: finding it, a private
// folder for its files, a time limit or a cancel, and its report read back.
#include "detail/SwmmReport.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The environment variable naming the engine when 选项 > SWMM 计算程序 is empty.
inline constexpr char kSwmmEngineVariable[] = "YUSUAN_SWMM_ENGINE";

struct SwmmEngine {
    QString path;    // an executable file; empty when none was found
    QString problem; // in Chinese, what the user needs to do; empty when found
};

// The engine: `configured` (the setting), else the environment variable, else "runswmm" or
// "swmm5" on PATH. A configured or named path that is no executable file is refused, not skipped.
SwmmEngine findSwmmEngine(const QString &configured);

struct SwmmRunOutcome {
    SwmmReport report;
    QString problem;    // in Chinese: why there are no results; then the model is kept
    QString keptFolder; // the folder holding model.inp (and any report) when the run failed
    bool cancelled = false;
};

// Writes `model` as model.inp into a new private temporary folder and runs `engine` on it.
// `keepGoing` is asked about every 50 ms while the engine runs (the window's cancel button and
// its event loop); false stops the engine. `timeLimitMs` (0 = none) stops it too. The folder is
// removed after a good or cancelled run and kept, with its path in the problem, after any other.
SwmmRunOutcome runSwmmEngine(const QString &engine, const QByteArray &model, int timeLimitMs,
                             const std::function<bool()> &keepGoing = {});

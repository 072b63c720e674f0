#pragma once
// What options.ini keeps between runs: the main window's options, last inputs and choices.
#include "design/ProjectHeading.h"
#include "presenter/CalculatorView.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

struct LastSettings {
    bool showAreaPicture = true;    // 显示适用范围图示
    bool scrollReportToEnd = false; // 计算书滚动至末尾
    QString swmmEngine;             // SWMM 计算程序: the engine's path; empty looks elsewhere
    QStringList recentDataFiles;    // newest first
    int mode = 1;                   // 计算类型序号, 1–4; anything else means mode 1
    bool mainFormulaOnly = false;
    bool byInnerDiameter = true;
    // The boxes the file fills; a box without a value keeps its text.
    std::optional<QString> inputs[InputBoxCount];
    QString province, city;
    // A choice is restored by identity when the file holds one this index still belongs to;
    // by index otherwise (a file of an older version, or one an older version rewrote).
    int formulaIndex = 0;   // 公式编号, -1 when nothing was chosen
    QString formulaId;      // 公式ID
    int materialIndex = -1; // 管材序号, -1 leaves the selection as it is
    QString materialName;   // 管材名称
    ProjectHeading project; // 工程名称, 设计, 校对, 日期 of the report
};

class SettingsFile {
public:
    // The format of the keys; written so a later version knows what it reads.
    static constexpr int kVersion = 2;
    static constexpr int kRecentDataFiles = 5; // 室外详算 data files remembered

    explicit SettingsFile(QString path) : m_path(std::move(path)) {}

    // The stored settings, defaults for what is missing. Throws CalcError with the message for
    // the user when the file exists but cannot be read.
    LastSettings read() const;
    // Rewrites the keys of these settings, keeping every other line of the file.
    void write(const LastSettings &settings) const;

private:
    QString m_path;
};

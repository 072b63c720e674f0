#pragma once
#include "common/Units.h"
#include "drainage/PipeCatalogue.h"
#include "drainage/RoofSizing.h"

#include <QString>

// Calculation modes, numbered as the mode buttons.
enum class CalcMode { RoofSingle = 1, RoofMulti = 2, OutdoorEstimate = 3, OutdoorDetailed = 4 };

// The record of one calculation: inputs, intensities, flows and sizing results.
// Never cleared: a field a calculation does not write keeps its last value.
struct CalculationRecord {
    QString province;             // 省
    QString city;                 // 市
    double returnPeriod = 0;      // 重现期 P, years
    double duration = 0;          // 降雨历时 t, min
    double inletTime = 0;         // 地面集水时间 t1, min
    double flowFactor = 0;        // 流量校正系数 k
    double area = 0;              // 汇水面积 F, m²
    double runoffCoefficient = 0; // 综合径流系数 ψ
    double pipeCount = 0;         // 管道数量 n
    QString material;             // 管道材质, or a ditch kind
    bool byInnerDiameter = false; // 按内径计算

    Intensity intensity; // 暴雨强度 q
    Flow unitFlow;       // 单位雨水流量 k·ψ·q (L/s·ha only)
    Flow totalFlow;      // 总雨水流量 Q = k·ψ·q·F/10000
    Flow flowPerPipe;    // 雨水流量 Q/n

    PipeRun mainPipe;      // 横管: discharge or outdoor pipe
    PipeRun suspendedPipe; // 悬吊管
    DitchRun ditch;        // 明沟 / 暗沟
    RiserRun riser;        // 立管
    RoofSizeRule roofRule; // where a roof run took its upstream run's size
};

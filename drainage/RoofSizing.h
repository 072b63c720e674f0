#pragma once
// Roof drainage (riser, suspended pipe, discharge pipe) and the one pipe or ditch of the outdoor
// estimate, sized from a design flow. Numbers only: the report is written from them elsewhere.
#include "common/Units.h"
#include "drainage/PipeCatalogue.h"

#include <QString>

class PipeCatalogue;

// A pipe run: its slope is an input, the rest what sizing found.
struct PipeRun {
    bool sized = false;      // 状态: a size carries the flow
    double slope = 0;        // 坡度, ‰
    double velocity = 0;     // 流速, m/s
    Flow capacity;           // 排水能力
    double nominalSize = 0;  // 管径, mm
    double calcDiameter = 0; // 计算管径, mm
    QString sizePrefix;      // 管径前缀 (DN, dn, De …)
};

// A ditch run: width, roughness and side slope are inputs, the rest what sizing found.
struct DitchRun {
    double width = 0;     // 明沟宽, m
    double depth = 0;     // 明沟水深, m
    double velocity = 0;  // 明沟流速, m/s
    double roughness = 0; // 明沟粗糙系数, Manning n
    double sideSlope = 0; // 明沟边坡系数 m, 0 for a rectangular ditch
    Flow capacity;        // 明沟最大流量
};

enum class SizingKind { RoofSingle, RoofMulti, OutdoorEstimate };

// What the sizing reads besides the runs' own inputs.
struct SizingRequest {
    SizingKind kind = SizingKind::RoofSingle;
    double returnPeriod = 0;      // 重现期 P, years
    double duration = 0;          // 降雨历时 t, min
    double area = 0;              // 汇水面积 F, m²
    double runoffCoefficient = 0; // 综合径流系数 ψ
    double flowFactor = 0;        // 流量校正系数 k
    double pipeCount = 0;         // 管道数量 n
    QString material;             // 管道材质 or ditch kind
    bool byInnerDiameter = false; // 按内径计算
    Intensity intensity;          // 暴雨强度
    Flow totalFlow;               // 总雨水流量 Q
    Flow flowPerPipe;             // 雨水流量 Q/n
};

// How a roof run's size stands against the run upstream of it: a riser against the suspended
// pipe, the discharge pipe against the riser. Sizes never shrink downstream.
enum class UpstreamFit {
    AsSized,         // the flow's own size is not smaller than upstream (or nothing to compare)
    Raised,          // the flow's own size was smaller: the run takes a size not smaller than upstream
    NoneLargeEnough, // no size of the run is as large as upstream: the flow's own size stays
};

// Sizes of one class in two series differ by less than this share of the upstream size, and count
// as equal: a welded DN300 (309.9 mm inside) and a D325×7 riser (311 mm) are one size; D245×6
// (233 mm) after DN250 (259.1 mm), or dn110 after dn125, is smaller. Sizes are compared by class,
// not by a millimetre of wall.
constexpr double kRoofSizeTolerance = 0.08;

struct RoofSizeRule {
    UpstreamFit riser = UpstreamFit::AsSized;
    UpstreamFit outlet = UpstreamFit::AsSized;
    QString riserByFlow;  // the riser the flow alone needs, when raised
    QString outletByFlow; // the discharge pipe the flow alone needs (prefix and size), when raised
    // The discharge pipe is held to the riser, or to the suspended pipe when the riser table has
    // nothing as large as that: whichever is larger.
    bool outletHeldToSuspended = false;
};

// The runs the sizing writes into. What a sizing does not find keeps its last value.
struct SizingTargets {
    PipeRun &mainPipe;      // discharge pipe or outdoor pipe (横管)
    PipeRun &suspendedPipe; // 悬吊管, multi-hopper roofs
    DitchRun &ditch;
    RiserRun &riser;        // 立管, roofs
    RoofSizeRule &roofRule; // rewritten by every sizing
};

// Sizes the runs of the request's kind. Throws CalcError when the riser lookup hits a database fault.
void sizeRoofAndEstimate(const SizingRequest &request, const PipeCatalogue &pipes, const SizingTargets &runs);

#pragma once
// The ditch tool: one rectangular or trapezoidal ditch, open or closed, by Manning's equation:
// the flow it carries at a water depth, or the water depth at which it carries a flow.
#include "common/Units.h"
#include "drainage/ToolInputs.h"

#include <QString>

// The boxes as the tool opens: a rectangular open ditch 0.40 m wide, n 0.013, i 5 ‰, 0.20 m deep.
struct DitchToolRequest {
    QString kind = QStringLiteral("矩形明沟");       // one of ditchKinds()
    QString widthText = QStringLiteral("0.40");      // 沟底宽 B, m
    QString roughnessText = QStringLiteral("0.013"); // 粗糙系数 n
    QString gradientText = QStringLiteral("5");      // 水力坡降 i, ‰ like every slope of the program
    bool gradientIsFraction = false;                 // the text is a fraction (the command line's --slope)
    QString sideSlopeText = QStringLiteral("2.00");  // 边坡系数 m, trapezoidal kinds only
    bool depthKnown = true;                          // 已知水深; otherwise 已知流量
    QString depthText = QStringLiteral("0.20");      // 水深 h, m
    QString flowText = QStringLiteral("10");         // 流量, in the unit below
    int flowUnit = 0;                                // position in flowUnitNames()
};

enum class DitchToolInput { Width, Roughness, Gradient, SideSlope, Depth, Flow };

struct DitchToolResult {
    ToolOutcome outcome = ToolOutcome::Result;
    DitchToolInput refusedInput = DitchToolInput::Width;
    QString message;     // balloon text of a refused box
    QString resultLine;  // the result, or why there is none (NotFound)
    Flow flow;           // the flow carried
    double depth = 0;    // m
    double velocity = 0; // m/s
};

DitchToolResult runDitchTool(const DitchToolRequest &request);

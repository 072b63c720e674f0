#pragma once
// The rules of what a user gives the detailed sheet, each written once: a segment's inputs (the
// dialog's fields, a data file's items) and the sheet's header inputs (the window's boxes, the
// data file's header lines). The dialog's balloons and validators, segmentInputProblem, the saver
// and the reader all check by these rows, so a value one of them takes, the others take too.
#include <QString>
#include <optional>

// A segment's inputs, as the dialog shows them.
enum class SegmentInput {
    Length,           // 管段长度, m
    Area,             // 汇水面积, ha
    ReturnPeriod,     // 重现期, years
    Runoff,           // 径流系数
    DitchDepth,       // 有效水深, m
    DitchWidth,       // 明沟底宽, m
    SideSlope,        // 边坡系数
    Roughness,        // 粗糙系数
    Slope,            // 管道坡度, ‰; 0 takes the default
    ExtraFlow,        // 附加流量, L/s
    UpstreamGround,   // 上游地面标高, m
    DownstreamGround, // 下游地面标高, m
    StartDepth,       // 起点埋深, m
    CoordinateX,      // 检查井 X 坐标 on the plan, m (east)
    CoordinateY,      // 检查井 Y 坐标 on the plan, m (north)
};

struct InputRule {
    const char *label; // the field's name in every message: "管段长度"
    double minimum;    // refused below; at the minimum only when minimumIncluded
    bool minimumIncluded;
    double maximum; // refused above (plausible values, documented in the manual)
};

const InputRule &segmentInputRule(SegmentInput input);

// Why `value` is refused: "应大于0", "不能小于0", "应在-500～9000之间", "超出数值范围"; empty when
// it is taken.
QString ruleBreach(const InputRule &rule, double value);
// "管段长度“-120”应大于0"; empty when the value is taken.
QString inputProblem(const InputRule &rule, double value);
// The dialog's balloon for a value that is no number, and for one the rule refuses.
QString notANumberBalloon(const InputRule &rule);
QString ruleBalloon(const InputRule &rule, double value);
// Whether a minus sign can be typed into the field.
bool acceptsNegative(const InputRule &rule);

// Why a manhole's plan coordinates cannot be taken: one given without the other, or one out of
// its range ("X坐标“…”应在…之间"); empty when both are given and fine, or neither.
QString coordinateProblem(const std::optional<double> &x, const std::optional<double> &y);
// The dialog's balloon on the coordinate left empty beside the other ("出错：[Y坐标]应与X坐标同时填写，请检查！").
QString missingCoordinateBalloon(SegmentInput missing);

// The sheet's header inputs: the window's boxes saved with the table.
enum class SheetInput {
    ReturnPeriod, // 重现期, years
    InletTime,    // 地面集水时间t1, min
    DefaultSlope, // 默认坡度, ‰
};

struct SheetInputRule {
    InputRule rule;
    const char *key; // the data file's key: "地面集水时间t1"
    int decimals;    // places the box shows; the rule holds for the value so rounded
};

const SheetInputRule &sheetInputRule(SheetInput input);
// Why a box's text cannot be saved or read ("重现期“”不是有效的数值", "重现期“0”应大于0"); empty
// when it can. `shown` receives the text with the box's decimals.
QString sheetInputProblem(SheetInput input, const QString &text, QString *shown = nullptr);

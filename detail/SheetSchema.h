#pragma once
// The columns of the detailed line's sheet, each defined once: its place, headers, unit, decimals,
// where its value comes from and its group. Every output (window, clipboard, workbook, paper,
// command line) lays out its columns from here and shows the chain's columns, and the profile's
// on a sheet that uses the network; the design checks mark cells by these names, so a column
// moved here moves everywhere.
#include <QString>
#include <QStringList>

// In sheet order. The chain's columns come first; the profile's follow them on a sheet that uses
// the network.
enum class SheetColumn {
    Id,                // 管段编号
    Length,            // 管段长度
    OwnArea,           // 本段汇水面积
    TransferredArea,   // 转输汇水面积
    ReturnPeriod,      // 重现期
    ConcentrationTime, // 汇流时间 t = t1 + t2
    FlowTime,          // 管内时间 t2
    Intensity,         // 暴雨强度
    Runoff,            // 径流系数 ψ
    AverageRunoff,     // 平均径流系数
    UnitFlow,          // 单位流量
    ExtraFlow,         // 附加流量
    DesignFlow,        // 设计流量
    Material,          // 管(沟)材质, with a ditch's n and m
    Size,              // 管径, or a ditch's bottom width
    InnerSize,         // 内径, or a ditch's width × water depth
    Slope,             // 坡度
    Velocity,          // 流速
    Capacity,          // 排水能力
    CapacityPeriod,    // 排水能力重现期 P*: "< 0.1" and "> 1 000" outside the search
    Fall,              // 管道坡降
    UpstreamGround,    // 上端地面标高
    DownstreamGround,  // 下端地面标高
    UpstreamInvert,    // 上端管内底标高
    DownstreamInvert,  // 下端管内底标高
    UpstreamDepth,     // 上端埋深
    DownstreamDepth,   // 下端埋深
    UpstreamCover,     // 上端覆土
    DownstreamCover,   // 下端覆土
    Fill,              // 充满度, or a ditch's water depth
};

constexpr int kSheetColumnCount = int(SheetColumn::Fill) + 1;
constexpr int kChainColumnCount = int(SheetColumn::Fall) + 1; // a plain line's sheet
constexpr int kProfileColumnCount = kSheetColumnCount - kChainColumnCount;

enum class ColumnGroup {
    Chain,   // every sheet
    Profile, // only a sheet that uses the network (nodes, ground elevations, network options)
};

enum class ColumnText {
    Label,  // a text: the id, the material, a size with its prefix
    Number, // a number with fixed decimals
    Size,   // a number as entered (an inner diameter), or a ditch's "W×H"
};

enum class ColumnSource {
    Input,  // kept as the user gave it (or as 初算 chose it, for a size)
    Result, // the calculation's: out of date with its inputs
};

enum class ColumnAlign { Left, Center, Right };

struct SheetColumnDefinition {
    SheetColumn column;
    const char *header;      // the window's, the clipboard's, the paper's and the command line's: "管段长度m"
    const char *sheetHeader; // the workbook's, in the form designers print: "管长L\n（米）"
    const char *unit;        // "m", "L/s"; empty for none
    int decimals;            // places of a Number column; -1 otherwise
    ColumnText text;
    ColumnSource source;
    ColumnGroup group;
    ColumnAlign align;    // in the workbook; the window centres what is not Left
    double workbookWidth; // in the workbook's character units
};

// Every column, in sheet order.
const SheetColumnDefinition &sheetColumn(SheetColumn column);
const SheetColumnDefinition &sheetColumn(int index);
constexpr int columnIndex(SheetColumn column) { return int(column); }

// Places of a Number column (-1 for any other or an index outside the sheet).
int columnDecimals(SheetColumn column);
int columnDecimals(int index);
// The value as its column shows it: fixed decimals, or the number as it is for the other kinds.
double shownValue(SheetColumn column, double value);
QString columnText(SheetColumn column, double value);

// How many columns a sheet has: the chain's, and the profile's when it uses the network.
int sheetColumnCount(bool network);
// The headers in sheet order: the table's (window, clipboard, paper, command line) and the workbook's.
QStringList sheetHeaders(bool network);
QStringList workbookHeaders(bool network);

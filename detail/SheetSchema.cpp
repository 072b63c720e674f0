/*
 * Holds one constexpr row per sheet column, in the enum's order, and answers every lookup by
 * indexing that table with the enum's value. A compile-time check proves the table's shape, so an
 * index from the enum, a header list and a decimals lookup all point at the same row. The
 * formatting helpers round or print a value with its column's decimals, and use the plain number
 * for columns that have none. The header lists take the first sheetColumnCount rows, so a sheet
 * without the network stops after Fall.
 */
#include "detail/SheetSchema.h"

#include "common/NumberText.h"

namespace {

using C = SheetColumn;
using T = ColumnText;
using S = ColumnSource;
using G = ColumnGroup;
using A = ColumnAlign;

// Each row gives, in the struct's order: column, window header, workbook header, unit, decimals,
// text kind, source, group, workbook alignment and width. Only Number rows carry decimals; Label
// and Size rows carry -1. For example Length rounds to 2 places, the areas to 4 and the ground
// elevations to 3.
constexpr SheetColumnDefinition kColumns[kSheetColumnCount] = {
    {C::Id, "管段编号", "设计管段\n编号", "", -1, T::Label, S::Input, G::Chain, A::Center, 8.5},
    {C::Length, "管段长度m", "管长L\n（米）", "m", 2, T::Number, S::Input, G::Chain, A::Right, 8.5},
    {C::OwnArea, "本段面积ha", "本段汇水面积（公顷）", "ha", 4, T::Number, S::Input, G::Chain, A::Right, 8.5},
    {C::TransferredArea, "转输面积ha", "转输汇水面积（公顷）", "ha", 4, T::Number, S::Result, G::Chain, A::Right, 8.5},
    {C::ReturnPeriod, "重现期Y", "重现期（年）", "年", 1, T::Number, S::Input, G::Chain, A::Right, 8.5},
    {C::ConcentrationTime, "汇流时间min", "汇流时间t=t1+t2\n（分钟）", "min", 2, T::Number, S::Result, G::Chain,
     A::Right, 8.5},
    {C::FlowTime, "管内时间min", "管内流动时间t2=L/V\n（分钟）", "min", 2, T::Number, S::Result, G::Chain, A::Right,
     8.5},
    {C::Intensity, "暴雨强度L/s.ha", "暴雨强度（升/秒·公顷）", "L/s·ha", 3, T::Number, S::Result, G::Chain, A::Right,
     8.5},
    {C::Runoff, "径流系数", "综合径流系数Ψ", "", 3, T::Number, S::Input, G::Chain, A::Right, 8.5},
    {C::AverageRunoff, "平均径流系数", "平均径流系数Ψ", "", 3, T::Number, S::Result, G::Chain, A::Right, 8.5},
    {C::UnitFlow, "单位流量L/s.ha", "单位面积\n径流量q\n（升/秒·公顷）", "L/s·ha", 3, T::Number, S::Result, G::Chain,
     A::Right, 8.5},
    {C::ExtraFlow, "附加流量L/s", "附加流量\n（升/秒）", "L/s", 2, T::Number, S::Input, G::Chain, A::Right, 8.5},
    {C::DesignFlow, "设计流量L/s", "设计流量Q\n（升/秒）", "L/s", 2, T::Number, S::Result, G::Chain, A::Right, 8.5},
    {C::Material, "管(沟)材质", "管道材质", "", -1, T::Label, S::Input, G::Chain, A::Left, 22},
    {C::Size, "管径|沟底宽(m)", "设计管径（沟宽m）", "mm", -1, T::Label, S::Input, G::Chain, A::Center, 11},
    {C::InnerSize, "内径mm|沟W×H(m)", "内径mm\n（沟宽×水深m）", "mm", -1, T::Size, S::Result, G::Chain, A::Right, 11},
    {C::Slope, "坡度‰", "管道坡度I\n（‰）", "‰", 2, T::Number, S::Input, G::Chain, A::Right, 8.5},
    {C::Velocity, "流速m/s", "计算流速V\n（米/秒）", "m/s", 2, T::Number, S::Result, G::Chain, A::Right, 8.5},
    {C::Capacity, "排水能力L/s", "排水能力Q'\n（升/秒）", "L/s", 2, T::Number, S::Result, G::Chain, A::Right, 8.5},
    {C::CapacityPeriod, "排水能力重现期a", "排水能力\n重现期P*\n（年）", "年", 2, T::Number, S::Result, G::Chain,
     A::Right, 8.5},
    {C::Fall, "管道坡降m", "管道坡降I*L\n（m）", "m", 2, T::Number, S::Result, G::Chain, A::Right, 8.5},
    {C::UpstreamGround, "上端地面标高m", "上端地面标高\n（米）", "m", 3, T::Number, S::Input, G::Profile, A::Right,
     8.5},
    {C::DownstreamGround, "下端地面标高m", "下端地面标高\n（米）", "m", 3, T::Number, S::Input, G::Profile, A::Right,
     8.5},
    {C::UpstreamInvert, "上端管内底标高m", "上端管内底标高\n（米）", "m", 3, T::Number, S::Result, G::Profile, A::Right,
     8.5},
    {C::DownstreamInvert, "下端管内底标高m", "下端管内底标高\n（米）", "m", 3, T::Number, S::Result, G::Profile,
     A::Right, 8.5},
    {C::UpstreamDepth, "上端埋深m", "上端埋深\n（米）", "m", 2, T::Number, S::Result, G::Profile, A::Right, 8.5},
    {C::DownstreamDepth, "下端埋深m", "下端埋深\n（米）", "m", 2, T::Number, S::Result, G::Profile, A::Right, 8.5},
    {C::UpstreamCover, "上端覆土m", "上端覆土\n（米）", "m", 2, T::Number, S::Result, G::Profile, A::Right, 8.5},
    {C::DownstreamCover, "下端覆土m", "下端覆土\n（米）", "m", 2, T::Number, S::Result, G::Profile, A::Right, 8.5},
    {C::Fill, "充满度|水深m", "充满度h/D\n（沟：水深m）", "", 2, T::Number, S::Result, G::Profile, A::Right, 8.5},
};

// the table above is indexed by the enum: a row out of place is a build error, not a shifted column
constexpr bool inOrder()
{
    // Three rules per row: it sits at its enum's index; it has decimals exactly when it is a
    // Number; and it is a Profile row exactly from kChainColumnCount on. Swapping the Material and
    // Size rows, for instance, puts Size (14) at index 13, and the build stops.
    for (int i = 0; i < kSheetColumnCount; ++i)
        if (int(kColumns[i].column) != i || (kColumns[i].text == T::Number) != (kColumns[i].decimals >= 0) ||
            (kColumns[i].group == G::Profile) != (i >= kChainColumnCount))
            return false;
    return true;
}
static_assert(inOrder(), "sheet columns must be listed in their order, numbers with their decimals");

} // namespace

const SheetColumnDefinition &sheetColumn(SheetColumn column) { return kColumns[int(column)]; }

// The caller keeps the index within 0 to kSheetColumnCount − 1; of the int lookups, only
// columnDecimals tests the range.
const SheetColumnDefinition &sheetColumn(int index) { return kColumns[index]; }

int columnDecimals(SheetColumn column) { return kColumns[int(column)].decimals; }

// An index outside the sheet gives -1, the same as a Label or Size column, so callers treat both
// as having no fixed decimals.
int columnDecimals(int index) { return index >= 0 && index < kSheetColumnCount ? kColumns[index].decimals : -1; }

double shownValue(SheetColumn column, double value)
{
    const int decimals = columnDecimals(column);
    // Length (2 places) gives roundDigits(2, value); Material (-1) returns the value untouched.
    return decimals < 0 ? value : roundDigits(decimals, value);
}

QString columnText(SheetColumn column, double value)
{
    const int decimals = columnDecimals(column);
    // Non-Number columns print with generalNumberText rather than with fixed decimals.
    return decimals < 0 ? generalNumberText(value) : formatDigits(decimals, value);
}

// 30 columns (Id to Fill) on a sheet that uses the network, otherwise 21 (Id to Fall).
int sheetColumnCount(bool network) { return network ? kSheetColumnCount : kChainColumnCount; }

QStringList sheetHeaders(bool network)
{
    QStringList headers;
    // The headers come in table order, so header c names column c; the literals are UTF-8 and are
    // decoded with fromUtf8.
    for (int c = 0; c < sheetColumnCount(network); ++c)
        headers << QString::fromUtf8(kColumns[c].header);
    return headers;
}

QStringList workbookHeaders(bool network)
{
    QStringList headers;
    // This list has the same length and order as sheetHeaders, so the two can be used side by
    // side.
    for (int c = 0; c < sheetColumnCount(network); ++c)
        headers << QString::fromUtf8(kColumns[c].sheetHeader);
    return headers;
}

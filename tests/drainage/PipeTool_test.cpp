// The rain-pipe tool's logic: flow units, the two searches over one merged catalogue, the
// velocity limits by pipe class, and what it says when an input or the pipe data is wrong.
#include "tests/drainage/DrainageFixture.h"

#include "common/NumberText.h"
#include "drainage/PipeTool.h"

#include <cmath>
#include <numbers>
#include <gtest/gtest.h>

namespace {

// Manning for a circular pipe flowing full, written out independently of the code under test (L/s).
double fullPipeLs(double innerMm, double n, double slopePermille)
{
    // Converts millimetres to metres, so an inner 152 gives D = 0.152.
    const double D = innerMm / 1000;
    // Full cross-section area; for D = 0.152 that is about 0.01815 m².
    const double A = std::numbers::pi * D * D / 4;
    // Uses Q = A·R^(2/3)·√S / n, where the full pipe's hydraulic radius R is D/4. Slope arrives in
    // ‰, hence /1000, and the result is converted from m³/s to L/s. Worked example: inner 152, n
    // 0.009, 10‰ gives 0.01815·0.1130·0.1/0.009 ≈ 22.78 L/s.
    return A * std::pow(D / 4, 2.0 / 3.0) * std::sqrt(slopePermille / 1000) / n * 1000;
}

// Sets only flow, unit and slope and leaves the rest at the request's defaults. The slope-known
// tests rely on those defaults to mean that the slope is known and sizing is by inner diameter.
PipeToolRequest slopeRequest(const QString &flow, int unit, const QString &slope)
{
    PipeToolRequest r;
    r.flowText = flow;
    r.flowUnit = unit;
    r.slopeText = slope;
    return r;
}

// The flow unit stays at its default. A sizeIndex of -1 asks for no particular size, and the
// search then uses the largest listed size.
PipeToolRequest sizeRequest(const QString &flow, int sizeIndex)
{
    PipeToolRequest r;
    r.flowText = flow;
    r.slopeKnown = false;
    r.slopeText = QStringLiteral("0"); // not read with the size known
    r.sizeIndex = sizeIndex;
    return r;
}

} // namespace

using PipeToolTest = DrainageFixture;

// The order of flowUnitNames gives the unit indices 0, 1 and 2 used below. 10 L/s = 0.01 m³/s = 36
// m³/h, since 1 L/s is 3.6 m³/h. Unit lookup is exact, so "l/s" is not found.
TEST(ToolFlowUnits, AFlowReadsTheSameInEveryUnit)
{
    EXPECT_EQ(flowUnitNames(), QStringList({"L/s", "m3/s", "m3/h"}));
    const Flow ls = flowInUnit(10, flowUnitIndex(QStringLiteral("L/s")));
    const Flow m3s = flowInUnit(0.01, flowUnitIndex(QStringLiteral("m3/s")));
    const Flow m3h = flowInUnit(36, flowUnitIndex(QStringLiteral("m3/h")));
    // Each Flow holds all three units, whichever unit it was built from.
    for (const Flow &f : {ls, m3s, m3h}) {
        EXPECT_DOUBLE_EQ(f.ls, 10);
        EXPECT_DOUBLE_EQ(f.m3s, 0.01);
        EXPECT_DOUBLE_EQ(f.m3h, 36);
    }
    EXPECT_EQ(flowUnitIndex(QStringLiteral("l/s")), -1);
}

// The expected line is built from the independent formula, so the tool's capacity must match it.
// Index 3 is dn160, the fourth of the catalogue's 50|75|110|160 sizes, whose inner diameter is
// 152.
TEST_F(PipeToolTest, SlopeKnownFindsTheSmallestSizeWhateverTheFlowUnit)
{
    // PVC管 (n 0.009) at 10 ‰: inner 103.6 carries about 8.2 L/s, too little for 10 L/s; inner 152 suffices.
    ASSERT_LT(fullPipeLs(103.6, 0.009, 10), 10);
    const double capacity = fullPipeLs(152, 0.009, 10);
    const QString expected = QStringLiteral("管径：dn160；排水能力：%1L/s(%2m3/h)")
                                 .arg(formatDigits(2, capacity), formatDigits(2, capacity * 3.6));
    const PipeTool tool(*pipes, QStringLiteral("PVC管"));
    const struct {
        const char *flow;
        int unit;
    } flows[] = {{"10", 0}, {"0.01", 1}, {"36", 2}};
    // The same flow given in each unit must yield the same size, line and L/s value.
    for (const auto &f : flows) {
        const PipeToolResult r = tool.calculate(slopeRequest(QString::fromUtf8(f.flow), f.unit, QStringLiteral("10")));
        ASSERT_EQ(r.outcome, ToolOutcome::Result) << f.flow;
        EXPECT_EQ(r.resultLine, expected) << f.flow;
        EXPECT_EQ(r.sizeIndex, 3) << f.flow;
        EXPECT_DOUBLE_EQ(r.flow.ls, 10) << f.flow;
    }

    // At 12 ‰ the inner 103.6 still falls short, the nominal 110 does not: the inner switch decides.
    ASSERT_LT(fullPipeLs(103.6, 0.009, 12), 10);
    ASSERT_GT(fullPipeLs(110, 0.009, 12), 10);
    // By inner diameter, inner 103.6 falls short at 12‰ and the search moves on to dn160, index 3.
    // By nominal diameter, 110 is used as the bore and passes, giving index 2.
    PipeToolRequest steeper = slopeRequest(QStringLiteral("10"), 0, QStringLiteral("12"));
    EXPECT_EQ(tool.calculate(steeper).sizeIndex, 3);
    steeper.byInner = false;
    EXPECT_EQ(tool.calculate(steeper).sizeIndex, 2);
}

TEST_F(PipeToolTest, SlopeTooSmallForEverySizeIsNotFound)
{
    const PipeTool tool(*pipes, QStringLiteral("PVC管"));
    // 500 L/s at 1‰ exceeds even the largest PVC size, so the search reports NotFound with a
    // message and no result line.
    const PipeToolResult r = tool.calculate(slopeRequest(QStringLiteral("500"), 0, QStringLiteral("1")));
    EXPECT_EQ(r.outcome, ToolOutcome::NotFound);
    EXPECT_EQ(r.message, "坡度太小，没有相应的管径，请增大坡度或选择其它管道材质");
    EXPECT_TRUE(r.resultLine.isEmpty());
}

// With the size known, the search finds the slope as a whole number of ‰. The test checks that the
// slope is an integer, that it carries the flow, and that one ‰ less does not.
TEST_F(PipeToolTest, SizeKnownFindsTheSmallestWholePermilleSlope)
{
    // 铸铁管A DN75 (inner 76, n 0.013) carrying 10 L/s.
    const PipeTool tool(*pipes, QStringLiteral("铸铁管A"));
    ASSERT_EQ(tool.sizeItems(), QStringList({"DN75", "DN100", "DN150"}));
    const PipeToolResult r = tool.calculate(sizeRequest(QStringLiteral("10"), 0));
    ASSERT_EQ(r.outcome, ToolOutcome::Result);
    const double slope = r.sizing.slope;
    EXPECT_EQ(slope, std::floor(slope));
    EXPECT_GE(fullPipeLs(76, 0.013, slope), 10);
    EXPECT_LT(fullPipeLs(76, 0.013, slope - 1), 10);
    EXPECT_EQ(r.slopeText, formatDigits(2, slope));
    EXPECT_EQ(r.resultLine, QStringLiteral("坡度：%1‰；排水能力：%2L/s(%3m3/h)")
                                .arg(formatDigits(2, slope), formatDigits(2, fullPipeLs(76, 0.013, slope)),
                                     formatDigits(2, fullPipeLs(76, 0.013, slope) * 3.6)));
    EXPECT_EQ(r.sizeIndex, 0);

    // No size chosen: the largest is searched, and named as the one searched.
    const PipeToolResult largest = tool.calculate(sizeRequest(QStringLiteral("10"), -1));
    ASSERT_EQ(largest.outcome, ToolOutcome::Result);
    EXPECT_EQ(largest.sizeIndex, 2);
    EXPECT_EQ(largest.sizing.nominal, 150);
    EXPECT_GE(fullPipeLs(152, 0.013, largest.sizing.slope), 10);
    EXPECT_LT(fullPipeLs(152, 0.013, largest.sizing.slope - 1), 10);
    EXPECT_LT(largest.sizing.slope, slope);
}

// The velocity limit comes from the pipe class: 5 m/s for the plastic class and 10 m/s for the two
// metal ones. Worked number: 45 L/s through an area of 0.007854 m² is about 5.73 m/s. So only the
// plastic pipe is refused, while the metal pipes are found with a velocity in (5, 10].
TEST_F(PipeToolTest, PlasticPipeStopsAtFiveMetresASecondMetalGoesToTen)
{
    // The same pipe in two classes: 45 L/s through an inner 100 mm needs about 5.7 m/s.
    const QList<QPair<QString, QString>> same = {
        {"Diamter", "100"}, {"InnerDiamter", "100"}, {"Prefix", "D"}, {"CrudeRadio", "0.012"}};
    // Copies the shared keys and appends one PipeType, so the three sections differ only in class.
    auto withClass = [&](const QString &c) {
        auto keys = same;
        keys.append({QStringLiteral("PipeType"), c});
        return keys;
    };
    WriteCustom({{"试验塑料管", withClass(QStringLiteral("塑料管"))},
                 {"试验铸铁管", withClass(QStringLiteral("铸铁管"))},
                 {"试验钢管", withClass(QStringLiteral("钢管"))}});
    const struct {
        const char *material;
        bool found;
    } cases[] = {{"试验塑料管", false}, {"试验铸铁管", true}, {"试验钢管", true}};
    for (const auto &c : cases) {
        const PipeTool tool(*pipes, QString::fromUtf8(c.material));
        const PipeToolResult r = tool.calculate(sizeRequest(QStringLiteral("45"), 0));
        if (!c.found) {
            EXPECT_EQ(r.outcome, ToolOutcome::NotFound) << c.material;
            EXPECT_EQ(r.message, "管径太小，超出流速限制：金属管10m/s;非金属管5m/s");
            EXPECT_GT(r.sizing.velocity, 5.0);
            EXPECT_LT(r.sizing.capacityM3s, 0.045); // gave up before the capacity was reached
            continue;
        }
        ASSERT_EQ(r.outcome, ToolOutcome::Result) << c.material;
        EXPECT_GT(r.sizing.velocity, 5.0) << c.material;
        EXPECT_LE(r.sizing.velocity, 10.0) << c.material;
        EXPECT_GE(fullPipeLs(100, 0.012, r.sizing.slope), 45) << c.material;
        EXPECT_LT(fullPipeLs(100, 0.012, r.sizing.slope - 1), 45) << c.material;
    }
    // Beyond 10 m/s even metal gives up.
    EXPECT_EQ(PipeTool(*pipes, QStringLiteral("试验钢管")).calculate(sizeRequest(QStringLiteral("90"), 0)).outcome,
              ToolOutcome::NotFound);
}

// Once a custom section replaces the catalogue sizes, the size list, the slope search and the size
// search all see only De63 and De90. Inner 58 falls short of 3 L/s at 10‰ and inner 83 suffices,
// so the slope search returns index 1. The catalogue's 160 is no longer listed.
TEST_F(PipeToolTest, ListAndBothSearchesReadTheSameMergedCatalogue)
{
    // The custom section replaces the catalogue's 50|75|110|160 with two sizes of its own.
    WriteCustom({{"PVC管",
                  {{"Diamter", "63|90"},
                   {"InnerDiamter", "58|83"},
                   {"Prefix", "De"},
                   {"CrudeRadio", "0.009"},
                   {"PipeType", "塑料管"}}}});
    const PipeTool tool(*pipes, QStringLiteral("PVC管"));
    EXPECT_EQ(tool.sizeItems(), QStringList({"De63", "De90"}));

    const PipeToolResult bySlope = tool.calculate(slopeRequest(QStringLiteral("3"), 0, QStringLiteral("10")));
    ASSERT_EQ(bySlope.outcome, ToolOutcome::Result);
    ASSERT_LT(fullPipeLs(58, 0.009, 10), 3);
    ASSERT_GE(fullPipeLs(83, 0.009, 10), 3);
    EXPECT_EQ(bySlope.sizeIndex, 1); // a size the list offers
    EXPECT_TRUE(bySlope.resultLine.startsWith(QStringLiteral("管径：De90；")));

    // With no size chosen the largest listed size (90) is searched, not the catalogue's 160.
    const PipeToolResult bySize = tool.calculate(sizeRequest(QStringLiteral("3"), -1));
    ASSERT_EQ(bySize.outcome, ToolOutcome::Result);
    EXPECT_EQ(bySize.sizing.nominal, 90);
    EXPECT_EQ(bySize.sizing.calcDiameter, 83);
    EXPECT_EQ(bySize.sizing.prefix, "De");
    EXPECT_EQ(tool.sizeIndex(160), -1);
}

// Flow text that is empty, zero, negative or malformed is refused whether or not the slope is
// known. Slope text that is zero, empty or a lone "." is refused only when the slope is known.
// Each refusal names its box and uses that box's fixed message.
TEST_F(PipeToolTest, RefusedInputsNameTheirBox)
{
    const PipeTool tool(*pipes, QStringLiteral("PVC管"));
    const struct {
        const char *flow, *slope;
        bool slopeKnown;
        PipeToolInput box;
        const char *message;
    } cases[] = {
        {"", "10", true, PipeToolInput::Flow, "出错：[雨水流量]数值有误，请检查！"},
        {"0", "10", true, PipeToolInput::Flow, "出错：[雨水流量]数值有误，请检查！"},
        {"-3", "10", true, PipeToolInput::Flow, "出错：[雨水流量]数值有误，请检查！"},
        {"1.2.3", "10", true, PipeToolInput::Flow, "出错：[雨水流量]数值有误，请检查！"},
        {"0", "0", false, PipeToolInput::Flow, "出错：[雨水流量]数值有误，请检查！"},
        {"10", "0", true, PipeToolInput::Slope, "出错：[管道坡度]数值有误，请检查！"},
        {"10", "", true, PipeToolInput::Slope, "出错：[管道坡度]数值有误，请检查！"},
        {"10", ".", true, PipeToolInput::Slope, "出错：[管道坡度]数值有误，请检查！"},
    };
    for (const auto &c : cases) {
        PipeToolRequest q = slopeRequest(QString::fromUtf8(c.flow), 0, QString::fromUtf8(c.slope));
        q.slopeKnown = c.slopeKnown;
        const PipeToolResult r = tool.calculate(q);
        EXPECT_EQ(r.outcome, ToolOutcome::InputRefused) << c.flow << " / " << c.slope;
        EXPECT_EQ(r.refusedInput, c.box) << c.flow << " / " << c.slope;
        EXPECT_EQ(r.message.toStdString(), c.message);
    }
    // The slope box is not read with the size known.
    EXPECT_EQ(tool.calculate(sizeRequest(QStringLiteral("10"), 3)).outcome, ToolOutcome::Result);
}

// Faults in the pipe data are found when the tool is built and kept in readError. Both searches
// then return that text as a NotFound message instead of refusing an input. The cases cover a bad
// nominal, a short inner column, empty lists, a missing roughness and an unknown material.
TEST_F(PipeToolTest, DamagedOrMissingPipeDataIsNamedNotBlamedOnTheSlope)
{
    WriteCustom({{"坏管径",
                  {{"Diamter", "100|abc"},
                   {"InnerDiamter", "96|140"},
                   {"Prefix", "DN"},
                   {"CrudeRadio", "0.013"},
                   {"PipeType", "铸铁管"}}},
                 {"缺内径", {{"Diamter", "100|150"}, {"InnerDiamter", "96"}, {"CrudeRadio", "0.013"}}},
                 {"空管径", {{"Diamter", ""}, {"InnerDiamter", ""}, {"CrudeRadio", "0.013"}}},
                 {"无糙率", {{"Diamter", "100"}, {"InnerDiamter", "96"}}}});
    const struct {
        const char *material, *mentions;
    } cases[] = {
        {"坏管径", "第2行“管径(mm)”的值“abc”"},
        {"缺内径", "第2行缺少“计算内径(mm)”"},
        {"空管径", "没有管径数据"},
        {"无糙率", "粗糙系数"},
        {"不存在的管材", "没有管径数据"},
    };
    for (const auto &c : cases) {
        const PipeTool tool(*pipes, QString::fromUtf8(c.material));
        EXPECT_TRUE(tool.readError().contains(QString::fromUtf8(c.mentions))) << tool.readError().toStdString();
        // Both request kinds are run, so neither search path can hide the data fault.
        for (const PipeToolRequest &q :
             {slopeRequest(QStringLiteral("10"), 0, QStringLiteral("10")), sizeRequest(QStringLiteral("10"), -1)}) {
            const PipeToolResult r = tool.calculate(q);
            EXPECT_EQ(r.outcome, ToolOutcome::NotFound) << c.material;
            EXPECT_EQ(r.message, tool.readError()) << c.material;
        }
    }
}

// The ditch tool's logic: the defaults it opens with, both directions of the calculation, the four
// ditch kinds and the order in which boxes are refused.
#include "drainage/DitchKinds.h"
#include "drainage/DitchTool.h"
#include "drainage/Hydraulics.h"

#include <gtest/gtest.h>

// Runs the tool with every box at its default. The line fixes the flow in L/s, the same flow in
// m3/h (93.75 × 3.6 = 337.50) and the velocity.
TEST(DitchTool, DefaultsGiveTheOpeningResult)
{
    const DitchToolResult r = runDitchTool(DitchToolRequest{});
    ASSERT_EQ(r.outcome, ToolOutcome::Result);
    EXPECT_EQ(r.resultLine, "流量：93.75 L/s (337.50 m3/h) 流速：1.17 m/s");
}

TEST(DitchTool, GradientIsInPermilleUnlessGivenAsAFraction)
{
    DitchToolRequest fraction;
    fraction.gradientText = QStringLiteral("0.005");
    fraction.gradientIsFraction = true;
    // The default gradient, read in permille, must equal 0.005 given as a fraction, so the two
    // result lines match character for character.
    EXPECT_EQ(runDitchTool(fraction).resultLine, runDitchTool(DitchToolRequest{}).resultLine);
    // "5" read as a fraction would be a thousand times steeper
    DitchToolRequest steep;
    steep.gradientText = QStringLiteral("5");
    steep.gradientIsFraction = true;
    // Manning velocity grows with the square root of the slope. A thousandfold steeper gradient
    // takes 1.17 m/s to about 1.17 × 31.6 ≈ 37 m/s, so 30 is a bound with room to spare.
    EXPECT_GT(runDitchTool(steep).velocity, 30);
}

// The three expected lines use the same depths the stepwise hydraulics tests find for B 0.4 m at
// 20 L/s.
TEST(DitchTool, FlowKnownGivesTheDepthOfEachKind)
{
    // B 0.40 m, n 0.013, i 0.005, 20 L/s; trapezoidal side slope 2.
    const struct {
        const char *kind, *line;
    } cases[] = {
        {"矩形明沟", "有效水深：0.068 m  流速：0.75 m/s"},
        {"矩形暗沟", "有效水深：0.086 m  流速：0.59 m/s"},
        {"梯形明沟", "有效水深：0.057 m  流速：0.69 m/s"},
    };
    for (const auto &c : cases) {
        DitchToolRequest q;
        q.kind = QString::fromUtf8(c.kind);
        // With depthKnown off, the tool reads the flow box and searches for the depth.
        q.depthKnown = false;
        q.flowText = QStringLiteral("20");
        const DitchToolResult r = runDitchTool(q);
        ASSERT_EQ(r.outcome, ToolOutcome::Result) << c.kind;
        // The whole line is compared, so the depth to three decimals and the velocity to two must
        // both match.
        EXPECT_EQ(r.resultLine.toStdString(), c.line);
        EXPECT_GE(r.flow.ls, 20) << c.kind; // the depth found carries at least the flow
    }
}

TEST(DitchTool, FlowUnitsAgree)
{
    QStringList lines;
    const struct {
        const char *flow;
        const char *unit;
    } flows[] = {{"20", "L/s"}, {"0.02", "m3/s"}, {"72", "m3/h"}};
    for (const auto &f : flows) {
        DitchToolRequest q;
        q.depthKnown = false;
        q.flowText = QString::fromUtf8(f.flow);
        // flowUnitIndex turns the unit label into the index the request stores. 20 L/s, 0.02 m3/s
        // and 72 m3/h are one flow (0.02 × 3600 = 72), so all three must give the 20 L/s depth.
        q.flowUnit = flowUnitIndex(QString::fromUtf8(f.unit));
        lines << runDitchTool(q).resultLine;
    }
    EXPECT_EQ(lines, QStringList(3, QStringLiteral("有效水深：0.068 m  流速：0.75 m/s")));
}

TEST(DitchTool, ClosedDitchCarriesLessAtTheSameDepth)
{
    const struct {
        const char *open, *closed;
    } pairs[] = {{"矩形明沟", "矩形暗沟"}, {"梯形明沟", "梯形暗沟"}};
    for (const auto &p : pairs) {
        DitchToolRequest q;
        q.kind = QString::fromUtf8(p.open);
        const DitchToolResult open = runDitchTool(q);
        // The same request, depth included, is rerun with only the kind changed. The only
        // difference between the runs is therefore the cover.
        q.kind = QString::fromUtf8(p.closed);
        const DitchToolResult closed = runDitchTool(q);
        ASSERT_EQ(open.outcome, ToolOutcome::Result);
        ASSERT_EQ(closed.outcome, ToolOutcome::Result);
        // The cover lengthens the wetted perimeter over the same area, which lowers the hydraulic
        // radius and with it both flow and velocity.
        EXPECT_LT(closed.flow.ls, open.flow.ls) << p.closed;
        EXPECT_LT(closed.velocity, open.velocity) << p.closed;
    }
}

TEST(DitchTool, SideSlopeCountsOnlyForTrapezoids)
{
    // A zero side slope is refused only for kinds where isTrapezoidDitch holds.
    for (const QString &kind : ditchKinds()) {
        DitchToolRequest q;
        q.kind = kind;
        q.sideSlopeText = QStringLiteral("0");
        const DitchToolResult r = runDitchTool(q);
        if (isTrapezoidDitch(kind)) {
            EXPECT_EQ(r.outcome, ToolOutcome::InputRefused) << kind.toStdString();
            EXPECT_EQ(r.refusedInput, DitchToolInput::SideSlope);
            EXPECT_EQ(r.message, "出错：[边坡系数]数值有误，请检查！");
        } else {
            // a rectangle ignores the box: the same flow as with any other side slope
            ASSERT_EQ(r.outcome, ToolOutcome::Result) << kind.toStdString();
            // Changing the ignored box to 3 must leave the line unchanged, which shows a rectangle
            // does not read it.
            q.sideSlopeText = QStringLiteral("3");
            EXPECT_EQ(runDitchTool(q).resultLine, r.resultLine);
        }
    }
    // A trapezoid with m = 2 is wider at the top than the rectangle and carries more.
    DitchToolRequest trapezoid;
    trapezoid.kind = QStringLiteral("梯形明沟");
    EXPECT_GT(runDitchTool(trapezoid).flow.ls, runDitchTool(DitchToolRequest{}).flow.ls);
}

TEST(DitchTool, BoxesAreRefusedInTheirOrder)
{
    struct Case {
        void (*spoil)(DitchToolRequest &);
        DitchToolInput box;
        const char *field;
    };
    // Each case spoils one box and also a box checked after it. Only the earlier box may be named,
    // which pins the order: width, roughness, gradient, side slope, depth, flow.
    const Case cases[] = {
        {[](DitchToolRequest &q) {
             q.widthText = QStringLiteral("0");
             // Width 0 must be refused before the empty roughness box is reached.
             q.roughnessText = QString();
         },
         DitchToolInput::Width, "[沟宽]"},
        {[](DitchToolRequest &q) {
             q.roughnessText = QStringLiteral("abc");
             q.gradientText = QString();
         },
         DitchToolInput::Roughness, "[粗糙系数]"},
        {[](DitchToolRequest &q) { q.gradientText = QStringLiteral("-5"); }, DitchToolInput::Gradient, "[水力坡降]"},
        {[](DitchToolRequest &q) {
             // A trapezoid kind is needed for the side slope box to be read at all. Its emptiness
             // must win over the empty depth box that follows.
             q.kind = QStringLiteral("梯形暗沟");
             q.sideSlopeText = QString();
             q.depthText = QString();
         },
         DitchToolInput::SideSlope, "[边坡系数]"},
        {[](DitchToolRequest &q) { q.depthText = QStringLiteral("0"); }, DitchToolInput::Depth, "[沟深]"},
        {[](DitchToolRequest &q) {
             q.depthKnown = false;
             q.flowText = QStringLiteral("0");
         },
         DitchToolInput::Flow, "[流量]"},
        {[](DitchToolRequest &q) {
             q.depthKnown = false;
             // A lone decimal point is not a number and is refused like a zero flow.
             q.flowText = QStringLiteral(".");
         },
         DitchToolInput::Flow, "[流量]"},
    };
    for (const Case &c : cases) {
        DitchToolRequest q;
        c.spoil(q);
        const DitchToolResult r = runDitchTool(q);
        EXPECT_EQ(r.outcome, ToolOutcome::InputRefused) << c.field;
        EXPECT_EQ(r.refusedInput, c.box) << c.field;
        // %1 takes the bracketed field label, so the message names the refused box.
        EXPECT_EQ(r.message, QStringLiteral("出错：%1数值有误，请检查！").arg(QString::fromUtf8(c.field)));
        // A refusal leaves no result line behind.
        EXPECT_TRUE(r.resultLine.isEmpty());
    }
    // The depth box is not read with the flow known, nor the flow box with the depth known.
    DitchToolRequest q;
    // Depth is known by default, so the zero flow box is not read and the run succeeds.
    q.flowText = QStringLiteral("0");
    EXPECT_EQ(runDitchTool(q).outcome, ToolOutcome::Result);
    q.depthKnown = false;
    q.flowText = QStringLiteral("20");
    // With the flow known, the zero depth box is skipped in turn.
    q.depthText = QStringLiteral("0");
    EXPECT_EQ(runDitchTool(q).outcome, ToolOutcome::Result);
}

TEST(DitchTool, DepthBeyondAThousandMetresIsCancelled)
{
    DitchToolRequest q;
    q.depthKnown = false;
    // No depth within 1000 m carries 1e12 L/s. The outcome is NotFound with the cancel line, not a
    // refusal of the flow box.
    q.flowText = QStringLiteral("1e12");
    const DitchToolResult r = runDitchTool(q);
    EXPECT_EQ(r.outcome, ToolOutcome::NotFound);
    EXPECT_EQ(r.resultLine, "有效水深大于1000m，取消计算");
}

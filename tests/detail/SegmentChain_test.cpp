/*
 * Tests runSegmentChain, which walks a line or a tree of segments joined at nodes. It accumulates
 * transferred areas, area-weighted runoff coefficients and concentration times, asks a
 * SegmentDriver for each segment's intensity and total flow, then sizes or checks the section
 * against the fixture's pipes. FormulaDriver computes intensity and flow by the closed formula
 * above, so the expected values can be derived by hand. The driver also refuses inputs or a run on
 * demand. Each test builds segments with ditch, pipe or joining, runs the chain, and checks the
 * segment fields, the totals, the error text and where the chain stopped.
 */
#include "detail/SegmentChain.h"

#include "common/Units.h"
#include "drainage/Hydraulics.h"
#include "tests/drainage/DrainageFixture.h"

#include <cmath>

namespace {

// q = 2001(1 + 0.811 lg P)/(t + 8)^0.711 L/s·ha and Q = ψ·q·F/10000, as the driver computes them
// in this mode (k = 1).
double intensityAt(double p, double t) { return 2001 * (1 + 0.811 * std::log10(p)) / std::pow(t + 8, 0.711); }

// readInputs fills the record once before any run. calculate lets the chain set the record's
// inputs through setInputs, then counts the call. Because runs is incremented first, refuseAtRun =
// 2 refuses the second segment's call and reports it through told.
class FormulaDriver : public SegmentDriver {
public:
    bool readInputs() override
    {
        if (refuseInputs)
            return false;
        record_.inletTime = t1;
        record_.byInnerDiameter = byInner;
        return true;
    }
    bool calculate(const std::function<void(CalculationRecord &)> &setInputs, bool &told) override
    {
        setInputs(record_);
        ++runs;
        if (runs == refuseAtRun) {
            told = true; // a balloon, as the driver shows it
            return false;
        }
        record_.intensity.lsha = intensityAt(record_.returnPeriod, record_.duration);
        // The flow is reset before being rebuilt, so no value from the previous segment's call
        // survives into this one.
        record_.totalFlow = Flow{};
        record_.totalFlow.ls = record_.runoffCoefficient * record_.intensity.lsha * record_.area / 10000;
        fillFlowUnits(record_.totalFlow);
        return true;
    }
    const CalculationRecord &record() const override { return record_; }

    CalculationRecord record_;
    // The inlet time t1 in minutes; every head segment is expected to start with a concentration
    // time of 10.
    double t1 = 10;
    bool byInner = true;
    bool refuseInputs = false;
    int runs = 0, refuseAtRun = -1;
};

// Every ditch has return period 3, roughness 0.013 and width 2.0. Its slope of 3 is per mille:
// test at 401 expects ditchSection with 0.003.
Segment ditch(double length, double area, double psi, const char *kind = "矩形明沟", double slope = 3)
{
    Segment s;
    s.length = length;
    s.ownArea = area;
    s.returnPeriod = 3;
    s.runoffCoefficient = psi;
    s.material = QString::fromUtf8(kind);
    s.roughness = 0.013;
    s.ditchWidth = 2.0;
    s.slope = slope;
    return s;
}

// A pipe keeps the ditch's area, coefficient and return period but clears roughness and width. A
// slope of 0 means "use the request's default slope".
Segment pipe(double length, double area, double psi, double slope = 0)
{
    Segment s = ditch(length, area, psi);
    s.material = QStringLiteral("铸铁管A");
    s.roughness = s.ditchWidth = 0;
    s.slope = slope;
    return s;
}

} // namespace

class SegmentChainTest : public DrainageFixture {
protected:
    // The default slope is passed as text, so the chain must parse it; "abc" is used below to make
    // that parse fail.
    ChainOutcome run(SegmentList &line, bool recalculation = false, const QString &defaultSlope = QStringLiteral("5"))
    {
        ChainRequest r;
        r.recalculation = recalculation;
        r.defaultSlope = defaultSlope;
        return runSegmentChain(line, r, driver, *pipes);
    }
    FormulaDriver driver;
};

TEST_F(SegmentChainTest, AreasCoefficientsAndTimesAccumulateDownTheLine)
{
    SegmentList line = {ditch(120, 1, 0.9), ditch(80, 1, 0.5), ditch(60, 1, 0.5, "梯形明沟")};
    line[2].sideSlope = 2;
    const ChainOutcome out = run(line);
    ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    EXPECT_DOUBLE_EQ(out.totalLength, 260);
    EXPECT_DOUBLE_EQ(out.totalArea, 3);
    // Weighted coefficients, by hand: (0.9·1 + 0.5·1)/2 = 0.7, then (0.5·1 + 0.7·2)/3 ≈ 0.6333.
    // Transferred area is all the area upstream of the segment.
    const double transferred[] = {0, 1, 2}, weighted[] = {0.9, 0.7, 0.5 / 3 + 0.7 * 2 / 3};
    for (int i = 0; i < 3; ++i) {
        const Segment &s = line[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(s.transferredArea, transferred[i]);
        EXPECT_NEAR(s.averageRunoff, weighted[i], 1e-12);
        // Each concentration time adds the previous segment's flow time L/v/60, which turns metres
        // over metres per second into minutes.
        const double t = i == 0 ? 10
                                : line[size_t(i - 1)].concentrationTime +
                                      line[size_t(i - 1)].length / line[size_t(i - 1)].velocity / 60;
        EXPECT_NEAR(s.concentrationTime, t, 1e-12);
        EXPECT_NEAR(s.intensity, intensityAt(3, t), 1e-9);
        EXPECT_NEAR(s.unitFlow, s.intensity * weighted[i], 1e-9);
        // design flow over all areas so far (1, 2, 3 ha), no correction factor
        EXPECT_NEAR(s.designFlow, weighted[i] * s.intensity * (i + 1), 1e-9);
        EXPECT_NEAR(s.flowTime, s.length / s.velocity / 60, 1e-12);
        EXPECT_GE(s.capacity, s.designFlow);
        EXPECT_TRUE(s.sizePrefix.isEmpty());
    }
    EXPECT_NEAR(line[2].averageRunoff, 0.6333, 0.00005);
    EXPECT_GT(line[2].ditchDepth, 0);
}

TEST_F(SegmentChainTest, DefaultSlopeOnlyWhereTheSlopeIsZero)
{
    SegmentList line = {pipe(100, 0.01, 0.6, 0), pipe(50, 0.01, 0.6, 2.5)};
    line[1].extraFlow = 1;
    ASSERT_TRUE(run(line, false, QStringLiteral("7.5")).error.isEmpty());
    // the segment keeps "default"; the run records the slope it used
    EXPECT_EQ(line[0].slope, 0);
    EXPECT_EQ(line[0].slopeUsed, 7.5);
    EXPECT_EQ(line[1].slope, 2.5);
    // The fall is length × slope‰: 100 × 7.5/1000 = 0.75 and 50 × 2.5/1000 = 0.125.
    EXPECT_DOUBLE_EQ(line[0].fall, 0.75);
    EXPECT_DOUBLE_EQ(line[1].fall, 0.125);
    // The segment's extra flow is added on top of the driver's total flow.
    EXPECT_NEAR(line[1].designFlow, driver.record_.totalFlow.ls + 1, 1e-12);
    EXPECT_EQ(line[0].sizePrefix, "DN");
    // the smallest size that carries the flow: the next smaller one does not
    for (const Segment &s : line) {
        EXPECT_GE(s.capacity, s.designFlow);
        // The fixture's inner diameters for nominal sizes 75, 100 and 150 are 76, 103 and 152.
        EXPECT_EQ(s.innerDiameter, s.nominalSize == 75 ? 76 : s.nominalSize == 100 ? 103 : 152);
    }

    SegmentList unreadable = {pipe(100, 0.5, 0.6, 0)};
    const ChainOutcome out = run(unreadable, false, QStringLiteral("abc"));
    EXPECT_TRUE(out.error.startsWith("出错：")) << out.error.toStdString();
    // Two runs came from the first line. The unreadable slope stops the chain before any driver
    // call, so the count stays at 2 and the intensity stays 0.
    EXPECT_EQ(driver.runs, 2); // nothing computed after the refusal
    EXPECT_EQ(unreadable[0].intensity, 0);
}

TEST_F(SegmentChainTest, StopsNameTheSegmentByItsLabel)
{
    struct Case {
        const char *name;
        SegmentList line;
        bool recalculation;
        const char *message;
    };
    // A roughness of 5000 and a slope of 1e-6 push the needed depth past the 100 m search.
    SegmentList deepDitch = {ditch(50, 1, 0.9), ditch(50, 1, 0.9), ditch(50, 1, 0.9)};
    deepDitch[2].roughness = 5000;
    deepDitch[2].slope = 1e-6;
    deepDitch[2].ditchWidth = 0.1;
    // The third segment's 20 ha makes a flow no listed pipe size can carry.
    SegmentList bigPipe = {pipe(50, 0.01, 0.9, 10), pipe(50, 0.01, 0.9, 10), pipe(50, 20, 0.9, 10)};
    // In recalculation a ditch needs a stored depth; only the third has none.
    SegmentList noDepth = {ditch(50, 1, 0.9), ditch(50, 1, 0.9), ditch(50, 1, 0.9)};
    noDepth[0].ditchDepth = noDepth[1].ditchDepth = 0.2;
    SegmentList firstTooBig = {pipe(50, 100, 0.9, 10)};
    Segment unlisted = pipe(50, 1, 0.9, 10);
    // Recalculation with a size absent from the pipe list is reported like an undersized pipe.
    unlisted.nominalSize = unlisted.innerDiameter = 123;
    const Case cases[] = {
        {"ditch deeper than the search", deepDitch, false, "管段\"3-4\"有效水深大于100m，\r\n请增加沟宽或者更换管材！"},
        {"pipe too small", bigPipe, false, "管段\"3-4\"流量超出了所选管材的管径上限，\r\n请增加坡度或者更换管材！"},
        {"ditch never calculated", noDepth, true, "在管段\"3-4\"发现错误有效水深，请检查或先初算"},
        {"no size chosen", {pipe(50, 1, 0.9, 10)}, true, "管段\"1-2\"没有管径，\r\n请先初算或在修改管段时选择管径！"},
        {"size not in the list",
         {unlisted},
         true,
         "管段\"1-2\"流量超出了所选管材的管径上限，\r\n请增加坡度或者更换管材！"},
        {"first segment", firstTooBig, false, "管段\"1-2\"流量超出了所选管材的管径上限，\r\n请增加坡度或者更换管材！"},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        const ChainOutcome out = run(c.line, c.recalculation);
        // Without node names, a segment is labelled by its position: index 2 is "3-4".
        EXPECT_EQ(out.error.toStdString(), c.message);
        // Only a driver that has already told the user (through told) sets errorShown. These
        // messages are returned for the caller to show.
        EXPECT_FALSE(out.errorShown);
        EXPECT_EQ(out.stoppedAt, int(c.line.size()) - 1);
    }
}

TEST_F(SegmentChainTest, RefusedDriverStopsBeforeAnySegmentUsesAnOldIntensity)
{
    SegmentList line = {ditch(50, 1, 0.9), ditch(50, 1, 0.9), ditch(50, 1, 0.9)};
    // A stale intensity from an earlier run. It must stay untouched, proving the chain stopped
    // instead of running on with it.
    line[2].intensity = 123; // left from an earlier run
    driver.refuseAtRun = 2;
    const ChainOutcome out = run(line);
    EXPECT_EQ(out.stoppedAt, 1);
    EXPECT_TRUE(out.errorShown);
    EXPECT_GT(line[0].velocity, 0);
    // The refused segment gets neither velocity nor intensity, while segment 0 keeps its results.
    EXPECT_EQ(line[1].velocity, 0);
    EXPECT_EQ(line[1].intensity, 0);
    EXPECT_EQ(line[2].intensity, 123);

    driver.runs = 0;
    driver.refuseAtRun = -1;
    // When readInputs fails, no segment is calculated and the chain stops at index 0.
    driver.refuseInputs = true; // an unreadable t1
    SegmentList again = {ditch(50, 1, 0.9)};
    EXPECT_EQ(run(again).stoppedAt, 0);
    EXPECT_EQ(driver.runs, 0);
    EXPECT_EQ(again[0].intensity, 0);
}

TEST_F(SegmentChainTest, RecalculationKeepsSizesAndUsesTheInnerDiameter)
{
    SegmentList line = {pipe(80, 0.3, 0.7, 10), ditch(40, 0.2, 0.8)};
    line[0].nominalSize = 150;
    line[1].ditchDepth = 0.3;
    // byInner decides whether capacity uses the inner diameter (152) or the nominal size (150).
    // Recalculation keeps the chosen size and the ditch depth of 0.3.
    for (bool inner : {true, false}) {
        driver.byInner = inner;
        ASSERT_TRUE(run(line, true).error.isEmpty());
        EXPECT_EQ(line[0].nominalSize, 150);
        EXPECT_EQ(line[0].innerDiameter, inner ? 152 : 150);
        const SectionResult full = circularPipeSection(0.013, 10, 1.0, inner ? 152 : 150);
        // The section's Q is multiplied by 1000 to compare with the capacity in L/s.
        EXPECT_DOUBLE_EQ(line[0].capacity, full.Q * 1000);
        EXPECT_DOUBLE_EQ(line[0].velocity, full.V);
        EXPECT_EQ(line[1].ditchDepth, 0.3);
        EXPECT_DOUBLE_EQ(line[1].capacity, ditchSection(true, 0, 0.003, 0.013, 0.3, 2.0).Q * 1000);
    }
}

TEST_F(SegmentChainTest, AnEmptyLineTouchesNothing)
{
    SegmentList none;
    const ChainOutcome out = run(none);
    // An empty list reports that nothing ran and makes no driver calls.
    EXPECT_FALSE(out.ran);
    EXPECT_EQ(driver.runs, 0);
}

// A result too large to be a number stops the line at its segment: the segment keeps its old
// values, so no table cell, total or saved file ever holds INF or NAN.
TEST_F(SegmentChainTest, NonFiniteResultsStopAtTheirSegment)
{
    struct Case {
        const char *name;
        SegmentList line;
        int stoppedAt;
        const char *message;
    };
    // Each list makes one quantity overflow to infinity: the design flow from 1e308 ha, the
    // running total length from 2 × 1e308 m, the fall from a 1e307 m length at slope 100, and ψ·F
    // from 1e300 × 1e10.
    SegmentList hugeArea = {pipe(50, 0.01, 0.9, 10), pipe(50, 1e308, 0.9, 10)};
    SegmentList longLine = {pipe(1e308, 0.01, 0.9, 0.001), pipe(1e308, 0.01, 0.9, 0.001)};
    SegmentList steepLong = {pipe(1e307, 0.01, 0.9, 100)};
    SegmentList overweighted = {pipe(50, 1, 0.9, 10), pipe(50, 1e10, 1e300, 10)};
    const Case cases[] = {
        {"design flow", hugeArea, 1, "出错：管段\"2-3\"的设计流量超出计算范围，计算中止"},
        {"total length", longLine, 1, "出错：管段\"2-3\"的管(沟)总长度超出计算范围，计算中止"},
        {"fall", steepLong, 0, "出错：管段\"1-2\"的管道坡降超出计算范围，计算中止"},
        {"weighted runoff coefficient", overweighted, 1, "出错：管段\"2-3\"的平均径流系数超出计算范围，计算中止"},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        const ChainOutcome out = run(c.line);
        EXPECT_EQ(out.error.toStdString(), c.message);
        EXPECT_EQ(out.stoppedAt, c.stoppedAt);
        // Totals stop before the overflowing segment is added, so they stay finite too.
        EXPECT_TRUE(std::isfinite(out.totalLength) && std::isfinite(out.totalArea));
        for (const Segment &s : c.line)
            for (double v : {s.transferredArea, s.concentrationTime, s.flowTime, s.intensity, s.averageRunoff,
                             s.unitFlow, s.designFlow, s.ditchDepth, s.velocity, s.capacity, s.fall})
                EXPECT_TRUE(std::isfinite(v));
    }
}

// A rectangular ditch is computed without the side slope it may hold, as the ditch it is.
TEST_F(SegmentChainTest, RectangularDitchIgnoresASideSlope)
{
    // A side slope of 1.5 on a rectangular ditch must give the same depth, capacity and velocity
    // as none, in both initial calculation and recalculation.
    for (bool recalculation : {false, true}) {
        SCOPED_TRACE(recalculation ? "复算" : "初算");
        SegmentList plain = {ditch(60, 1, 0.5)}, sloped = plain;
        plain[0].ditchDepth = sloped[0].ditchDepth = 0.5;
        sloped[0].sideSlope = 1.5;
        ASSERT_TRUE(run(plain, recalculation).error.isEmpty());
        ASSERT_TRUE(run(sloped, recalculation).error.isEmpty());
        EXPECT_EQ(sloped[0].ditchDepth, plain[0].ditchDepth);
        EXPECT_EQ(sloped[0].capacity, plain[0].capacity);
        EXPECT_EQ(sloped[0].velocity, plain[0].velocity);
    }
}

namespace {

Segment joining(Segment s, const char *up, const char *down)
{
    s.upstreamNode = QString::fromUtf8(up);
    s.downstreamNode = QString::fromUtf8(down);
    return s;
}

} // namespace

// The worked tree: branches 1→2→3 and 4→3 join at 3, then 3→5→6; rows out of flow order.
// By hand: 3-5 carries 0.010 + 0.005 + 0.008 = 0.023 ha besides its own 0.006; ψ over 0.029 ha
// is (0.4·0.006 + 0.9·0.010 + 0.5·0.005 + 0.6·0.008) / 0.029 = 0.0187 / 0.029; 5-6 then
// (0.7·0.004 + 0.0187) / 0.033.
TEST_F(SegmentChainTest, JunctionAddsAreasWeightsPsiAndTakesTheLatestArrival)
{
    // Rows are out of flow order: tree[0] is 3→5 and carries the extra flow of 5. The chain must
    // order them by their nodes.
    SegmentList tree{joining(pipe(60, 0.006, 0.4, 10), "3", "5"), joining(pipe(120, 0.010, 0.9, 10), "1", "2"),
                     joining(pipe(30, 0.008, 0.6, 10), "4", "3"), joining(pipe(40, 0.004, 0.7, 10), "5", "6"),
                     joining(pipe(80, 0.005, 0.5, 10), "2", "3")};
    tree[0].extraFlow = 5;
    const ChainOutcome out = run(tree);
    ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    EXPECT_NEAR(out.totalArea, 0.033, 1e-12);
    const Segment &a = tree[1], &b = tree[4], &c = tree[2], &d = tree[0], &e = tree[3];
    EXPECT_DOUBLE_EQ(a.transferredArea, 0);
    EXPECT_DOUBLE_EQ(b.transferredArea, 0.010);
    EXPECT_DOUBLE_EQ(c.transferredArea, 0);
    EXPECT_NEAR(d.transferredArea, 0.023, 1e-12);
    EXPECT_NEAR(e.transferredArea, 0.029, 1e-12);
    // At 2-3: (0.9·0.010 + 0.5·0.005)/0.015 = 0.0115/0.015. At 5-6: 0.0187 + 0.7·0.004 = 0.0215
    // over 0.033 ha.
    EXPECT_NEAR(b.averageRunoff, 0.0115 / 0.015, 1e-12);
    EXPECT_NEAR(d.averageRunoff, 0.0187 / 0.029, 1e-12);
    EXPECT_NEAR(e.averageRunoff, 0.0215 / 0.033, 1e-12);
    // t1 at both branch heads; at the junction the later of the two arrivals
    EXPECT_DOUBLE_EQ(a.concentrationTime, 10);
    EXPECT_DOUBLE_EQ(c.concentrationTime, 10);
    // The two arrivals at node 3: via 2-3 after 1-2, and via 4-3 straight from t1. The junction
    // segment takes the later one.
    const double viaB = b.concentrationTime + b.length / b.velocity / 60, viaC = 10 + c.length / c.velocity / 60;
    EXPECT_NEAR(b.concentrationTime, 10 + a.length / a.velocity / 60, 1e-12);
    EXPECT_GT(viaB, viaC);
    EXPECT_NEAR(d.concentrationTime, viaB, 1e-12);
    EXPECT_NEAR(e.concentrationTime, d.concentrationTime + d.flowTime, 1e-12);
    // Q = ψ·q·F over everything upstream; the junction's own additional flow adds there only
    EXPECT_NEAR(d.designFlow, 0.0187 / 0.029 * intensityAt(3, viaB) * 0.029 + 5, 1e-9);
    // The junction segment's extra flow of 5 is not carried on into 5-6.
    EXPECT_NEAR(e.designFlow, 0.0215 / 0.033 * intensityAt(3, e.concentrationTime) * 0.033, 1e-9);
    for (const Segment &s : tree)
        EXPECT_GE(s.capacity, s.designFlow);
}

TEST_F(SegmentChainTest, DownstreamFlowNotBelowUpstreamOnlyWhenAsked)
{
    // no own area below the head: a longer t gives the second segment less flow
    for (const bool raise : {false, true}) {
        // The second segment has no area of its own. Its longer concentration time lowers q, so
        // its own flow falls below the upstream flow unless flowNotBelowUpstream raises it.
        SegmentList line{pipe(120, 0.01, 0.9, 10), pipe(400, 0, 0.9, 10)};
        ChainRequest r;
        r.defaultSlope = QStringLiteral("5");
        r.flowNotBelowUpstream = raise;
        const ChainOutcome out = runSegmentChain(line, r, driver, *pipes);
        ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
        const double own = 0.9 * intensityAt(3, line[1].concentrationTime) * 0.01;
        ASSERT_LT(own, line[0].designFlow);
        EXPECT_NEAR(line[1].designFlow, raise ? line[0].designFlow : own, 1e-9) << raise;
        EXPECT_GE(line[1].capacity, line[1].designFlow);
    }
}

TEST_F(SegmentChainTest, NoTreeNoCalculation)
{
    // Node 1 has two outflows, so the segments form no tree. The chain refuses before any driver
    // call and leaves every segment as it was.
    SegmentList split{joining(pipe(50, 0.01, 0.9, 10), "1", "2"), joining(pipe(50, 0.01, 0.9, 10), "1", "3")};
    const SegmentList before = split;
    const ChainOutcome out = run(split);
    EXPECT_EQ(out.error, "出错：节点“1”有两个管段流出（管段“1-2”、“1-3”），管网不能分流");
    EXPECT_EQ(driver.runs, 0);
    EXPECT_EQ(split[0].designFlow, before[0].designFlow);
}

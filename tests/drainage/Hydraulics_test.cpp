/*
 * Checks the Manning calculations for circular pipes and ditches, and the stepwise search for the
 * depth at which a ditch carries a flow. It also checks three searches over DrainageFixture's
 * catalogue and custom file: the smallest pipe that carries a flow, a pipe at a listed size, and
 * the least slope for a given size. Tests without a fixture call the section functions directly.
 * Failures are expected as an ok of false with velocity and flow left at 0, never NaN or an
 * exception, even when the database behind a search is closed.
 */
#include "tests/drainage/DrainageFixture.h"

#include "drainage/Hydraulics.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(HydraulicsCircularPipe, FullAndPartFullSections)
{
    // Read from this call: n, slope in permille, fullness, diameter in mm. At 100 mm full, A =
    // π·0.05² = 0.007854 m², P = π·0.1 = 0.31416 m and R = 0.025 m. Then V =
    // (1/0.013)·0.025^(2/3)·√0.010 ≈ 0.658 m/s and Q = A·V ≈ 5.17 L/s.
    const SectionResult full = circularPipeSection(0.013, 10, 1.0, 100);
    ASSERT_TRUE(full.ok);
    EXPECT_NEAR(full.A, 0.007854, 1e-6);
    EXPECT_NEAR(full.P, 0.31416, 1e-5);
    EXPECT_NEAR(full.R, 0.025, 1e-12);
    EXPECT_NEAR(full.V, 0.658, 0.0005);
    EXPECT_NEAR(full.Q * 1000, 5.17, 0.005);

    const double D = 0.3;
    const SectionResult y08 = circularPipeSection(0.013, 3, 0.8, 300);
    ASSERT_TRUE(y08.ok);
    // At y/D = 0.8 the central angle is 2·acos(−0.6) = 4.4286. This gives A/D² = (θ − sin θ)/8 =
    // 0.6736 and P/D = θ/2 = 2.2143, so A ≈ 0.0606 m² for D = 0.3 m.
    EXPECT_NEAR(y08.A / (D * D), 0.6736, 0.00005);
    EXPECT_NEAR(y08.P / D, 2.2143, 0.00005);
    EXPECT_LT(y08.Q, circularPipeSection(0.013, 3, 1.0, 300).Q);

    const SectionResult half = circularPipeSection(0.013, 3, 0.5, 300);
    ASSERT_TRUE(half.ok);
    // Half full must be exactly half the full area, to within 1e-15.
    EXPECT_NEAR(half.A, circularPipeSection(0.013, 3, 1.0, 300).A / 2, 1e-15);
}

TEST(HydraulicsCircularPipe, ArithmeticFaultsAreFlagsWithoutNaN)
{
    const struct {
        double n, slope, fullness, diameter;
    } faults[] = {
        {0, 10, 1.0, 100},   // n = 0
        {0.013, 10, 1.0, 0}, // no section
        {0.013, -5, 1.0, 100}, {0.013, 10, 1.5, 100}, {0.013, 10, 0, 100}, {std::nan(""), 10, 1.0, 100},
    };
    // Every fault row, including a NaN n, must return ok false with V and Q exactly 0 rather than
    // NaN.
    for (const auto &f : faults) {
        const SectionResult s = circularPipeSection(f.n, f.slope, f.fullness, f.diameter);
        EXPECT_FALSE(s.ok) << f.n << " " << f.slope << " " << f.fullness << " " << f.diameter;
        EXPECT_EQ(s.V, 0);
        EXPECT_EQ(s.Q, 0);
    }
    // A zero slope is not a fault: the section is valid but carries nothing.
    const SectionResult flat = circularPipeSection(0.013, 0, 1.0, 100);
    EXPECT_TRUE(flat.ok);
    EXPECT_EQ(flat.Q, 0);
}

TEST(HydraulicsDitch, ClosedDitchCountsItsCover)
{
    // Arguments are open, m, i, n, depth, width. For m = 2, h = 0.1 m and B = 0.4 m: A = (0.4 +
    // 2·0.1)·0.1 = 0.06 m², and each side is 0.1·√(1 + 2²) = √0.05 m long.
    const SectionResult open = ditchSection(true, 2, 0.005, 0.013, 0.1, 0.4);
    const SectionResult closed = ditchSection(false, 2, 0.005, 0.013, 0.1, 0.4);
    ASSERT_TRUE(open.ok && closed.ok);
    EXPECT_NEAR(open.A, 0.06, 1e-15);
    EXPECT_NEAR(open.P, 0.4 + 2 * std::sqrt(0.05), 1e-15);
    // The closed ditch adds the water surface width to the wetted perimeter: B + 2mh = 0.4 + 0.4 =
    // 0.8 m.
    EXPECT_NEAR(closed.P, open.P + 0.4 + 0.4, 1e-15);
    // No bottom width and no side slope leave no section at all. A negative slope is refused as
    // well.
    EXPECT_FALSE(ditchSection(true, 0, 0.005, 0.013, 0, 0).ok);
    EXPECT_FALSE(ditchSection(true, 0, -0.005, 0.013, 0.1, 0.4).ok);
}

TEST(HydraulicsDitch, DepthIsTheFirstMillimetreThatCarriesTheFlow)
{
    const struct {
        bool open;
        double m;
        double depth, velocity, capacity;
    } cases[] = {
        {true, 0, 0.068, 0.75, 20.28},
        {false, 0, 0.086, 0.59, 20.17},
        {true, 2, 0.057, 0.69, 20.08},
        {false, 2, 0.073, 0.50, 20.04},
    };
    for (const auto &c : cases) {
        // Arguments are B 0.4 m, n 0.013, i 0.005 and 20 L/s. Each depth found is a whole
        // millimetre whose capacity just reaches the flow.
        const DitchDepthResult r = solveDitchDepthStepwise(c.open, c.m, 0.005, 0.013, 0.4, 20);
        ASSERT_TRUE(r.ok) << c.open << " m=" << c.m;
        EXPECT_NEAR(r.depth, c.depth, 1e-9) << c.open << " m=" << c.m;
        EXPECT_NEAR(r.velocity, c.velocity, 0.005) << c.open << " m=" << c.m;
        EXPECT_NEAR(r.capacityLs, c.capacity, 0.005) << c.open << " m=" << c.m;
        EXPECT_GE(r.capacityLs, 20);
        // One millimetre less must fall short of 20 L/s. This shows the depth is the first
        // millimetre that carries the flow, not merely one that does.
        const SectionResult below = ditchSection(c.open, c.m, 0.005, 0.013, r.depth - 0.001, 0.4);
        EXPECT_LT(below.Q * 1000, 20) << c.open << " m=" << c.m;
    }
}

TEST(HydraulicsDitch, NoFlowAndUnreachableFlow)
{
    // Zero or negative flow is met at depth 0 with ok true.
    for (double none : {0.0, -3.0}) {
        const DitchDepthResult r = solveDitchDepthStepwise(true, 0, 0.005, 0.013, 0.4, none);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.depth, 0);
        EXPECT_EQ(r.velocity, 0); // later steps divide by it: never left uncomputed
        EXPECT_EQ(r.capacityLs, 0);
    }
    // A level ditch never carries anything: the search gives up after 1000 m.
    const DitchDepthResult flat = solveDitchDepthStepwise(true, 0, 0, 0.013, 0.4, 20);
    EXPECT_FALSE(flat.ok);
    EXPECT_EQ(flat.depth, 0);
    EXPECT_EQ(flat.velocity, 0);
    EXPECT_EQ(flat.capacityLs, 0);
    // A NaN flow also ends with ok false.
    EXPECT_FALSE(solveDitchDepthStepwise(true, 0, 0.005, 0.013, 0.4, std::nan("")).ok);
}

using HydraulicsSearch = DrainageFixture;

TEST_F(HydraulicsSearch, MinDiameterTakesTheFirstSizeThatCarriesTheFlow)
{
    // dn110 (inner 103.6) carries 8.20 L/s at 10 ‰, dn160 (inner 152) 22.79 L/s.
    PipeSizeResult r = findMinDiameter(*pipes, QStringLiteral("PVC管"), true, 0.0081, 1.0, 10);
    // The third argument true computes on the inner diameter. That is why calcDiameter is 103.6
    // while the nominal size stays 110.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.prefix, "dn");
    EXPECT_EQ(r.nominal, 110);
    EXPECT_EQ(r.calcDiameter, 103.6);
    EXPECT_NEAR(r.capacityM3s * 1000, 8.20, 0.005);
    EXPECT_NEAR(r.velocity, 0.973, 0.0005);

    // Same flow at fullness 0.8 needs the next size.
    r = findMinDiameter(*pipes, QStringLiteral("PVC管"), true, 0.0081, 0.8, 10);
    // At 0.8 fullness dn110 falls short of 8.1 L/s, so the next listed size, dn160, is taken.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.nominal, 160);

    // By nominal size, dn110 computes at 110 mm.
    r = findMinDiameter(*pipes, QStringLiteral("PVC管"), false, 0.0081, 1.0, 10);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.nominal, 110);
    // With the third argument false the nominal 110 mm is used, and the larger section raises
    // capacity from 8.20 to 9.62 L/s.
    EXPECT_EQ(r.calcDiameter, 110);
    EXPECT_NEAR(r.capacityM3s * 1000, 9.62, 0.005);
}

TEST_F(HydraulicsSearch, MinDiameterFailureKeepsTheLargestSizeTried)
{
    const PipeSizeResult r = findMinDiameter(*pipes, QStringLiteral("PVC管"), true, 1.0, 1.0, 10);
    // 1 m³/s is beyond every size. The result still reports the last size tried: dn160 at 152 mm,
    // carrying 22.79 L/s at 22.79e-3 / (π·0.076²) ≈ 1.256 m/s.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.prefix, "dn");
    EXPECT_EQ(r.nominal, 160);
    EXPECT_EQ(r.calcDiameter, 152);
    EXPECT_NEAR(r.capacityM3s * 1000, 22.79, 0.005);
    EXPECT_NEAR(r.velocity, 1.256, 0.0005);
}

TEST_F(HydraulicsSearch, BrokenMaterialsFailWithoutThrowing)
{
    // The broken sections are: no roughness, a size that is not a number, and two sizes paired
    // with one inner size. The fourth name exists nowhere.
    WriteCustom({{"无糙率", {{"Diamter", "100|150"}, {"InnerDiamter", "100|150"}, {"Prefix", "DN"}}},
                 {"坏管径", {{"Diamter", "100|abc"}, {"InnerDiamter", "100|150"}, {"CrudeRadio", "0.013"}}},
                 {"缺内径", {{"Diamter", "100|150"}, {"InnerDiamter", "100"}, {"CrudeRadio", "0.013"}}}});
    for (const char *name : {"无糙率", "坏管径", "缺内径", "不存在"}) {
        PipeSizeResult r;
        // Each broken or unknown name must give ok false without an exception escaping.
        EXPECT_NO_THROW(r = findMinDiameter(*pipes, QString::fromUtf8(name), false, 0.5, 1.0, 10)) << name;
        EXPECT_FALSE(r.ok) << name;
    }
    // a section with bad data is no material at all, so nothing of it is used
    EXPECT_TRUE(findMinDiameter(*pipes, QStringLiteral("无糙率"), false, 0.5, 1.0, 10).prefix.isEmpty());

    db.close(); // lookup faults are flags too
    EXPECT_FALSE(findMinDiameter(*pipes, QStringLiteral("PVC管"), true, 0.001, 1.0, 10).ok);
    EXPECT_FALSE(pipeAtDiameter(*pipes, QStringLiteral("PVC管"), true, 110, 1.0, 10).ok);
    EXPECT_FALSE(findSlopeForDiameter(*pipes, QStringLiteral("PVC管"), true, 110, 0.001, 1.0).ok);
}

TEST_F(HydraulicsSearch, PipeAtDiameterNeedsAListedSize)
{
    // 110 is matched against the listed nominal sizes and computed at the inner 103.6 mm, giving
    // the same 8.20 L/s as the size search.
    PipeSizeResult r = pipeAtDiameter(*pipes, QStringLiteral("PVC管"), true, 110, 1.0, 10);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.prefix, "dn");
    EXPECT_EQ(r.calcDiameter, 103.6);
    EXPECT_NEAR(r.capacityM3s * 1000, 8.20, 0.005);

    // 100 is not a listed size, so ok is false and capacity stays 0.
    r = pipeAtDiameter(*pipes, QStringLiteral("PVC管"), true, 100, 1.0, 10);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.capacityM3s, 0);
}

TEST_F(HydraulicsSearch, SlopeSearchStopsAtTheVelocityLimitOfThePipeClass)
{
    // Plastic dn50 (inner 46) cannot carry 10 L/s below 5 m/s: it gives up at the first slope
    // whose velocity passes the limit (781 ‰), though the capacity is still short.
    PipeSizeResult r = findSlopeForDiameter(*pipes, QStringLiteral("PVC管"), true, 50, 0.010, 1.0);
    EXPECT_FALSE(r.ok);
    // At 781 ‰ the 46 mm bore with n 0.009 gives 5.660·√0.781 ≈ 5.002 m/s, just past 5. At 780 ‰
    // it gives about 4.999 m/s.
    EXPECT_EQ(r.slope, 781);
    EXPECT_GT(r.velocity, 5.0);
    EXPECT_LT(r.capacityM3s, 0.010);

    // Steel may run faster: 45 L/s in D100 needs 647 ‰ at about 5.73 m/s.
    const QString steel = QStringLiteral("钢管\"甲\"");
    r = findSlopeForDiameter(*pipes, steel, true, 100, 0.045, 1.0);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.slope, 647);
    EXPECT_EQ(r.prefix, "D");
    // With n 0.012 and R 0.025 m at 0.647: V = 83.3·0.0855·0.804 ≈ 5.73 m/s. Times the 0.007854 m²
    // area, that just passes 0.045 m³/s.
    EXPECT_NEAR(r.velocity, 5.731, 0.0005);
    EXPECT_GE(r.capacityM3s, 0.045);
    EXPECT_FALSE(findSlopeForDiameter(*pipes, steel, true, 100, 0.2, 1.0).ok); // beyond 10 m/s

    // Small flows start at 2 ‰.
    r = findSlopeForDiameter(*pipes, QStringLiteral("PVC管"), true, 160, 0.001, 1.0);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.slope, 2);
}

TEST_F(HydraulicsSearch, CustomSectionChangesSizingButNotTheSlopeSearch)
{
    // The custom PVC管 section lists only 200 mm with an inner 190.2 mm and the prefix De.
    WriteCustom({{"PVC管",
                  {{"Diamter", "200"},
                   {"InnerDiamter", "190.2"},
                   {"Prefix", "De"},
                   {"CrudeRadio", "0.009"},
                   {"PipeType", "塑料管"}}}});
    const PipeSizeResult sized = findMinDiameter(*pipes, QStringLiteral("PVC管"), true, 0.001, 1.0, 10);
    ASSERT_TRUE(sized.ok);
    // The size search reads the custom section, so its prefix and its single size come back.
    EXPECT_EQ(sized.prefix, "De");
    EXPECT_EQ(sized.nominal, 200);
    EXPECT_EQ(sized.calcDiameter, 190.2);

    // The slope search reads the catalogue row; a size it does not list falls back to the last.
    const PipeSizeResult slope = findSlopeForDiameter(*pipes, QStringLiteral("PVC管"), true, 200, 0.001, 1.0);
    ASSERT_TRUE(slope.ok);
    // The dn prefix in place of De shows the custom section was not read here.
    EXPECT_EQ(slope.prefix, "dn");
    EXPECT_EQ(slope.nominal, 160);
    EXPECT_EQ(slope.calcDiameter, 152);
}

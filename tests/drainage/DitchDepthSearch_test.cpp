// The bisection must give exactly what the millimetre step search defines.
#include "drainage/Hydraulics.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(DitchDepthBisection, SameDepthVelocityAndCapacityAsTheStepSearch)
{
    const struct {
        bool open;
        double m, i, n, B, flowLs;
    } cases[] = {
        {true, 0, 0.005, 0.013, 0.4, 20},  // the worked case: 0.068 m
        {false, 0, 0.005, 0.013, 0.4, 20}, // closed: 0.086 m
        {true, 2, 0.005, 0.013, 0.4, 20},  // trapezoid: 0.057 m
        {false, 1.5, 0.003, 0.015, 0.8, 616.6},
        {true, 0, 0.005, 0.013, 0.4, 50000}, // deep: thousands of steps
        {true, 0.5, 0.0001, 0.025, 2.0, 12345.678},
        {false, 3, 0.02, 0.011, 0.3, 0.001},  // first millimetre already carries it
        {true, 0, 0.005, 0.013, 0, 5},        // no bottom width
        {true, 1, 0.001, 0.013, 0.6, 250000}, // a very large flow
        {true, 0, 0.005, 0.013, 0.4, 0},      // no flow: depth 0 at once
        {true, 0, 0.005, 0.013, 0.4, -3},
        {true, 0, 0, 0.013, 0.4, 20},         // level: never carries, fails
        {true, 0, 0.005, 0, 0.4, 20},         // n = 0: every evaluation faults
        {false, 1.5, 1e-9, 5000, 0.1, 562.2}, // would need more than 1000 m
        {true, 0, 0.005, 0.013, 0.4, std::nan("")},
        {true, -1, 0.005, 0.013, 0.4, 20}, // outside the grown-with-depth case: the step search
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.open << " m=" << c.m << " i=" << c.i << " n=" << c.n << " B=" << c.B
                                        << " Q=" << c.flowLs);
        const DitchDepthResult step = solveDitchDepthStepwise(c.open, c.m, c.i, c.n, c.B, c.flowLs);
        const DitchDepthResult fast = solveDitchDepth(c.open, c.m, c.i, c.n, c.B, c.flowLs);
        EXPECT_EQ(fast.ok, step.ok);
        EXPECT_EQ(fast.depth, step.depth);
        EXPECT_EQ(fast.velocity, step.velocity);
        EXPECT_EQ(fast.capacityLs, step.capacityLs);
    }
}

TEST(DitchDepthBisection, CapacityGrowsWithDepthForEveryKind)
{
    for (bool open : {true, false})
        for (double m : {0.0, 0.5, 2.0})
            for (double B : {0.0, 0.4, 3.0}) {
                if (m == 0 && B == 0)
                    continue; // no section at all: it carries nothing at any depth
                double last = -1;
                for (double h = 0.001; h < 50; h *= 1.7) {
                    const SectionResult s = ditchSection(open, m, 0.003, 0.013, h, B);
                    ASSERT_TRUE(s.ok);
                    EXPECT_GT(s.Q, last) << open << " m=" << m << " B=" << B << " h=" << h;
                    last = s.Q;
                }
            }
}

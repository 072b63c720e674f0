/*
 * Checks that fillIntensityUnits and fillFlowUnits take the first nonzero field as the value given
 * and recompute the other two from it, overwriting whatever they held. All-zero input stays zero.
 */
#include "common/Units.h"

#include <gtest/gtest.h>

TEST(UnitConversion, FirstNonZeroUnitIsTheSource)
{
    // Worked figures: 100 L/(s·hm²) gives 0.6 mm/min and 36 mm/h, so 1 mm/min is 10000/60
    // L/(s·hm²) and also 60 mm/h.
    const struct {
        double in[3], out[3];
    } intensity[] = {
        {{100, 0, 0}, {100, 0.6, 36}}, {{0, 1, 0}, {10000.0 / 60, 1, 60}}, {{0, 0, 60}, {10000.0 / 60, 1, 60}},
        {{100, 5, 7}, {100, 0.6, 36}}, // stale values of the other units are overwritten
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto &c : intensity) {
        Intensity q{c.in[0], c.in[1], c.in[2]};
        fillIntensityUnits(q);
        const double v[3] = {q.lsha, q.mmMin, q.mmH};
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(v[i], c.out[i]) << "intensity from " << c.in[0] << "," << c.in[1] << "," << c.in[2];
    }

    // Flow: L/s, then m³/h, then m³/s (not the order of the arguments).
    const struct {
        // {0, 5, 36}: m³/h is looked at before m³/s, so 36 wins over 5, giving 10 L/s and 0.01
        // m³/s.
        double in[3], out[3]; // L/s, m³/s, m³/h
    } flow[] = {
        {{1, 0, 0}, {1, 0.001, 3.6}}, {{0, 0, 3.6}, {1, 0.001, 3.6}}, {{0, 0.001, 0}, {1, 0.001, 3.6}},
        {{0, 5, 36}, {10, 0.01, 36}}, {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto &c : flow) {
        Flow f{c.in[0], c.in[1], c.in[2]};
        fillFlowUnits(f);
        const double v[3] = {f.ls, f.m3s, f.m3h};
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(v[i], c.out[i]) << "flow from " << c.in[0] << "," << c.in[1] << "," << c.in[2];
    }
}

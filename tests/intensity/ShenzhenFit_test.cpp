// Fitting the intensity tables 深圳 2024 publishes for its four zones (P = 1…100 a, the usual
// durations 5…180 min, q in L/(s·hm²) to three decimals), measured against the published
// formulas on the same table. The catalogue keeps the zones' single-P formulas, from which the
// published tables reproduce to 0.001 %; the published values sampled in the catalogue's notes
// are checked against the rebuilt table first, so the table stands for the published one.
#include "intensity/FormulaFit.h"

#include <gtest/gtest.h>
#include <array>
#include <cmath>

namespace {

const QList<double> kPeriods{1, 2, 3, 5, 10, 20, 30, 50, 100};
const QList<double> kDurations{5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180};
constexpr double kToMmPerMinute = 60.0 / 10000;

struct Single {
    double a, b, n; // q = a/(t + b)^n
};

// c0 + c1·ln(P − shift), as the interval formulas give A, b and n
struct IntervalPart {
    double c0, c1, shift;
    double at(double p) const { return c0 + c1 * std::log(p - shift); }
};

// q = 167A/(t + b)^n with A, b, n of P
struct Interval {
    IntervalPart a, b, n;
    double q(double p, double t) const { return 167 * a.at(p) / std::pow(t + b.at(p), n.at(p)); }
};

struct Zone {
    const char *name;
    std::array<Single, 9> single; // for kPeriods
    Interval low, high;           // 1 ≤ P < 10, 10 ≤ P ≤ 100

    double published(double p, double t) const { return p < 10 ? low.q(p, t) : high.q(p, t); }
};

const Zone kZones[] = {
    {"深圳西部流域",
     {{{12140.566, 33.494, 1.016},
       {10533.525, 30.983, 0.926},
       {9728.251, 30.189, 0.879},
       {8777.687, 29.351, 0.821},
       {6110.53, 25.026, 0.720},
       {5013.674, 21.838, 0.657},
       {4574.13, 20.309, 0.625},
       {4088.828, 18.532, 0.587},
       {3487.962, 16.257, 0.537}}},
     {{67.931, -10.040, 0.378}, {31.178, -1.281, 0.836}, {0.986, -0.106, 0.247}},
     {{42.130, -4.684, 6.737}, {30.239, -3.067, 4.527}, {0.848, -0.068, 3.422}}},
    {"深圳中部流域",
     {{{3785.222, 16.306, 0.794},
       {4728.605, 18.446, 0.770},
       {5062.939, 19.650, 0.757},
       {5422.49, 21.140, 0.741},
       {5226.599, 21.591, 0.703},
       {4760.335, 20.613, 0.662},
       {4573.629, 20.200, 0.643},
       {4367.217, 19.736, 0.621},
       {4111.874, 19.158, 0.594}}},
     {{27.622, 3.362, 0.771}, {16.655, 2.828, 0.116}, {0.786, -0.029, 0.247}},
     {{33.652, -1.991, 6.737}, {22.609, -0.760, 6.185}, {0.762, -0.037, 5.080}}},
    {"深圳东部流域",
     {{{3246.647, 16.631, 0.717},
       {2531.052, 12.325, 0.622},
       {2277.546, 10.799, 0.581},
       {2004.835, 9.157, 0.534},
       {1995.149, 8.513, 0.500},
       {2096.685, 8.829, 0.485},
       {2155.803, 8.939, 0.478},
       {2230.285, 9.057, 0.472},
       {2331.153, 9.200, 0.463}}},
     {{15.682, -2.550, 0.771}, {12.853, -2.563, 0.771}, {0.650, -0.078, 0.574}},
     {{9.953, 0.870, 0.107}, {8.372, 0.183, 7.842}, {0.513, -0.011, 6.737}}},
    {"深汕特别合作区",
     {{{2799.421, 13.475, 0.718},
       {2630.083, 12.223, 0.653},
       {2537.064, 11.704, 0.620},
       {2423.337, 11.126, 0.580},
       {2599.188, 11.424, 0.561},
       {3120.729, 12.940, 0.572},
       {3407.635, 13.466, 0.576},
       {3759.003, 14.030, 0.580},
       {4225.768, 14.716, 0.586}}},
     {{16.508, -1.270, 0.182}, {12.513, -0.942, 0.640}, {0.691, -0.072, 0.312}},
     {{7.280, 3.929, 1.764}, {10.749, 0.877, 7.842}, {0.554, 0.007, 7.290}}},
};

// the zone's table as published: each single-P formula's q to three decimals
IntensityGrid publishedTable(const Zone &zone)
{
    IntensityGrid grid;
    grid.returnPeriods = kPeriods;
    grid.durations = kDurations;
    for (double t : kDurations) {
        std::vector<double> row;
        for (const Single &s : zone.single)
            row.push_back(std::round(s.a / std::pow(t + s.b, s.n) * 1000) / 1000);
        grid.values.push_back(row);
    }
    return grid;
}

} // namespace

TEST(ShenzhenFit, TheRebuiltTablesHoldThePublishedValues)
{
    const struct {
        int zone;
        double p, t, q;
    } published[] = {
        {0, 1, 15, 235.277},    {0, 1, 45, 144.240},  {0, 1, 90, 91.018},   {0, 2, 15, 304.095},  {0, 2, 90, 124.157},
        {1, 2, 15, 316.948},    {1, 2, 90, 128.120},  {1, 3, 10, 389.117},  {1, 3, 120, 120.395}, {1, 5, 30, 293.770},
        {1, 10, 10, 461.345},   {1, 10, 30, 326.798}, {2, 50, 10, 554.849}, {2, 50, 90, 254.861}, {2, 100, 30, 426.461},
        {2, 100, 120, 245.503}, {3, 1, 10, 290.384},  {3, 1, 30, 186.557},  {3, 2, 10, 347.142},  {3, 2, 60, 160.788},
    };
    for (const auto &v : published) {
        const IntensityGrid grid = publishedTable(kZones[v.zone]);
        const double q = grid.values[size_t(kDurations.indexOf(v.t))][size_t(kPeriods.indexOf(v.p))];
        EXPECT_NEAR(q, v.q, v.q * 1e-5) << kZones[v.zone].name << " P=" << v.p << " t=" << v.t;
    }
}

TEST(ShenzhenFit, SinglePeriodFitsStayWithinThePublishedFormulasFiguresOnTheSameTable)
{
    for (const Zone &zone : kZones) {
        const IntensityGrid grid = publishedTable(zone);
        // per return period: least squares can only do as well as the published A/(t + b)^n or better
        const FitResult single = fitIntensityGrid(grid, kToMmPerMinute, true);
        ASSERT_EQ(single.perPeriod.size(), 9u) << zone.name << single.problem.toStdString();
        const FitAccuracy publishedSingle = accuracyOf(grid, kToMmPerMinute, [&](int i, int j) {
            const Single &s = zone.single[size_t(j)];
            return s.a / std::pow(grid.durations[i] + s.b, s.n);
        });
        EXPECT_LE(single.accuracy.meanAbsoluteRms, publishedSingle.meanAbsoluteRms + 1e-9) << zone.name;
        EXPECT_LE(single.accuracy.meanRelativeRms, publishedSingle.meanRelativeRms + 1e-7) << zone.name;

        // One A1(1 + C·lgP)/(t + b)^n over the whole table converges too, but cannot come near the
        // published interval formulas (0.04–0.08 mm/min, 2.7–5.7 % against about 0.0014 mm/min,
        // 0.08 %): these zones' n falls with P (西部 1.016 → 0.537), which one n cannot follow.
        const FitResult general = fitIntensityGrid(grid, kToMmPerMinute, false);
        EXPECT_TRUE(general.general) << zone.name << general.problem.toStdString();
    }
}

// The Chicago hyetograph against the method's own instantaneous intensities, its shape rules and
// its CSV and SWMM texts.
#include "intensity/DesignStorm.h"
#include "common/CalcError.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <cmath>

namespace {

struct StandardFormula {
    double a, b, n; // i = a / (t + b)^n, mm/min
    double mean(double t) const { return a / std::pow(t + b, n); }
    // the instantaneous intensity t_side minutes from the peak, on a side holding `share` of the storm
    double instantaneous(double tSide, double share) const
    {
        const double x = tSide / share;
        return a * ((1 - n) * x + b) / std::pow(x + b, n + 1);
    }
};

// The mean over [from, to] of the published before/after-peak intensities, by Simpson's rule.
double simpsonMean(const StandardFormula &f, double peak, double r, double from, double to)
{
    const auto at = [&](double t) {
        return t < peak ? f.instantaneous(peak - t, r) : f.instantaneous(t - peak, 1 - r);
    };
    const int n = 2000;
    const double h = (to - from) / n;
    double sum = at(from) + at(to);
    for (int k = 1; k < n; ++k)
        sum += (k % 2 ? 4 : 2) * at(from + k * h);
    return sum * h / 3 / (to - from);
}

} // namespace

TEST(DesignStorm, StepsAverageThePublishedIntensitiesAndHoldTheFormulaDepth)
{
    // Suzhou's published K.C parameters at P = 5 (A = A1(1 + C lg P)), a Beijing-like and a b = 0 shape
    const StandardFormula formulas[] = {
        {17.969 * (1 + 1.24 * std::log10(5.0)), 18.415, 0.785}, {10.0, 8.0, 0.711}, {6.0, 0.0, 0.6}};
    const StormShape shapes[] = {{120, 5, 0.4}, {180, 1, 0.43}, {60, 10, 0.355}, {1440, 60, 0.77}, {30, 5, 0.5}};
    for (const StandardFormula &f : formulas)
        for (const StormShape &shape : shapes) {
            const Hyetograph h = chicagoHyetograph(shape, [&f](double t) { return f.mean(t); });
            const std::string label = std::to_string(f.a) + " T=" + std::to_string(shape.duration) +
                                      " step=" + std::to_string(shape.step) + " r=" + std::to_string(shape.peakRatio);
            ASSERT_EQ(int(h.steps.size()), shape.duration / shape.step) << label;
            const double formulaDepth = f.mean(shape.duration) * shape.duration;
            EXPECT_NEAR(h.formulaDepth, formulaDepth, 1e-12 * formulaDepth) << label;
            EXPECT_NEAR(h.totalDepth(), formulaDepth, 1e-9 * formulaDepth) << label;
            const double peak = shape.peakRatio * shape.duration;
            // the wettest step holds the peak, or is its neighbour when the peak lies near a step's end
            const StormStep &top = h.steps[size_t(h.peakStep())];
            EXPECT_TRUE(top.start - shape.step < peak && peak < top.end + shape.step) << label << " peak " << top.start;
            double sum = 0;
            for (const StormStep &s : h.steps) {
                sum += s.depth;
                EXPECT_NEAR(s.cumulative, sum, 1e-9 * formulaDepth) << label;
                // the steps away from the peak, where Simpson's rule is exact enough
                if (s.end < peak - 1 || s.start > peak + 1) {
                    const double expected = simpsonMean(f, peak, shape.peakRatio, s.start, s.end);
                    EXPECT_NEAR(s.mmPerMinute(), expected, 1e-6 * expected) << label << " step " << s.start;
                }
            }
        }
}

TEST(DesignStorm, RefusesShapesAndFormulasThatGiveNoStorm)
{
    const struct {
        StormShape shape;
        const char *problem;
    } shapes[] = {
        {{120, 5, 0.4}, ""},
        {{120, 7, 0.4}, "时段 7 分钟不能整除降雨历时 120 分钟"},
        {{120, 0, 0.4}, "时段应为 1 至 120 分钟（降雨历时）的整数"},
        {{60, 90, 0.4}, "时段应为 1 至 60 分钟（降雨历时）的整数"},
        {{0, 5, 0.4}, "降雨历时应为 1 至 10080 分钟的整数"},
        {{120, 5, 0}, "雨峰位置系数 r 应大于 0 且小于 1，而不是 0"},
        {{120, 5, 1}, "雨峰位置系数 r 应大于 0 且小于 1，而不是 1"},
        {{120, 5, -0.2}, "雨峰位置系数 r 应大于 0 且小于 1，而不是 -0.2"},
        {{120, 5, std::nan("")}, "雨峰位置系数 r 应大于 0 且小于 1，而不是 NAN"},
    };
    for (const auto &c : shapes) {
        EXPECT_EQ(stormShapeProblem(c.shape), QString::fromUtf8(c.problem)) << c.problem;
        if (*c.problem) {
            EXPECT_THROW(chicagoHyetograph(c.shape, [](double) { return 1.0; }), CalcError) << c.problem;
        }
    }

    // a formula that turns negative for short windows: named by the duration, nothing built
    try {
        chicagoHyetograph({120, 5, 0.4}, [](double t) { return t < 8 ? -1.0 : 2.0; });
        ADD_FAILURE() << "no error";
    } catch (const CalcError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("公式在降雨历时 t="))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("强度为 -1"))) << e.message().toStdString();
    }
    // a depth that falls with the duration would give a step of negative rain
    EXPECT_THROW(chicagoHyetograph({120, 5, 0.4}, [](double t) { return 100 / (t * t); }), CalcError);
}

TEST(DesignStorm, TableAndSwmmTexts)
{
    const Hyetograph h = chicagoHyetograph({15, 5, 0.4}, [](double t) { return 10 / std::pow(t + 8, 0.7); });
    const QStringList csv = hyetographTable(h, QLatin1Char(','), QStringLiteral("\r\n")).split(QStringLiteral("\r\n"));
    ASSERT_EQ(csv.size(), 5); // header, three steps, the empty rest after the last line end
    EXPECT_EQ(csv[0], "开始(min),结束(min),强度(mm/min),强度(mm/h),时段雨量(mm),累计雨量(mm)");
    const QStringList first = csv[1].split(QLatin1Char(','));
    ASSERT_EQ(first.size(), 6);
    EXPECT_EQ(first[0], "0");
    EXPECT_EQ(first[1], "5");
    EXPECT_EQ(first[3].toDouble(), std::round(h.steps[0].mmPerHour() * 1000) / 1000);
    EXPECT_EQ(csv[3].section(QLatin1Char(','), 5), QString::number(h.totalDepth(), 'f', 3));

    const QStringList swmm =
        swmmRainfall(h, QStringLiteral("RG1"), QStringLiteral("STORM")).split(QStringLiteral("\r\n"));
    EXPECT_EQ(swmm.value(0), "[RAINGAGES]");
    EXPECT_EQ(swmm.value(2), "RG1 INTENSITY 0:05 1.0 TIMESERIES STORM");
    EXPECT_EQ(swmm.value(4), "[TIMESERIES]");
    EXPECT_EQ(swmm.value(6), QStringLiteral("STORM 0:00 %1").arg(QString::number(h.steps[0].mmPerHour(), 'f', 3)));
    EXPECT_EQ(swmm.value(8), QStringLiteral("STORM 0:10 %1").arg(QString::number(h.steps[2].mmPerHour(), 'f', 3)));
    EXPECT_EQ(swmm.value(9), "STORM 0:15 0");

    const Hyetograph day = chicagoHyetograph({1440, 60, 0.5}, [](double t) { return 10 / std::pow(t + 8, 0.7); });
    const QString text = swmmRainfall(day, QStringLiteral("RG1"), QStringLiteral("S"));
    EXPECT_TRUE(text.contains(QStringLiteral("RG1 INTENSITY 1:00 1.0 TIMESERIES S")));
    EXPECT_TRUE(text.contains(QStringLiteral("S 23:00 ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("S 24:00 0\r\n")));
}

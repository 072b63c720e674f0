// 管道排水能力重现期 of segments over catalogue cities: the bisection against the formula
// inverted by hand, and the classes a study reports.
#include "detail/CapacityPeriod.h"
#include "presenter/IntensityCurves.h"
#include "tests/presenter/PresenterFixture.h"

#include <cmath>

namespace {

using CapacityOverTheCatalogue = DeliveredCatalogueTest;

Segment computed(double t, double psi, double area, double extra, double capacity)
{
    Segment s;
    s.length = 50;
    s.concentrationTime = t;
    s.averageRunoff = psi;
    s.ownArea = area / 2;
    s.transferredArea = area / 2;
    s.extraFlow = extra;
    s.capacity = capacity;
    return s;
}

} // namespace

TEST_F(CapacityOverTheCatalogue, BisectionMatchesTheFormulaInvertedByHand)
{
    // Every formula here is linear in lg P for fixed t: q = α + β·lg P, so P* = 10^((q* − α)/β)
    // with q* = (capacity − extra)/(ψ·F), α and β from the chosen formula at P = 1 and 10.
    const struct {
        const char *province, *city;
        double t, psi, area, extra, capacity;
    } cases[] = {
        {"北京", "北京", 10, 0.7, 1.2, 0, 400},
        {"北京", "北京", 25, 0.55, 4, 20, 900},
        {"广东", "广州中心城区", 12, 0.8, 2, 0, 700},
        {"重庆", "沙坪坝", 15, 0.65, 3, 0, 1200}, // formulas by P range: the one P* falls in is inverted
    };
    for (const auto &c : cases) {
        const std::string label =
            std::string(c.city) + " t=" + std::to_string(c.t) + " Q=" + std::to_string(c.capacity);
        ASSERT_TRUE(selectCity(presenter, QString::fromUtf8(c.province), QString::fromUtf8(c.city))) << label;
        const IntensityAt intensity = [this](double p, double t) -> std::optional<double> {
            const IntensityTable table = intensityTable(presenter, {p}, {t});
            return table.cells[0][0] ? std::optional(table.cells[0][0]->lsha) : std::nullopt;
        };
        const Segment s = computed(c.t, c.psi, c.area, c.extra, c.capacity);
        const CapacityPeriod found = capacityReturnPeriod(s, intensity);
        ASSERT_EQ(found.kind, CapacityPeriod::Kind::Found) << label;
        ASSERT_TRUE(intensity(found.years, c.t)) << label;
        const FormulaRecord formula = *presenter.currentFormula(); // the rule's choice at P*
        const double alpha = evaluateFormula(formula, 1, c.t);
        const double beta = evaluateFormula(formula, 10, c.t) - alpha;
        const double wanted = (c.capacity - c.extra) / (c.psi * c.area);
        const double byHand = std::pow(10, (wanted - alpha) / beta);
        EXPECT_NEAR(found.years, byHand, 0.005 * byHand) << label << " formula " << formula.title.toStdString();
        // linear in lg P indeed: the midpoint of the decade agrees
        EXPECT_NEAR(evaluateFormula(formula, std::sqrt(10.0), c.t), alpha + beta / 2, 1e-6 * alpha) << label;
    }
    EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CapacityOverTheCatalogue, OutsideTheSearchAndTheClasses)
{
    ASSERT_TRUE(selectCity(presenter, QStringLiteral("北京"), QStringLiteral("北京")));
    const IntensityAt intensity = [this](double p, double t) -> std::optional<double> {
        const IntensityTable table = intensityTable(presenter, {p}, {t});
        return table.cells[0][0] ? std::optional(table.cells[0][0]->lsha) : std::nullopt;
    };
    const double q2 = *intensity(2, 10), q7 = *intensity(7, 10), q20 = *intensity(20, 10);
    // a pipe that fails every storm, one that holds every storm, then 2, 7 and 20 a; one without capacity
    SegmentList line = {computed(10, 0.7, 1, 0, 1),         computed(10, 0.7, 1, 0, 1e6),
                        computed(10, 0.7, 1, 0, 0.7 * q2),  computed(10, 0.7, 1, 0, 0.7 * q7),
                        computed(10, 0.7, 1, 0, 0.7 * q20), computed(10, 0.7, 1, 0, 0)};
    line[1].length = 30;
    const std::vector<CapacityPeriod> periods = capacityReturnPeriods(line, intensity);
    ASSERT_EQ(periods.size(), line.size());
    const char *texts[] = {"< 0.1", "> 1 000", "2.00", "7.00", "20.00", ""};
    for (size_t i = 0; i < line.size(); ++i)
        EXPECT_EQ(capacityPeriodText(periods[i]), texts[i]) << i;
    const std::vector<CapacityClass> classes = capacityClasses(line, periods);
    ASSERT_EQ(classes.size(), 5u);
    const struct {
        const char *label;
        int count;
        double length;
    } expected[] = {{"< 1 a", 1, 50}, {"1–3 a", 1, 50}, {"3–5 a", 0, 0}, {"5–10 a", 1, 50}, {"≥ 10 a", 2, 80}};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(classes[k].label, QString::fromUtf8(expected[k].label));
        EXPECT_EQ(classes[k].count, expected[k].count) << k;
        EXPECT_DOUBLE_EQ(classes[k].length, expected[k].length) << k;
    }
    const QStringList lines = capacityClassLines(classes, line, periods);
    EXPECT_EQ(lines.value(4), "排水能力重现期 ≥ 10 a：2 段，共 80.0 m（占 28.6%）");
    EXPECT_EQ(lines.value(5), "无法确定排水能力重现期的管段：6-7");
}

// Exported models run in the real engine under the sheet's own design storm: every conduit should
// peak near the flow the rational method designed it for.
#include "detail/SegmentChain.h"
#include "detail/SwmmExport.h"
#include "detail/SwmmReport.h"

#include "common/Units.h"
#include "drainage/PipeCatalogue.h"
#include "tests/swmm_engine.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Inlet time in minutes (the unit of the storm's time axis) and the return period, shared by the
// driver, the generated segments and the storm so that sizing and simulation use one rainfall
// formula.
constexpr double kT1 = 10, kP = 3;

// q = 2001(1 + 0.811 lg P)/(t + 8)^0.711 L/s·ha
double intensityAt(double p, double t) { return 2001 * (1 + 0.811 * std::log10(p)) / std::pow(t + 8, 0.711); }
// One L/s·ha is 60 L/min over 10000 m², which is 0.006 mm/min, hence the division by 166.67; at P
// = 3 and t = 10 the formula gives about 355.5 L/s·ha, or 2.13 mm/min.
double mmPerMinute(double lsha) { return lsha / (10000.0 / 60); }

// Sizes segments with the formula alone: readInputs fixes the inlet time and sizing by inner
// diameter, and calculate takes the chain's inputs through setInputs, then derives intensity and
// flow into one record that each call overwrites.
class FormulaDriver : public SegmentDriver {
public:
    bool readInputs() override
    {
        record_.inletTime = kT1;
        record_.byInnerDiameter = true;
        return true;
    }
    bool calculate(const std::function<void(CalculationRecord &)> &setInputs, bool &) override
    {
        // Must run first, since it supplies the return period, duration, runoff coefficient and
        // area that the next steps read.
        setInputs(record_);
        record_.intensity.lsha = intensityAt(record_.returnPeriod, record_.duration);
        record_.totalFlow = Flow{};
        // The division by 10000 takes the area in m²: ψ 0.6, q 355.5 L/s·ha and 5000 m² give 0.6 ×
        // 355.5 × 0.5 ≈ 106.7 L/s.
        record_.totalFlow.ls = record_.runoffCoefficient * record_.intensity.lsha * record_.area / 10000;
        fillFlowUnits(record_.totalFlow);
        return true;
    }
    const CalculationRecord &record() const override { return record_; }
    CalculationRecord record_;
};

// A tree of `count` segments grown from the outfall: each new segment drains into the upstream
// node of one already there, so branches join anywhere; about one in six is a ditch.
SegmentList generatedTree(int count, unsigned seed)
{
    // Seeded, so each (count, seed) pair rebuilds the same tree on every run and the seed in a
    // failure message is enough to reproduce it.
    std::mt19937 random(seed);
    auto uniform = [&random](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    SegmentList tree;
    std::vector<double> groundOf = {10.0}; // node k's ground; node 0 is the outfall
    for (int k = 0; k < count; ++k) {
        Segment s;
        // The first segment drains into the outfall; segment k picks 1 + random % k, an existing
        // upstream node in 1..k and never 0, so only one segment reaches the outfall. For k = 3
        // that is node 1, 2 or 3.
        const int down = k == 0 ? 0 : 1 + int(random() % unsigned(k));
        const int up = k + 1;
        s.downstreamNode = QString::number(down);
        s.upstreamNode = QString::number(up);
        s.length = uniform(25, 80);
        s.ownArea = uniform(0.05, 0.6);
        s.returnPeriod = kP;
        s.runoffCoefficient = uniform(0.45, 0.9);
        // Ground climbs by 0.001 to 0.004 of the length above the downstream node (50 m at 0.002
        // adds 0.1 m); the value lands at index up because groundOf held k + 1 entries.
        groundOf.push_back(groundOf[size_t(down)] + s.length * uniform(0.001, 0.004));
        s.upstreamGround = groundOf[size_t(up)];
        s.downstreamGround = groundOf[size_t(down)];
        if (random() % 6 == 0) {
            s.material = random() % 2 ? QStringLiteral("矩形明沟") : QStringLiteral("梯形明沟");
            s.roughness = 0.015;
            s.ditchWidth = uniform(0.5, 1.5);
            s.sideSlope = s.material == QStringLiteral("梯形明沟") ? 1 : 0;
            s.slope = uniform(1, 3);
        } else {
            s.material = QStringLiteral("钢筋混凝土管");
            s.slope = uniform(2, 6);
        }
        tree.push_back(s);
    }
    return tree;
}

class SwmmAgreement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.open(makeTestCatalogue(dir, catalogueSchemaSql() +
                                           QStringLiteral("INSERT INTO pipe VALUES('钢筋混凝土管','混凝土管',"
                                                          "'300|400|500|600|700|800|900|1000|1100|1200|1350|1500|"
                                                          "1650|1800|2000|2200|2400|2600|2800|3000',"
                                                          "'300|400|500|600|700|800|900|1000|1100|1200|1350|1500|"
                                                          "1650|1800|2000|2200|2400|2600|2800|3000','d',0.013);")),
                catalogueKey());
        pipes = std::make_unique<PipeCatalogue>(db, dir.filePath(QStringLiteral("自定义管道.ini")));
    }

    // Sizes the tree (初算), exports it under the Chicago storm of its own formula, runs it and
    // returns each segment's peak over its design flow.
    std::vector<double> peakRatios(SegmentList &tree)
    {
        FormulaDriver driver;
        ChainRequest chain;
        chain.defaultSlope = QStringLiteral("3");
        // Sizes the tree in place: the design flows and times read below come back in tree.
        const ChainOutcome outcome = runSegmentChain(tree, chain, driver, *pipes);
        EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
        const SegmentNetwork &network = outcome.network;
        const Segment &last = tree[size_t(network.order.back())];
        // as the check proposes it: twice the outfall's time, never below two hours
        const int duration = std::max(120, int(std::ceil(2 * (last.concentrationTime + last.flowTime))));
        SwmmModelRequest request;
        request.title = QStringLiteral("generated tree");
        request.storm = chicagoHyetograph({duration, 1, 0.4}, [](double t) { return mmPerMinute(intensityAt(kP, t)); });
        request.inletTime = kT1;
        // In mm/h: 2.13 mm/min × 60 ≈ 128 mm/h at P = 3 and t = 10.
        request.inletIntensity = mmPerMinute(intensityAt(kP, kT1)) * 60;
        request.pipeRoughness = [this](const QString &material) { return pipes->readMaterial(material).roughness; };
        const SwmmModel model = swmmModel(tree, network, computeProfile(tree, network, {}), request);
        EXPECT_TRUE(model.problem.isEmpty()) << model.problem.toStdString();
        const SwmmReport report = readSwmmReport(runTestSwmm(model.text.toUtf8()));
        EXPECT_TRUE(report.valid()) << report.engineError.toStdString() << report.problem.toStdString();
        EXPECT_LT(std::abs(report.routingContinuityError), 1.0);
        std::vector<double> ratios;
        // Bounded by both sizes so a short link list cannot be indexed past; the test then asserts
        // that the sizes match.
        for (size_t i = 0; i < tree.size() && i < model.linkIds.size(); ++i) {
            const SwmmLinkResult *link = report.link(model.linkIds[i]);
            EXPECT_TRUE(link) << model.linkIds[i].toStdString();
            // A missing conduit gives ratio 0, which also fails the ±25 % check under its own
            // label.
            ratios.push_back(link ? link->maxFlow / tree[i].designFlow : 0);
        }
        return ratios;
    }

    // Declared before db and pipes, so it is destroyed after them.
    QTemporaryDir dir;
    FormulaDatabase db;
    std::unique_ptr<PipeCatalogue> pipes;
};

} // namespace

TEST_F(SwmmAgreement, GeneratedTreesPeakNearTheirDesignFlows)
{
    SKIP_WITHOUT_SWMM_ENGINE();
    int within15 = 0, total = 0;
    for (const auto &[count, seed] :
         {std::pair{5, 1u}, {8, 2u}, {12, 3u}, {20, 4u}, {35, 5u}, {60, 6u}, {100, 7u}, {200, 8u}}) {
        SegmentList tree = generatedTree(count, seed);
        const std::vector<double> ratios = peakRatios(tree);
        ASSERT_EQ(ratios.size(), tree.size());
        for (size_t i = 0; i < ratios.size(); ++i) {
            ++total;
            within15 += std::abs(ratios[i] - 1) <= 0.15 ? 1 : 0;
            EXPECT_LE(std::abs(ratios[i] - 1), 0.25)
                << count << " segments, seed " << seed << ": " << segmentLabel(tree[i], int(i)).toStdString() << " "
                << tree[i].material.toStdString() << " peaks at " << ratios[i] << " × its design flow "
                << tree[i].designFlow << " L/s";
        }
    }
    // Overall at least 95 % must be within 15 %: of the 440 conduits in the eight trees, at least
    // 418.
    EXPECT_GE(within15, 0.95 * total) << within15 << " of " << total << " conduits within ±15 %";
}

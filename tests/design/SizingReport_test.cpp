/*
 * Tests the roof and outdoor sizing path. A RoofCase is filled the way the intensity step would
 * leave it. sizeRoofAndEstimate then writes sizes into the pipe, ditch, riser and rule runs, and
 * appendSizingReport appends the report after an existing formula block, measuring columns with a
 * fixed-width function. Each test checks both the report text and the fields left in the runs, so
 * a change to rounding, layout or size choice shows up here. The fixture provides the pipe
 * catalogue and a database that tests may close or overwrite with custom material lists.
 */
#include "tests/drainage/DrainageFixture.h"

#include "common/CalcError.h"
#include "design/SizingReport.h"
#include "drainage/RoofSizing.h"

#include <gtest/gtest.h>

namespace {

// 8 px a character: a padded item fills 19 characters (152 px, the first width >= 145).
int eightPx(const QString &s) { return int(s.size()) * 8; }

// A sizing request with the runs it writes into, as a calculation record holds them.
struct RoofCase : SizingRequest {
    // The tests read every sizing result back from these members after sizeInto, so the runs have
    // to live in the case itself.
    PipeRun mainPipe, suspendedPipe;
    DitchRun ditch;
    RiserRun riser;
    RoofSizeRule roofRule;
};

// Sets the kind before building the runs and sizes before reporting, because the report prints
// values that the sizing step has just written. The report is appended to, never cleared, so a
// reused string keeps its earlier text.
void sizeInto(RoofCase &d, SizingKind kind, const PipeCatalogue &pipes, QString &report)
{
    d.kind = kind;
    const SizingTargets runs{d.mainPipe, d.suspendedPipe, d.ditch, d.riser, d.roofRule};
    sizeRoofAndEstimate(d, pipes, runs);
    appendSizingReport(d, runs, report, eightPx);
}

// Seeds a marker so the check below proves that the report starts directly after the existing text
// with its own heading and CRLF line ends.
QString sizeOf(RoofCase &d, SizingKind kind, const PipeCatalogue &pipes)
{
    QString report = QStringLiteral("<formula block>");
    sizeInto(d, kind, pipes, report);
    EXPECT_TRUE(report.startsWith(QStringLiteral("<formula block>其中：\r\n")));
    return report;
}

// Inputs and flows as the intensity step leaves them, with q = 300 L/s·ha and k = 1.
RoofCase inputs(const QString &material, double area, double pipesCount, double slope, double psi = 0.9)
{
    // Worked case with area 400 and psi 0.9: the total flow is 0.9×300×400/10000 = 10.8 L/s. With
    // one pipe the flow per pipe is 10.8 L/s, or 0.0108 m³/s.
    RoofCase d;
    d.returnPeriod = 2;
    d.duration = 5;
    d.flowFactor = 1;
    d.area = area;
    d.runoffCoefficient = psi;
    d.pipeCount = pipesCount;
    d.material = material;
    d.byInnerDiameter = true;
    d.mainPipe.slope = slope;
    d.suspendedPipe.slope = slope;
    d.intensity.lsha = 300;
    // These are the same conversions used later: 300×0.006 = 1.8 mm/min and 300×0.36 = 108 mm/h.
    d.intensity.mmMin = 1.8;
    d.intensity.mmH = 108;
    // k is 1 here, so it is left out of the product without changing the result.
    d.totalFlow.ls = psi * 300 * area / 10000;
    d.flowPerPipe.ls = d.totalFlow.ls / pipesCount;
    d.flowPerPipe.m3s = d.flowPerPipe.ls / 1000;
    return d;
}

} // namespace

TEST(PadToWidth, AppendsBlanksUntilTheWidthIsReached)
{
    // "abc" is 24 px wide. Sixteen blanks bring it to 19 characters, 152 px. A 20-character string
    // is already 160 px, so it comes back unchanged.
    EXPECT_EQ(padToWidth(QStringLiteral("abc"), 145, eightPx), QStringLiteral("abc") + QString(16, ' '));
    const QString wide(20, 'x');
    EXPECT_EQ(padToWidth(wide, 145, eightPx), wide);
    EXPECT_EQ(padToWidth(QString(), 0, eightPx), QString());
    // A width function that never grows cannot hang the report.
    EXPECT_EQ(padToWidth(QStringLiteral("a"), 10, [](const QString &) { return 0; }).size(), 11);

    // Leading blanks, the equals sign and ASCII count 6 px each and CJK characters 12 px each: 12
    // + 48 + 18 + 30 = 108 px.
    EXPECT_EQ(approxTextWidth(QStringLiteral("  最小管径 = dn110")), 2 * 6 + 4 * 12 + 3 * 6 + 5 * 6);
    // 145 − 108 = 37 px. Six blanks give only 36 px, so seven are added, reaching 150 px.
    EXPECT_EQ(padToWidth(QStringLiteral("  最小管径 = dn110"), 145, approxTextWidth),
              QStringLiteral("  最小管径 = dn110       "));
}

using RoofSizingTest = DrainageFixture;

TEST_F(RoofSizingTest, SingleHopperReport)
{
    RoofCase d = inputs(QStringLiteral("PVC管"), 400, 1, 10); // 10.8 L/s
    const QString report = sizeOf(d, SizingKind::RoofSingle, *pipes);
    // "  最小管径 = dn110" is 14 characters, 112 px, so five blanks pad it to the 19-character column
    // before the capacity item.
    EXPECT_EQ(report, QStringLiteral("<formula block>"
                                     "其中：\r\n"
                                     "        重现期 P = 2年          降雨历时 t = 5分钟\r\n"
                                     "        汇水面积 F = 400 m²     综合径流系数 ψ = 0.9\r\n"
                                     "        流量校正系数 k = 1        管道数量 n = 1\r\n"
                                     "        管道材质 = PVC管\r\n"
                                     "        排出管坡度 = 10‰\r\n"
                                     "        按内径计算 = 是\r\n"
                                     "\r\n"
                                     "[流量计算]\r\n"
                                     "      暴雨强度 q = 300 L/(s·hm²) = 1.80 mm/min = 108 mm/h\r\n"
                                     "      总雨水流量 Q = k·ψ·q·F/10000\r\n"
                                     "      = 1×0.9×300×400/10000 = 10.8 L/s\r\n"
                                     "      单根管道流量 = Q/n = 10.8/1 = 10.8 L/s\r\n"
                                     "\r\n"
                                     "[立管计算]\r\n"
                                     "  最小管径 = dn110     排水能力 = 12.8 L/s\r\n"
                                     "\r\n"
                                     "[排出管计算(充满度1.0)]\r\n"
                                     "  最小管径 = dn160     排水能力 = 22.79 L/s   流速 = 1.26 m/s\r\n"
                                     "\r\n"));
    EXPECT_EQ(d.riser.size, "dn110");
    EXPECT_EQ(d.riser.capacityLs, 12.8);
    EXPECT_TRUE(d.mainPipe.sized);
    EXPECT_EQ(d.mainPipe.nominalSize, 160);
    // 152 is used instead of the nominal 160 because byInnerDiameter is set. Check: 22.79 L/s over
    // π×0.076² gives 1.26 m/s, as reported.
    EXPECT_EQ(d.mainPipe.calcDiameter, 152);
    EXPECT_EQ(d.mainPipe.sizePrefix, "dn");
    EXPECT_NEAR(d.mainPipe.capacity.ls, 22.79, 0.005);
    // The m³/h figure is the L/s figure times 3.6.
    EXPECT_NEAR(d.mainPipe.capacity.m3h, d.mainPipe.capacity.ls * 3.6, 1e-9);
}

TEST_F(RoofSizingTest, SingleHopperRiserOverflowStillSizesTheDischargePipe)
{
    // At 40‰ the discharge pipe carries √(40/10) = 2 times its 10‰ capacity: 2 × 22.79 = 45.58
    // L/s.
    RoofCase d = inputs(QStringLiteral("PVC管"), 1600, 1, 40); // 43.2 L/s, beyond dn160's 35.5
    // A stale riser size is planted so the test can show that an overflowing riser clears it
    // rather than keeping it.
    d.riser.size = QStringLiteral("dn75");
    const QString report = sizeOf(d, SizingKind::RoofSingle, *pipes);
    EXPECT_TRUE(d.riser.size.isEmpty());
    EXPECT_EQ(d.riser.capacityLs, 0);
    EXPECT_TRUE(
        report.contains(QStringLiteral("[立管计算]\r\n"
                                       "  × 雨水流量超出立管最大管径排水能力！！\r\n"
                                       "  × 请增加管道数量或减少汇水面积\r\n\r\n"
                                       "[排出管计算(充满度1.0)]\r\n"
                                       "  最小管径 = dn160     排水能力 = 45.58 L/s   流速 = 2.51 m/s\r\n\r\n")));
}

// 0.9×300×600/10000 = 16.2 L/s over two pipes. At 0.8 fullness dn110 falls just short, so the
// suspended pipe moves up to dn160.
TEST_F(RoofSizingTest, MultiHopperSizesTheSuspendedPipeAtFullness08)
{
    // 8.1 L/s a pipe: dn110 carries it full (8.20) but not at 0.8 (8.01).
    RoofCase d = inputs(QStringLiteral("PVC管"), 600, 2, 10);
    const QString report = sizeOf(d, SizingKind::RoofMulti, *pipes);
    // Only the multi-hopper kind adds a suspended-pipe slope column beside the discharge slope.
    EXPECT_TRUE(report.contains(QStringLiteral("        排出管坡度 = 10‰         悬吊管坡度 = 10‰\r\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("      单根管道流量 = Q/n = 16.2/2 = 8.1 L/s\r\n\r\n"
                                               "[悬吊管计算(充满度0.8)]\r\n"
                                               "  最小管径 = dn160     排水能力 = 22.28 L/s   流速 = 1.43 m/s\r\n\r\n"
                                               "[立管计算]\r\n")))
        << report.toStdString();
    EXPECT_TRUE(d.suspendedPipe.sized);
    EXPECT_EQ(d.suspendedPipe.nominalSize, 160);
    EXPECT_EQ(d.suspendedPipe.calcDiameter, 152);
    EXPECT_EQ(d.mainPipe.nominalSize, 160); // never smaller than the suspended pipe, see SizesNeverShrinkDownstream

    // Too much for any size: one "!" for the suspended pipe, two for the discharge pipe.
    d = inputs(QStringLiteral("PVC管"), 40000, 1, 10);
    const QString over = sizeOf(d, SizingKind::RoofMulti, *pipes);
    EXPECT_FALSE(d.suspendedPipe.sized);
    EXPECT_FALSE(d.mainPipe.sized);
    EXPECT_TRUE(over.contains(QStringLiteral("[悬吊管计算(充满度0.8)]\r\n"
                                             "  × 雨水流量超出该管材最大管径排水能力！\r\n"
                                             "  × 请增加管道数量或减少汇水面积\r\n\r\n")));
    // The report must end with the discharge failure, so nothing follows a failed last section.
    EXPECT_TRUE(over.endsWith(QStringLiteral("[排出管计算(充满度1.0)]\r\n"
                                             "  × 雨水流量超出该管材最大管径排水能力！！\r\n"
                                             "  × 请增加管道数量或减少汇水面积\r\n\r\n")));
}

TEST_F(RoofSizingTest, EstimatePipeRoundsIntensityAndSkipsTheRiser)
{
    // An estimate with byInnerDiameter off: the calculation diameter becomes the nominal 150, not
    // an inner diameter.
    RoofCase d = inputs(QStringLiteral("铸铁管A"), 400, 1, 5);
    d.byInnerDiameter = false;
    d.intensity.lsha = 123.456;
    // 123.456×0.006 = 0.740736 mm/min and ×0.36 = 44.44416 mm/h, which the report prints as
    // 44.4442. The flow 0.9×123.456×400/10000 = 4.444416 L/s prints as 4.44.
    d.intensity.mmMin = 123.456 * 0.006;
    d.intensity.mmH = 123.456 * 0.36;
    d.totalFlow.ls = 0.9 * 123.456 * 400 / 10000;
    d.flowPerPipe.ls = d.totalFlow.ls;
    d.flowPerPipe.m3s = d.flowPerPipe.ls / 1000;
    // An estimate has no riser section, so this marker must survive sizing unchanged.
    d.riser.size = QStringLiteral("untouched");
    const QString report = sizeOf(d, SizingKind::OutdoorEstimate, *pipes);
    EXPECT_TRUE(
        report.contains(QStringLiteral("        管道材质 = 铸铁管A         管道数量 n = 1\r\n"
                                       "        管道坡度 = 5‰\r\n"
                                       "        按内径计算 = 否\r\n\r\n[流量计算]\r\n"
                                       "      暴雨强度 q = 123.456 L/(s·hm²) = 0.740736 mm/min = 44.4442 mm/h\r\n"
                                       "      总雨水流量 Q = ψ·q·F/10000\r\n"
                                       "      = 0.9×123.456×400/10000 = 4.44 L/s\r\n")))
        << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("流量校正系数"))) << report.toStdString();
    EXPECT_TRUE(
        report.endsWith(QStringLiteral("4.44 L/s\r\n\r\n"
                                       "[管道计算(充满度1.0)]\r\n"
                                       "  最小管径 = DN150     排水能力 = 10.77 L/s   流速 = 0.61 m/s\r\n\r\n")))
        << report.toStdString();
    EXPECT_EQ(d.riser.size, "untouched");
    EXPECT_EQ(d.mainPipe.calcDiameter, 150);
}

TEST_F(RoofSizingTest, EstimateDitchOfEachKind)
{
    const struct {
        const char *kind;
        double m;
        const char *block, *title, *result;
    } cases[] = {
        {"矩形明沟", 0, "        沟渠粗糙系数 = 0.013\r\n", "[明沟计算]",
         "    明沟水深 = 0.068 m     排水能力 = 20.28 L/s\r\n    流速 = 0.75 m/s\r\n\r\n"},
        {"矩形暗沟", 0, "        沟渠粗糙系数 = 0.013\r\n", "[暗沟计算(充满度1.0)]",
         "    暗沟深度 = 0.086 m     排水能力 = 20.17 L/s\r\n    流速 = 0.59 m/s\r\n\r\n"},
        {"梯形明沟", 2, "        沟渠粗糙系数 = 0.013      边坡系数 m = 2\r\n", "[明沟计算]",
         "    明沟水深 = 0.057 m     排水能力 = 20.08 L/s\r\n    流速 = 0.69 m/s\r\n\r\n"},
        {"梯形暗沟", 2, "        沟渠粗糙系数 = 0.013      边坡系数 m = 2\r\n", "[暗沟计算(充满度1.0)]",
         "    暗沟深度 = 0.073 m     排水能力 = 20.04 L/s\r\n    流速 = 0.5 m/s\r\n\r\n"},
    };
    for (const auto &c : cases) {
        // psi 1.0 gives 300×2000/10000 = 60 L/s, so each of the three ditches takes 20 L/s.
        RoofCase d = inputs(QString::fromUtf8(c.kind), 2000, 3, 5, 1.0); // 60 L/s over three ditches
        d.ditch.width = 0.4;
        d.ditch.roughness = 0.013;
        d.ditch.sideSlope = c.m;
        const QString report = sizeOf(d, SizingKind::OutdoorEstimate, *pipes);
        const QString head = QStringLiteral("<formula block>其中：\r\n"
                                            "        重现期 P = 2年          降雨历时 t = 5分钟\r\n"
                                            "        汇水面积 F = 2000 m²    综合径流系数 ψ = 1\r\n"
                                            "        沟渠类型 = %1%2沟渠数量 n = 3\r\n"
                                            "        沟渠坡度 = 5‰           沟渠底宽 = 0.4 m\r\n")
                                 .arg(QString::fromUtf8(c.kind), QString(9, QLatin1Char(' ')));
        EXPECT_TRUE(report.startsWith(head + QString::fromUtf8(c.block) + QStringLiteral("\r\n[流量计算]\r\n")))
            << report.toStdString();
        EXPECT_TRUE(report.endsWith(QStringLiteral("      单条沟渠流量 = Q/n = 60/3 = 20 L/s\r\n\r\n") +
                                    QString::fromUtf8(c.title) + QStringLiteral("\r\n") + QString::fromUtf8(c.result)))
            << report.toStdString();
        EXPECT_FALSE(report.contains(QStringLiteral("[立管计算]")));
        EXPECT_TRUE(d.mainPipe.sized);
        EXPECT_GE(d.ditch.capacity.ls, 20);
        // The m³/s capacity times 1000 must equal the L/s capacity.
        EXPECT_NEAR(d.ditch.capacity.m3s * 1000, d.ditch.capacity.ls, 1e-9);
        EXPECT_GT(d.ditch.velocity, 0);
    }
}

TEST_F(RoofSizingTest, FailedDitchSearchOverridesAnEarlierPipeResult)
{
    RoofCase d = inputs(QStringLiteral("PVC管"), 400, 1, 10);
    // A successful pipe estimate runs first, so the run starts out holding a sized result.
    sizeOf(d, SizingKind::OutdoorEstimate, *pipes);
    ASSERT_TRUE(d.mainPipe.sized);

    d.material = QStringLiteral("矩形明沟");
    // The ditch takes its slope from mainPipe; inputs() sets only the pipe slopes.
    d.mainPipe.slope = 0; // a level ditch carries nothing at any depth
    d.ditch.width = 0.4;
    d.ditch.roughness = 0.013;
    const QString report = sizeOf(d, SizingKind::OutdoorEstimate, *pipes);
    EXPECT_FALSE(d.mainPipe.sized);
    EXPECT_EQ(d.ditch.depth, 0);
    EXPECT_TRUE(report.endsWith(QStringLiteral("[明沟计算]\r\n"
                                               "  × 雨水流量超出该管材最大管径排水能力！！\r\n"
                                               "  × 请增加管道数量或减少汇水面积\r\n\r\n")));
}

TEST_F(RoofSizingTest, MaterialTextIsInsertedVerbatim)
{
    // A material name containing percent sequences must reach the report as typed, not be expanded
    // as a format.
    WriteCustom({{"管%g%s", {{"Diamter", "200"}, {"InnerDiamter", "200"}, {"Prefix", "d"}, {"CrudeRadio", "0.013"}}}});
    RoofCase d = inputs(QStringLiteral("管%g%s"), 400, 1, 10);
    const QString report = sizeOf(d, SizingKind::OutdoorEstimate, *pipes);
    EXPECT_TRUE(report.contains(QStringLiteral("        管道材质 = 管%g%s        管道数量 n = 1\r\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("  最小管径 = d200")));
}

TEST_F(RoofSizingTest, RiserDatabaseFaultPropagatesWhileSearchesFlag)
{
    // With the database closed, the single-hopper riser lookup raises CalcError. The estimate path
    // instead records a failed search.
    db.close();
    RoofCase d = inputs(QStringLiteral("PVC管"), 400, 1, 10);
    QString report;
    EXPECT_THROW(sizeInto(d, SizingKind::RoofSingle, *pipes, report), CalcError);

    d = inputs(QStringLiteral("PVC管"), 400, 1, 10);
    // The report string is reused from the failed call; only its ending is checked.
    EXPECT_NO_THROW(sizeInto(d, SizingKind::OutdoorEstimate, *pipes, report));
    EXPECT_FALSE(d.mainPipe.sized);
    EXPECT_TRUE(report.endsWith(QStringLiteral("  × 请增加管道数量或减少汇水面积\r\n\r\n")));
}

TEST(RoofSizeKey, SteelComparesInnerDiametersOtherClassesNominalSizes)
{
    const struct {
        const char *pipeClass, *size, *inner;
        double key;
    } cases[] = {
        {"钢管", "108×4", "", 100},                                   // a riser row: outer × wall
        {"钢管", "159×4.5", "", 150},    {"钢管", "108", "100", 100}, // a material row: its inner diameter
        {"钢管", "100", "106.3", 106.3}, // welded steel: nominal 100, inner larger than D108×4's
        {"塑料管", "110", "103.6", 110}, {"铸铁管", "100", "103", 100},
    };
    // For steel, a riser row "108×4" keys as 108 − 2×4 = 100 and "159×4.5" as 150. A row with an
    // inner diameter keys by that value. Plastic and cast iron key by the nominal size even when
    // an inner diameter is given.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(
            roofSizeKey(QString::fromUtf8(c.pipeClass), QString::fromUtf8(c.size), QString::fromUtf8(c.inner)), c.key)
            << c.pipeClass << " " << c.size;
}

TEST_F(RoofSizingTest, SizesNeverShrinkDownstream)
{
    struct Expect {
        UpstreamFit riser, outlet;
        const char *riserSize, *riserByFlow;
        double outletSize;
        const char *outletByFlow;
    };
    const struct {
        const char *name, *material;
        SizingKind kind;
        // Flows per pipe: 600 m² at 0.9 over 2 pipes gives 8.1 L/s; 450 m² at 1.0 gives 13.5 L/s;
        // 30 m² gives 0.9 L/s; 200 m² gives 6 L/s.
        double area, count, slope, psi;
        Expect want;
    } cases[] = {
        // 8.1 L/s a pipe: dn160 suspended, dn90 riser and dn110 outlet by flow alone
        {"multi, both raised",
         "PVC管",
         SizingKind::RoofMulti,
         600,
         2,
         10,
         0.9,
         {UpstreamFit::Raised, UpstreamFit::Raised, "dn160", "dn90", 160, "dn110"}},
        // 13.5 L/s: the riser table's next size is dn160, the steep outlet needs dn110
        {"single, outlet raised",
         "PVC管",
         SizingKind::RoofSingle,
         450,
         1,
         40,
         1.0,
         {UpstreamFit::AsSized, UpstreamFit::Raised, "dn160", "", 160, "dn110"}},
        {"single, nothing to raise",
         "PVC管",
         SizingKind::RoofSingle,
         400,
         1,
         10,
         0.9,
         {UpstreamFit::AsSized, UpstreamFit::AsSized, "dn110", "", 160, ""}},
        // D100 (inner 100) after D108×4 (inner 100): equal, though the texts differ
        {"steel, equal by inner diameter",
         "钢管\"甲\"",
         SizingKind::RoofMulti,
         30,
         1,
         10,
         1.0,
         {UpstreamFit::AsSized, UpstreamFit::AsSized, "D108×4", "", 100, ""}},
        // 6 L/s: suspended D150, and no steel riser of inner 150 in the table
        {"steel, no riser as large",
         "钢管\"甲\"",
         SizingKind::RoofMulti,
         200,
         1,
         10,
         1.0,
         {UpstreamFit::NoneLargeEnough, UpstreamFit::AsSized, "D108×4", "", 150, ""}},
    };
    for (const auto &c : cases) {
        RoofCase d = inputs(QString::fromUtf8(c.material), c.area, c.count, c.slope, c.psi);
        // The stale Raised value proves that every run resets the rule before deciding it again.
        d.roofRule.riser = UpstreamFit::Raised; // left over from an earlier sizing
        sizeOf(d, c.kind, *pipes);
        EXPECT_EQ(d.roofRule.riser, c.want.riser) << c.name;
        EXPECT_EQ(d.roofRule.outlet, c.want.outlet) << c.name;
        EXPECT_EQ(d.riser.size, QString::fromUtf8(c.want.riserSize)) << c.name;
        EXPECT_EQ(d.roofRule.riserByFlow, QString::fromUtf8(c.want.riserByFlow)) << c.name;
        EXPECT_TRUE(d.mainPipe.sized) << c.name;
        EXPECT_EQ(d.mainPipe.nominalSize, c.want.outletSize) << c.name;
        EXPECT_EQ(d.roofRule.outletByFlow, QString::fromUtf8(c.want.outletByFlow)) << c.name;
        // the size taken carries the flow, with its own capacity and velocity
        EXPECT_GE(d.mainPipe.capacity.ls, d.flowPerPipe.ls) << c.name;
        // A raised riser still has to report a capacity that covers the flow, not the capacity of
        // the smaller size chosen by flow.
        EXPECT_GE(d.riser.capacityLs, d.flowPerPipe.ls) << c.name;
    }
}

TEST_F(RoofSizingTest, ReportSaysWhichSizeWasTakenAndWhy)
{
    RoofCase d = inputs(QStringLiteral("PVC管"), 600, 2, 10);
    const QString report = sizeOf(d, SizingKind::RoofMulti, *pipes);
    // When a size is raised, the line says 管径 rather than 最小管径 and is followed by a note giving
    // the size chosen by flow alone.
    EXPECT_TRUE(report.contains(
        QStringLiteral("[立管计算]\r\n"
                       "  管径 = dn160       排水能力 = 35.5 L/s\r\n"
                       "  按悬吊管管径取（按流量为dn90；立管管径不应小于悬吊管管径，GB 50015）\r\n\r\n"
                       "[排出管计算(充满度1.0)]\r\n"
                       "  管径 = dn160       排水能力 = 22.79 L/s   流速 = 1.26 m/s\r\n"
                       "  按立管管径取（按流量为dn110；排出管管径不应小于立管管径，GB 50015）\r\n\r\n")))
        << report.toStdString();

    // 6 L/s needs a D150 suspended pipe. The steel riser table stops at D108×4, so the riser keeps
    // that size and adds a × line.
    d = inputs(QStringLiteral("钢管\"甲\""), 200, 1, 10, 1.0);
    EXPECT_TRUE(sizeOf(d, SizingKind::RoofMulti, *pipes)
                    .contains(QStringLiteral(
                        "  最小管径 = D108×4    排水能力 = 9.4 L/s\r\n"
                        "  × 立管规格中没有不小于悬吊管D150的管径（立管管径不应小于悬吊管管径，GB 50015）\r\n")));

    // a custom list that stops below the riser: the outlet keeps its own size and says so
    WriteCustom({{"PVC管",
                  {{"Diamter", "50|75|110"},
                   {"InnerDiamter", "46|70.4|103.6"},
                   {"Prefix", "dn"},
                   {"CrudeRadio", "0.009"},
                   {"PipeType", "塑料管"}}}});
    // The custom list ends at dn110. It cannot match the dn160 riser that 13.5 L/s needs, so the
    // outlet keeps dn110 and the rule records NoneLargeEnough.
    d = inputs(QStringLiteral("PVC管"), 450, 1, 40, 1.0);
    const QString none = sizeOf(d, SizingKind::RoofSingle, *pipes);
    EXPECT_EQ(d.roofRule.outlet, UpstreamFit::NoneLargeEnough);
    EXPECT_EQ(d.mainPipe.nominalSize, 110);
    EXPECT_TRUE(none.contains(
        QStringLiteral("  × 该管材没有不小于立管dn160的管径（排出管管径不应小于立管管径，GB 50015）\r\n")))
        << none.toStdString();
}

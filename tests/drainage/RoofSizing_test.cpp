/*
 * Exercises CalcRoofAndEstimate. It appends an input summary, a flow calculation and one sizing
 * section per pipe or ditch to a report that already holds a formula block, and it writes the
 * chosen sizes, capacities and success flags back into TAllData. Inputs fills the data as if the
 * intensity step had run, and Size runs the calculation with a fixed 8 px per character, so column
 * padding comes out predictable. The three modes differ in which sections appear: riser, suspended
 * pipe, discharge pipe, general pipe or ditch. A closed database makes the riser lookup throw,
 * while the sizing searches report failure in the text instead.
 */
#include "tests/drainage/DrainageFixture.h"

#include "app/CalcError.h"
#include "drainage/RoofSizing.h"

#include <gtest/gtest.h>

namespace {

// 8 px a character: a padded item fills 19 characters (152 px, the first width >= 145).
int EightPx(const QString &s) { return int(s.size()) * 8; }

// The report starts with a placeholder block, and the calculator must append after it instead of
// replacing it. The data argument is changed in place.
QString Size(TAllData &d, CalcMode mode, const TPipeCatalogue &pipes)
{
    QString report = QStringLiteral("<formula block>");
    CalcRoofAndEstimate(d, mode, pipes, report, EightPx);
    EXPECT_TRUE(report.startsWith(QStringLiteral("<formula block>其中：\r\n")));
    return report;
}

// Inputs and flows as the intensity step leaves them, with q = 300 L/s·ha and k = 1.
TAllData Inputs(const QString &material, double area, double pipesCount, double slope, double psi = 0.9)
{
    TAllData d;
    // Only the fields the report prints or the sizing reads are set; everything else keeps its
    // default.
    d.A_重现期 = 2;
    d.A_降雨历时 = 5;
    d.A_流量校正系数 = 1;
    d.A_汇水面积 = area;
    d.A_综合径流系数 = psi;
    d.A_管道数量 = pipesCount;
    d.A_管道材质 = material;
    d.A_按内径计算 = true;
    d.A_横管坡度 = slope;
    d.A_悬吊管坡度 = slope;
    d.A_暴雨强度_LSha = 300;
    // 300 L/s·ha equals 108 mm/h: 300 L/s over 10 000 m² is 0.03 mm/s, and 0.03 × 3600 = 108.
    d.A_暴雨强度_MmH = 108;
    // Takes k = 1, so Q = ψ·q·F/10000. For example, 0.9·300·400/10000 = 10.8 L/s, which is then
    // divided evenly among the pipes.
    d.A_总雨水流量_ls = psi * 300 * area / 10000;
    d.A_雨水流量_ls = d.A_总雨水流量_ls / pipesCount;
    d.A_雨水流量_m3s = d.A_雨水流量_ls / 1000;
    return d;
}

} // namespace

TEST(PadToWidth, AppendsBlanksUntilTheWidthIsReached)
{
    // "abc" is 24 px, and 16 blanks bring it to 19 characters (152 px), the first length at or
    // above 145.
    EXPECT_EQ(PadToWidth(QStringLiteral("abc"), 145, EightPx), QStringLiteral("abc") + QString(16, ' '));
    const QString wide(20, 'x');
    // A string already wider than the target (20 × 8 = 160 px) comes back unchanged.
    EXPECT_EQ(PadToWidth(wide, 145, EightPx), wide);
    EXPECT_EQ(PadToWidth(QString(), 0, EightPx), QString());
    // A width function that never grows cannot hang the report.
    EXPECT_EQ(PadToWidth(QStringLiteral("a"), 10, [](const QString &) { return 0; }).size(), 11);

    // Blanks and ASCII characters count as 6 px and the Chinese characters as 12 px. That gives 2
    // blanks + 4 characters + " = " + "dn110" = 12 + 48 + 18 + 30 = 108.
    EXPECT_EQ(ApproxTextWidth(QStringLiteral("  最小管径 = dn110")), 2 * 6 + 4 * 12 + 3 * 6 + 5 * 6);
    // Seven 6-px blanks reach 150 px, while six would stop at 144, which is below 145.
    EXPECT_EQ(PadToWidth(QStringLiteral("  最小管径 = dn110"), 145, ApproxTextWidth),
              QStringLiteral("  最小管径 = dn110       "));
}

using RoofSizingTest = DrainageFixture;

// 10.8 L/s through one hopper. The riser is dn110 (12.8 L/s). For the discharge pipe at 10‰,
// dn110's inner 103.6 carries only about 8.2 L/s, so dn160 is chosen (inner 152, 22.79 L/s,
// 0.02279/0.01815 ≈ 1.26 m/s). "  最小管径 = dn110" is 14 characters, and 5 blanks pad it to 19 (152
// px).
TEST_F(RoofSizingTest, SingleHopperReport)
{
    TAllData d = Inputs(QStringLiteral("PVC管"), 400, 1, 10); // 10.8 L/s
    const QString report = Size(d, CalcMode::RoofSingle, *pipes);
    EXPECT_EQ(report,
              QStringLiteral("<formula block>"
                             "其中：\r\n"
                             "        重现期 P = 2年            降雨历时 t = 5分钟\r\n"
                             "        汇水面积 F = 400m2    综合径流系数ψ = 0.9 \r\n"
                             "        坡度 = 10‰          管道数量 n = 1\r\n"
                             "        按内径计算 = 是\r\n"
                             "        管道材质 = PVC管\r\n"
                             "        流量校正系数 k = 1\r\n"
                             "\r\n"
                             "[流量计算]\r\n"
                             "      暴雨强度 q = 300(L/S.ha) = 108(mm/H)\r\n"
                             "      总雨水流量Q = K*ψ*q*F/10000\r\n"
                             "      = 1*0.9*300*400/10000 = 10.8(L/s)\r\n"
                             "      单雨水管(沟)流量 = Q/n = 10.8/1 = 10.8(L/s)\r\n"
                             "\r\n"
                             "[立管计算]\r\n"
                             "  最小管径 = dn110     排水能力 = 12.8(L/s)\r\n"
                             "\r\n"
                             "[排出管计算(充满度1.0)]\r\n"
                             "  最小管径 = dn160     排水能力 = 22.79(L/s)  流速 = 1.26(m/s)\r\n"
                             "\r\n"));
    // The riser size is stored as its display text. The discharge pipe stores its nominal size,
    // its inner diameter (since sizing is by inner diameter), its prefix, and its capacity in both
    // units, with m³/h = L/s × 3.6.
    EXPECT_EQ(d.A_立管管径, "dn110");
    EXPECT_EQ(d.A_立管排水能力_ls, 12.8);
    EXPECT_TRUE(d.A_横管状态);
    EXPECT_EQ(d.A_横管管径, 160);
    EXPECT_EQ(d.A_横管计算管径, 152);
    EXPECT_EQ(d.A_横管管径前缀, "dn");
    EXPECT_NEAR(d.A_横管排水能力_ls, 22.79, 0.005);
    EXPECT_NEAR(d.A_横管排水能力_m3h, d.A_横管排水能力_ls * 3.6, 1e-9);
}

TEST_F(RoofSizingTest, SingleHopperRiserOverflowStillSizesTheDischargePipe)
{
    // 0.9·300·1600/10000 = 43.2 L/s. At 40‰ the flow is twice the 10‰ figure (√4 = 2), so dn160
    // carries 2 × 22.79 = 45.58 L/s at 2.51 m/s.
    TAllData d = Inputs(QStringLiteral("PVC管"), 1600, 1, 40); // 43.2 L/s, beyond dn160's 35.5
    d.A_立管管径 = QStringLiteral("dn75");
    const QString report = Size(d, CalcMode::RoofSingle, *pipes);
    // A riser overflow clears any earlier riser size and capacity, yet the discharge pipe is still
    // sized.
    EXPECT_TRUE(d.A_立管管径.isEmpty());
    EXPECT_EQ(d.A_立管排水能力_ls, 0);
    EXPECT_TRUE(report.contains(QStringLiteral("[立管计算]\r\n"
                                               "  × 雨水流量超出立管最大管径排水能力！！\r\n"
                                               "  × 请增加管道数量或减少汇水面积\r\n\r\n"
                                               "[排出管计算(充满度1.0)]\r\n"
                                               "  最小管径 = dn160     排水能力 = 45.58(L/s)  流速 = 2.51(m/s)\r\n\r\n")));
}

TEST_F(RoofSizingTest, MultiHopperSizesTheSuspendedPipeAtFullness08)
{
    // 8.1 L/s a pipe: dn110 carries it full (8.20) but not at 0.8 (8.01).
    TAllData d = Inputs(QStringLiteral("PVC管"), 600, 2, 10);
    const QString report = Size(d, CalcMode::RoofMulti, *pipes);
    EXPECT_TRUE(report.contains(QStringLiteral("        流量校正系数 k = 1\r\n"
                                               "      悬吊管坡度 = 10‰\r\n"
                                               "\r\n[流量计算]\r\n")));
    // The discharge pipe at fullness 1.0 takes dn110, since 8.2 ≥ 8.1 and 0.0082/0.00843 ≈ 0.97
    // m/s. The suspended pipe at fullness 0.8 has to go up to dn160.
    EXPECT_TRUE(report.contains(QStringLiteral("      单雨水管(沟)流量 = Q/n = 16.2/2 = 8.1(L/s)\r\n\r\n"
                                               "[悬吊管计算(充满度0.8)]\r\n"
                                               "  最小管径 = dn160     排水能力 = 22.28(L/s)  流速 = 1.43(m/s)\r\n\r\n"
                                               "[立管计算]\r\n"
                                               "  最小管径 = dn90      排水能力 = 10(L/s)\r\n\r\n"
                                               "[排出管计算(充满度1.0)]\r\n"
                                               "  最小管径 = dn110     排水能力 = 8.2(L/s)    流速 = 0.97(m/s)\r\n\r\n")))
        << report.toStdString();
    EXPECT_TRUE(d.A_悬吊管状态);
    EXPECT_EQ(d.A_悬吊管管径, 160);
    EXPECT_EQ(d.A_悬吊管计算管径, 152);
    EXPECT_GE(d.A_悬吊管管径, d.A_横管管径);

    // Too much for any size: one "!" for the suspended pipe, two for the discharge pipe.
    d = Inputs(QStringLiteral("PVC管"), 40000, 1, 10);
    const QString over = Size(d, CalcMode::RoofMulti, *pipes);
    EXPECT_FALSE(d.A_悬吊管状态);
    EXPECT_FALSE(d.A_横管状态);
    EXPECT_TRUE(over.contains(QStringLiteral("[悬吊管计算(充满度0.8)]\r\n"
                                             "  × 雨水流量超出该管材最大管径排水能力！\r\n"
                                             "  × 请增加管道数量或减少汇水面积\r\n\r\n")));
    EXPECT_TRUE(over.endsWith(QStringLiteral("[排出管计算(充满度1.0)]\r\n"
                                             "  × 雨水流量超出该管材最大管径排水能力！！\r\n"
                                             "  × 请增加管道数量或减少汇水面积\r\n\r\n")));
}

// Outdoor estimate mode prints the L/s·ha intensity in full but rounds mm/h to a whole number
// (44.44 → 44). It writes no riser section and leaves the riser field as it was.
TEST_F(RoofSizingTest, EstimatePipeRoundsIntensityAndSkipsTheRiser)
{
    TAllData d = Inputs(QStringLiteral("铸铁管A"), 400, 1, 5);
    // Sizing by nominal makes the bore equal to the nominal size. At 5‰ and n 0.013, DN100 carries
    // about 3.65 L/s, short of 4.44, while DN150 carries 10.77 L/s at 0.61 m/s.
    d.A_按内径计算 = false;
    d.A_暴雨强度_LSha = 123.456;
    d.A_暴雨强度_MmH = 44.44;
    d.A_总雨水流量_ls = 0.9 * 123.456 * 400 / 10000;
    d.A_雨水流量_ls = d.A_总雨水流量_ls;
    d.A_雨水流量_m3s = d.A_雨水流量_ls / 1000;
    d.A_立管管径 = QStringLiteral("untouched");
    const QString report = Size(d, CalcMode::OutdoorEstimate, *pipes);
    EXPECT_TRUE(report.contains(QStringLiteral("        按内径计算 = 否\r\n"
                                               "        管道材质 = 铸铁管A\r\n"
                                               "        流量校正系数 k = 1\r\n\r\n[流量计算]\r\n"
                                               "      暴雨强度 q = 123.456(L/S.ha) = 44(mm/H)\r\n"
                                               "      总雨水流量Q = K*ψ*q*F/10000\r\n"
                                               "      = 1*0.9*123.456*400/10000 = 4.44(L/s)\r\n")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("4.44(L/s)\r\n\r\n"
                                               "[管道计算(充满度1.0)]\r\n"
                                               "  最小管径 = DN150     排水能力 = 10.77(L/s)  流速 = 0.61(m/s)\r\n\r\n")))
        << report.toStdString();
    EXPECT_EQ(d.A_立管管径, "untouched");
    EXPECT_EQ(d.A_横管计算管径, 150);
}

TEST_F(RoofSizingTest, EstimateDitchOfEachKind)
{
    // Each ditch kind gets its own coefficient line, heading and result text. Only the trapezoidal
    // kinds print the side-slope coefficient. The open kinds (明沟) report water depth, and the
    // covered kinds (暗沟) report depth at fullness 1.0.
    const struct { const char *kind; double m; const char *block, *title, *result; } cases[] = {
        {"矩形明沟", 0, "        粗糙系数 = 0.013\r\n", "[明沟计算]",
         "    明沟水深 = 0.068(m)    排水能力 = 20.28(L/s)\r\n    流速 = 0.75(m/s)\r\n\r\n"},
        {"矩形暗沟", 0, "        粗糙系数 = 0.013\r\n", "[暗沟计算(充满度1.0)]",
         "    暗沟深度 = 0.086(m)    排水能力 = 20.17(L/s)\r\n    流速 = 0.59(m/s)\r\n\r\n"},
        {"梯形明沟", 2, "        粗糙系数 = 0.013              边坡系数 = 2\r\n", "[明沟计算]",
         "    明沟水深 = 0.057(m)    排水能力 = 20.08(L/s)\r\n    流速 = 0.69(m/s)\r\n\r\n"},
        {"梯形暗沟", 2, "        粗糙系数 = 0.013              边坡系数 = 2\r\n", "[暗沟计算(充满度1.0)]",
         "    暗沟深度 = 0.073(m)    排水能力 = 20.04(L/s)\r\n    流速 = 0.5(m/s)\r\n\r\n"},
    };
    for (const auto &c : cases) {
        // With ψ = 1, 300·2000/10000 = 60 L/s over three ditches, so each carries 20 L/s.
        TAllData d = Inputs(QString::fromUtf8(c.kind), 2000, 3, 5, 1.0); // 60 L/s over three ditches
        d.A_明沟宽_m = 0.4;
        d.A_明沟粗糙系数 = 0.013;
        d.A_明沟边坡系数 = c.m;
        const QString report = Size(d, CalcMode::OutdoorEstimate, *pipes);
        const QString head = QStringLiteral("<formula block>其中：\r\n"
                                            "        重现期 P = 2年                  降雨历时 t = 5分钟\r\n"
                                            "        汇水面积 F = 2000m2          综合径流系数ψ = 1 \r\n"
                                            "        沟渠坡度 = 5‰                沟渠数量 n = 3\r\n"
                                            "        管道材质 = %1          沟渠宽度 = 0.4m\r\n")
                                 .arg(QString::fromUtf8(c.kind));
        EXPECT_TRUE(report.startsWith(head + QString::fromUtf8(c.block) + QStringLiteral("\r\n[流量计算]\r\n")))
            << report.toStdString();
        EXPECT_TRUE(report.endsWith(QStringLiteral("      单雨水管(沟)流量 = Q/n = 60/3 = 20(L/s)\r\n\r\n")
                                    + QString::fromUtf8(c.title) + QStringLiteral("\r\n") + QString::fromUtf8(c.result)))
            << report.toStdString();
        // Ditch estimates have no riser section.
        EXPECT_FALSE(report.contains(QStringLiteral("[立管计算]")));
        EXPECT_TRUE(d.A_横管状态);
        // The found capacity must carry the 20 L/s, and the m³/s figure must equal L/s / 1000.
        EXPECT_GE(d.A_明沟最大流量_ls, 20);
        EXPECT_NEAR(d.A_明沟最大流量_m3s * 1000, d.A_明沟最大流量_ls, 1e-9);
        EXPECT_GT(d.A_明沟流速_ms, 0);
    }
}

// The ditch search writes its own failure over the success flag that an earlier pipe search left
// in the same data. It also sets the water depth to 0.
TEST_F(RoofSizingTest, FailedDitchSearchOverridesAnEarlierPipeResult)
{
    TAllData d = Inputs(QStringLiteral("PVC管"), 400, 1, 10);
    Size(d, CalcMode::OutdoorEstimate, *pipes);
    ASSERT_TRUE(d.A_横管状态);

    d.A_管道材质 = QStringLiteral("矩形明沟");
    d.A_横管坡度 = 0; // a level ditch carries nothing at any depth
    d.A_明沟宽_m = 0.4;
    d.A_明沟粗糙系数 = 0.013;
    const QString report = Size(d, CalcMode::OutdoorEstimate, *pipes);
    EXPECT_FALSE(d.A_横管状态);
    EXPECT_EQ(d.A_明沟水深_m, 0);
    EXPECT_TRUE(report.endsWith(QStringLiteral("[明沟计算]\r\n"
                                               "  × 雨水流量超出该管材最大管径排水能力！！\r\n"
                                               "  × 请增加管道数量或减少汇水面积\r\n\r\n")));
}

// A material name containing %-sequences appears in the report as typed, in both the summary and
// the size prefix.
TEST_F(RoofSizingTest, MaterialTextIsInsertedVerbatim)
{
    WriteCustom({{"管%g%s", {{"Diamter", "200"}, {"InnerDiamter", "200"}, {"Prefix", "d"}, {"CrudeRadio", "0.013"}}}});
    TAllData d = Inputs(QStringLiteral("管%g%s"), 400, 1, 10);
    const QString report = Size(d, CalcMode::OutdoorEstimate, *pipes);
    EXPECT_TRUE(report.contains(QStringLiteral("        管道材质 = 管%g%s\r\n        流量校正系数 k = 1\r\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("  最小管径 = d200")));
}

// With the database closed, the single-hopper mode throws TCalcError from its riser step. The
// outdoor estimate has no riser step, so it does not throw: it marks the pipe search failed and
// ends the report with the failure lines.
TEST_F(RoofSizingTest, RiserDatabaseFaultPropagatesWhileSearchesFlag)
{
    db.close();
    TAllData d = Inputs(QStringLiteral("PVC管"), 400, 1, 10);
    QString report;
    EXPECT_THROW(CalcRoofAndEstimate(d, CalcMode::RoofSingle, *pipes, report, EightPx), TCalcError);

    d = Inputs(QStringLiteral("PVC管"), 400, 1, 10);
    EXPECT_NO_THROW(CalcRoofAndEstimate(d, CalcMode::OutdoorEstimate, *pipes, report, EightPx));
    EXPECT_FALSE(d.A_横管状态);
    EXPECT_TRUE(report.endsWith(QStringLiteral("  × 请增加管道数量或减少汇水面积\r\n\r\n")));
}

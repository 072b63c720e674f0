// The volume formulas of sponge-city design against hand calculations, and what their inputs refuse.
#include "sponge/SpongeVolumes.h"

#include <gtest/gtest.h>

namespace {

TEST(SpongeVolumes, FormulasMatchHandCalculations)
{
    // V = 10·H·ψc·F: 10 × 25.3 × 0.75 × 2 = 379.5; 10 × 20.8 × 0.5 × 1.5 = 156
    EXPECT_NEAR(captureVolume(25.3, 0.75, 2), 379.5, 1e-9);
    EXPECT_NEAR(captureVolume(20.8, 0.5, 1.5), 156.0, 1e-9);
    // V = 10·D·F·Ψ·β: 10 × 6 × 2 × 0.9 × 1.2 = 129.6; 10 × 4 × 3.5 × 0.85 × 1.1 = 130.9
    EXPECT_NEAR(firstFlushVolume(6, 2, 0.9, 1.2), 129.6, 1e-9);
    EXPECT_NEAR(firstFlushVolume(4, 3.5, 0.85, 1.1), 130.9, 1e-9);
    // t = V / (3.6·Q′·η): 129.6 / (3.6 × 20 × 0.5) = 3.6 h; 130.9 / (3.6 × 10 × 0.3) = 12.1204 h
    EXPECT_NEAR(emptyingHours(129.6, 20, 0.5), 3.6, 1e-9);
    // 3.6 × 10 × 0.3 = 10.8, and 130.9 / 10.8 does not end, hence the looser tolerance.
    EXPECT_NEAR(emptyingHours(130.9, 10, 0.3), 12.12037037, 1e-7);
    // W = 10·(ψc − ψ0)·h·F: 10 × 0.30 × 30 × 2 = 180; 10 × (0.617 − 0.15) × 25.3 × 0.8 = 94.5208
    EXPECT_NEAR(runoffControlVolume(0.75, 0.45, 30, 2), 180.0, 1e-9);
    EXPECT_NEAR(runoffControlVolume(0.617, 0.15, 25.3, 0.8), 94.5208, 1e-9);
}

TEST(SpongeVolumes, ReportsPrintTheResultWithItsDecimals)
{
    struct Case {
        VolumeKind kind;
        // The raw field strings in input order: H, ψc, F for Capture, and D, F, Ψ, β, Q′, η for
        // StorageTank.
        QStringList texts;
        const char *line; // the report line of the result
    };
    // Capture and StorageTank print two decimals, RunoffControl one. Leaving Q′ and η empty gives
    // only the volume line and hasTime false. ψc at or below ψ0 gives W = 0 instead of a refusal.
    const Case cases[] = {
        {VolumeKind::Capture, {"25.3", "0.75", "2"}, "V = 10 × 25.3 × 0.75 × 2 = 379.50 m³"},
        {VolumeKind::StorageTank, {"6", "2", "0.9", "1.2", "20", "0.5"}, "t = 129.60 / (3.6 × 20 × 0.5) = 3.60 h"},
        {VolumeKind::StorageTank, {"6", "2", "0.9", "1.2", "", ""}, "V = 10 × 6 × 2 × 0.9 × 1.2 = 129.60 m³"},
        {VolumeKind::RunoffControl, {"0.75", "0.45", "30", "2"}, "W = 10 × (0.75 − 0.45) × 30 × 2 = 180.0 m³"},
        {VolumeKind::RunoffControl, {"0.4", "0.45", "30", "2"}, "ψc 不大于 ψ0：开发后的径流不超过开发前，W = 0.0 m³"},
    };
    for (const Case &c : cases) {
        const VolumeResult r = computeVolume(c.kind, c.texts);
        ASSERT_TRUE(r.problem.isEmpty()) << qPrintable(r.problem);
        EXPECT_TRUE(r.report.split(QLatin1Char('\n')).contains(QString::fromUtf8(c.line))) << qPrintable(r.report);
        EXPECT_TRUE(r.warnings.isEmpty());
    }
    EXPECT_FALSE(computeVolume(VolumeKind::StorageTank, {"6", "2", "0.9", "1.2", "", ""}).hasTime);
}

TEST(SpongeVolumes, BadInputsAreRefusedAndNamed)
{
    struct Case {
        VolumeKind kind;
        QStringList texts;
        // Index into texts of the field refused, e.g. 2 for F in Capture.
        int refused;
        const char *message;
    };
    // An empty field is shown as （空）. Giving Q′ without η is refused at η's index 5, since the
    // emptying time needs both.
    const Case cases[] = {
        {VolumeKind::Capture, {"0", "0.5", "1"}, 0, "设计降雨量 H 须大于 0：0"},
        {VolumeKind::Capture, {"20", "1.2", "1"}, 1, "综合雨量径流系数 ψc 须在 0～1 之间：1.2"},
        {VolumeKind::Capture, {"20", "0.5", ""}, 2, "汇水面积 F 不是有效的数值：（空）"},
        {VolumeKind::Capture, {"20", "0.5", "1.2.3"}, 2, "汇水面积 F 不是有效的数值：1.2.3"},
        {VolumeKind::StorageTank, {"6", "2", "0.9", "1.2", "20", "1.5"}, 5, "排放效率 η 不能大于 1：1.5"},
        {VolumeKind::StorageTank,
         {"6", "2", "0.9", "1.2", "20", ""},
         5,
         "计算放空时间须同时给出 下游排水能力 Q′ 与 排放效率 η"},
        {VolumeKind::StorageTank, {"6", "-2", "0.9", "1.2", "", ""}, 1, "汇水面积 F 须大于 0：-2"},
        {VolumeKind::RunoffControl, {"0.75", "-0.1", "30", "2"}, 1, "开发前径流系数 ψ0 须在 0～1 之间：-0.1"},
    };
    for (const Case &c : cases) {
        const VolumeResult r = computeVolume(c.kind, c.texts);
        EXPECT_EQ(r.problem, QString::fromUtf8(c.message));
        EXPECT_EQ(r.refused, c.refused) << c.message;
        // A refused input leaves no report.
        EXPECT_TRUE(r.report.isEmpty());
    }
}

TEST(SpongeVolumes, StorageTankWarnsOutsideTheUsualRanges)
{
    // D 4–8 mm, β 1.1–1.5, η 0.3–0.9: each end inside, just outside warned, the volume computed all the same
    EXPECT_TRUE(computeVolume(VolumeKind::StorageTank, {"4", "2", "0.9", "1.1", "20", "0.3"}).warnings.isEmpty());
    EXPECT_TRUE(computeVolume(VolumeKind::StorageTank, {"8", "2", "0.9", "1.5", "20", "0.9"}).warnings.isEmpty());
    // Three warnings, in the order D, β, η. The volume 10 × 10 × 2 × 0.9 × 1.8 = 324 is still
    // computed, and the first warning also appears in the report.
    const VolumeResult r = computeVolume(VolumeKind::StorageTank, {"10", "2", "0.9", "1.8", "20", "0.95"});
    ASSERT_EQ(r.warnings.size(), 3);
    EXPECT_TRUE(r.warnings[0].startsWith(QStringLiteral("警告：调蓄量 D = 10 mm 超出")));
    EXPECT_TRUE(r.warnings[1].contains(QStringLiteral("安全系数 β = 1.8")));
    EXPECT_TRUE(r.warnings[2].contains(QStringLiteral("0.3～0.9")));
    EXPECT_NEAR(r.volume, 324.0, 1e-9); // 10 × 10 × 2 × 0.9 × 1.8
    EXPECT_TRUE(r.report.contains(r.warnings[0]));
}

} // namespace

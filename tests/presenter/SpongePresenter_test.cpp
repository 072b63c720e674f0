// The sponge window's state: what one tab computes goes on into the tabs that take it.
#include "presenter/SpongePresenter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SpongePresenter, ResultsFlowIntoTheVolumeTabs)
{
    SpongePresenter p;
    QTemporaryDir program, user;
    // Opening the surface table fills the site rows that the test looks up by name.
    p.openSurfaceTable(program.path(), user.path());
    const QList<SiteRow> &site = p.state().site;
    auto rowOf = [&site](const char *name) {
        for (int i = 0; i < site.size(); ++i)
            if (site[i].name == QString::fromUtf8(name))
                return i;
        return -1;
    };
    p.setSiteCell(rowOf("绿地"), SiteColumn::Area, QStringLiteral("500"));
    p.setSiteCell(rowOf("水面"), SiteColumn::Area, QStringLiteral("500"));
    ASSERT_TRUE(p.weighSite()) << qPrintable(p.state().problem);
    // (500 × 0.15 + 500 × 1) / 1000 = 0.575; ψm (125 + 500) / 1000 = 0.625
    EXPECT_EQ(p.state().volumeTexts[int(VolumeKind::Capture)][1], QStringLiteral("0.575"));
    EXPECT_EQ(p.state().volumeTexts[int(VolumeKind::RunoffControl)][0], QStringLiteral("0.575"));
    EXPECT_EQ(p.flowCoefficientText(), QStringLiteral("0.625"));

    // A cell that is not a number makes weighing fail. The problem names the row counted from one
    // and the column.
    p.setSiteCell(rowOf("绿地"), SiteColumn::VolumeCoefficient, QStringLiteral("abc"));
    EXPECT_FALSE(p.weighSite());
    EXPECT_EQ(p.state().problem, QStringLiteral("第 %1 行（绿地）：雨量径流系数不是有效的数值").arg(rowOf("绿地") + 1));

    // The design depth needs daily rainfall or a control-rate table, and none was loaded.
    EXPECT_FALSE(p.findDesignDepth());
    EXPECT_EQ(p.state().problem, QStringLiteral("请先载入日降雨资料或控制率—设计降雨量表"));
    // The volume still uses 0.575 from the earlier successful weighing, so the failed weighing
    // above did not clear it.
    EXPECT_TRUE(p.computeVolume(VolumeKind::RunoffControl));
    // 10 × (0.575 − 0.45) × 30 × 2 = 75
    EXPECT_TRUE(p.state().reports[int(SpongeTab::RunoffControl)].contains(QStringLiteral("= 75.0 m³")));
}

} // namespace

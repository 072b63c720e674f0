// Reports written by the SWMM 5.2.4 engine for the worked tree (tests/detail/swmm): as designed,
// with pipe 1-2 cut to d120, and with an input error; and reports another version might write.
#include "detail/SwmmCheck.h"
#include "detail/SwmmReport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Reads a stored report from the source tree; a missing file records a failure and yields empty
// bytes, which readSwmmReport rejects.
QByteArray stored(const char *name)
{
    QFile f(QStringLiteral(YUSUAN_SOURCE_DIR "/tests/detail/swmm/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

} // namespace

TEST(SwmmReport, ReadsContinuityPeaksAndNoFlooding)
{
    const SwmmReport r = readSwmmReport(stored("tree.rpt"));
    ASSERT_TRUE(r.valid()) << r.problem.toStdString();
    // Runoff continuity is optional in the result; this report has it.
    ASSERT_TRUE(r.runoffContinuityError.has_value());
    EXPECT_DOUBLE_EQ(*r.runoffContinuityError, -0.065);
    // Routing continuity is a plain number, not optional.
    EXPECT_DOUBLE_EQ(r.routingContinuityError, -0.022);
    ASSERT_EQ(r.links.size(), 5u);
    const SwmmLinkResult *trunk = r.link(QStringLiteral("5-O1"));
    ASSERT_TRUE(trunk);
    EXPECT_DOUBLE_EQ(trunk->maxFlow, 87.09);
    EXPECT_DOUBLE_EQ(trunk->maxVelocity, 1.04);
    EXPECT_DOUBLE_EQ(trunk->fullFlowRatio, 0.52);
    EXPECT_DOUBLE_EQ(trunk->fullDepthRatio, 0.44);
    EXPECT_DOUBLE_EQ(trunk->hoursSurcharged, 0);
    // Links keep the report's order.
    EXPECT_EQ(r.links.front().id, "J1-2");
    EXPECT_TRUE(r.floodedNodes.empty());
}

TEST(SwmmReport, AnUndersizedPipeSurchargesAndItsManholeFloods)
{
    const SwmmReport r = readSwmmReport(stored("undersized.rpt"));
    ASSERT_TRUE(r.valid()) << r.problem.toStdString();
    const SwmmLinkResult *small = r.link(QStringLiteral("J1-2"));
    ASSERT_TRUE(small);
    EXPECT_DOUBLE_EQ(small->maxFlow, 12.97);
    EXPECT_DOUBLE_EQ(small->fullFlowRatio, 2.18);
    EXPECT_DOUBLE_EQ(small->hoursSurcharged, 0.73); // its upstream end is full that long
    EXPECT_DOUBLE_EQ(r.link(QStringLiteral("2-3"))->hoursSurcharged, 0);
    ASSERT_EQ(r.floodedNodes.size(), 1u);
    EXPECT_EQ(r.floodedNodes[0].id, "J1");
    EXPECT_DOUBLE_EQ(r.floodedNodes[0].hoursFlooded, 0.35);
    EXPECT_DOUBLE_EQ(r.floodedNodes[0].maxFloodRate, 24.82);
    EXPECT_DOUBLE_EQ(r.floodedNodes[0].floodVolume, 15); // 0.015 × 10^6 L

    // the check table marks the pipe and the manhole above it
    SegmentList tree(5);
    // Node texts as the sheet holds them; 雨1 is written as J1 and the outfall as O1, as the ids
    // passed below show.
    const char *nodes[][2] = {{"雨1", "2"}, {"4", "3"}, {"2", "3"}, {"3", "5"}, {"5", "出水口"}};
    for (size_t i = 0; i < tree.size(); ++i) {
        tree[i].upstreamNode = QString::fromUtf8(nodes[i][0]);
        tree[i].downstreamNode = QString::fromUtf8(nodes[i][1]);
        tree[i].designFlow = 30;
        tree[i].capacity = 60;
    }
    // Link ids, node texts and node ids are parallel lists in tree order; swmmCheck maps each
    // report row back to its segment and node text.
    const SwmmCheck check = swmmCheck(tree, {"J1-2", "4-3", "2-3", "3-5", "5-O1"},
                                      {"雨1", "4", "2", "3", "5", "出水口"}, {"J1", "4", "2", "3", "5", "O1"}, r);
    ASSERT_TRUE(check.problem.isEmpty()) << check.problem.toStdString();
    ASSERT_EQ(check.rows.size(), 5u);
    EXPECT_TRUE(check.rows[0].surcharged());
    EXPECT_TRUE(check.rows[0].flooded());
    // 12.97 / 30 gives the 0.43 peak over design flow; the flooded node appears by its text 雨1,
    // not J1, and the 0.015 × 10^6 L volume as 15.0.
    EXPECT_EQ(swmmCheckCells(check.rows[0]), (QStringList{"雨1-2", "30.00", "60.00", "12.97", "0.43", "2.18", "0.95",
                                                          "0.73", "雨1", "15.0", "0.35", "超载、检查井溢流"}));
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(swmmCheckCells(check.rows[i]).last(), "通过") << i;
    // The counts and the total flood volume in m³ are summed over the rows.
    EXPECT_EQ(check.notes.last(), "超载管段 1 个，溢流检查井 1 个，溢流总量 15.0 m³");
    EXPECT_TRUE(check.warnings.isEmpty());
    // a conduit the report does not hold
    EXPECT_FALSE(swmmCheck(tree, {"J1-2", "4-3", "2-3", "3-5", "gone"}, {}, {}, r).problem.isEmpty());
}

TEST(SwmmReport, RefusesErrorsAndReportsOfAnotherShape)
{
    const SwmmReport error = readSwmmReport(stored("input-error.rpt"));
    EXPECT_FALSE(error.valid());
    // The engine's error line is kept verbatim.
    EXPECT_EQ(error.engineError, "ERROR 209: undefined object JX at line 46 of [SUBCATCHMENT] section:");

    const QByteArray good = stored("tree.rpt");
    const struct {
        const char *cut; // a heading renamed as another version might
        const char *named;
    } cases[] = {
        {"Link Flow Summary", "Link Flow Summary"},
        {"Node Flooding Summary", "Node Flooding Summary"},
        {"Conduit Surcharge Summary", "Conduit Surcharge Summary"},
        {"Flow Routing Continuity", "Flow Routing Continuity"},
    };
    // Renaming any one of the four headings makes the report invalid, and the problem names the
    // missing heading.
    for (const auto &c : cases) {
        QByteArray other = good;
        other.replace(c.cut, "Something Else");
        const SwmmReport r = readSwmmReport(other);
        EXPECT_FALSE(r.valid()) << c.cut;
        EXPECT_TRUE(r.problem.contains(QString::fromLatin1(c.named))) << r.problem.toStdString();
    }
    // a row whose numbers are not where 5.2 writes them
    QByteArray shifted = good;
    // A non-number in the peak flow column invalidates the whole report.
    shifted.replace("5-O1                 CONDUIT     87.09", "5-O1                 CONDUIT     n/a");
    EXPECT_FALSE(readSwmmReport(shifted).valid());
    // An empty report is invalid too.
    EXPECT_FALSE(readSwmmReport(QByteArray()).valid());
}

TEST(SwmmReport, ContinuityAboveOnePercentIsWarned)
{
    QByteArray report = stored("tree.rpt");
    // Only the routing continuity value changes, to −1.250 %.
    report.replace("Continuity Error (%) .....        -0.022", "Continuity Error (%) .....        -1.250");
    const SwmmReport r = readSwmmReport(report);
    ASSERT_TRUE(r.valid());
    SegmentList tree(5);
    // Five default segments and no node lists are enough for the continuity check.
    const SwmmCheck check = swmmCheck(tree, {"J1-2", "4-3", "2-3", "3-5", "5-O1"}, {}, {}, r);
    // One warning for an error above 1 % in magnitude, quoting the value as the report writes it.
    ASSERT_EQ(check.warnings.size(), 1);
    EXPECT_EQ(check.warnings[0], "警告：管网演算连续性误差 -1.250% 超过 1%，结果可信度低，请检查模型");
}

#include "detail/BranchProfile.h"
#include "tests/detail/WorkedTree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The worked tree with lengths and slopes, its network and profile (管顶平接, cover 0.7 m).
struct Tree {
    SegmentList segments = workedTree();
    SegmentNetwork network;
    LineProfile profile;

    Tree()
    {
        const double lengths[] = {40, 60, 30, 40, 50}; // d, a, c, e, b
        for (size_t i = 0; i < segments.size(); ++i) {
            segments[i].length = lengths[i];
            segments[i].slope = segments[i].fall / lengths[i] * 1000;
            segments[i].sizePrefix = QStringLiteral("d");
        }
        network = buildNetwork(segments);
        profile = computeProfile(segments, network, NetworkOptions{});
    }
};

} // namespace

TEST(BranchProfile, FollowsTheBranchDownToTheOutfall)
{
    const Tree tree;
    ASSERT_EQ(tree.profile.segments.size(), tree.segments.size()) << tree.profile.note.toStdString();
    EXPECT_EQ(longestBranchStart(tree.segments, tree.network), 1); // 1-2-3-5-6, 190 m

    const BranchProfile b = branchProfile(tree.segments, tree.network, tree.profile, 1);
    ASSERT_TRUE(b.missing.isEmpty()) << b.missing.toStdString();
    EXPECT_EQ(b.title, "纵断面示意：1-2 至出水口 6");
    Tree named;
    named.segments[3].downstreamNode = QStringLiteral("出水口A");
    named.network = buildNetwork(named.segments);
    EXPECT_EQ(branchProfile(named.segments, named.network, named.profile, 1).title, "纵断面示意：1-2 至出水口A");
    ASSERT_EQ(b.manholes.size(), 5u);
    ASSERT_EQ(b.spans.size(), 4u);
    const struct {
        const char *node;
        double distance, ground;
    } manholes[] = {{"1", 0, 10.0}, {"2", 60, 9.8}, {"3", 110, 9.7}, {"5", 150, 9.6}, {"6", 190, 9.2}};
    for (size_t k = 0; k < std::size(manholes); ++k) {
        SCOPED_TRACE(manholes[k].node);
        EXPECT_EQ(b.manholes[k].node, QString::fromUtf8(manholes[k].node));
        EXPECT_DOUBLE_EQ(b.manholes[k].distance, manholes[k].distance);
        EXPECT_DOUBLE_EQ(b.manholes[k].ground, manholes[k].ground);
    }
    // by hand: 1 starts 0.7 + 0.3 below ground; crowns meet at 2; at 3 the lower of the two
    // incoming crowns (2-3 at 8.53 + 0.4) sets 3-5's crown
    const struct {
        int segment;
        double up, down, height;
        const char *label;
    } spans[] = {{1, 9.00, 8.75, 0.3, "L=60 m  i=4.17‰  d300"},
                 {4, 8.65, 8.53, 0.4, "L=50 m  i=2.40‰  d400"},
                 {0, 8.43, 8.25, 0.5, "L=40 m  i=4.50‰  d500"},
                 {3, 8.25, 8.17, 0.5, "L=40 m  i=2.00‰  d500"}};
    for (size_t k = 0; k < std::size(spans); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(b.spans[k].segment, spans[k].segment);
        EXPECT_NEAR(b.spans[k].upstreamInvert, spans[k].up, 1e-9);
        EXPECT_NEAR(b.spans[k].downstreamInvert, spans[k].down, 1e-9);
        EXPECT_DOUBLE_EQ(b.spans[k].height, spans[k].height);
        EXPECT_EQ(b.spans[k].label, QString::fromUtf8(spans[k].label));
    }
    EXPECT_NEAR(b.lowest, 8.17, 1e-9);
    EXPECT_DOUBLE_EQ(b.highest, 10.0);

    // a side branch joins the same way down: 4-3, then 3-5 and 5-6
    const BranchProfile side = branchProfile(tree.segments, tree.network, tree.profile, 2);
    ASSERT_EQ(side.spans.size(), 3u);
    EXPECT_EQ(side.manholes.front().node, "4");
    EXPECT_DOUBLE_EQ(side.manholes.back().distance, 110);
}

TEST(BranchProfile, SaysWhyNothingCanBeDrawn)
{
    Tree tree;
    EXPECT_FALSE(branchProfile(tree.segments, tree.network, tree.profile, 9).missing.isEmpty());
    // no run yet, or ground missing: the profile's own reason when it has one
    EXPECT_EQ(branchProfile(tree.segments, tree.network, LineProfile{}, 1).missing,
              "没有纵断面：请输入各管段两端的地面标高并计算");
    tree.segments[2].upstreamGround.reset();
    const LineProfile partial = computeProfile(tree.segments, tree.network, NetworkOptions{});
    EXPECT_EQ(branchProfile(tree.segments, tree.network, partial, 1).missing, partial.note);
    // no tree: the network's message, and no main line
    const SegmentList cycle = {between("1", "2"), between("2", "1")};
    const SegmentNetwork broken = buildNetwork(cycle);
    EXPECT_EQ(branchProfile(cycle, broken, LineProfile{}, 0).missing, broken.error);
    EXPECT_EQ(longestBranchStart(cycle, broken), -1);
}

// Every branch once: the main line to the outfall, then 4-3 ending at manhole 3 where it joins
// it, with its own depths and covers; no segment twice.
TEST(BranchProfile, AllBranchesEndWhereTheyJoinOneDrawnBefore)
{
    const Tree tree;
    const std::vector<BranchProfile> all = allBranchProfiles(tree.segments, tree.network, tree.profile);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].title, "纵断面示意：1-2 至出水口 6");
    EXPECT_EQ(all[1].title, "纵断面示意：4-3 至 3");
    ASSERT_EQ(all[1].spans.size(), 1u);
    EXPECT_EQ(all[1].manholes.back().node, "3");
    EXPECT_DOUBLE_EQ(all[1].manholes.back().distance, 30);
    const ProfileSpan &c = all[1].spans[0];
    const SegmentProfile &p = tree.profile.segments[2];
    EXPECT_EQ(c.segment, 2);
    EXPECT_EQ(c.upstreamDepth, p.upstreamDepth);
    EXPECT_EQ(c.downstreamCover, p.downstreamCover);
    EXPECT_FALSE(c.ditch);
    std::vector<int> drawn;
    for (const BranchProfile &b : all)
        for (const ProfileSpan &s : b.spans)
            drawn.push_back(s.segment);
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 4}));

    // without a profile there is nothing to draw
    EXPECT_TRUE(allBranchProfiles(tree.segments, tree.network, LineProfile{}).empty());
}

/*
 * These tests cover two steps. The first, buildNetwork, turns segment rows into a tree: an
 * upstream-to-downstream order of row indices, the incoming rows of each row, and the next row
 * downstream. It refuses splits, cycles and more than one outfall with a message naming the nodes
 * or segments involved. The second, computeProfile, takes that network and the ground levels and
 * lays the inverts crown to crown down the tree. From these it derives depths and covers, and
 * reports minimum-cover and reverse-step checks and drop manholes. Several tests start from
 * workedTree, whose rows hold a five-segment tree out of downstream order.
 */
#include "detail/SegmentNetwork.h"
#include "detail/SheetSchema.h"
#include "tests/detail/WorkedTree.h"

#include <gtest/gtest.h>

TEST(SegmentNetwork, OrdersSegmentsDownstreamWhateverTheRowOrder)
{
    // without node texts the rows are the chain 1-2, 2-3, 3-4
    const SegmentNetwork chain = buildNetwork(SegmentList(3));
    // An empty error means the rows were accepted as a tree.
    ASSERT_TRUE(chain.error.isEmpty()) << chain.error.toStdString();
    // The order holds row indices from upstream to downstream, and incoming[i] lists the rows
    // flowing into row i.
    EXPECT_EQ(chain.order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(chain.incoming[2], std::vector<int>{1});

    const SegmentList tree = workedTree();
    const SegmentNetwork net = buildNetwork(tree);
    ASSERT_TRUE(net.error.isEmpty()) << net.error.toStdString();
    ASSERT_EQ(net.order.size(), tree.size());
    // Inverting the order gives each row its position. Every incoming row must then sit earlier
    // than the row it feeds, whatever order the rows were entered in.
    std::vector<int> position(tree.size());
    for (size_t k = 0; k < net.order.size(); ++k)
        position[size_t(net.order[k])] = int(k);
    for (size_t i = 0; i < tree.size(); ++i)
        for (int k : net.incoming[i])
            EXPECT_LT(position[size_t(k)], position[i]) << "segment " << k << " before " << i;
    // In the worked tree, row 1 is 1-2, row 4 is 2-3, row 2 is 4-3, row 0 is 3-5 and row 3 is 5-6.
    EXPECT_EQ(net.incoming[0], (std::vector<int>{2, 4})); // 3-5 takes 4-3 and 2-3
    EXPECT_TRUE(net.incoming[1].empty());
    EXPECT_EQ(net.incoming[3], std::vector<int>{0});
}

TEST(SegmentNetwork, RefusesWhatIsNoTreeNamingTheNodesOrSegments)
{
    const struct {
        const char *name;
        SegmentList segments;
        const char *message;
    } cases[] = {
        {"split",
         {between("1", "2"), between("2", "3"), between("2", "4")},
         "节点“2”有两个管段流出（管段“2-3”、“2-4”），管网不能分流"},
        {"cycle",
         {between("0", "1"), between("1", "2"), between("2", "3"), between("3", "1")},
         "管段“1-2”、“2-3”、“3-1”首尾相接成环，雨水无法排出"},
        {"segment onto its own node", {between("1", "2"), between("7", "7")}, "管段“7-7”首尾相接成环，雨水无法排出"},
        {"two outfalls",
         {between("1", "2"), between("3", "4"), between("2", "5")},
         "管网有2个出水口（节点“4”、“5”），应只有一个：请检查各管段的下游井号"},
    };
    // On any refusal the order stays empty, so no later step runs on a rejected network.
    for (const auto &c : cases) {
        const SegmentNetwork net = buildNetwork(c.segments);
        EXPECT_EQ(net.error.toStdString(), c.message) << c.name;
        EXPECT_TRUE(net.order.empty()) << c.name;
    }
}

TEST(SegmentNetwork, AnOutfallJoinsTheSegmentsEndingThere)
{
    // Segments 1-5 and 2-5 both end at node 5. That node is one outfall, not two, and each of them
    // gets next = −1.
    const SegmentList segments{between("1", "5"), between("2", "5"), between("3", "1")};
    const SegmentNetwork net = buildNetwork(segments);
    ASSERT_TRUE(net.error.isEmpty()) << net.error.toStdString();
    // Row 2 (3-1) comes before row 0 (1-5), which it feeds through next = 0. Row 1 (2-5) has no
    // upstream rows.
    EXPECT_EQ(net.order, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(net.next, (std::vector<int>{-1, -1, 0}));
}

// The worked example, by hand (m): a 1-2 d300 starts at the default depth 0.7 + 0.3 below ground
// 10.00, invert 9.00 → 8.75. b 2-3 d400, crown to crown: 8.75 + 0.3 − 0.4 = 8.65 → 8.53. c 4-3
// d300 from its own start depth 1.2 below 9.90: 8.70 → 8.55. d 3-5 d500 takes the lower of
// 8.53 + 0.4 − 0.5 = 8.43 and 8.55 + 0.3 − 0.5 = 8.35: 8.35 → 8.17. e 5-6 d500: 8.17 → 8.09.
TEST(SegmentNetwork, ProfileOfTheWorkedTreeFollowsTheCrownsDown)
{
    SegmentList tree = workedTree();
    // A start depth is measured to the invert, so 4-3 begins 1.2 below 9.90, at 8.70.
    tree[2].startDepth = 1.2;
    // With the default options, the minimum cover is 0.70 m, as the expected message shows.
    const LineProfile p = computeProfile(tree, buildNetwork(tree), NetworkOptions{});
    ASSERT_TRUE(p.note.isEmpty()) << p.note.toStdString();
    ASSERT_EQ(p.segments.size(), tree.size());
    // Depth is ground minus invert, and cover is depth minus diameter. For 1-2 d300: 10.00 − 9.00
    // = 1.00 deep, less 0.30 gives 0.70 of cover. Its lower end is 9.80 − 8.75 = 1.05 deep, with
    // 0.75 of cover.
    const struct {
        int row;
        double up, down, depthUp, depthDown, coverUp, coverDown;
    } expected[] = {
        {1, 9.00, 8.75, 1.00, 1.05, 0.70, 0.75}, {4, 8.65, 8.53, 1.15, 1.17, 0.75, 0.77},
        {2, 8.70, 8.55, 1.20, 1.15, 0.90, 0.85}, {0, 8.35, 8.17, 1.35, 1.43, 0.85, 0.93},
        {3, 8.17, 8.09, 1.43, 1.11, 0.93, 0.61},
    };
    for (const auto &e : expected) {
        const SegmentProfile &s = p.segments[size_t(e.row)];
        SCOPED_TRACE(e.row);
        EXPECT_NEAR(*s.upstreamInvert, e.up, 1e-9);
        EXPECT_NEAR(*s.downstreamInvert, e.down, 1e-9);
        EXPECT_NEAR(*s.upstreamDepth, e.depthUp, 1e-9);
        EXPECT_NEAR(*s.downstreamDepth, e.depthDown, 1e-9);
        EXPECT_NEAR(*s.upstreamCover, e.coverUp, 1e-9);
        EXPECT_NEAR(*s.downstreamCover, e.coverDown, 1e-9);
        EXPECT_EQ(s.fill, 1.0);
    }
    // only the outfall end lies too shallow; the junction's steps of 0.18 and 0.20 m need no drop manhole
    ASSERT_EQ(p.checks.size(), 1);
    EXPECT_EQ(p.checks[0].rule, SegmentRule::MinimumCover);
    EXPECT_EQ(p.checks[0].segment, 3);
    EXPECT_EQ(p.checks[0].text, "管段“5-6”：下端覆土 0.61 m 小于最小覆土深度 0.70 m（未计管壁厚度）");
    EXPECT_TRUE(p.drops.empty());
    // The cells read ground 9.60 and 9.20 (8.17 + 1.43 and 8.09 + 1.11), then inverts, depths and
    // covers. Levels show three decimals and depths two.
    const QStringList cells = profileCells(tree[3], &p.segments[3]);
    EXPECT_EQ(cells, (QStringList{"9.600", "9.200", "8.170", "8.090", "1.43", "1.11", "0.93", "0.61", "1.00"}));
    EXPECT_EQ(cells.size(), kProfileColumnCount);

    // a lower minimum cover clears the check
    NetworkOptions shallow;
    // Lowering the minimum to 0.6 clears the check, since the 0.61 of cover at the outfall end
    // then passes.
    shallow.minimumCover = 0.6;
    EXPECT_TRUE(computeProfile(tree, buildNetwork(tree), shallow).checks.isEmpty());
}

TEST(SegmentNetwork, DeepBranchesMakeDropsAndSmallerPipesReverseSteps)
{
    // branch 1-2-3 laid deeper: at manhole 3 the shallow branch 4-3 falls onto 3-5
    const struct {
        double startDepth;
        const char *drop;
    } drops[] = {
        {2.0, "节点“3”：管段“4-3”跌水 1.12 m，宜设跌水井（GB 50014-2021 第5.5.1条）"},
        {3.0, "节点“3”：管段“4-3”跌水 2.12 m，应设跌水井（GB 50014-2021 第5.5.1条）"},
    };
    // Setting 1-2 to a start depth of 2.0 lowers the whole 1-2-3 branch by 1.00 m, so 3-5 starts
    // at 7.53 + 0.4 − 0.5 = 7.43. Branch 4-3 still arrives at 8.55, a drop of 1.12. A start depth
    // of 3.0 gives a drop of 2.12.
    for (const auto &c : drops) {
        SegmentList tree = workedTree();
        tree[2].startDepth = 1.2;
        tree[1].startDepth = c.startDepth;
        const LineProfile p = computeProfile(tree, buildNetwork(tree), NetworkOptions{});
        ASSERT_EQ(p.drops.size(), 1u) << c.startDepth;
        EXPECT_EQ(p.drops[0].text.toStdString(), c.drop);
        // The drop is reported on the incoming row 4-3, not on the segment it falls onto.
        EXPECT_EQ(p.drops[0].segment, 2);
    }

    // d500 into d300 crown to crown lifts the invert 0.2 m above the incoming one
    SegmentList line{pipe("1", "2", 500, 0.1, 10, 9.9), pipe("2", "3", 300, 0.1, 9.9, 9.8)};
    // Segment 1-2 d500 ends at 8.700. Joining 2-3 d300 crown to crown gives 8.700 + 0.5 − 0.3 =
    // 8.900, which lies above the incoming invert.
    const LineProfile p = computeProfile(line, buildNetwork(line), NetworkOptions{});
    ASSERT_EQ(p.checks.size(), 1);
    EXPECT_EQ(p.checks[0].rule, SegmentRule::ReverseStep);
    EXPECT_EQ(p.checks[0].text, "管段“2-3”：上端管内底标高 8.900 m 高于上游管段“1-2”的下端管内底标高 8.700 m");
}

TEST(SegmentNetwork, ProfileStaysEmptyWithoutGroundOrWhenManholesDisagree)
{
    SegmentList none = workedTree();
    for (Segment &s : none)
        s.upstreamGround = s.downstreamGround = std::nullopt;
    // With no ground levels at all, the profile is simply left out, with no note.
    const LineProfile nothing = computeProfile(none, buildNetwork(none), NetworkOptions{});
    EXPECT_TRUE(nothing.segments.empty());
    EXPECT_TRUE(nothing.note.isEmpty());

    SegmentList missing = workedTree();
    missing[4].downstreamGround.reset();
    // A single missing level stops the whole profile, and the note names the segment lacking it.
    const LineProfile gap = computeProfile(missing, buildNetwork(missing), NetworkOptions{});
    EXPECT_TRUE(gap.segments.empty());
    EXPECT_EQ(gap.note, "管段“2-3”缺少地面标高，纵断面各列未计算");
    // Without a profile, only the entered upstream ground is shown, and the computed columns stay
    // empty.
    EXPECT_EQ(profileCells(missing[4], nullptr), (QStringList{"9.800", "", "", "", "", "", "", "", ""}));

    SegmentList disagree = workedTree();
    // Node 3 is the lower end of 4-3 (9.7) and the upper end of 3-5. Giving the two ends different
    // levels makes the manhole ambiguous, so no profile is drawn.
    disagree[0].upstreamGround = 9.75;
    const LineProfile odd = computeProfile(disagree, buildNetwork(disagree), NetworkOptions{});
    EXPECT_TRUE(odd.segments.empty());
    EXPECT_EQ(odd.note, "节点“3”的地面标高在管段“4-3”（9.7 m）与管段“3-5”（9.75 m）中不同，纵断面各列未计算");
}

#include "detail/SegmentGrid.h"

#include <gtest/gtest.h>

namespace {
Segment entered(const char *material)
{
    Segment s;
    s.length = 30;
    s.ownArea = 0.1;
    s.returnPeriod = 3;
    s.runoffCoefficient = 0.65;
    s.material = QString::fromUtf8(material);
    s.slope = 10;
    return s;
}
} // namespace

TEST(SegmentGrid, CellsOfEnteredAndCalculatedSegments)
{
    Segment rect = entered("矩形明沟");
    rect.roughness = 0.013;
    rect.ditchWidth = 0.4;
    Segment trap = entered("梯形暗沟");
    trap.roughness = 0.015;
    trap.sideSlope = 1.5;
    trap.ditchWidth = 0.8;
    trap.ditchDepth = 0.456;
    Segment pipe = entered("PVC管");
    pipe.sizePrefix = QStringLiteral("DN");
    pipe.nominalSize = 300;
    pipe.innerDiameter = 299.6;
    pipe.concentrationTime = 10;
    pipe.velocity = 1.234;
    Segment rated = pipe; // as a complete run leaves it
    rated.capacity = 68.38;
    rated.fall = 0.3;
    rated.capacityPeriod = {CapacityPeriod::Kind::Found, 264.2857};
    Segment held = rated;
    held.capacityPeriod = {CapacityPeriod::Kind::Above, 1000};
    Segment bare = entered("PVC管");
    bare.length = bare.ownArea = bare.runoffCoefficient = bare.slope = 0;

    const struct {
        const char *name;
        Segment s;
        bool inner;
        QStringList cells;
    } cases[] = {
        {"rectangular ditch, not calculated",
         rect,
         true,
         {"3-4",  "30.00", "0.1000",           "",     "3.0", "",      "", "", "0.650", "", "",
          "0.00", "",      "矩形明沟 n=0.013", "0.40", "",    "10.00", "", "", "",      ""}},
        {"trapezoidal ditch with depth",
         trap,
         true,
         {"3-4",  "30.00",     "0.1000", "", "3.0", "", "", "", "0.650", "", "", "0.00", "", "梯形暗沟 n=0.015 m=1.50",
          "0.80", "0.80×0.46", "10.00",  "", "",    "", ""}},
        {"pipe, inner diameter", pipe, true, {"3-4",   "30.00", "0.1000", "",     "3.0",  "10.00", "",
                                              "",      "0.650", "",       "",     "0.00", "",      "PVC管",
                                              "DN300", "299.6", "10.00",  "1.23", "",     "",      ""}},
        {"pipe, nominal size", pipe, false, {"3-4",   "30.00", "0.1000", "",     "3.0",  "10.00", "",
                                             "",      "0.650", "",       "",     "0.00", "",      "PVC管",
                                             "DN300", "300",   "10.00",  "1.23", "",     "",      ""}},
        {"pipe with its capacity return period", rated, true, {"3-4",   "30.00",  "0.1000", "",      "3.0",   "10.00",
                                                               "",      "",       "0.650",  "",      "",      "0.00",
                                                               "",      "PVC管",  "DN300",  "299.6", "10.00", "1.23",
                                                               "68.38", "264.29", "0.30"}},
        {"a pipe that holds every storm", held, true, {"3-4",   "30.00", "0.1000", "",     "3.0",   "10.00",   "",
                                                       "",      "0.650", "",       "",     "0.00",  "",        "PVC管",
                                                       "DN300", "299.6", "10.00",  "1.23", "68.38", "> 1 000", "0.30"}},
        {"zero inputs still show", bare, true, {"3-4",  "0.00", "0.0000", "", "3.0", "",     "", "", "0.000", "", "",
                                                "0.00", "",     "PVC管",  "", "",    "0.00", "", "", "",      ""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(segmentCells(c.s, 2, c.inner), c.cells) << c.name;
}

TEST(SegmentGrid, RefreshRangesIdsAndTheFirstRowRule)
{
    SegmentList line = {entered("PVC管"), entered("PVC管")};
    line[1].length = 45;
    SegmentGrid g;
    ASSERT_EQ(g.rowCount(), 2);
    g.fillRows(line, 1, 1, true);
    EXPECT_EQ(g.cell(1, 3), ""); // row 1 drawn alone shows its own empty cell
    g.fillRows(line, 2, 2, true);
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cell(1, 3), "0.0000");
    EXPECT_EQ(g.cell(1, 0), "1-2");
    EXPECT_EQ(g.cell(2, 0), "2-3");
    EXPECT_EQ(g.cell(2, 1), "45.00");
    // rows outside the range keep what they showed
    line[0].length = 99;
    g.fillRows(line, 2, 2, true);
    EXPECT_EQ(g.cell(1, 1), "30.00");
    g.removeRow(1);
    g.fillRows(SegmentList{line[1]}, 1, 1, true);
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.cell(1, 0), "1-2");
    EXPECT_EQ(g.cell(1, 1), "45.00");
}

// In a tree the ids are the node texts, and the 0.0000 of a branch head goes on the heads, not on
// row 1 when that row lies below a junction.
TEST(SegmentGrid, TreeRowsShowNodesAndHeadsWithoutTransferredArea)
{
    SegmentList tree = {entered("PVC管"), entered("PVC管"), entered("PVC管")};
    const char *nodes[][2] = {{"J3", "OUT"}, {"A1", "J3"}, {"B1", "J3"}};
    for (int i = 0; i < 3; ++i) {
        tree[size_t(i)].upstreamNode = nodes[i][0];
        tree[size_t(i)].downstreamNode = nodes[i][1];
    }
    tree[0].transferredArea = 0.2;
    SegmentGrid g;
    g.fillRows(tree, 1, 3, true);
    EXPECT_EQ(g.cell(1, 0), "J3-OUT");
    EXPECT_EQ(g.cell(1, 3), "0.2000");
    EXPECT_EQ(g.cell(2, 3), "0.0000");
    EXPECT_EQ(g.cell(3, 0), "B1-J3");
    EXPECT_EQ(g.cell(3, 3), "0.0000");
}

// What 复制 puts on the clipboard: the header row and the chosen rows as shown, one line each,
// cells split by tabs, so a spreadsheet pastes them as cells.
TEST(SegmentGrid, TabSeparatedRowsPasteAsCells)
{
    SegmentList line = {entered("PVC管"), entered("矩形明沟"), entered("PVC管")};
    line[1].roughness = 0.013;
    line[2].length = 45;
    SegmentGrid g;
    g.fillRows(line, 1, 3, true);
    auto lines = [](const QString &text) {
        EXPECT_TRUE(text.endsWith('\n'));
        return text.chopped(1).split('\n');
    };
    const QString header = sheetHeaders(false).join('\t');

    const QStringList all = lines(g.tabSeparated({}));
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0], header);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(all[r], g.row(r).join('\t')) << r;
    EXPECT_EQ(all[1].split('\t').size(), kChainColumnCount);
    EXPECT_EQ(all[1].split('\t')[3], "0.0000"); // the first-row rule, as the table shows it
    EXPECT_EQ(all[2].split('\t')[13], "矩形明沟 n=0.013");

    // chosen rows in table order, each once, whatever order the selection came in
    EXPECT_EQ(lines(g.tabSeparated({3, 1, 3})), (QStringList{header, g.row(1).join('\t'), g.row(3).join('\t')}));

    // a text that would split a cell or a line is quoted, as spreadsheets copy it
    line[0].material = "管\t\"甲\"";
    g.fillRows(line, 1, 1, true);
    EXPECT_TRUE(g.tabSeparated({1}).contains("\t\"管\t\"\"甲\"\"\"\t"));
}

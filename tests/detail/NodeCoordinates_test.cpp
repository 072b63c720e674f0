/*
 * Tests coordinate import for manholes and the check of segment lengths against those coordinates.
 * parseCoordinateLines takes the raw lines and the names in the calculation table and returns a
 * CoordinateImport: taken coordinates, names not in the table, and a problem text. Any problem
 * empties the other two. readCoordinateFile reads a GBK or UTF-8 file and passes its lines on.
 * coordinateImportSummary words a successful import. planLengthChecks compares each segment's
 * length with the distance between its end nodes, and checkSummary counts those findings apart
 * from design failures.
 */
#include "detail/NodeCoordinates.h"
#include "detail/SegmentRules.h"
#include "tests/detail/WorkedTree.h"

#include "common/TextFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The names the calculation table holds. The non-ASCII name checks that matching works beyond
// plain ASCII.
const QStringList kNodes{QStringLiteral("Y1"), QStringLiteral("Y2"), QStringLiteral("雨3")};

} // namespace

// All three layouts must give the same two points: an optional header, commas or tabs, blank and
// whitespace-only lines skipped, quotes stripped, trailing empty cells ignored, and spaces around
// a number trimmed (" 100 ").
TEST(NodeCoordinates, CsvLinesAreTakenWithOrWithoutHeader)
{
    const struct {
        const char *name;
        QStringList lines;
    } cases[] = {
        {"header, commas", {"井号,X,Y", "Y1,3512345.12,-512345.5", "雨3, 100 ,200"}},
        {"no header, tabs, blank lines", {"", "Y1\t3512345.12\t-512345.5", "  ", "雨3\t100\t200"}},
        {"quoted names, trailing empty cells", {"\"Y1\",3512345.12,-512345.5,,", "雨3,100,200"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CoordinateImport in = parseCoordinateLines(c.lines, kNodes);
        EXPECT_TRUE(in.problem.isEmpty()) << in.problem.toStdString();
        EXPECT_TRUE(in.unknownNodes.isEmpty());
        ASSERT_EQ(in.coordinates.size(), 2);
        EXPECT_EQ(in.coordinates.value("Y1"), (PlanPoint{3512345.12, -512345.5}));
        EXPECT_EQ(in.coordinates.value("雨3"), (PlanPoint{100, 200}));
    }
}

TEST(NodeCoordinates, UnknownNamesAreReportedNotTaken)
{
    // Matching is exact: "y1x" is not taken as Y1. Unknown names are listed in file order, and the
    // summary quotes them after the count of taken nodes.
    const CoordinateImport in = parseCoordinateLines({"Y1,1,2", "Y9,3,4", "Y2,5,6", "y1x,7,8"}, kNodes);
    EXPECT_TRUE(in.problem.isEmpty());
    EXPECT_EQ(in.coordinates.keys(), (QList<QString>{"Y1", "Y2"}));
    EXPECT_EQ(in.unknownNodes, (QStringList{"Y9", "y1x"}));
    EXPECT_EQ(coordinateImportSummary(in), "已导入2个检查井的坐标；以下井号不在计算表中，没有导入：“Y9”、“y1x”");
}

// A file with any bad line is refused as a whole, naming the lines.
TEST(NodeCoordinates, BadLinesAreNamedByNumberAndNothingIsTaken)
{
    const struct {
        const char *name;
        QStringList lines;
        const char *problem;
    } cases[] = {
        {"too few items", {"Y1,1,2", "Y2,3"}, "坐标文件有误：第2行有2项，应为“井号,X,Y”3项"},
        {"too many items", {"Y1,1,2,3"}, "坐标文件有误：第1行有4项，应为“井号,X,Y”3项"},
        {"not a number after the header", {"井号,X,Y", "Y1,东,2"}, "坐标文件有误：第2行X坐标“东”不是有效的数值"},
        {"Y missing", {"Y1,1,"}, "坐标文件有误：第1行Y坐标“”不是有效的数值"},
        {"no name", {"Y1,1,2", ",3,4"}, "坐标文件有误：第2行没有井号"},
        {"beyond the range",
         {"Y1,1,2", "Y2,1,-2e8"},
         "坐标文件有误：第2行Y坐标“-200000000”应在-100000000～100000000之间"},
        {"repeated name", {"Y1,1,2", "", "Y1,3,4"}, "坐标文件有误：第3行井号“Y1”与第1行重复"},
        {"unclosed quote", {"\"Y1,1,2"}, "坐标文件有误：第1行引号没有结束"},
        {"a header is only the first line", {"Y1,1,2", "井号,X,Y"}, "坐标文件有误：第2行X坐标“X”不是有效的数值"},
        {"many bad lines, the first five named",
         {"a", "b", "c", "d", "e", "f", "g"},
         "坐标文件有误：第1行有1项，应为“井号,X,Y”3项；第2行有1项，应为“井号,X,Y”3项；第3行有1项，应为“井号,X,Y”3项；"
         "第4行有1项，应为“井号,X,Y”3项；第5行有1项，应为“井号,X,Y”3项；另有2行有误"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CoordinateImport in = parseCoordinateLines(c.lines, kNodes);
        EXPECT_EQ(in.problem, QString::fromUtf8(c.problem));
        EXPECT_TRUE(in.coordinates.isEmpty());
        EXPECT_TRUE(in.unknownNodes.isEmpty());
    }
}

TEST(NodeCoordinates, FilesAreReadInGbkOrUtf8)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList lines{"井号,X,Y", "雨3,10.5,20.25"};
    for (const TextEncoding encoding : {TextEncoding::Gbk, TextEncoding::Utf8, TextEncoding::Utf8Bom}) {
        // Each encoding rewrites the same path, so every pass reads only the file it just wrote.
        const QString path = dir.filePath(QStringLiteral("coordinates.csv"));
        writeFileAtomically(path, encodeTextLines(lines, encoding));
        const CoordinateImport in = readCoordinateFile(path, kNodes);
        EXPECT_TRUE(in.problem.isEmpty()) << in.problem.toStdString();
        EXPECT_EQ(in.coordinates.value("雨3"), (PlanPoint{10.5, 20.25})) << int(encoding);
    }
    // A missing file gives a problem text rather than an empty import that would look like
    // success.
    const CoordinateImport missing = readCoordinateFile(dir.filePath(QStringLiteral("none.csv")), kNodes);
    EXPECT_TRUE(missing.problem.startsWith("无法读取坐标文件")) << missing.problem.toStdString();
}

TEST(NodeCoordinates, RulesTakeBothOrNeitherWithinRange)
{
    // X and Y must be given together or both left out, and the bounds ±1e8 are inclusive.
    EXPECT_EQ(coordinateProblem(std::nullopt, std::nullopt), "");
    EXPECT_EQ(coordinateProblem(-1e8, 1e8), "");
    EXPECT_EQ(coordinateProblem(3512345.12, std::nullopt), "只给出了X坐标，X坐标与Y坐标应同时给出");
    EXPECT_EQ(coordinateProblem(std::nullopt, 1), "只给出了Y坐标，X坐标与Y坐标应同时给出");
    EXPECT_EQ(coordinateProblem(1.5e8, 0), "X坐标“150000000”应在-100000000～100000000之间");
}

// The length is listed when it differs from the coordinates' distance by more than 1 m, and kept.
TEST(NodeCoordinates, LengthFarFromTheCoordinatesDistanceIsListed)
{
    const struct {
        double length;
        bool listed;
    } cases[] = {{50.9, false}, {51.0, false}, {51.1, true}, {49.1, false}, {48.9, true}, {48.99, true}};
    for (const auto &c : cases) {
        SegmentList segments{between("Y1", "Y2"), between("Y2", "Y3")};
        segments[0].length = c.length;
        // Y3 has no coordinates in the map below, so only segment 0 can ever be checked.
        segments[1].length = 30;
        // 3-4-5 triangle of 50 m, far from the origin and below it
        NodeCoordinates at{{"Y1", {3512345.12, -512345.5}}, {"Y2", {3512375.12, -512305.5}}};
        const SegmentChecks checks = planLengthChecks(segments, at);
        ASSERT_EQ(checks.size(), c.listed ? 1 : 0) << c.length;
        // The check only reports; it never changes the entered length.
        EXPECT_EQ(segments[0].length, c.length);
        if (c.listed) {
            EXPECT_EQ(checks[0].segment, 0);
            EXPECT_EQ(checks[0].rule, SegmentRule::PlanLength);
            EXPECT_FALSE(isDesignRule(checks[0].rule));
        }
    }
    SegmentList one{between("Y1", "Y2")};
    one[0].length = 51.1;
    const SegmentChecks checks = planLengthChecks(one, {{"Y1", {0, 0}}, {"Y2", {30, 40}}});
    ASSERT_EQ(checks.size(), 1);
    // 51.10 − 50.00 = 1.10 m, which is over the 1 m threshold.
    EXPECT_EQ(checks[0].text, "管段“Y1-Y2”：管段长度 51.10 m 与两端检查井坐标间距 50.00 m 相差 1.10 m，超过 1 m");
    // summed apart from the design's failures
    EXPECT_EQ(checkSummary(checks), "1 个管段长度与检查井坐标不符");
    SegmentChecks both = checks;
    // A Capacity check counts as a design failure and is summed before the plan-length finding.
    both.append({0, 0, SegmentRule::Capacity, QString()});
    EXPECT_EQ(checkSummary(both), "1 个管段不满足设计要求；1 个管段长度与检查井坐标不符");
    // nodes without coordinates, or chain-numbered ones, are not checked
    one[0].downstreamNode.clear();
    EXPECT_TRUE(planLengthChecks(one, {{"Y1", {0, 0}}, {"2", {30, 40}}}).isEmpty());
}

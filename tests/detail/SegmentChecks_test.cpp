// The design rules a calculated line is held to, one segment at a time.
#include "detail/SegmentChecks.h"
#include "detail/SegmentNetwork.h"

#include "tests/presenter/PresenterFixture.h"

namespace {

// A calculated pipe segment of the fixture's plastic material (5 m/s at most), passing every rule.
Segment pipe(double nominal, double velocity = 1.2, double capacity = 100, double flow = 90)
{
    // Every field a check reads is set here so that each rule passes by default: 1.2 m/s lies
    // within the 0.75 to 5 m/s pipe limits, and capacity 100 exceeds flow 90. A case then
    // overrides only the value it tests.
    Segment s;
    s.material = QStringLiteral("管材4");
    s.runoffCoefficient = 0.65;
    s.nominalSize = nominal;
    // The inner diameter is kept 10 below the nominal size, so pipe(400) has 390 inside. This lets
    // the byInner flag pick which of the two sizes the size rule compares.
    s.innerDiameter = nominal - 10;
    s.velocity = velocity;
    s.capacity = capacity;
    s.designFlow = flow;
    return s;
}

// With node texts set, buildNetwork links rows by their nodes rather than taking them as the
// default chain 1-2, 2-3 in row order.
Segment between(Segment s, const char *up, const char *down)
{
    s.upstreamNode = QString::fromUtf8(up);
    s.downstreamNode = QString::fromUtf8(down);
    return s;
}

// Built on pipe(0, velocity), a ditch keeps the passing capacity and flow and has a zero nominal
// size. Its material text names the ditch kind, which decides whether a minimum velocity applies.
Segment ditch(const char *kind, double velocity)
{
    Segment s = pipe(0, velocity);
    s.material = QString::fromUtf8(kind);
    s.ditchWidth = 0.4;
    s.ditchDepth = 0.2;
    return s;
}

} // namespace

class SegmentChecksTest : public PresenterTest {};

TEST_F(SegmentChecksTest, EachRuleMarksItsCell)
{
    const PipeCatalogue &pipes = start().pipeCatalogue();
    // Values are compared as their cells show them. Capacity 100.004 against flow 100.001 both
    // show 100.00, so nothing is marked. Velocity 0.744 shows 0.74 and is marked, while 0.745
    // passes. A velocity of 5.004 shows 5.00 and passes, while 5.01 is marked.
    const struct {
        const char *name;
        SegmentList line;
        bool byInner;
        QStringList expected; // "segment:column:text"
    } cases[] = {
        {"all pass", {pipe(300), pipe(400)}, true, {}},
        {"capacity below flow, compared as shown",
         {pipe(300, 1.2, 661.18, 712.23), pipe(400, 1.2, 100.004, 100.001)},
         true,
         {"0:18:管段“1-2”：排水能力 661.18 L/s 小于设计流量 712.23 L/s"}},
        {"pipe smaller than upstream",
         {pipe(400), pipe(300), ditch("矩形明沟", 1), pipe(200)},
         false,
         {"1:14:管段“2-3”：管径 300 mm 小于上游管段“1-2”的管径 400 mm"}},
        {"inner diameters when the calculation uses them", {pipe(400), pipe(400)}, true, {}},
        {"pipe velocity limits",
         {pipe(300, 0.744), pipe(400, 0.745), pipe(400, 5.004), pipe(400, 5.01)},
         true,
         {"0:17:管段“1-2”：管道流速 v=0.74 m/s 低于雨水管道满流最小设计流速 0.75 m/s（GB 50014-2021 第5.2.7条）",
          "3:17:管段“4-5”：管道流速 v=5.01 m/s 高于非金属管最大设计流速 5 m/s（GB 50014-2021 第5.2.5条）"}},
        // at a junction the largest incoming pipe counts, whatever the rows' order
        {"pipe smaller than the largest incoming",
         {between(pipe(400), "J", "OUT"), between(pipe(300), "A", "J"), between(pipe(500), "B", "J")},
         false,
         {"0:14:管段“J-OUT”：管径 400 mm 小于上游管段“B-J”的管径 500 mm"}},
        {"open ditch minimum, covered ditch none",
         {ditch("梯形明沟", 0.39), ditch("矩形暗沟", 0.1)},
         true,
         {"0:17:管段“1-2”：明沟流速 v=0.39 m/s 低于明渠最小设计流速 0.4 m/s（GB 50014-2021 第5.2.7条）"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList got;
        // The network is built from the same rows it is checked with. Each resulting check carries
        // the row index, the table column to mark and the message.
        for (const SegmentCheck &k : checkSegments(c.line, buildNetwork(c.line), c.byInner, pipes))
            got << QStringLiteral("%1:%2:%3").arg(k.segment).arg(k.column).arg(k.text);
        // The whole list is compared, so the number, order and texts of the marks must match, and
        // an empty expectation means no mark at all.
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(SegmentChecksTest, RunoffCoefficientOutsideZeroToOneAndTheSummary)
{
    const PipeCatalogue &pipes = start().pipeCatalogue();
    // The runoff bounds are checked from both ends. A ψ of 1.5 fails, 1.0 passes because the upper
    // bound is included, and 0 fails because the lower bound is excluded.
    SegmentList line{pipe(300), pipe(300), pipe(300)};
    line[0].runoffCoefficient = 1.5;
    line[1].runoffCoefficient = 1.0;
    line[2].runoffCoefficient = 0;
    line[2].capacity = 10; // a second failing rule of the same segment
    const SegmentChecks checks = checkSegments(line, buildNetwork(line), true, pipes);
    // Three marks come back: row 0 for runoff, and row 2 for both runoff and capacity.
    ASSERT_EQ(checks.size(), 3);
    EXPECT_EQ(checks[0].text, "管段“1-2”：径流系数 ψ=1.5 不在 0～1 之间（不含 0）");
    // Column 8 is the runoff cell, so only the rows whose ψ failed carry a mark there.
    EXPECT_TRUE(isMarked(checks, 0, 8));
    EXPECT_FALSE(isMarked(checks, 1, 8));
    // The summary counts segments, not marks: three marks on rows 0 and 2 give 2.
    EXPECT_EQ(checkSummary(checks), "2 个管段不满足设计要求");
    EXPECT_EQ(checkLines(checks).size(), 4);
    // With no marks the summary is empty, so nothing is reported when every segment passes.
    EXPECT_TRUE(checkSummary({}).isEmpty());
}

TEST_F(SegmentChecksTest, SegmentsNotYetCalculatedAreJudgedOnlyByTheirInputs)
{
    const PipeCatalogue &pipes = start().pipeCatalogue();
    Segment fresh;
    fresh.material = QStringLiteral("管材4");
    fresh.runoffCoefficient = 0.65;
    // A fresh segment has no size, velocity or capacity yet. Only its entered inputs are judged,
    // such as ψ=0.65, which passes, so the two identical rows give no marks.
    EXPECT_TRUE(checkSegments({fresh, fresh}, buildNetwork({fresh, fresh}), true, pipes).isEmpty());
}

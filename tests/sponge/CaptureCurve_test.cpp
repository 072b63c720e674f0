// The capture curve α(X) of a daily rainfall series and of a published table, and the series'
// refusals.
#include "sponge/CaptureCurve.h"
#include "sponge/SpongeReports.h"

#include <gtest/gtest.h>

namespace {

// Dropped: 0 and 1.2 and 2.0 mm (no runoff), 15 mm on a snow day. Kept, sorted: 3, 4, 5, 5, 6, 8,
// 10, 12, 20, 27 mm, Σ = 100 mm.
QStringList handSeries()
{
    return {QStringLiteral("日期,降雨量mm"),
            "2020-06-01,3",
            "2020-06-02,0",
            "2020-06-03,4",
            "2020-06-04,5",
            "2020-06-05,1.2",
            "2020-06-06,5",
            "2020-06-07,6",
            "2020-06-08,2.0",
            "2020-06-09,8",
            "2020/6/10,10",
            "2020-06-11\t12",
            "20200612,20",
            "2020-06-13,27",
            QStringLiteral("2020-01-20,15,雪")};
}

// The checks here are EXPECT rather than ASSERT because a gtest fatal assertion can only stand in
// a function returning void. A failed read still returns whatever curve was built, and the calling
// test goes on.
CaptureCurve handCurve()
{
    const DailySeries series = readDailySeries(handSeries());
    EXPECT_TRUE(series.problem.isEmpty()) << qPrintable(series.problem);
    QString problem;
    const CaptureCurve curve = CaptureCurve::fromSeries(series.days, problem);
    EXPECT_TRUE(problem.isEmpty()) << qPrintable(problem);
    return curve;
}

TEST(CaptureCurve, HandWorkedSeries)
{
    const CaptureCurve c = handCurve();
    // 2.0 mm is among the three dry days, so a wet day must be strictly above 2 mm. The 15 mm snow
    // day counts apart and adds nothing to the 100 mm total.
    EXPECT_EQ(c.wetDays, 10);
    EXPECT_EQ(c.dryDays, 3);
    EXPECT_EQ(c.snowDays, 1);
    EXPECT_DOUBLE_EQ(c.total, 100);
    // α(X) = (Σ of days ≤ X + X × days > X) / 100
    const std::pair<double, double> expected[] = {
        {0, 0},     {3, 0.30}, // 3 + 3 × 9
        {4, 0.39},             // 7 + 4 × 8
        {5, 0.47},             // 17 + 5 × 6 (two days of 5 mm: one point)
        {6, 0.53},             // 23 + 6 × 5
        {8, 0.63},             // 31 + 8 × 4
        {10, 0.71},            // 41 + 10 × 3
        {12, 0.77},            // 53 + 12 × 2
        {20, 0.93},            // 73 + 20 × 1
        {27, 1.00},            // 100
    };
    // Ten points: the origin plus nine distinct depths, because the two 5 mm days make a single
    // point.
    ASSERT_EQ(c.points().size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_DOUBLE_EQ(c.points()[qsizetype(i)].depth, expected[i].first);
        EXPECT_NEAR(c.points()[qsizetype(i)].ratio, expected[i].second, 1e-12) << "X = " << expected[i].first;
    }
    // between the sorted depths the curve is a straight line, so interpolation is exact:
    // α(15) = (53 + 15 × 2) / 100; α(1.5) = 1.5 × 10 / 100
    EXPECT_NEAR(c.ratioAt(15), 0.83, 1e-12);
    EXPECT_NEAR(c.ratioAt(1.5), 0.15, 1e-12);
    // Past the deepest day, 27 mm, every day is captured whole, so the ratio stays at 1.
    EXPECT_DOUBLE_EQ(c.ratioAt(40), 1.0);
    // 75 %: between 10 (71 %) and 12 (77 %): 10 + 4/6 × 2 = 11.333; 85 %: 12 + 8/16 × 8 = 16
    EXPECT_NEAR(*c.depthAt(0.75), 34.0 / 3, 1e-12);
    EXPECT_NEAR(*c.depthAt(0.85), 16.0, 1e-12);
    // 0.30 falls exactly on the 3 mm point, so no interpolation is needed.
    EXPECT_NEAR(*c.depthAt(0.30), 3.0, 1e-12);
    // designDepthText keeps one decimal: 11.333 is shown as "11.3".
    EXPECT_EQ(designDepthText(*c.depthAt(0.75)), QStringLiteral("11.3"));
    // A zero ratio has no design depth, so depthAt gives no value rather than 0.
    EXPECT_FALSE(c.depthAt(0).has_value());
}

TEST(CaptureCurve, ReportNamesTheSeriesAndTheAnswers)
{
    const QString report = captureDepthReport(handCurve(), {}, 75.0, 15.0);
    EXPECT_TRUE(report.contains(QStringLiteral("日降雨资料：2020-01-20 至 2020-06-13；日降雨量大于 2 mm 的雨天 10 天，"
                                               "雨量合计 100.0 mm")))
        << qPrintable(report);
    EXPECT_TRUE(report.contains(QStringLiteral("不计日降雨量不大于 2 mm 的 3 天与降雪 1 天")));
    EXPECT_TRUE(report.contains(QStringLiteral("年径流总量控制率 75% 对应的设计降雨量 H = 11.3 mm")));
    EXPECT_TRUE(report.contains(QStringLiteral("设计降雨量 15 mm 对应的年径流总量控制率 α = 83.0%")));
    // The match includes the spaces of the table's fixed column width, so changing the column
    // layout breaks this check.
    EXPECT_TRUE(report.contains(QStringLiteral("85           16.0")));
}

TEST(CaptureCurve, PublishedTableIsInterpolatedTheSameWay)
{
    QString problem;
    // The heading line is skipped. The curve starts from (0, 0) below the first row, as the 30 %
    // case shows.
    const CaptureCurve c = CaptureCurve::fromPublishedTable(
        {QStringLiteral("年径流总量控制率%,设计降雨量mm"), "60,11.2", "70,15.5", "75,18.6", "80,22.4", "85,27.8"},
        problem);
    ASSERT_TRUE(problem.isEmpty()) << qPrintable(problem);
    EXPECT_TRUE(c.fromTable());
    // 78 % lies 3/5 of the way from 75 % (18.6 mm) to 80 % (22.4 mm): 18.6 + 0.6 × 3.8 = 20.88.
    EXPECT_NEAR(*c.depthAt(0.78), 18.6 + 3.8 * 3 / 5, 1e-12); // 20.88
    EXPECT_NEAR(*c.depthAt(0.30), 5.6, 1e-12);                // from (0, 0) to (60 %, 11.2)
    EXPECT_NEAR(c.ratioAt(20), 0.75 + 0.05 * 1.4 / 3.8, 1e-12);
    // A table curve stops at its last row. 90 % is above 85 %, so it has no depth, and the target
    // check names the highest rate reached.
    EXPECT_FALSE(c.depthAt(0.90).has_value());
    EXPECT_EQ(captureTargetProblem(90, c), QStringLiteral("年径流总量控制率 90% 超出表中所能达到的 85%"));
    EXPECT_TRUE(captureTargetProblem(85, c).isEmpty());
}

TEST(CaptureCurve, BadTablesAndTargetsAreRefused)
{
    // Row numbers count file lines, heading included. Each column must rise strictly: a falling
    // depth and a repeated 60 % are both refused, and so is 120 %.
    const std::pair<QStringList, const char *> tables[] = {
        {{"60,11.2", "70,10.5"}, "第 2 行：控制率须在 0～100% 之间、设计降雨量须大于 0，且两者都逐行增大"},
        {{"60,11.2", "60,12"}, "第 2 行：控制率须在 0～100% 之间、设计降雨量须大于 0，且两者都逐行增大"},
        {{"120,11.2"}, "第 1 行：控制率须在 0～100% 之间、设计降雨量须大于 0，且两者都逐行增大"},
        {{"控制率,H", "60;11.2;3"}, "第 2 行无法读取（应为“年径流总量控制率%,设计降雨量mm”，如 75,25.3）"},
        {{"控制率,H"}, "表中没有控制率与设计降雨量"},
    };
    for (const auto &[lines, message] : tables) {
        QString problem;
        EXPECT_TRUE(CaptureCurve::fromPublishedTable(lines, problem).isEmpty());
        EXPECT_EQ(problem, QString::fromUtf8(message));
    }
    const CaptureCurve c = handCurve();
    // Targets must lie strictly between 0 and 100. A series curve reaches 1.0, so 99.9 passes,
    // whereas a table would cap it.
    for (double outside : {0.0, -5.0, 100.0, 120.0})
        EXPECT_EQ(captureTargetProblem(outside, c),
                  QStringLiteral("年径流总量控制率须大于 0 且小于 100%：") + QString::number(outside) + "%");
    EXPECT_TRUE(captureTargetProblem(99.9, c).isEmpty());
}

TEST(DailySeries, RefusesBadDataNamingTheLines)
{
    const std::pair<QStringList, const char *> cases[] = {
        {{"日期,降雨量mm", "2020-06-01,3", "2020-06-02,abc", "2020-13-01,4", "2020-06-04", "2020-06-05,7,雹"},
         "第 3、4、5、6 行无法读取（应为“日期,降雨量mm”，如 2001-01-01,5.3）"},
        {{"2020-06-01,3", "2020-06-02,-2"}, "第 2 行的降雨量为负"},
        {{"2020-06-01,3", "2020-06-02,2400"}, "第 2 行的日降雨量超过 1500 mm，不可信"},
        {{"2020-06-01,3", "2020-06-02,4", "2020/6/2,5"}, "日期 2020-06-02 重复（第 2、3 行）"},
        {{"日期,降雨量mm", ""}, "没有日降雨资料"},
    };
    for (const auto &[lines, message] : cases) {
        const DailySeries s = readDailySeries(lines);
        EXPECT_EQ(s.problem, QString::fromUtf8(message));
        // Any refusal leaves no days at all, not the lines that read well.
        EXPECT_TRUE(s.days.isEmpty()) << message;
    }
    // only the first line may be a heading
    EXPECT_EQ(readDailySeries({"2020-06-01,3", "日期,降雨量mm"}).problem,
              QStringLiteral("第 2 行无法读取（应为“日期,降雨量mm”，如 2001-01-01,5.3）"));
}

TEST(DailySeries, FewWetDaysAreRefusedAndAShortSeriesIsTold)
{
    // Four days are allowed with a notice, not refused. Only 3, 4 and 5 mm are above 2 mm, so
    // fromSeries refuses a wet-day count under 10.
    const DailySeries s = readDailySeries({"2020-06-01,3", "2020-06-02,4", "2020-06-03,5", "2020-06-04,1"});
    ASSERT_TRUE(s.problem.isEmpty());
    ASSERT_EQ(s.notices.size(), 1);
    EXPECT_EQ(s.notices[0], QStringLiteral("资料只有 4 天，不足一年，结果没有代表性；宜用 30 年以上的日降雨资料"));
    QString problem;
    EXPECT_TRUE(CaptureCurve::fromSeries(s.days, problem).isEmpty());
    EXPECT_EQ(problem, QStringLiteral("日降雨量大于 2 mm 的雨天只有 3 天，少于 10 天，不能计算"));

    // two years: no refusal, the years told
    QStringList twoYears;
    // 2001-01-01 to 2002-12-31 is 730 days, and every day of the month divisible by 3 gets 6.5 mm.
    // That gives enough wet days, and the notice reports about 2.0 years against the 30 wanted.
    for (QDate d(2001, 1, 1); d < QDate(2003, 1, 1); d = d.addDays(1))
        twoYears << d.toString(QStringLiteral("yyyy-MM-dd")) + (d.day() % 3 == 0 ? ",6.5" : ",0");
    const DailySeries longer = readDailySeries(twoYears);
    ASSERT_TRUE(longer.problem.isEmpty());
    EXPECT_EQ(longer.notices, QStringList{QStringLiteral("资料约 2.0 年，不足 30 年")});
}

} // namespace

// Design storms of catalogue cities: the formula a calculation of P and the duration uses, spread
// so that the storm holds that calculation's depth; and `yusuan-cli storm` writing it out.
#include "presenter/StormDesign.h"
#include "presenter/IntensityCurves.h"
#include "tests/cli_runner.h"
#include "tests/presenter/PresenterFixture.h"
#include "tests/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using StormOverTheCatalogue = DeliveredCatalogueTest;

// Each case selects the city and designs a storm, then compares the storm's total depth with the
// presenter's own intensity for the same P and duration.
TEST_F(StormOverTheCatalogue, HoldsTheDepthOfTheCalculationForTheDuration)
{
    // a single formula, a rule city choosing by P and t, a city whose formulas differ by P range
    const struct {
        const char *province, *city;
        double p;
        StormShape shape;
    } cases[] = {
        {"北京", "北京", 5, {120, 5, 0.4}},          {"北京", "北京", 2, {180, 1, 0.355}},
        {"广东", "深圳西部流域", 10, {120, 5, 0.4}}, {"广东", "深圳西部流域", 3, {60, 10, 0.5}},
        {"重庆", "沙坪坝", 20, {1440, 60, 0.43}},
    };
    for (const auto &c : cases) {
        const std::string label =
            std::string(c.city) + " P=" + std::to_string(c.p) + " T=" + std::to_string(c.shape.duration);
        ASSERT_TRUE(selectCity(presenter, QString::fromUtf8(c.province), QString::fromUtf8(c.city))) << label;
        const StormOutcome outcome = designStorm(presenter, c.p, c.shape);
        ASSERT_TRUE(outcome.storm.has_value()) << label << ' ' << outcome.problem.toStdString();
        const IntensityTable calc = intensityTable(presenter, {c.p}, {double(c.shape.duration)});
        ASSERT_TRUE(calc.cells[0][0].has_value()) << label;
        // The depth is intensity in mm/min times the duration in minutes: for example, 0.5 mm/min
        // over 120 minutes is 60 mm. The storm may differ from this by 0.5%.
        const double depth = calc.cells[0][0]->mmMin * c.shape.duration;
        EXPECT_NEAR(outcome.storm->totalDepth(), depth, 0.005 * depth) << label;
        // The peak time is r times the duration, for example 0.4 × 120 = 48 minutes. The peak step
        // must lie within one step of that time on either side.
        const double peak = c.shape.peakRatio * c.shape.duration;
        const StormStep &top = outcome.storm->steps[size_t(outcome.storm->peakStep())];
        EXPECT_TRUE(top.start - c.shape.step < peak && peak < top.end + c.shape.step) << label;
        EXPECT_FALSE(outcome.formulaText.isEmpty()) << label;
    }
    EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(StormOverTheCatalogue, DescribesTheStormAndWarnsOutsideTheFormulaRange)
{
    ASSERT_TRUE(selectCity(presenter, QStringLiteral("重庆"), QStringLiteral("沙坪坝")));
    presenter.selectFormula(1); // "1≤P≤10年分公式…"
    // P=20 lies outside the chosen formula's range of 1 to 10 years, so a storm is still made, but
    // with a warning.
    const StormOutcome outcome = designStorm(presenter, 20, {120, 5, 0.4});
    ASSERT_TRUE(outcome.storm.has_value()) << outcome.problem.toStdString();
    EXPECT_EQ(outcome.warnings.value(0), "警告：重现期 P=20 年超出公式适用范围 1≤P≤10 年");
    const QStringList lines = stormDescription(outcome, 20);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "芝加哥雨型：重现期 P=20 年，降雨历时 120 分钟，时段 5 分钟，雨峰位置系数 r=0.4");
    EXPECT_EQ(lines[1], QStringLiteral("暴雨强度公式：") + outcome.formulaText);
    // The third line compares the storm's depth with the calculation's depth; here they agree to
    // three decimals.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("（相差 0.000%）"))) << lines[2].toStdString();
    // With 5-minute steps, minute 48 falls in the step from 45 to 50.
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("雨峰在第 45–50 分钟（r×历时 = 48 分钟）")))
        << lines[3].toStdString();
}

// The fixture's rule cities: an interpolated formula is a formula; a tabulated value is not.
TEST_F(PresenterTest, StormFromAnInterpolatedFormulaButNotFromATable)
{
    CalculatorPresenter &c = start();
    c.resumeCalculations();
    select(QStringLiteral("甘肃"), QStringLiteral("插值市"));
    const StormOutcome interpolated = designStorm(c, 5, {60, 5, 0.4});
    ASSERT_TRUE(interpolated.storm.has_value()) << interpolated.problem.toStdString();
    const IntensityTable calc = intensityTable(c, {5}, {60});
    ASSERT_TRUE(calc.cells[0][0].has_value());
    // The interpolated formula's storm must match the calculation to a relative 1e-9.
    EXPECT_NEAR(interpolated.storm->totalDepth(), calc.cells[0][0]->mmMin * 60, 1e-9 * calc.cells[0][0]->mmMin * 60);

    select(QStringLiteral("广东"), QStringLiteral("查表市"));
    // For P=5 a 10-minute duration is found in the table, so no storm is made and the problem
    // names the table lookup.
    const StormOutcome tabulated = designStorm(c, 5, {10, 5, 0.4});
    EXPECT_FALSE(tabulated.storm.has_value());
    EXPECT_TRUE(tabulated.problem.contains(QStringLiteral("按表查得"))) << tabulated.problem.toStdString();
    // where the table has no row the city's formula computes, and so does the storm
    EXPECT_TRUE(designStorm(c, 5, {20, 5, 0.4}).storm.has_value());
}

TEST(StormCli, PrintsTheTableAndWritesCsvAndSwmm)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("雨型.csv")), inp = dir.filePath(QStringLiteral("rain.inp"));
    // bj names both the province and the city. The options ask for a 120-minute storm in 5-minute
    // steps with r=0.4.
    const CliRun r = cli({"storm", "--province", "bj", "--city", "bj", "--P", "5", "--duration", "120", "--step", "5",
                          "--r", "0.4", "--csv", csv, "--swmm", inp});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The output is a description and a table, separated by one blank line.
    const QStringList parts = r.out.split(QStringLiteral("\n\n"));
    ASSERT_EQ(parts.size(), 2) << r.out.toStdString();
    EXPECT_TRUE(parts[0].startsWith(QStringLiteral("芝加哥雨型：重现期 P=5 年，降雨历时 120 分钟")));
    const QStringList rows = parts[1].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The 25 rows are the header plus 24 steps of 5 minutes.
    ASSERT_EQ(rows.size(), 25);
    EXPECT_EQ(rows[0], "开始(min)\t结束(min)\t强度(mm/min)\t强度(mm/h)\t时段雨量(mm)\t累计雨量(mm)");

    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = csvFile.readAll();
    // The CSV starts with a UTF-8 byte-order mark, then repeats the printed rows with commas for
    // tabs and CRLF line ends.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList csvRows = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(csvRows.size(), 25);
    for (int k = 0; k < 25; ++k)
        EXPECT_EQ(csvRows[k], QString(rows[k]).replace(QLatin1Char('\t'), QLatin1Char(','))) << k;

    QFile swmm(inp);
    ASSERT_TRUE(swmm.open(QIODevice::ReadOnly));
    const QString model = QString::fromUtf8(swmm.readAll());
    // The SWMM model's rain gauge reads 5-minute intensities from the STORM time series.
    EXPECT_TRUE(model.contains(QStringLiteral("RG1 INTENSITY 0:05 1.0 TIMESERIES STORM")));
    EXPECT_EQ(model.count(QStringLiteral("\r\nSTORM ")), 25); // 24 steps and the closing zero
}

TEST(StormCli, RefusesBadShapesAndWritesNothing)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    const struct {
        QStringList args;
        int code;
        const char *message;
    } cases[] = {
        {{"--r", "1.2"}, 2, "雨峰位置系数 r 应大于 0 且小于 1"},
        {{"--step", "7"}, 2, "时段 7 分钟不能整除降雨历时 120 分钟"},
        {{"--duration", "90.5"}, 2, "--duration 应为分钟数"},
        {{"--P", "0"}, 2, "--P 重现期 P 应在 0.1 至 1000 年之间，而不是 0"},
        // 301 digits: a number, but no return period
        {{"--P", "1" + QString(300, QLatin1Char('0'))}, 2, "--P 重现期 P 应在 0.1 至 1000 年之间，而不是 1E300"},
        {{"--P", "1001"}, 2, "--P 重现期 P 应在 0.1 至 1000 年之间，而不是 1001"},
        {{"--duration", "1000000"}, 2, "降雨历时应为 1 至 10080 分钟的整数"},
        {{"--formula", "9"}, 2, "没有序号为“9”的公式"},
    };
    // Each case overrides one option of the same 北京 storm. The tool must exit with code 2, report
    // the message on stderr, print nothing on stdout and leave no CSV.
    for (const auto &c : cases) {
        const CliRun r = cli(QStringList{"storm", "--province", "北京", "--city", "北京", "--csv", csv} + c.args);
        EXPECT_EQ(r.code, c.code) << c.message;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.message;
        EXPECT_FALSE(QFile::exists(csv)) << c.message;
    }
}

} // namespace

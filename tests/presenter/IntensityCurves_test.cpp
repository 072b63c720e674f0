// The intensity–duration table: every value from the calculation driver, the rule city's formula
// chosen per P and t exactly as a calculation chooses it; and `yusuan-cli curve` printing it.
#include "presenter/IntensityCurves.h"
#include "common/NumberText.h"
#include "tests/cli_runner.h"
#include "tests/presenter/PresenterFixture.h"
#include "tests/test_support.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// q (L/s·ha) of one calculation of the command-line tool, in a session of its own.
double cliIntensity(const QString &province, const QString &city, double p, double t)
{
    // Each call starts the tool in a process of its own, so nothing set in the presenter under
    // test can reach the value; the first output line is read as a number.
    const CliRun r = cli(
        {"intensity", "--province", province, "--city", city, "--P", decimalText(p), "--t", decimalText(t), "--plain"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return r.out.section(QLatin1Char('\n'), 0, 0).toDouble();
}

using IntensityCurvesTest = DeliveredCatalogueTest;

TEST_F(IntensityCurvesTest, SingleFormulaCityFollowsItsFormula)
{
    ASSERT_TRUE(selectCity(presenter, QStringLiteral("北京"), QStringLiteral("北京")));
    const FormulaRecord *formula = presenter.listFormula(0);
    ASSERT_NE(formula, nullptr);
    const IntensityTable table = intensityTable(presenter, standardReturnPeriods(), standardDurations());
    // The standard lists give 8 return periods by 176 durations, laid out with return periods as
    // rows.
    ASSERT_EQ(table.cells.size(), 8u);
    for (int i = 0; i < table.returnPeriods.size(); ++i) {
        ASSERT_EQ(table.cells[i].size(), 176u);
        // Spot columns cover the first, the last and two in between, not all 176.
        for (int j : {0, 5, 55, 175}) {
            const auto &q = table.cells[i][j];
            ASSERT_TRUE(q.has_value()) << i << ' ' << j;
            const double expected = evaluateFormula(*formula, table.returnPeriods[i], table.durations[j]);
            EXPECT_NEAR(q->lsha, expected, 1e-9 * expected);
            // mm/min is L/s·ha × 60 / 10000; for example 200 L/s·ha gives 1.2 mm/min.
            EXPECT_NEAR(q->mmMin, q->lsha * 60 / 10000, 1e-9 * q->lsha);
        }
    }
    EXPECT_TRUE(view.messages.isEmpty()) << view.messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(IntensityCurvesTest, RuleCityChoosesPerReturnPeriodAndDurationAsACalculation)
{
    const QString province = QStringLiteral("广东"), city = QStringLiteral("深圳西部流域");
    ASSERT_TRUE(selectCity(presenter, province, city));
    // The boxes are set to values not in the table, so the check after building it shows they were
    // restored and not left at the last cell's values.
    presenter.setInput(InputBox::ReturnPeriod, QStringLiteral("7"));
    presenter.setInput(InputBox::StormTime, QStringLiteral("33"));
    const IntensityTable table = intensityTable(presenter, {1, 3, 20, 100}, {5, 60, 180});
    // the user's boxes are as they were
    EXPECT_EQ(presenter.input(InputBox::ReturnPeriod), QStringLiteral("7"));
    EXPECT_EQ(presenter.input(InputBox::StormTime), QStringLiteral("33"));
    const struct {
        int i, j;
    } cells[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}};
    for (const auto &c : cells) {
        ASSERT_TRUE(table.cells[c.i][c.j].has_value());
        // Each sampled cell must match a separate tool session computing the same P and t; the
        // sampled cells cover all four periods and all three durations.
        const double expected = cliIntensity(province, city, table.returnPeriods[c.i], table.durations[c.j]);
        EXPECT_NEAR(table.cells[c.i][c.j]->lsha, expected, 1e-9 * expected)
            << "P=" << table.returnPeriods[c.i] << " t=" << table.durations[c.j];
    }
}

// More rain for a rarer storm, less per minute for a longer one: a transposed table or a value
// left from the previous cell breaks this.
TEST_F(IntensityCurvesTest, CurvesRiseWithReturnPeriodAndFallWithDuration)
{
    const struct {
        const char *province, *city;
    } cities[] = {{"北京", "北京"}, {"广东", "深圳西部流域"}};
    for (const auto &c : cities) {
        ASSERT_TRUE(selectCity(presenter, QString::fromUtf8(c.province), QString::fromUtf8(c.city)));
        const IntensityTable table = intensityTable(presenter, standardReturnPeriods(), {5, 10, 30, 60, 120, 180});
        for (int i = 0; i < table.returnPeriods.size(); ++i)
            for (int j = 0; j < table.durations.size(); ++j) {
                ASSERT_TRUE(table.cells[i][j].has_value()) << c.city << ' ' << i << ' ' << j;
                // Within a row, a longer duration must give a strictly smaller intensity.
                if (j > 0) {
                    EXPECT_LT(table.cells[i][j]->lsha, table.cells[i][j - 1]->lsha) << c.city << ' ' << i << ' ' << j;
                }
                // Within a column, a longer return period must give a strictly larger intensity.
                if (i > 0) {
                    EXPECT_GT(table.cells[i][j]->lsha, table.cells[i - 1][j]->lsha) << c.city << ' ' << i << ' ' << j;
                }
            }
    }
}

TEST(CurveCli, PrintsTheTableInTheChosenUnit)
{
    const struct {
        const char *unit;
        int column;
    } cases[] = {{"L/s·ha", 0}, {"mm/min", 1}, {"mm/h", 2}};
    for (const auto &c : cases) {
        // "5-7" expands to durations 5, 6 and 7, so the output is one header line plus three rows.
        const CliRun r = cli({"curve", "--province", "广东", "--city", "深圳西部流域", "--P", "2,50", "--t", "5-7",
                              "--unit", QString::fromUtf8(c.unit)});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 4) << r.out.toStdString();
        // one header cell per column, each with its unit
        EXPECT_EQ(lines[0], QStringLiteral("t(min)\tP=2 (%1)\tP=50 (%1)").arg(QString::fromUtf8(c.unit)));
        for (int row = 1; row <= 3; ++row) {
            const QStringList cells = lines[row].split(QLatin1Char('\t'));
            ASSERT_EQ(cells.size(), 3);
            // Row 1 of the output is t = 5, so the first cell is 4 + row.
            EXPECT_EQ(cells[0], QString::number(4 + row));
            for (int k = 0; k < 2; ++k) {
                const CliRun one = cli({"intensity", "--province", "广东", "--city", "深圳西部流域", "--P",
                                        k == 0 ? "2" : "50", "--t", QString::number(4 + row), "--plain"});
                // The plain intensity output gives one unit per line, and column picks the line
                // that matches the unit asked of curve.
                const double expected = one.out.split(QLatin1Char('\n')).value(c.column).toDouble();
                // The table's cell must equal the single result rounded to three digits and
                // written with generalNumberText.
                EXPECT_EQ(cells[k + 1], generalNumberText(roundDigits(3, expected))) << c.unit;
            }
        }
    }
}

TEST(CurveCli, RefusesBadLists)
{
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"--P", "1,,2"}, "--P 应为重现期的列表"},    {{"--t", "180-5"}, "--t 应为降雨历时的列表"},
        {{"--t", "5-x"}, "--t 应为降雨历时的列表"},   {{"--unit", "in/h"}, "--unit 只能是"},
        {{"--bogus", "1"}, "curve 没有选项 --bogus"},
    };
    for (const auto &c : cases) {
        // Province and city are valid, so each refusal comes only from the appended arguments; it
        // must exit with code 2 and print nothing to standard output.
        const CliRun r = cli(QStringList{"curve", "--province", "北京", "--city", "北京"} + c.args);
        EXPECT_EQ(r.code, 2) << c.message;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

} // namespace

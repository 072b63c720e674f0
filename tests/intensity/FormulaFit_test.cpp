// Fitting formulas to P × t intensity tables: known formulas recovered from their own tables,
// the accuracy figures as defined, and the tables and fits refused.
#include "intensity/FormulaFit.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// The eleven durations, 5 to 180 min, form the rows of every generated table. With the nine
// periods below, a full table holds 99 values, far more than the four parameters of the general
// formula.
const QList<double> kDurations = {5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180};
const QList<double> kPeriods = {1, 2, 3, 5, 10, 20, 30, 50, 100};

// The table of a formula as a rain-station analysis prints it, tab-separated.
QString tableText(const FormulaCoefficients &k, const QList<double> &periods = kPeriods)
{
    // The label cell is never read as a number. Only the cells after it on the first row must be
    // return periods, so the backslash text here is just a caption.
    QString text = QStringLiteral("t(min)\\P(a)");
    for (double p : periods)
        text += QLatin1Char('\t') + QString::number(p);
    // Each row starts with its duration and then gives one value per period. The values are
    // printed to 12 significant digits, so the table carries the formula almost exactly; that is
    // what lets the recovery test demand agreement to 5e-5 relative.
    for (double t : kDurations) {
        text += QLatin1Char('\n') + QString::number(t);
        for (double p : periods)
            text += QLatin1Char('\t') + QString::number(k.at(p, t), 'g', 12);
    }
    // The table ends with a line end, as a pasted table often does, and the parser has to accept
    // that final empty line.
    return text + QLatin1Char('\n');
}

// Parses text that the test expects to be well formed. On failure the parser's problem text is
// reported, but the test carries on with an empty grid, so later checks fail instead of the
// program crashing.
IntensityGrid parsed(const QString &text)
{
    QString problem;
    const std::optional<IntensityGrid> grid = parseIntensityGrid(text, problem);
    EXPECT_TRUE(grid.has_value()) << problem.toStdString();
    return grid.value_or(IntensityGrid{});
}

// Allows an error of 5e-5 × |expected|, about four to five significant figures. For example, A1 =
// 2001 may come back anywhere within ±0.10. An expected value of 0 leaves no tolerance at all.
void expectSignificant(double actual, double expected, const char *name)
{
    EXPECT_NEAR(actual, expected, 5e-5 * std::fabs(expected)) << name;
}

} // namespace

TEST(FormulaFit, RecoversAFormulaFromItsOwnTable)
{
    // Beijing's q in L/(s·hm²), Suzhou's K.C parameters in mm/min, and a steep short-storm shape
    const struct {
        FormulaCoefficients k;
        // This factor converts the table's own unit to mm/min. 60/10000 turns L/(s·hm²) into
        // mm/min, since 1 L/(s·hm²) is 0.006 mm/min; the K.C table is already in mm/min, so its
        // factor is 1.
        double toMmPerMinute;
    } cases[] = {
        {{2001, 0.811, 8, 0.711}, 60.0 / 10000},
        {{17.969, 1.24, 18.415, 0.785}, 1},
        {{1200, 0.55, 2.5, 0.62}, 60.0 / 10000},
    };
    for (const auto &c : cases) {
        // Passing false asks for one formula over all periods rather than one per period.
        const FitResult fit = fitIntensityGrid(parsed(tableText(c.k)), c.toMmPerMinute, false);
        ASSERT_TRUE(fit.general.has_value()) << fit.problem.toStdString();
        expectSignificant(fit.general->a1, c.k.a1, "A1");
        expectSignificant(fit.general->c, c.k.c, "C");
        expectSignificant(fit.general->b, c.k.b, "b");
        expectSignificant(fit.general->n, c.k.n, "n");
        // The table reproduces the formula, so the only residuals come from printing. The absolute
        // RMS therefore stays below 1e-6 mm/min.
        EXPECT_LT(fit.accuracy.meanAbsoluteRms, 1e-6);
        EXPECT_LT(fit.accuracy.meanRelativeRms, 1e-4);
    }
}

TEST(FormulaFit, SinglePeriodFormulasAndTheirAccuracyFigures)
{
    // each column its own A/(t + b)^n; one value of one column off by 0.1 mm/min
    const FormulaCoefficients columns[] = {{9.5, 0, 6, 0.68}, {14.2, 0, 9, 0.72}, {21.0, 0, 12.5, 0.77}};
    QString text = QStringLiteral("历时\t2\t10\t50");
    for (double t : kDurations) {
        text += QLatin1Char('\n') + QString::number(t);
        for (const FormulaCoefficients &k : columns)
            text += QLatin1Char('\t') + QString::number(k.at(1, t) + (t == 60 && k.a1 == 14.2 ? 0.1 : 0), 'g', 12);
    }
    const IntensityGrid grid = parsed(text);
    // Passing true fits each period column on its own. The factor is 1 because these values are
    // already in mm/min.
    const FitResult exact = fitIntensityGrid(grid, 1, true);
    ASSERT_EQ(exact.perPeriod.size(), 3u) << exact.problem.toStdString();
    expectSignificant(exact.perPeriod[0].a1, 9.5, "A of P=2");
    expectSignificant(exact.perPeriod[2].n, 0.77, "n of P=50");
    // A per-period fit has no C, and it comes back as exactly 0.
    EXPECT_EQ(exact.perPeriod[0].c, 0);

    // the figures, from their definition: per period the RMS of fitted − tabulated (mm/min) and
    // that RMS over the period's mean intensity, each averaged over the periods
    double absolute = 0, relative = 0;
    for (int j = 0; j < 3; ++j) {
        double squares = 0, sum = 0;
        for (int i = 0; i < kDurations.size(); ++i) {
            // grid.values is indexed [duration][period]. The residual is the fitted value minus
            // the tabulated one at the same cell.
            const double d = exact.perPeriod[size_t(j)].at(1, kDurations[i]) - grid.values[size_t(i)][size_t(j)];
            squares += d * d;
            sum += grid.values[size_t(i)][size_t(j)];
        }
        const double rms = std::sqrt(squares / kDurations.size());
        absolute += rms / 3;
        // The relative figure is in percent: the column's RMS divided by its mean intensity, times
        // 100, then averaged over the three columns.
        relative += rms / (sum / kDurations.size()) * 100 / 3;
    }
    // Because of the 0.1 step, no formula can fit exactly. This check keeps the two comparisons
    // below from passing only because everything is zero.
    EXPECT_GT(exact.accuracy.meanAbsoluteRms, 0.001); // the 0.1 left its mark
    EXPECT_NEAR(exact.accuracy.meanAbsoluteRms, absolute, 1e-12);
    EXPECT_NEAR(exact.accuracy.meanRelativeRms, relative, 1e-10);
}

// Each malformed table must be refused with exactly this problem text. Rows and columns in the
// messages are counted from 1.
TEST(FormulaFit, RefusesTablesThatCannotBeRead)
{
    const struct {
        const char *text;
        const char *problem;
    } cases[] = {
        {"t\t2\t5\n5\t3.1\n", "第 2 行有 1 个强度值，第 1 行有 2 个重现期"},
        {"t\t2\t5\n5\t3.1\tx\n", "第 2 行第 3 列“x”不是大于 0 的强度值"},
        {"t\t2\t5\n5\t3.1\t0\n", "第 2 行第 3 列“0”不是大于 0 的强度值"},
        {"t\t2\t年\n5\t3.1\t2\n", "第 1 行第 3 列“年”不是大于 0 的重现期（年）"},
        {"t,2,2\n5,3.1,2\n", "第 1 行第 3 列：重现期 2 年出现了两次"},
        {"t,2,5\n5,3,4\n5,3,4\n", "第 3 行：降雨历时 5 分钟出现了两次"},
        {"t,2,5\n-5,3,4\n", "第 2 行第 1 列“-5”不是大于 0 的降雨历时（分钟）"},
        {"t\t2\t5\n", "表中至少要有重现期一行和降雨历时一行"},
        {"t\n5\n", "第 1 行应为一个标签格和各重现期（年）"},
    };
    for (const auto &c : cases) {
        QString problem;
        EXPECT_FALSE(parseIntensityGrid(QString::fromUtf8(c.text), problem).has_value()) << c.problem;
        EXPECT_EQ(problem, QString::fromUtf8(c.problem));
    }
    // CSV with quotes and a Windows line end reads as the pasted table does
    QString problem;
    // Quoted fields, CRLF line ends and a blank line between rows. The blank line is skipped, so
    // 10 becomes the second duration.
    const auto csv =
        parseIntensityGrid(QStringLiteral("\"t\",\"2\",\"5\"\r\n5,3.1,4.2\r\n\r\n10,2.5,3.3\r\n"), problem);
    ASSERT_TRUE(csv.has_value()) << problem.toStdString();
    EXPECT_EQ(csv->returnPeriods, (QList<double>{2, 5}));
    EXPECT_EQ(csv->durations, (QList<double>{5, 10}));
    // values[1][1] is the second duration (10 min) at the second period (5 a), which is 3.3.
    EXPECT_EQ(csv->values[1][1], 3.3);
}

TEST(FormulaFit, RefusesFitsWithoutEnoughPoints)
{
    const FormulaCoefficients k{2001, 0.811, 8, 0.711};
    const struct {
        QString text;
        bool singlePeriod;
        const char *problem;
    } cases[] = {
        {tableText(k, {5}), false, "表中只有一个重现期，不能拟合 C；请按单一重现期拟合"},
        {QStringLiteral("t\t2\t5\n5\t300\t350\n10\t250\t290\n"), false,
         "表中只有 4 个强度值（2 个降雨历时），不足以拟合 A1、C、b、n 四个参数"},
        {QStringLiteral("t\t2\t5\n5\t300\t350\n10\t250\t290\n20\t200\t240\n"), true,
         "每个重现期只有 3 个降雨历时，少于 4 个，不能拟合 A、b、n 三个参数"},
    };
    for (const auto &c : cases) {
        // Every case is refused before any fitting. One period cannot determine C, 2 durations × 2
        // periods give only four values for four parameters, and three durations per period are
        // too few for the single-period fit.
        const FitResult fit = fitIntensityGrid(parsed(c.text), 1, c.singlePeriod);
        EXPECT_FALSE(fit.general.has_value());
        // A refused fit yields neither a general formula nor any per-period formula, only the
        // problem text.
        EXPECT_TRUE(fit.perPeriod.empty());
        EXPECT_EQ(fit.problem, QString::fromUtf8(c.problem));
    }
}

// The delivered catalogue: every formula computes over the whole range the program offers,
// gives intensities that behave physically, reproduces the published values, and the strategy
// cities pick the right formula on both sides of each boundary.
#include "catalogue/FormulaCondition.h"
#include "common/NumberText.h"
#include "tests/test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// One presenter over the embedded catalogue is shared by every test in the suite. It is built once
// in SetUpTestSuite and destroyed in TearDownTestSuite, so each test must set its own mode,
// province and city rather than rely on what an earlier test left selected.
class DeliveredCatalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The temporary directory comes first and is deleted last, because the catalogue extracted
        // into it must outlive the presenter that reads it.
        dir = new QTemporaryDir;
        view = new RecordingView;
        presenter = new CalculatorPresenter(view);
        startPresenter(*presenter, *dir, extractEmbeddedCatalogue(*dir));
    }
    static void TearDownTestSuite()
    {
        // The presenter is shut down and deleted before the view, because it was constructed with
        // a pointer to that view.
        presenter->shutdown();
        delete presenter;
        delete view;
        delete dir;
    }
    // An ASSERT inside a void helper only returns from the helper. The calling test goes on, but
    // the failure is still recorded with the province and city joined.
    static void select(const QString &province, const QString &city)
    {
        ASSERT_TRUE(selectCity(*presenter, province, city)) << (province + city).toStdString();
    }
    static QTemporaryDir *dir;
    static RecordingView *view;
    static CalculatorPresenter *presenter;
};
QTemporaryDir *DeliveredCatalogue::dir = nullptr;
RecordingView *DeliveredCatalogue::view = nullptr;
CalculatorPresenter *DeliveredCatalogue::presenter = nullptr;

} // namespace

TEST_F(DeliveredCatalogue, FullTestRunHasNoErrors)
{
    presenter->setMode(CalcMode(1));
    // The 196560 calculations pin the size of the full sweep in mode 1, so any change to what it
    // covers changes this count. The error text is cut to 2000 characters to keep the failure
    // message readable.
    const auto result = presenter->runFullTest();
    EXPECT_EQ(result.calculations, 196560);
    EXPECT_EQ(result.errorCount, 0) << result.errors.left(2000).toStdString();
}

TEST_F(DeliveredCatalogue, EveryFormulaIsPositiveFallsWithTAndDoesNotFallWithP)
{
    // The grids put values on both sides of the catalogue's boundaries: P at 9.9 and 10, t at 180
    // and 181.
    const double ps[] = {1, 1.5, 2, 3, 4, 5, 7, 9.9, 10, 15, 20, 30, 50, 70, 100};
    const double ts[] = {1, 2, 5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180, 181, 240, 360, 720, 1440};
    int formulas = 0;
    for (const QString &province : presenter->provinceNames()) {
        // selectProvince takes an index into the province box, so the name is looked up in its
        // items first.
        presenter->selectProvince(int(presenter->state().province.items.indexOf(province)));
        const QStringList cities = presenter->cityNames();
        for (const QString &city : cities) {
            select(province, city);
            for (const FormulaRecord &f : presenter->cityFormulas()) {
                const FormulaCondition condition = FormulaCondition::parse(f.condition);
                const std::string who = (province + "-" + city + " " + f.title).toStdString();
                ++formulas;
                double previousP = -1;
                for (double p : ps) {
                    // Starting at infinity lets the first admitted t pass. Each later t the
                    // condition admits must then give a strictly smaller q, while durations
                    // outside the condition are skipped.
                    double previousT = std::numeric_limits<double>::infinity();
                    double atFirstT = -1;
                    for (double t : ts) {
                        if (!condition.isMetBy(p, t))
                            continue;
                        const double q = evaluateFormula(f, p, t);
                        EXPECT_GT(q, 0) << who << " P=" << p << " t=" << t;
                        EXPECT_LT(q, previousT) << who << " P=" << p << " t=" << t;
                        previousT = q;
                        // Only t=10 is compared across P. If a formula does not cover t=10 for a
                        // given P, atFirstT stays -1 and that P leaves previousP untouched. For
                        // example, a t>180 formula is never checked against P.
                        if (atFirstT < 0 && t == 10)
                            atFirstT = q;
                    }
                    if (atFirstT > 0) {
                        // GE allows an equal intensity as P rises. previousP starts at -1, so the
                        // first P always passes.
                        EXPECT_GE(atFirstT, previousP) << who << " P=" << p;
                        previousP = atFirstT;
                    }
                }
            }
        }
    }
    // 172 counts each formula once, whatever number of (P, t) pairs its condition admits.
    EXPECT_EQ(formulas, 172);
}

TEST_F(DeliveredCatalogue, StrategyCitiesPickTheRightFormula)
{
    const struct {
        const char *city;
        double p, t;
        const char *title; // empty: no formula fits
    } cases[] = {
        {"广州中心城区", 5, 10, "P=5年分公式(2022,t≤180min)"},
        {"广州中心城区", 4, 10, "P=1~10年区间公式(2022,t≤180min)"},
        {"广州中心城区", 9.9, 180, "P=1~10年区间公式(2022,t≤180min)"},
        {"广州中心城区", 10, 10, "P=10年分公式(2022,t≤180min)"},
        {"广州中心城区", 10.5, 10, "P=10~100年区间公式(2022,t≤180min)"},
        {"广州中心城区", 5, 181, "长历时公式(2022,180<t≤1440min)"},
        {"广州中心城区", 5, 300, "长历时公式(2022,180<t≤1440min)"},
        {"广州中心城区", 150, 10, ""},
        {"广州花都区", 3, 15, "P=3年分公式(2022,t≤180min)"},
        {"广州花都区", 2.5, 15, "P=1~10年区间公式(2022,t≤180min)"},
        {"深圳西部流域", 2, 90, "P=2年分公式(2024,t≤180min)"},
        {"深圳西部流域", 20.5, 90, "P=10~100年区间公式(2024,t≤180min)"},
        {"深圳西部流域", 2, 200, ""},
    };
    for (const auto &c : cases) {
        select("广东", QString::fromUtf8(c.city));
        presenter->setInput(InputBox::ReturnPeriod, generalNumberText(c.p));
        presenter->setInput(InputBox::StormTime, generalNumberText(c.t));
        presenter->recalculate();
        const std::string who = std::string(c.city) + " P=" + std::to_string(c.p) + " t=" + std::to_string(c.t);
        // An empty title means no formula should fit. In that case only the absence of a computed
        // intensity is checked.
        if (*c.title) {
            ASSERT_NE(presenter->currentFormula(), nullptr) << who;
            EXPECT_EQ(presenter->currentFormula()->title.toStdString(), c.title) << who;
            EXPECT_TRUE(presenter->state().intensityComputed) << who;
        } else {
            EXPECT_FALSE(presenter->state().intensityComputed) << who;
        }
    }
}

// Published and independently computed values, through the command-line companion.
TEST(DeliveredCatalogueValues, ReproducedThroughTheCommandLine)
{
    QFile f(QStringLiteral(YUSUAN_SOURCE_DIR "/catalogue/expected_values.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    QTemporaryDir dir;
    RecordingView view;
    CalculatorPresenter presenter(&view);
    startPresenter(presenter, dir, extractEmbeddedCatalogue(dir));
    int checked = 0;
    // Row 0 is skipped. The columns are province, city, formula index or "auto", P, t, the
    // expected q, and the allowed deviation.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList c = lines[i].trimmed().split(',');
        ASSERT_GE(c.size(), 7) << lines[i].toStdString();
        const QString province = c[0], city = c[1], index = c[2];
        const double expected = c[5].toDouble(), precision = c[6].toDouble();
        double q = 0;
        QProcess cli;
        QStringList args{"intensity", "--province", province, "--city", city, "--P", c[3], "--t", c[4], "--plain"};
        ASSERT_TRUE(selectCity(presenter, province, city)) << lines[i].toStdString();
        // A disabled formula list marks a city whose formula is chosen from P and t.
        const bool strategyCity = !presenter.state().formulas.enabled;
        if (index != "auto" && strategyCity) {
            // the strategy would choose by itself; evaluate the named formula as a user forcing it
            q = evaluateFormula(presenter.cityFormulas().at(index.toInt()), c[3].toDouble(), c[4].toDouble());
        } else {
            if (index != "auto")
                args << "--formula" << index;
            cli.start(QStringLiteral(YUSUAN_CLI), args);
            ASSERT_TRUE(cli.waitForFinished(30000));
            ASSERT_EQ(cli.exitCode(), 0) << lines[i].toStdString() << cli.readAllStandardError().toStdString();
            const QStringList out = QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            // Plain output is q followed by q·60/10000 and q·3600/10000. For example, q=200 gives
            // 1.2 and 72.
            ASSERT_EQ(out.size(), 3);
            q = out[0].toDouble();
            EXPECT_NEAR(out[1].toDouble(), q * 60 / 10000, 1e-9);
            EXPECT_NEAR(out[2].toDouble(), q * 3600 / 10000, 1e-9);
        }
        // The tolerance is widened by a tiny factor, so a value exactly `precision` away is not
        // failed by rounding.
        EXPECT_NEAR(q, expected, precision * 1.0000001) << lines[i].toStdString();
        ++checked;
    }
    // The count of 63 catches a truncated or partly skipped file.
    EXPECT_EQ(checked, 63);
    presenter.shutdown();
}

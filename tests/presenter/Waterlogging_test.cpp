// 内涝校核 with the real engine: the worked tree with one pipe cut too small, under its design storm
// and under a storm of 50 a with water ponding over the manholes.
#include "presenter/DetailedLine.h"
#include "presenter/SwmmModelFile.h"
#include "tests/presenter/PresenterFixture.h"
#include "tests/swmm_engine.h"

#include <QRegularExpression>
#include <optional>

namespace {

using WaterloggingCheck = DeliveredCatalogueTest;

// "Flooding Loss ....  0.001  0.015" of the routing continuity: the volume that left the network
// over the rims and never came back, 10^6 L.
std::optional<double> floodingLoss(const QByteArray &report)
{
    static const QRegularExpression line(QStringLiteral("Flooding Loss \\.+\\s+(\\S+)\\s+(\\S+)"));
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(report));
    return m.hasMatch() ? std::optional(m.captured(2).toDouble()) : std::nullopt;
}

const SwmmCheckRow *rowOf(const DynamicCheckOutcome &outcome, const QString &label)
{
    for (const SwmmCheckRow &r : outcome.check.rows)
        if (r.label == label)
            return &r;
    return nullptr;
}

} // namespace

TEST_F(WaterloggingCheck, AHigherStormFloodsMoreAndPondedWaterReturns)
{
    SKIP_WITHOUT_SWMM_ENGINE();
    // 1-2 (ψ 0.9, 0.1 ha) as a 300 m run of d200 at 1 ‰: it holds about 10 L/s of its 32
    QFile original(QStringLiteral(YUSUAN_SOURCE_DIR "/tests/golden/detail/tree.txt"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray data = original.readAll();
    ASSERT_TRUE(data.contains("\n2=50|") && data.contains("|d|300|300|5|0|0|0|1|2|"));
    data.replace("\n2=50|", "\n2=300|");
    data.replace("|d|300|300|5|0|0|0|1|2|", "|d|200|200|1|0|0|0|1|2|");
    const QString path = dir.filePath(QStringLiteral("small.txt"));
    QFile small(path);
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write(data);
    small.close();

    presenter.setMode(CalcMode::OutdoorDetailed);
    DetailedLine line(presenter, &view);
    ASSERT_TRUE(line.loadData(path)) << view.messages.join('|').toStdString();
    ASSERT_TRUE(line.resultsCurrent());

    DynamicCheckRequest design;
    design.shape = {checkStormDuration(line, {120, 1, 0.4}), 1, 0.4};
    design.engine = testSwmmEngine();
    DynamicCheckRequest waterlogging = design;
    waterlogging.returnPeriod = 50;
    waterlogging.pondedArea = kDefaultPondedArea;
    const DynamicCheckOutcome atDesign = runDynamicCheck(line, presenter, presenter.pipeCatalogue(), design);
    const DynamicCheckOutcome atFifty = runDynamicCheck(line, presenter, presenter.pipeCatalogue(), waterlogging);
    ASSERT_TRUE(atDesign.problem.isEmpty()) << atDesign.problem.toStdString();
    ASSERT_TRUE(atFifty.problem.isEmpty()) << atFifty.problem.toStdString();
    EXPECT_TRUE(atFifty.heading.contains(QStringLiteral("P=50 年"))) << atFifty.heading.toStdString();
    EXPECT_TRUE(atFifty.heading.contains(QStringLiteral("检查井积水面积 100 m²"))) << atFifty.heading.toStdString();

    // the manhole above the cut pipe floods under both, for longer and with more water at 50 a;
    // no manhole that floods at 3 a stays dry at 50 a
    const SwmmCheckRow *cut = rowOf(atDesign, QStringLiteral("1-2")), *cutHigh = rowOf(atFifty, QStringLiteral("1-2"));
    ASSERT_TRUE(cut && cutHigh);
    EXPECT_TRUE(cut->flooded());
    EXPECT_GT(cut->floodVolume, 0);
    EXPECT_GT(cutHigh->floodVolume, cut->floodVolume);
    EXPECT_GT(cutHigh->hoursFlooded, cut->hoursFlooded);
    ASSERT_EQ(atDesign.check.rows.size(), atFifty.check.rows.size());
    for (size_t i = 0; i < atDesign.check.rows.size(); ++i) {
        if (atDesign.check.rows[i].flooded()) {
            EXPECT_GE(atFifty.check.rows[i].floodVolume, atDesign.check.rows[i].floodVolume) << i;
        }
    }
    // the table the window, the command line and the workbook show carries the volumes
    const QVector<QStringList> rows = dynamicCheckRows(atFifty);
    const qsizetype volume = dynamicCheckHeaders().indexOf(QStringLiteral("溢流量m³"));
    ASSERT_GE(volume, 0);
    bool listed = false;
    for (const QStringList &cells : rows) {
        if (cells.value(0) == QStringLiteral("1-2")) {
            listed = true;
            EXPECT_DOUBLE_EQ(cells.value(volume).toDouble(), std::round(cutHigh->floodVolume * 10) / 10);
            EXPECT_EQ(cells.last(), QStringLiteral("超载、检查井溢流"));
        }
    }
    EXPECT_TRUE(listed);

    // over a ponded rim the water waits and drains back: nothing is lost to the network, while
    // the same storm without ponding loses what overflows
    const SwmmFileOutcome ponded =
        swmmModelFile(line, presenter, presenter.pipeCatalogue(), waterlogging.shape, 50, kDefaultPondedArea);
    const SwmmFileOutcome spilled =
        swmmModelFile(line, presenter, presenter.pipeCatalogue(), waterlogging.shape, 50, 0);
    ASSERT_TRUE(ponded.problem.isEmpty() && spilled.problem.isEmpty());
    const std::optional<double> kept = floodingLoss(runTestSwmm(ponded.file)),
                                lost = floodingLoss(runTestSwmm(spilled.file));
    ASSERT_TRUE(kept && lost);
    EXPECT_EQ(*kept, 0);
    EXPECT_GT(*lost, 0);
}

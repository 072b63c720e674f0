// The detailed line at 1 000 segments, as a chain and as a tree of 100 branches with a profile:
// 初算 through the presenter, the data file, the workbook.
#include "presenter/DetailedLine.h"
#include "detail/CapacityPeriod.h"
#include "detail/DetailDataFile.h"
#include "drainage/Hydraulics.h"
#include "benchmarks/SegmentTree.h"
#include "tests/presenter/PresenterFixture.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSegments = 1000;
constexpr int kBranches = 100;

// A presenter in the detailed mode over the delivered catalogue, with a line of pipes and
// ditches of small areas (so every pipe fits) entered as the dialog would; or a tree of pipes
// with ground elevations at every manhole.
struct Line {
    QTemporaryDir dir;
    RecordingView view;
    CalculatorPresenter presenter{&view};
    std::unique_ptr<DetailedLine> line;
    explicit Line(bool tree = false)
    {
        startPresenter(presenter, dir, extractEmbeddedCatalogue(dir));
        presenter.setMode(CalcMode::OutdoorDetailed);
        selectCity(presenter, QStringLiteral("北京"), QStringLiteral("北京"));
        line = std::make_unique<DetailedLine>(presenter, &view);
        const QStringList &items = presenter.state().pipes.items;
        SegmentForm base = line->addForm();
        base.area = QStringLiteral("20");
        base.length = QStringLiteral("30");
        if (tree) {
            base.material = int(items.indexOf(QStringLiteral("钢筋混凝土管")));
            for (SegmentForm f : segmentTreeForms(base, kSegments, kBranches))
                line->confirmSegment(SegmentDialogMode::Add, 0, f);
            return;
        }
        for (int i = 0; i < kSegments; ++i) {
            SegmentForm f = base;
            f.material = int(items.indexOf(i % 4 == 3 ? QStringLiteral("梯形明沟") : QStringLiteral("钢筋混凝土管")));
            line->confirmSegment(SegmentDialogMode::Add, 0, f);
        }
    }
};

void BM_DetailInitialCalculation(benchmark::State &state)
{
    Line l(state.range(0) != 0);
    for (auto _ : state)
        l.line->runInitial();
    if (!l.line->lastStop().isEmpty())
        state.SkipWithError(l.line->lastStop().toUtf8().constData());
}
BENCHMARK(BM_DetailInitialCalculation)->ArgName("tree")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The 排水能力重现期 column of a computed tree, each intensity from the presenter's driver as the
// sheet takes it (the plain formula's search is in swmm_bench).
void BM_DetailCapacityPeriods(benchmark::State &state)
{
    Line l(true);
    l.line->runInitial();
    if (!l.line->lastStop().isEmpty()) {
        state.SkipWithError(l.line->lastStop().toUtf8().constData());
        return;
    }
    const IntensityAt intensity = [&l](double p, double t) { return l.presenter.segmentIntensity(p, t); };
    for (auto _ : state)
        benchmark::DoNotOptimize(capacityReturnPeriods(l.line->segments(), intensity).size());
}
BENCHMARK(BM_DetailCapacityPeriods)->Unit(benchmark::kMillisecond);

void BM_DetailSaveAndLoad(benchmark::State &state)
{
    Line l(state.range(0) != 0);
    l.line->runInitial();
    const QString path = l.dir.filePath(QStringLiteral("line.txt"));
    for (auto _ : state) {
        l.line->saveData(path);
        benchmark::DoNotOptimize(readDetailFile(path));
    }
}
BENCHMARK(BM_DetailSaveAndLoad)->ArgName("tree")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DetailExportWorkbook(benchmark::State &state)
{
    Line l(state.range(0) != 0);
    l.line->runInitial();
    const QString path = l.dir.filePath(QStringLiteral("line.xlsx"));
    for (auto _ : state) {
        QFile::remove(path); // no trash step inside the measurement
        if (!l.line->exportWorkbook(path))
            state.SkipWithError("the export failed");
    }
}
BENCHMARK(BM_DetailExportWorkbook)->ArgName("tree")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SolveDitchDepthBisection(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(solveDitchDepth(true, 0, 0.005, 0.013, 0.4, 50000));
}
BENCHMARK(BM_SolveDitchDepthBisection)->Unit(benchmark::kMicrosecond);

} // namespace

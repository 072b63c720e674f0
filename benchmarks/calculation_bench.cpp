// Speed of what runs on every key release, and of the full test run over the catalogue.
// Build with -DYUSUAN_BUILD_BENCHMARKS=ON and run ./yusuan_benchmarks.
#include "drainage/Hydraulics.h"
#include "intensity/ExpressionEvaluator.h"
#include "intensity/FormulaFit.h"
#include "presenter/StormDesign.h"
#include "tests/test_support.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_EvaluateFormulaText(benchmark::State &state)
{
    const QString text = QStringLiteral("2001*(1+0.811*(10g5))/(5+8)^(0.711)");
    for (auto _ : state) {
        ExpressionEvaluator f;
        benchmark::DoNotOptimize(f.evaluate(text));
    }
}
BENCHMARK(BM_EvaluateFormulaText);

void BM_EvaluateIntervalParameter(benchmark::State &state)
{
    const QString text = QStringLiteral("167*(56.414+21.398*eg(5-0.509))");
    for (auto _ : state) {
        ExpressionEvaluator f;
        benchmark::DoNotOptimize(f.evaluate(text));
    }
}
BENCHMARK(BM_EvaluateIntervalParameter);

// One calculation as a key release runs it, in a mode and city of the delivered catalogue.
void BM_FullCalculation(benchmark::State &state)
{
    QTemporaryDir dir;
    RecordingView view;
    CalculatorPresenter presenter(&view);
    startPresenter(presenter, dir, extractEmbeddedCatalogue(dir));
    presenter.setMode(CalcMode(state.range(0)));
    selectCity(presenter, QStringLiteral("广东"), QStringLiteral("广州中心城区"));
    if (state.range(0) == 3)
        presenter.selectPipe(int(presenter.state().pipes.items.indexOf(QStringLiteral("梯形明沟"))));
    for (auto _ : state) {
        presenter.recalculate();
        benchmark::DoNotOptimize(presenter.state().report);
    }
    if (!view.messages.isEmpty() || presenter.state().report.isEmpty())
        state.SkipWithError("the calculation failed");
    presenter.shutdown();
}
BENCHMARK(BM_FullCalculation)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// A day-long design storm at one-minute steps: 1 440 formula evaluations and one driver run.
void BM_DesignStorm1440(benchmark::State &state)
{
    QTemporaryDir dir;
    RecordingView view;
    CalculatorPresenter presenter(&view);
    startPresenter(presenter, dir, extractEmbeddedCatalogue(dir));
    presenter.resumeCalculations();
    selectCity(presenter, QStringLiteral("广东"), QStringLiteral("广州中心城区"));
    const StormShape shape{1440, 1, 0.4};
    for (auto _ : state) {
        const StormOutcome outcome = designStorm(presenter, 5, shape);
        if (!outcome.storm)
            state.SkipWithError("no storm");
        benchmark::DoNotOptimize(outcome.storm);
    }
    presenter.shutdown();
}
BENCHMARK(BM_DesignStorm1440)->Unit(benchmark::kMillisecond);

// The usual table of a rain-station analysis: 11 durations × 9 return periods, fitted from scratch.
void BM_FitUsualTable(benchmark::State &state)
{
    IntensityGrid grid;
    grid.returnPeriods = {1, 2, 3, 5, 10, 20, 30, 50, 100};
    grid.durations = {5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180};
    for (double t : grid.durations) {
        std::vector<double> row;
        for (double p : grid.returnPeriods)
            row.push_back(2001 * (1 + 0.811 * std::log10(p)) / std::pow(t + 8, 0.711) * (1 + 0.01 * std::sin(t * p)));
        grid.values.push_back(row);
    }
    for (auto _ : state) {
        const FitResult fit = fitIntensityGrid(grid, 60.0 / 10000, false);
        if (!fit.general)
            state.SkipWithError("no fit");
        benchmark::DoNotOptimize(fit.general);
    }
}
BENCHMARK(BM_FitUsualTable)->Unit(benchmark::kMillisecond);

// The largest table a fit takes (kMaxFitTableValues values, as square as it gets): within 10 s CPU.
void BM_FitLargestTable(benchmark::State &state)
{
    IntensityGrid grid;
    const int side = int(std::sqrt(double(kMaxFitTableValues)));
    for (int j = 0; j < side; ++j)
        grid.returnPeriods << 1 + j;
    for (int i = 0; i < side; ++i)
        grid.durations << 1 + 2 * i;
    for (double t : grid.durations) {
        std::vector<double> row;
        for (double p : grid.returnPeriods)
            row.push_back(2001 * (1 + 0.811 * std::log10(p)) / std::pow(t + 8, 0.711) * (1 + 0.01 * std::sin(t * p)));
        grid.values.push_back(row);
    }
    for (auto _ : state) {
        const FitResult fit = fitIntensityGrid(grid, 60.0 / 10000, false);
        if (!fit.general)
            state.SkipWithError("no fit");
        benchmark::DoNotOptimize(fit.general);
    }
}
BENCHMARK(BM_FitLargestTable)->Unit(benchmark::kMillisecond);

void BM_SolveDitchDepthDeep(benchmark::State &state)
{
    // 50 m³/s in a 0.4 m rectangular ditch: thousands of 1 mm steps
    for (auto _ : state)
        benchmark::DoNotOptimize(solveDitchDepthStepwise(true, 0, 0.005, 0.013, 0.4, 50000));
}
BENCHMARK(BM_SolveDitchDepthDeep)->Unit(benchmark::kMicrosecond);

void BM_SolveDitchDepthNoSolution(benchmark::State &state)
{
    // a level ditch never carries the flow: the search runs its full million steps
    for (auto _ : state)
        benchmark::DoNotOptimize(solveDitchDepthStepwise(true, 0, 0, 0.013, 0.4, 20));
}
BENCHMARK(BM_SolveDitchDepthNoSolution)->Unit(benchmark::kMillisecond);

void BM_FullTestRun(benchmark::State &state)
{
    QTemporaryDir dir;
    RecordingView view;
    CalculatorPresenter presenter(&view);
    startPresenter(presenter, dir, extractEmbeddedCatalogue(dir));
    presenter.setMode(CalcMode(1));
    for (auto _ : state) {
        const auto result = presenter.runFullTest();
        state.counters["calculations"] = double(result.calculations);
        state.counters["errors"] = double(result.errorCount);
    }
    presenter.shutdown();
}
BENCHMARK(BM_FullTestRun)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

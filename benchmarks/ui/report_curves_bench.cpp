// Speed of drawing the intensity–duration curves (8 return periods × 176 durations, each through
// the calculation driver) and of writing a one-page report PDF.
// Build with -DYUSUAN_BUILD_BENCHMARKS=ON and run ./yusuan_ui_benchmarks.
#include "app/Calculator.h"
#include "app/print/ReportDocument.h"
#include "app/ui/CurveWindow.h"
#include "tests/test_support.h"

#include <QApplication>
#include <QChart>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const char *kCities[][2] = {{"北京", "北京"}, {"广东", "深圳西部流域"}};

// The curve window's whole redraw for a city: 1408 calculations, the series and a painted chart.
void BM_DrawCurves(benchmark::State &state)
{
    QTemporaryDir program;
    CurveWindow window(program.path());
    window.resize(900, 620);
    CurveSelection selection;
    selection.province = QString::fromUtf8(kCities[state.range(0)][0]);
    selection.city = QString::fromUtf8(kCities[state.range(0)][1]);
    selection.returnPeriod = 5;
    selection.duration = 10;
    for (auto _ : state) {
        window.showSelection(selection);
        benchmark::DoNotOptimize(window.grab());
    }
    if (window.table().cells.size() != 8 || !window.table().cells[7][175])
        state.SkipWithError("the curves were not computed");
}
BENCHMARK(BM_DrawCurves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The table alone, without the chart: how much of the drawing is the calculations.
void BM_CurveTable(benchmark::State &state)
{
    QTemporaryDir program;
    CurveSession session(program.path());
    CurveSelection selection;
    selection.province = QString::fromUtf8(kCities[state.range(0)][0]);
    selection.city = QString::fromUtf8(kCities[state.range(0)][1]);
    session.select(selection);
    for (auto _ : state)
        benchmark::DoNotOptimize(session.table(standardReturnPeriods(), standardDurations()));
}
BENCHMARK(BM_CurveTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A one-page report of a roof calculation written as PDF.
void BM_WriteReportPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    RecordingView view;
    Calculator calculator(&view);
    startCalculator(calculator, dir, extractEmbeddedCatalogue(dir));
    selectCity(calculator, QString::fromUtf8(kCities[state.range(0)][0]), QString::fromUtf8(kCities[state.range(0)][1]));
    calculator.recalculate();
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        const ReportDocument document(reportHeaderOf(calculator), calculator.state().report);
        benchmark::DoNotOptimize(document.writePdf(pdf));
    }
    if (calculator.state().report.isEmpty())
        state.SkipWithError("no report");
    calculator.shutdown();
}
BENCHMARK(BM_WriteReportPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Speed of drawing the intensity–duration curves (8 return periods × 176 durations, each through
// the calculation driver) and of writing a one-page report PDF.
// Build with -DYUSUAN_BUILD_BENCHMARKS=ON and run ./yusuan_ui_benchmarks.
#include "presenter/CalculatorPresenter.h"
#include "print/ReportDocument.h"
#include "ui/CurveWindow.h"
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
    CalculatorPresenter presenter(&view);
    startPresenter(presenter, dir, extractEmbeddedCatalogue(dir));
    selectCity(presenter, QString::fromUtf8(kCities[state.range(0)][0]), QString::fromUtf8(kCities[state.range(0)][1]));
    presenter.recalculate();
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        const ReportDocument document(reportHeaderOf(presenter), presenter.state().report);
        benchmark::DoNotOptimize(document.writePdf(pdf));
    }
    if (presenter.state().report.isEmpty())
        state.SkipWithError("no report");
    presenter.shutdown();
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

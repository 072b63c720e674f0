// The printed segment sheet (detail --pdf, 导出PDF in the detailed mode) of a calculated tree with
// its profile, at growing sizes: the time per segment should stay flat.
// Build with -DYUSUAN_BUILD_BENCHMARKS=ON and run ./yusuan_ui_benchmarks --benchmark_filter=SheetPdf.
#include "presenter/DetailedLine.h"
#include "print/SegmentSheetDocument.h"
#include "benchmarks/SegmentTree.h"
#include "tests/presenter/PresenterFixture.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A tree of `segments` pipes in 1 branch per 10 segments, entered as the dialog would and
// calculated by 初算, over the delivered catalogue.
struct CalculatedTree {
    QTemporaryDir dir;
    RecordingView view;
    CalculatorPresenter presenter{&view};
    std::unique_ptr<DetailedLine> line;
    explicit CalculatedTree(int segments)
    {
        startPresenter(presenter, dir, extractEmbeddedCatalogue(dir));
        presenter.setMode(CalcMode::OutdoorDetailed);
        selectCity(presenter, QStringLiteral("北京"), QStringLiteral("北京"));
        line = std::make_unique<DetailedLine>(presenter, &view);
        SegmentForm base = line->addForm();
        base.area = QStringLiteral("20");
        base.length = QStringLiteral("30");
        base.material = int(presenter.state().pipes.items.indexOf(QStringLiteral("钢筋混凝土管")));
        for (SegmentForm f : segmentTreeForms(base, segments, segments / 10))
            line->confirmSegment(SegmentDialogMode::Add, 0, f);
        line->runInitial();
    }
};

void BM_SheetPdf(benchmark::State &state)
{
    CalculatedTree tree(int(state.range(0)));
    if (!tree.line->lastStop().isEmpty()) {
        state.SkipWithError(tree.line->lastStop().toUtf8().constData());
        return;
    }
    const QString path = tree.dir.filePath(QStringLiteral("sheet.pdf"));
    for (auto _ : state)
        if (!SegmentSheetDocument(segmentSheetOf(*tree.line)).writePdf(path))
            state.SkipWithError("the PDF was not written");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SheetPdf)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(1)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace

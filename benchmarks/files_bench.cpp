// Reading the user's files grows with their size, not its square: a settings file of 40 000
// keys, a custom pipe file of 20 000 sections and a detailed data file of 58 000 segments.
#include "catalogue/FormulaDatabase.h"
#include "common/CalcError.h"
#include "common/IniFile.h"
#include "common/TextFiles.h"
#include "detail/DetailDataFile.h"
#include "drainage/PipeCatalogue.h"
#include "tests/test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <benchmark/benchmark.h>

namespace {

void BM_LoadSettingsFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("options.ini"));
    QStringList lines;
    for (int k = 0; k < state.range(0); ++k) {
        if (k % 100 == 0)
            lines << QStringLiteral("[S%1]").arg(k / 100);
        lines << QStringLiteral("key%1=value").arg(k);
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(joinGbkLines(lines));
    f.close();
    for (auto _ : state) {
        IniFile read(path);
        read.load();
        benchmark::DoNotOptimize(read.readString(QStringLiteral("S1"), QStringLiteral("key150"), QString()));
    }
}
BENCHMARK(BM_LoadSettingsFile)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_CustomPipeMaterialNames(benchmark::State &state)
{
    QTemporaryDir dir;
    FormulaDatabase db;
    db.open(extractEmbeddedCatalogue(dir), catalogueKey());
    IniFile ini(dir.filePath(QStringLiteral("自定义管道.ini")));
    QStringList lines;
    for (int k = 0; k < state.range(0); ++k) {
        const QString name = QStringLiteral("管材%1").arg(k);
        lines << QLatin1Char('[') + name + QLatin1Char(']') << QStringLiteral("Diamter=100|150")
              << QStringLiteral("InnerDiamter=100|150") << QStringLiteral("CrudeRadio=0.013");
    }
    QFile f(ini.path());
    f.open(QIODevice::WriteOnly);
    f.write(joinGbkLines(lines));
    f.close();
    const PipeCatalogue pipes(db, ini.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(pipes.materialNames());
}
BENCHMARK(BM_CustomPipeMaterialNames)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A line of range(0) segments; with range(1) set, its count line claims far more segments than
// the file holds, so the reader goes through every row before it refuses the file.
void BM_ReadDetailFile(benchmark::State &state)
{
    QTemporaryDir dir;
    DetailFile file;
    file.inputs = {QStringLiteral("北京"), QStringLiteral("北京"),         QStringLiteral("3"),
                   QStringLiteral("10"),   QStringLiteral("钢筋混凝土管"), true,
                   QStringLiteral("2.5")};
    Segment s =
        parseSegmentRow(QStringLiteral("120|1|0|3|10|1.68|355.474|0.9|0.9|319.926|0|319.93|钢筋混凝土管|0|0|0|0|d|600|"
                                       "600|3|1.19|336.31|0.36"));
    file.segments.assign(size_t(state.range(0)), s);
    QStringList lines = detailFileLines(file);
    if (state.range(1))
        lines[8] = QStringLiteral("管段数=%1").arg(INT_MAX);
    const QString path = dir.filePath(QStringLiteral("line.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(joinTextLines(lines));
    f.close();
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(readDetailFile(path));
        } catch (const CalcError &) {
        }
    }
}
BENCHMARK(BM_ReadDetailFile)->Args({58000, 0})->Args({58000, 1})->Unit(benchmark::kMillisecond);

} // namespace

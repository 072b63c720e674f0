// Reading the user's files grows with their size, not its square: a settings file of 40 000
// keys and a custom pipe file of 20 000 sections.
#include "catalogue/FormulaDatabase.h"
#include "common/IniFile.h"
#include "common/TextFiles.h"
#include "drainage/PipeCatalogue.h"
#include "tests/test_support.h"

#include <QFile>
#include <QTemporaryDir>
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
    db.open(extractEmbeddedCatalogue(dir), cataloguePassword());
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

} // namespace

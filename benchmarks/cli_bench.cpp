// What a script pays per yusuan-cli call: CPU time of the child process (user + system), which
// unlike wall time does not depend on what else the machine runs. yusuan-cli must be built
// beside the benchmarks.
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void runCli(benchmark::State &state, const QStringList &arguments)
{
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/yusuan-cli");
    for (auto _ : state) {
        const double before = childrenCpuSeconds();
        QProcess p;
        p.start(cli, arguments);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError("yusuan-cli did not run");
            return;
        }
        state.SetIterationTime(childrenCpuSeconds() - before);
    }
}

void BM_CliHelp(benchmark::State &state) { runCli(state, {QStringLiteral("--help")}); }
BENCHMARK(BM_CliHelp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CliOneCalculation(benchmark::State &state)
{
    runCli(state, {QStringLiteral("calc"), QStringLiteral("--mode"), QStringLiteral("1"), QStringLiteral("--province"),
                   QStringLiteral("北京"), QStringLiteral("--city"), QStringLiteral("北京")});
}
BENCHMARK(BM_CliOneCalculation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

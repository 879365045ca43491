// Waiting in an overlay dialog's exec for a timer that finishes it after
// 200 ms, against a QEventLoop ended by the same timer (the reference, same
// run). CPU time is compared: the wait should cost what the loop costs.

#include "orbisk/widgets/lumek_overlay_dialog.h"

#include "bench_environment.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

// Reuses an application that another benchmark in the process left alive, since Qt allows one at a
// time. Otherwise it makes one that is never deleted, with static argc and argv because
// QApplication keeps referring to them.
QApplication &overlayBenchApplication()
{
    static int argc = 1;
    static char name[] = "overlay_exec_bench";
    static char *argv[] = {name, nullptr};
    shellBenchEnvironment();
    if (auto *existing = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return *existing;
    static QApplication *application = new QApplication(argc, argv);
    return *application;
}

// CPU time of the whole process, all threads included. Time spent asleep adds nothing, so a 200 ms
// wait shows only the work done around it.
double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Filled by the event loop benchmark, which is registered first. Zero means it has not run, for
// instance when filtered out, and the ratio is then left out.
double g_loopCpuSeconds = 0;

void BM_EventLoopWaitsForATimer(benchmark::State &state)
{
    overlayBenchApplication();
    double total = 0;
    for (auto _ : state) {
        const double start = processSeconds();
        QEventLoop loop;
        // The loop is the timer's context object, so the call is dropped if the loop is gone
        // before it fires.
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
        total += processSeconds() - start;
    }
    g_loopCpuSeconds = total / double(state.iterations());
    state.counters["cpu_ms"] = g_loopCpuSeconds * 1000;
}
BENCHMARK(BM_EventLoopWaitsForATimer)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_OverlayExecWaitsForATimer(benchmark::State &state)
{
    overlayBenchApplication();
    QWidget host;
    host.resize(800, 500);
    host.show();
    LumekOverlayDialog dialog(&host);
    double total = 0;
    for (auto _ : state) {
        const double start = processSeconds();
        // Armed before exec, which blocks until the dialog is finished; the callback is delivered
        // while exec waits.
        QTimer::singleShot(200, &dialog, [&dialog] { dialog.finish(1); });
        benchmark::DoNotOptimize(dialog.exec());
        total += processSeconds() - start;
    }
    const double cpu = total / double(state.iterations());
    state.counters["cpu_ms"] = cpu * 1000;
    if (g_loopCpuSeconds > 0)
        state.counters["cpu_ratio_to_event_loop"] = cpu / g_loopCpuSeconds;
}
BENCHMARK(BM_OverlayExecWaitsForATimer)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

// The key-to-idle time of Play on the project simulator with the playback
// thread running, against two bare waits for the engine (the reference, same
// run). Aim: within 10 ms of the reference.
#include "bench_environment.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playback_engine.h"

#include <QAction>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Times one trigger of the simulator's Play action and, straight after it, two PlaybackAPI::sync()
// calls, so both figures come from the same iteration and the same engine state. The triggering
// time is what the benchmark reports; the syncs go into counters only. It needs an application
// with an engine, a new project and a running playback engine, and skips with an error otherwise.
char g_simulationName[] = "orbisk_shell_bench";
char *g_simulationArgv[] = {g_simulationName, nullptr};

void BM_PlayKeyToIdleAgainstTwoSyncs(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_simulationArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    if (!app.engine() || !app.newProject() || !PlaybackEngine::instance().isRunning()) {
        state.SkipWithError("no running playback engine");
        return;
    }
    SimulationController *simulation = app.engine()->simulationController();
    QAction *play = simulation->actions().action(SimulatorActions::Play);
    double playTotal = 0;
    double syncTotal = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        play->trigger();
        const auto played = std::chrono::steady_clock::now();
        PlaybackAPI::sync();
        PlaybackAPI::sync();
        const auto synced = std::chrono::steady_clock::now();
        // The trigger has to return before the syncs start, because the same time point ends one
        // interval and begins the other.
        const double seconds = std::chrono::duration<double>(played - start).count();
        state.SetIterationTime(seconds);
        playTotal += seconds;
        syncTotal += std::chrono::duration<double>(synced - played).count();
        state.PauseTiming();
        // Each iteration must start from a stopped simulation, so the stop and the events it posts
        // are dealt with here, after both intervals have been read.
        simulation->stateMachine().stop(true);
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["two_syncs_ms"] = syncTotal / n * 1000;
    // Mean difference per iteration in milliseconds: totals of 0.50 s and 0.40 s over 20
    // iterations give 5 ms. It is negative when Play is quicker than the two syncs.
    state.counters["play_minus_reference_ms"] = (playTotal - syncTotal) / n * 1000;
    app.setProjectModified(false);
    app.closeProject();
}
BENCHMARK(BM_PlayKeyToIdleAgainstTwoSyncs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

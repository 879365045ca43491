// The playback thread's CPU time per frame with a project of a building's
// size open (2000 fixtures patched over 30 universes, scenes of every kind)
// and nothing playing, simulated or live; against a bare thread that only
// sleeps to the same 60 ms frames, measured over the same frames (the
// reference, same run). Aim: at most 0.05 ms a frame.

#include "bench_environment.h"
#include "large_project.h"

#include "orbisk/appengine/lumek_app_engine.h"

#include "tarnix_core/io/archive_project.h"

#include "lx_engine/playback/playback_engine.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

char g_idleName[] = "orbisk_shell_bench";
char *g_idleArgv[] = {g_idleName, nullptr};

constexpr int IdleFrames = 50;

// Nanoseconds on a CPU of the process's thread of that name, -1 if none.
int64_t idleThreadCpuNs(const QByteArray &name)
{
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile stat(QStringLiteral("/proc/self/task/%1/schedstat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        return stat.readAll().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A thread that only waits out 60 ms frames, as the engine does when it
// has nothing to compute.
class SleepingFrames
{
public:
    SleepingFrames()
        : m_thread([this] {
              pthread_setname_np(pthread_self(), "idle_reference");
              std::unique_lock<std::mutex> lock(m_mutex);
              while (!m_stop)
                  m_wake.wait_for(lock, std::chrono::milliseconds(60), [this] { return m_stop; });
          })
    {
    }
    ~SleepingFrames()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

void BM_IdleEngineFrameCpu(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_idleArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    ShellTest::LargeProject made;
    PlaybackEngine &engine = PlaybackEngine::instance();
    if (!app.newProject() || !ShellTest::buildLargeProject(app.engine(), made) || !engine.isRunning()) {
        state.SkipWithError("no large project with a running engine");
    } else {
        SleepingFrames reference;
        // The edits of the build are taken in before measuring.
        for (int i = 0; i < 5; ++i) {
            const uint32_t frame = engine.frameCount();
            while (engine.frameCount() == frame)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        double engineNs = 0, referenceNs = 0;
        for (auto _ : state) {
            const int64_t engineBefore = idleThreadCpuNs("playback");
            const int64_t referenceBefore = idleThreadCpuNs("idle_reference");
            const uint32_t first = engine.frameCount();
            while (engine.frameCount() - first < uint32_t(IdleFrames))
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
            const uint32_t frames = engine.frameCount() - first;
            const int64_t engineCpu = idleThreadCpuNs("playback") - engineBefore;
            const int64_t referenceCpu = idleThreadCpuNs("idle_reference") - referenceBefore;
            if (engineBefore < 0 || referenceBefore < 0) {
                state.SkipWithError("the threads' CPU times are not readable");
                break;
            }
            state.SetIterationTime(double(engineCpu) * 1e-9 / frames);
            engineNs += double(engineCpu) / frames;
            referenceNs += double(referenceCpu) / frames;
        }
        const double n = double(state.iterations());
        state.counters["fixtures"] = double(made.fixtures.size());
        state.counters["universes"] = double(made.universes.size());
        state.counters["engine_cpu_ms_per_frame"] = engineNs / n * 1e-6;
        state.counters["reference_cpu_ms_per_frame"] = referenceNs / n * 1e-6;
        state.counters["x_ref"] = referenceNs > 0 ? engineNs / referenceNs : 0;
    }
    // The engine thread must be down before the next repetition's program.
    app.setProjectModified(false);
    if (app.project() && app.project()->dbId() >= 0 && !app.closeProject())
        state.SkipWithError("the project did not close");
}
BENCHMARK(BM_IdleEngineFrameCpu)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2);

} // namespace

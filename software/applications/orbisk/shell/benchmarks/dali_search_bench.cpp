// A search of 64 ballasts on the fake controller's simulated DALI bus
// through the discovery wizard's device interface, timed from the moment it
// triggers the controller's find (its highlight pause before is left out),
// against the same find triggered on the controller directly and waited
// for in the same way, in turn in each iteration. "x_ref" is the time over
// the reference's. The fake runs in a network namespace of its own beside
// the benchmark's.

#include "bench_environment.h"
#include "live_controller_support.h"

#include "orbisk/appengine/lumek_app_engine.h"

#include "tarnix_core/io/archive_project.h"
#include "orbisk/helpers/dali_discovery/dali_discovery_device_interface.h"

#include "hardware/controller_actions/dali_controller.h"

#include "tarnix_core/util/progress_handler.h"

#include <QAction>
#include <QJsonArray>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int DaliSearchBallasts = 64;

char g_daliSearchName[] = "orbisk_shell_bench";
char *g_daliSearchArgv[] = {g_daliSearchName, nullptr};

using DaliSearchClock = std::chrono::steady_clock;

double daliSearchSeconds(DaliSearchClock::time_point from, DaliSearchClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The controller's find, triggered directly; done at its last report, as
// the interface's own loop ends.
double daliSearchDirect(DaliController *dali)
{
    int reached = 0;
    const auto connection = QObject::connect(dali, &DaliController::progress, [&](int value, int) { reached = value; });
    const auto start = DaliSearchClock::now();
    dali->findAddressedAction()->trigger();
    const QDeadlineTimer bound(60000);
    while (reached < DaliDiscoveryDeviceInterface::SEARCH_STEPS && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    const auto end = DaliSearchClock::now();
    QObject::disconnect(connection);
    return daliSearchSeconds(start, end);
}

void daliSearchRun(benchmark::State &state, LumekApp &app)
{
    uint32_t db = 0;
    QUuid uuid;
    if (!ShellTest::openNewProject(app, db, uuid)) {
        state.SkipWithError("no project");
        return;
    }
    LumekAppEngine *engine = app.engine();
    DaliController *dali = engine->daliController();
    QJsonArray ballasts;
    for (int b = 0; b < DaliSearchBallasts; ++b)
        ballasts.append(QJsonObject{{"short", b}, {"random", 0x100000 + b * 0x1111}});
    NetTest::FakeNode fake;
    if (!ShellTest::connectFakeController(engine, fake, uuid, db,
                                          QJsonObject{{"dali", QJsonObject{{"ballasts", ballasts}}}}) ||
        !NetTest::waitUntil([&] { return dali->onlineState() == DaliController::Online; }, 10000)) {
        state.SkipWithError("the fake controller's DALI line is not online");
        return;
    }
    DaliDiscoveryDeviceInterface device(engine);
    if (!NetTest::waitUntil([&] { return device.isNodeReady(); }, 10000)) {
        state.SkipWithError("the interface never saw the controller ready");
        return;
    }
    DaliSearchClock::time_point triggered;
    QObject::connect(dali->findAddressedAction(), &QAction::triggered, [&] { triggered = DaliSearchClock::now(); });

    double work = 0, reference = 0;
    int found = 0;
    for (auto _ : state) {
        ProgressHandler progress(nullptr, nullptr, nullptr);
        device.search(progress);
        const double seconds = daliSearchSeconds(triggered, DaliSearchClock::now());
        found = device.ballastModel()->rowCount();
        if (found != DaliSearchBallasts) {
            state.SkipWithError("the search did not find every ballast");
            break;
        }
        reference += daliSearchDirect(dali);
        if (dali->ballastModel()->rowCount() != DaliSearchBallasts) {
            state.SkipWithError("the direct find did not find every ballast");
            break;
        }
        state.SetIterationTime(seconds);
        work += seconds;
    }
    state.counters["ballasts"] = found;
    state.counters["reference_ms"] = reference * 1e3 / double(state.iterations());
    state.counters["x_ref"] = reference > 0 ? work / reference : 0;
}

void BM_DaliSearchOf64ThroughTheInterface(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_daliSearchArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    daliSearchRun(state, app);
    // The engine thread must be down before the next repetition's program.
    app.setProjectModified(false);
    if (app.project() && app.project()->dbId() >= 0 && !app.closeProject())
        state.SkipWithError("the project did not close");
}
BENCHMARK(BM_DaliSearchOf64ThroughTheInterface)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// The application object sees every event of the program: its notify must
// cost next to nothing over the plain one. The application objects live in
// this one process, one after the other (plain first), so the figures come
// from the same sitting; the others report their ratio to the first. The
// launched one has its engine and window, whose filters see every event.
#include "orbisk/shell/application_events.h"
#include "orbisk/shell/lumek_app.h"

#include "bench_environment.h"

#include <QApplication>
#include <QEvent>
#include <QObject>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int BenchEvents = 1000000;

const QEvent::Type BenchEventType = QEvent::Type(QEvent::registerEventType());

class CountingReceiver : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() != BenchEventType)
            return QObject::event(event);
        ++count;
        return true;
    }
    qint64 count = 0;
};

double g_plainSeconds = 0;

// Posts the events, then times their delivery alone.
double deliverPosted(benchmark::State &state)
{
    CountingReceiver receiver;
    double total = 0;
    for (auto _ : state) {
        for (int i = 0; i < BenchEvents; ++i)
            QCoreApplication::postEvent(&receiver, new QEvent(BenchEventType));
        const auto start = std::chrono::steady_clock::now();
        QCoreApplication::sendPostedEvents(&receiver, BenchEventType);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (receiver.count != qint64(BenchEvents) * qint64(state.iterations()))
        state.SkipWithError("not every event was delivered");
    state.SetItemsProcessed(qint64(BenchEvents) * qint64(state.iterations()));
    return total / double(state.iterations());
}

char g_name[] = "orbisk_shell_bench";
char *g_argv[] = {g_name, nullptr};

void BM_PlainApplicationNotify(benchmark::State &state)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    QApplication app(argc, g_argv);
    g_plainSeconds = deliverPosted(state);
}
BENCHMARK(BM_PlainApplicationNotify)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LumekAppNotify(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_argv);
    // Not launched: no engine, the application object's own tests alone.
    QCoreApplication::removePostedEvents(&app, ApplicationLaunchedEvent::eventType());
    const double seconds = deliverPosted(state);
    if (g_plainSeconds > 0)
        state.counters["ratio_to_plain"] = seconds / g_plainSeconds;
}
BENCHMARK(BM_LumekAppNotify)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LaunchedLumekAppNotify(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_argv);
    QCoreApplication::sendPostedEvents(&app, 0);
    if (!app.engine()) {
        state.SkipWithError("the application did not launch");
        return;
    }
    const double seconds = deliverPosted(state);
    if (g_plainSeconds > 0)
        state.counters["ratio_to_plain"] = seconds / g_plainSeconds;
}
BENCHMARK(BM_LaunchedLumekAppNotify)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

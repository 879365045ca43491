// The 13 wizard launch actions retranslated and their icons refreshed, as
// the engine's language and theme passes do, against creating 13 QActions
// with the same texts (the reference, same run; aim: ratio under 5); and the
// same after each switch between the two built-in themes, where every
// picture is read anew. Each iteration times one reference beside the work,
// so both meet the same load.

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/shell/lumek_app.h"

#include "bench_environment.h"

#include <QAction>
#include <QDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

char g_launchBenchName[] = "launch_actions_bench";
char *g_launchBenchArgv[] = {g_launchBenchName, nullptr};

void launchActionsRun(benchmark::State &state, bool switchTheme)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_launchBenchArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    HelperLaunchActions *actions = app.engine()->helperLaunchActions();
    struct Texts
    {
        QString text, tip;
    };
    std::vector<Texts> texts;
    for (int index = 0; index < HelperLaunchActions::ActionCount; ++index)
        texts.push_back({actions->action(index)->text(), actions->action(index)->toolTip()});
    const QStringList folders = QDir::searchPaths(QStringLiteral("tnrl"));
    QStringList other = folders;
    other.replaceInStrings(QStringLiteral(":/dark"), QStringLiteral(":/light"));
    bool light = false;
    double work = 0, reference = 0;
    for (auto _ : state) {
        if (switchTheme) {
            light = !light;
            QDir::setSearchPaths(QStringLiteral("tnrl"), light ? other : folders);
        }
        const auto start = std::chrono::steady_clock::now();
        actions->retranslate();
        actions->updateIcons();
        const auto middle = std::chrono::steady_clock::now();
        {
            std::vector<std::unique_ptr<QAction>> made;
            for (const Texts &t : texts) {
                auto action = std::make_unique<QAction>();
                action->setText(t.text);
                action->setToolTip(t.tip);
                made.push_back(std::move(action));
            }
            benchmark::DoNotOptimize(made.data());
        }
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(middle - start).count();
        work += seconds;
        reference += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(seconds);
    }
    QDir::setSearchPaths(QStringLiteral("tnrl"), folders);
    state.counters["x_ref"] = reference > 0 ? work / reference : 0;
}

void BM_LaunchActionsRetranslatedAndIconsRefreshed(benchmark::State &state)
{
    launchActionsRun(state, false);
}
// One program start per run: a fixed count keeps Google Benchmark from
// starting a second one in the same process.
BENCHMARK(BM_LaunchActionsRetranslatedAndIconsRefreshed)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LaunchActionsAfterEachThemeSwitch(benchmark::State &state)
{
    launchActionsRun(state, true);
}
BENCHMARK(BM_LaunchActionsAfterEachThemeSwitch)->Iterations(500)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

// The outputs wizard's costs against their floors, in the same run:
// - one keystroke on the sACN range page with "1-63999" typed (the text
//   parsed into keys, repeats dropped and every key looked up in the usage
//   tracker) against matching the same text with the validator's expression
//   (ratio should stay under 50, each keystroke under 16 ms);
// - creating KiNET supplies of a 4-port type through the command and
//   undoing it, against one edit transaction adding 100 plain records
//   (under 5); 5 supplies, as the project's 20 eDMX outputs allow no more.

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/universe_commands.h"
#include "orbisk/helpers/configure_outputs/create_universe_helper_pages.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_gui/widgets/universe_range_edit.h"

#include "lx_objects/display_names.h"
#include "lx_objects/tag.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/util/warning_sink.h"

#include "bench_environment.h"

#include <QApplication>
#include <QRegularExpression>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

char g_outputsBenchName[] = "outputs_wizard_bench";
char *g_outputsBenchArgv[] = {g_outputsBenchName, nullptr};

double outputsBenchSeconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The application with a new project (made without the new-project wizard,
// which would wait for a user), closed unsaved at the end.
struct OutputsBenchApp
{
    OutputsBenchApp() : app((shellBenchEnvironment(), argc), g_outputsBenchArgv)
    {
        QCoreApplication::sendPostedEvents(&app, 0);
        opened = app.newProject();
    }
    ~OutputsBenchApp()
    {
        if (opened) {
            app.setProjectModified(false);
            app.closeProject();
        }
    }
    int argc = 1;
    ShellBenchApp app;
    bool opened = false;
};

void BM_SacnRangeKeystroke(benchmark::State &state)
{
    OutputsBenchApp bench;
    if (!bench.opened) {
        state.SkipWithError("no project");
        return;
    }
    CreateSacnUniverseHelperPage page(nullptr);
    // Typing the last digit and taking it back: each keystroke changes the list.
    const QString texts[] = {QStringLiteral("1-63999"), QStringLiteral("1-6399")};
    const QRegularExpression expression(universeRangePattern(UniverseKey::Sacn));
    constexpr int ReferenceRuns = 200;
    double reference = 0;
    for (int i = 0; i < ReferenceRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(expression.match(texts[i % 2]).hasMatch());
        reference += outputsBenchSeconds(start);
    }
    reference /= ReferenceRuns;
    double total = 0;
    int turn = 0;
    for (auto _ : state) {
        page.rangeEdit()->setText(texts[turn++ % 2]);
        const auto start = std::chrono::steady_clock::now();
        page.onTextEdited();
        const double seconds = outputsBenchSeconds(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double each = total / double(state.iterations());
    state.counters["keys"] = double(page.keys().size());
    state.counters["keystroke_ms"] = each * 1e3;
    state.counters["match_us"] = reference * 1e6;
    state.counters["ratio_to_match"] = each / reference;
}
BENCHMARK(BM_SacnRangeKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KinetSuppliesCreatedAndUndone(benchmark::State &state)
{
    OutputsBenchApp bench;
    if (!bench.opened) {
        state.SkipWithError("no project");
        return;
    }
    LumekApp &app = bench.app;
    const uint32_t db = uint32_t(app.project()->dbId());
    LumekUndoManager *undo = app.engine()->undoManager();
    constexpr int ReferenceRuns = 20;
    double reference = 0;
    for (int i = 0; i < ReferenceRuns; ++i) {
        Archive::startRecordingEdits(db);
        const auto start = std::chrono::steady_clock::now();
        {
            Archive::EditTransaction edit(db);
            for (int n = 0; n < 100; ++n) {
                Archive::ObjectPtr<Archive::ObjectBase> tag(new Tag, 0, 0);
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                Archive::addObject(Tag::ARRAY_ID, id, tag, db);
            }
            edit.commit();
        }
        reference += outputsBenchSeconds(start);
        // Taken back untimed, so the array never fills.
        const Archive::EditUndoData added = Archive::stopRecordingEdits(db);
        Archive::EditTransaction edit(db);
        Archive::applyEditUndoData(added, db);
        edit.commit();
    }
    reference /= ReferenceRuns;
    KinetPowerSupplyType type;
    type.name = QStringLiteral("Bench supply");
    type.portCount = 4;
    type.protocolVersion = 2;
    // A refusal would otherwise wait for a click on its message.
    int refusals = 0;
    const WarningTextSink previous = setWarningSink([&refusals](const CapacityWarningText &) { ++refusals; });
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool pushed =
            undo->push(std::make_unique<CreateKinetPowerSuppliesCommand>(app.engine(), type, 5));
        undo->undo();
        const double seconds = outputsBenchSeconds(start);
        if (!pushed) {
            state.SkipWithError("refused");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        state.PauseTiming();
        undo->projectStack()->clear();
        state.ResumeTiming();
    }
    setWarningSink(previous);
    state.counters["refusals"] = refusals;
    state.counters["transaction_ms"] = reference * 1e3;
    state.counters["ratio_to_transaction"] =
        total / double(std::max<int64_t>(1, state.iterations())) / reference;
}
BENCHMARK(BM_KinetSuppliesCreatedAndUndone)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// One DMX highlight change: the channels of 170 three-channel fixtures set in
// the patch view's record, and the 587-byte record handed over, against
// copying 587 bytes 170 times (the reference, same run). Aim: under 20 times.
#include "orbisk/appengine/dmx_channel_highlight_buffer.h"
#include "orbisk/appengine/engine_member_types.h"

#include "lx_objects/universe.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_database.h"
#include "tarnix_core/selection/selection_manager.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Times a highlight change across a patch's fixtures and sets it against plain memory copies. The
// copy benchmark is registered first and leaves its mean time in a global, which the highlight
// benchmark reads at its end, so their order matters. For the highlight, a universe is stored and
// selected, the patch model follows that selection, and the buffer works on the patch model. A
// connected callback takes a copy of the record whenever the buffer signals a change.
constexpr int HighlightFixtures = 170;
// Stays 0 if the copy benchmark is not run, and the highlight benchmark then reports no ratio.
double g_copyReferenceSeconds = 0;

void BM_Copy587Bytes170Times(benchmark::State &state)
{
    std::vector<uint8_t> source(OutputLive::PACKET_SIZE, 0x5A);
    // Each copy has its own place in the target: 170 times 587 makes 99,790 bytes.
    std::vector<uint8_t> target(OutputLive::PACKET_SIZE * HighlightFixtures);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < HighlightFixtures; ++i)
            std::memcpy(target.data() + size_t(i) * OutputLive::PACKET_SIZE, source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as read, so it can't drop the copies.
        benchmark::ClobberMemory();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    g_copyReferenceSeconds = total / double(state.iterations());
}
BENCHMARK(BM_Copy587Bytes170Times)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DmxHighlightChangeOf170Fixtures(benchmark::State &state)
{
    int argc = 1;
    char name[] = "orbisk_shell_bench";
    char *argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    Archive::ObjectId universe = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction edit(db);
        UniverseKey key;
        key.kind = UniverseKey::ArtNet;
        key.number = 1;
        Archive::ObjectPtr<Archive::ObjectBase> handle(new Universe(0, key), 0, 0);
        Archive::addObject(Universe::ARRAY_ID, universe, handle, db);
        edit.commit();
    }
    SelectionManager selection({{Universe::ARRAY_ID, 1024}});
    PatchModel patch(PatchModelServices{[&selection]() -> SelectionManager * { return &selection; }, nullptr});
    // Connected before the universe is selected below. Made later, the patch model would miss that
    // change.
    QObject::connect(&selection, &SelectionManager::selectionChanged, &patch, &PatchModel::onSelectionChanged);
    DmxChannelHighlightBuffer buffer(&patch);
    selection.selectOne(Universe::ARRAY_ID, universe, SelectionManager::Replace);
    std::vector<PatchModel::PatchRecord> entries;
    for (int i = 0; i < HighlightFixtures; ++i) {
        PatchModel::PatchRecord entry(3);
        // The fixtures lie side by side from channel 0: the second starts at 3 and the last at
        // 507, ending at 509. All 510 channels fit into the 512 of one DMX universe.
        entry.startChannel = i * 3;
        entry.defaultValues = {255, 200, 100};
        entries.push_back(entry);
    }
    DmxChannelHighlightBuffer::Record handedOver{};
    // Without a receiver object the callback runs directly inside the signal, so copying the
    // record counts towards the timed change.
    QObject::connect(&buffer, &DmxChannelHighlightBuffer::bufferChanged, [&] { handedOver = buffer.record(); });

    double total = 0;
    bool on = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const PatchModel::PatchRecord &entry : entries)
            buffer.setChannels(entry, on);
        benchmark::DoNotOptimize(handedOver.data());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        // Switches between setting and clearing, so each iteration changes the channels instead of
        // repeating the state they already have.
        on = !on;
    }
    if (g_copyReferenceSeconds > 0)
        state.counters["ratio_to_memcpy"] = total / double(state.iterations()) / g_copyReferenceSeconds;
    Archive::deleteDatabase(db);
}
BENCHMARK(BM_DmxHighlightChangeOf170Fixtures)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

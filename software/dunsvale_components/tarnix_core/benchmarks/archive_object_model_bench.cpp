/*
 * Times how long an ArchiveObjectModel takes to apply one change set that removes a quarter of its
 * rows. The entries and the change set are built once, but applying the signal alters the model,
 * so each iteration fills a new one while the clock is paused.
 */
#include "tarnix_core/models/archive_object_model.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct ModelBenchObject : Archive::ObjectBase
{
    Archive::ObjectBase *clone() const override { return new ModelBenchObject(*this); }
};

// Removes 1000 of 4000 rows, in 10 runs of 100 spread over the list.
void BM_ApplyArrayChangesRemovingRuns(benchmark::State &state)
{
    std::vector<ArchiveObjectModel::Entry> entries;
    for (Archive::ObjectId id = 0; id < 4000; ++id)
        entries.push_back({id, QStringLiteral("object %1").arg(id),
                           Archive::ObjectPtr<Archive::ObjectBase>(new ModelBenchObject, 0, 0)});
    auto changes = std::make_shared<Archive::ChangeSet>();
    for (Archive::ObjectId run = 0; run < 10; ++run) {
        for (Archive::ObjectId i = 0; i < 100; ++i) {
            Archive::ArrayObjectChange change;
            // Run 0 takes ids 150 to 249 and run 9 ids 3750 to 3849, so 300 rows stay between two
            // runs.
            change.objectId = run * 400 + 150 + i;
            change.oldObject = entries[change.objectId].object;
            changes->insert(change);
        }
    }
    const Archive::ArrayChangeSignal signal(0, 3, changes);
    const auto nameOf = [](Archive::ObjectId id) { return QString::number(id); };
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<ArchiveObjectModel>();
        model->appendEntries(entries);
        state.ResumeTiming();
        model->applyArrayChanges(signal, nameOf);
        benchmark::DoNotOptimize(model->rowCount());
        state.PauseTiming();
        // Destroying the model with its remaining rows is kept out of the measured time.
        model.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ApplyArrayChangesRemovingRuns)->Unit(benchmark::kMicrosecond);

} // namespace

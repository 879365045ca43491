// Removing deleted scenes from 1000 integration bindings, 100 of which name
// them, against one edit transaction that gives the same 100 bindings their
// repaired copies directly ("x_ref" is the time over the reference's). Both
// are abandoned, so every round starts from the same bindings.

#include "lx_gui/benchmarks/bench_project.h"
#include "lx_gui/operations/binding_cleanup.h"

#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/integrations/integration_transform_definition.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Ids 100 to 109 are the ones whose bit is set to false, so a false bit is the mark of a deleted
// scene here. The set is built on the first call and then shared by both ways of cleaning.
const bitvector &bindingBenchDeleted()
{
    static const bitvector deleted = [] {
        bitvector set(200);
        for (quint32 id = 100; id < 110; ++id)
            set.setBit(id, false);
        return set;
    }();
    return deleted;
}

// Every tenth binding advances through a deleted scene.
const std::vector<Archive::ObjectId> &bindingBenchNamed()
{
    // Holds only the ids of the bindings that name a deleted scene: for i = 20 the transform gets
    // the ids 20, 100 and 70, for i = 21 it gets 21, 60 and 70, and only the first is kept.
    static const std::vector<Archive::ObjectId> named = [] {
        BenchProject::database();
        std::vector<Archive::ObjectId> ids;
        Archive::EditTransaction edit(0);
        for (int i = 0; i < 1000; ++i) {
            auto *binding = new IntegrationBinding;
            auto advance = std::make_shared<SceneAdvanceTransformDefinition>();
            advance->ids = {quint32(i % 50), i % 10 == 0 ? quint32(100 + i % 10) : quint32(60), quint32(70)};
            binding->transform = advance;
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::ObjectPtr<Archive::ObjectBase> handle(binding, 0, 0);
            Archive::addObject(IntegrationBinding::ARRAY_ID, id, handle, 0);
            if (i % 10 == 0)
                ids.push_back(id);
        }
        // Without this commit the bindings would belong to an open edit, and there would be
        // nothing lasting for the abandoned rounds to fall back to.
        edit.commit();
        return ids;
    }();
    return named;
}

void bindingBenchDirect()
{
    Archive::EditTransaction edit(0);
    for (const Archive::ObjectId id : bindingBenchNamed()) {
        const auto binding = Archive::editObject<IntegrationBinding>(id, 0);
        // The transform is held by a shared pointer, so the references are taken out of a clone.
        // Changing it in place would alter it for every other holder of that pointer.
        std::shared_ptr<IntegrationTransformDefinition> copy = binding->transform->clone();
        copy->removeReferences(bindingBenchDeleted());
        binding->transform = copy;
    }
    Archive::Database::find(0).abandonEditTransaction();
}

void bindingBenchCleanup()
{
    Archive::EditTransaction edit(0);
    // Gets the deleted set but no binding ids, so finding the 100 bindings is part of the measured
    // work.
    VastelOperations::removeSceneReferencesFromBindings(bindingBenchDeleted());
    Archive::Database::find(0).abandonEditTransaction();
}

double bindingBenchReferenceSeconds()
{
    // Measured once and kept, so both benchmarks are divided by the same number.
    static const double seconds = BenchProject::bestSeconds(bindingBenchDirect, 20);
    return seconds;
}

void timed(benchmark::State &state, void (*run)())
{
    // Builds the bindings before the clock starts. Left to the first run, their own transaction
    // would start inside the one that bindingBenchDirect() has already opened.
    bindingBenchNamed();
    const double reference = bindingBenchReferenceSeconds();
    const auto start = BenchProject::Clock::now();
    for (auto _ : state)
        run();
    const double seconds = std::chrono::duration<double>(BenchProject::Clock::now() - start).count();
    // For example, 100 rounds in 0.02 s are 0.0002 s each, which over a reference of 0.0001 s
    // gives 2.
    if (state.iterations() > 0)
        state.counters["x_ref"] = seconds / double(state.iterations()) / reference;
}

void BindingsDirectEditReference(benchmark::State &state) { timed(state, bindingBenchDirect); }
void BindingsRemoveSceneReferences(benchmark::State &state) { timed(state, bindingBenchCleanup); }

// The initializer runs for its side effect of registering the benchmarks; the value itself is
// never read.
[[maybe_unused]] const bool bindingBenchRegistered = [] {
    benchmark::RegisterBenchmark("BindingsDirectEditReference", BindingsDirectEditReference)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BindingsRemoveSceneReferences", BindingsRemoveSceneReferences)
        ->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace

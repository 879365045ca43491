// A 2000-fixture array created, taken back and put back, against cloning the
// 2000 fixtures and instances it holds; and the discovered device list of a
// full universe loaded, checked and readdressed, against sorting its records.

#include "orbisk/commands/fixture_array_commands.h"
#include "orbisk/commands/operations/rdm_discovery_model.h"

#include "lx_gui/benchmarks/bench_project.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/space.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

// The settings name the model by its key and the space by its object id, so these two values are
// all the benchmark needs from the filled project.
struct ArrayProject
{
    Archive::ObjectId space = Archive::INVALID_OBJECT;
    FixtureModelKey key{9, 500, 0};
};

// Builds the project on the first call and returns the same one afterwards, because a
// function-local static is initialised once. The model and the space are committed first, and the
// usage types are registered in a second transaction, so both objects already stand in the archive
// by then.
const ArrayProject &arrayProject()
{
    static const ArrayProject project = [] {
        BenchProject::database();
        ArrayProject made;
        Archive::EditTransaction edit(0);
        auto *model = new FixtureModel;
        model->spec.key = made.key;
        model->spec.name = QStringLiteral("Bench Model");
        FixtureModelElement element;
        PatchPointData point;
        point.channelCount = 3;
        element.patchPoints.append(point);
        model->elements.append(element);
        Archive::ObjectPtr<Archive::ObjectBase> modelHandle(model, 0, 0);
        Archive::ObjectId modelId = Archive::INVALID_OBJECT;
        Archive::addObject(34, modelId, modelHandle, 0);
        auto *space = new Space;
        space->id = UserObjectId(1, QStringLiteral("Bench Space"));
        // The outline is wide enough for the whole array: the grid below ends at (50 * 49, 50 *
        // 39) = (2450, 1950), well inside 10000 by 10000.
        space->outline = {QPointF(0, 0), QPointF(10000, 0), QPointF(10000, 10000), QPointF(0, 10000)};
        Archive::ObjectPtr<Archive::ObjectBase> spaceHandle(space, 0, 0);
        Archive::addObject(Space::ARRAY_ID, made.space, spaceHandle, 0);
        edit.commit();
        Archive::EditTransaction index(0);
        UsageTracker::registerUsageTypes(0);
        index.commit();
        return made;
    }();
    return project;
}

void BM_CreateFixtureArray(benchmark::State &state)
{
    const ArrayProject &project = arrayProject();
    FixtureArrayTool::Settings settings;
    settings.kind = FixtureArrayTool::Rectangular;
    settings.modelKey = project.key;
    settings.symbolSize = QSize(20, 20);
    settings.spaceId = qint32(project.space);
    settings.gridSize = QSize(50, 40);
    std::vector<FixtureArrayTool::Position> positions;
    // Positions run row by row, 50 units apart, and 40 rows of 50 give the 2000 fixtures that the
    // clone reference below also counts. Grid size, loops and that count have to change together.
    for (int row = 0; row < 40; ++row) {
        for (int column = 0; column < 50; ++column)
            positions.push_back({50.0 * column, 50.0 * row, 0});
    }
    QUndoStack stack;
    auto command = std::make_unique<CreateFixtureArrayCommand>(nullptr, settings, positions);
    // A refused command is never pushed. The unique_ptr still owns it here and frees it on return.
    if (!command->canExecute()) {
        state.SkipWithError("the array does not fit the project");
        return;
    }
    // The stack takes ownership through release(), so this plain pointer is kept to ask the
    // command for its created ids. It is usable only while the stack keeps the command.
    auto *made = command.get();
    const auto firstStart = BenchProject::Clock::now();
    // QUndoStack::push calls redo at once, so this one call is the first creation of the array,
    // timed apart from the later undo and redo pairs.
    stack.push(command.release());
    const double firstSeconds = std::chrono::duration<double>(BenchProject::Clock::now() - firstStart).count();
    const auto fixture = Archive::getObject<Fixture>(made->createdFixtures().front(), 0);
    const auto instance = Archive::getObject<FixtureInstance>(made->createdInstances().front(), 0);
    // The reference clones one fixture and one instance 2000 times over rather than walking the
    // array, so it measures the copying without the lookups.
    const double cloneSeconds = BenchProject::bestSeconds(
        [&] {
            for (int i = 0; i < 2000; ++i) {
                std::unique_ptr<Fixture> a(fixture->clone());
                std::unique_ptr<FixtureInstance> b(instance->clone());
                benchmark::DoNotOptimize(a.get());
                benchmark::DoNotOptimize(b.get());
            }
        },
        3);
    // Each pass ends with the array in place, which is the state the next undo needs.
    for (auto _ : state) {
        stack.undo();
        stack.redo();
    }
    const double runSeconds = BenchProject::bestSeconds(
        [&] {
            stack.undo();
            stack.redo();
        },
        2);
    // The project is shared through a static, so the array is taken out again before the benchmark
    // returns.
    stack.undo();
    state.counters["first_redo_ms"] = firstSeconds * 1e3;
    state.counters["undo_redo_ms"] = runSeconds * 1e3;
    state.counters["clones_ms"] = cloneSeconds * 1e3;
    state.counters["ratio"] = runSeconds / cloneSeconds;
    state.SetLabel("undo + redo / 2000 fixture and instance clones");
}
BENCHMARK(BM_CreateFixtureArray)->Unit(benchmark::kMillisecond)->Iterations(3);

// The fixed seed gives the same devices on every run. The device number is the index, so ids stay
// distinct even where manufacturers repeat, while the start addresses are drawn from 1 to 512 and
// may coincide.
std::vector<Rdm::DeviceInfo> fullUniverse()
{
    std::mt19937 random(512);
    std::vector<Rdm::DeviceInfo> devices(512);
    for (size_t i = 0; i < devices.size(); ++i) {
        devices[i].id.manufacturer = quint16(1 + random() % 3);
        devices[i].id.device = quint32(i);
        devices[i].modelId = quint16(random() % 4);
        devices[i].currentPersonality = 1;
        devices[i].footprint = 1;
        devices[i].startAddress = quint16(1 + random() % 512);
    }
    return devices;
}

void BM_DiscoveryAutoAddress(benchmark::State &state)
{
    const std::vector<Rdm::DeviceInfo> devices = fullUniverse();
    const PatchRecordContainer none;
    const auto records = none.patchesOfUniverse(0);
    const double sortSeconds = BenchProject::bestSeconds(
        [&] {
            // Sorting works in place, so each run starts from a fresh copy; otherwise later runs
            // would sort an already ordered list. The sort time therefore includes copying the 512
            // records.
            std::vector<Rdm::DeviceInfo> copy = devices;
            std::sort(copy.begin(), copy.end(), [](const Rdm::DeviceInfo &a, const Rdm::DeviceInfo &b) {
                // The tie compares field by field: address 5 comes before address 9 whatever the
                // other fields hold, and the manufacturer counts only between equal addresses.
                return std::tie(a.startAddress, a.id.manufacturer, a.modelId, a.currentPersonality) <
                       std::tie(b.startAddress, b.id.manufacturer, b.modelId, b.currentPersonality);
            });
            benchmark::DoNotOptimize(copy.data());
        },
        200);
    Rdm::DiscoveryModel model;
    // The model is kept between runs, but each run loads the same constant device list first, so
    // readdressing starts from the same input.
    const auto once = [&] {
        model.setDevices(devices);
        model.setExistingPatch(records, true);
        benchmark::DoNotOptimize(model.autoAddress(false));
    };
    for (auto _ : state)
        once();
    const double runSeconds = BenchProject::bestSeconds(once, 20);
    state.counters["run_us"] = runSeconds * 1e6;
    state.counters["sort_us"] = sortSeconds * 1e6;
    state.counters["ratio"] = runSeconds / sortSeconds;
    state.SetLabel("load + patch + auto-address / std::sort of the 512 records");
}
BENCHMARK(BM_DiscoveryAutoAddress)->Unit(benchmark::kMicrosecond);

} // namespace

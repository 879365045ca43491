// Frame time of the engine at the project arrays' capacity, and the rate at
// which another thread can post commands. Each prints its reference from the
// same run: the same element work without the engine, and a bare locked queue.

#include "lx_engine/playback/playback_engine.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <mutex>
#include <vector>

namespace {

constexpr int kFixtures = 2000;        // the fixture and element arrays' capacity
constexpr int kChannels = 50;          // 100,000 channels in all
constexpr int kStaticScenes = 150;     // the static-scene capacity
constexpr int kTimelines = 50;         // with the scenes, 200 playing playbacks

// A stand-in for the per-fixture element: mixes its playbacks' levels into
// its channels under one master, as the real element's inner loop does.
class BenchElement : public PlayFixElementBase
{
public:
    explicit BenchElement(uint32_t id) : PlayFixElementBase(id), m_levels(kChannels, 0x8000), m_out(kChannels) {}

    void compute() override
    {
        for (int c = 0; c < kChannels; ++c) {
            const uint32_t level = m_levels[c] + uint32_t(c) * 17;
            m_out[c] = uint16_t((uint64_t(level & 0xFFFF) * m_master + 0x8000) >> 16);
        }
        benchmark::DoNotOptimize(m_out.data());
    }

private:
    std::vector<uint32_t> m_levels;
    std::vector<uint16_t> m_out;
    uint32_t m_master = 0xC000;
};

class BenchPlayback : public PlaybackBase
{
public:
    using PlaybackBase::PlaybackBase;
    void step(int64_t clock) override
    {
        m_position = clock * 3 + m_position / 2;
        benchmark::DoNotOptimize(m_position);
    }

private:
    int64_t m_position = 0;
};

uint32_t benchProject()
{
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    Archive::EditTransaction edit(db);
    auto *model = new FixtureModel;
    model->spec.name = QStringLiteral("Bench");
    FixtureModelElement element;
    element.patchPoints.append(PatchPointData{0, quint16(kChannels)});
    model->elements.append(element);
    Archive::ObjectPtr<Archive::ObjectBase> modelHandle(model, 0, 0);
    Archive::ObjectId modelId = Archive::INVALID_OBJECT;
    Archive::addObject(34, modelId, modelHandle, db);
    for (int i = 0; i < kFixtures; ++i) {
        auto *fixture = new Fixture;
        Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
        fixture->setFixtureModel(modelId, db);
    }
    for (int i = 0; i < kStaticScenes; ++i) {
        Archive::ObjectPtr<Archive::ObjectBase> handle(new StaticScene, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(StaticScene::ARRAY_ID, id, handle, db);
    }
    for (int i = 0; i < kTimelines; ++i) {
        Archive::ObjectPtr<Archive::ObjectBase> handle(new Cuelist, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Cuelist::ARRAY_ID, id, handle, db);
    }
    edit.commit();
    return db;
}

PlaybackFactories benchFactories()
{
    PlaybackFactories f;
    f.makeElement = [](const FixtureElement &e, const Fixture &, const FixtureModel *) {
        return std::make_unique<BenchElement>(e.objectId());
    };
    f.makeTimelinePlayback = [](const Cuelist &c) { return std::make_unique<BenchPlayback>(int32_t(c.objectId())); };
    f.makeStaticScenePlayback = [](const StaticScene &s) {
        return std::make_unique<BenchPlayback>(int32_t(s.objectId()));
    };
    f.makeLivePlayback = [](int) { return std::make_unique<BenchPlayback>(0); };
    return f;
}

void BM_EngineFrame(benchmark::State &state)
{
    const uint32_t db = benchProject();
    {
        PlaybackEngine engine;
        engine.setFactories(benchFactories());
        engine.reload(QString(), false);
        engine.resume();
        EngineFrameDriver driver(engine);
        state.counters["elements"] = double(engine.activeElements().size());
        state.counters["playbacks"] =
            double(engine.activeStaticScenes().size() + engine.activeCuelists().size());
        for (auto _ : state)
            driver.runFrames(1);
        engine.unload();
    }
    Archive::deleteDatabase(db);
    state.counters["channels"] = double(kFixtures * kChannels);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

// Reference: the same element and playback work in plain loops.
void BM_EngineFrameReference(benchmark::State &state)
{
    std::vector<std::unique_ptr<PlayFixElementBase>> elements;
    std::vector<std::unique_ptr<PlaybackBase>> playbacks;
    for (int i = 0; i < kFixtures; ++i)
        elements.push_back(std::make_unique<BenchElement>(uint32_t(i)));
    for (int i = 0; i < kStaticScenes + kTimelines + 3; ++i)
        playbacks.push_back(std::make_unique<BenchPlayback>(i));
    int64_t clock = 0;
    for (auto _ : state) {
        clock += 6;
        for (auto &playback : playbacks)
            playback->step(clock);
        for (auto &element : elements)
            element->compute();
    }
}
BENCHMARK(BM_EngineFrameReference)->Unit(benchmark::kMicrosecond);

void BM_PostCommands(benchmark::State &state)
{
    PlaybackEngine engine;
    engine.start();
    engine.resume();
    for (auto _ : state) {
        PlaybackCommand command(PlaybackCommand::SetTimelineStartMode);
        command.setWords(1, 0);
        engine.postCommand(command, false);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    engine.stop();
}
BENCHMARK(BM_PostCommands)->UseRealTime();

// Reference: the floor of a locked FIFO of the same records.
void BM_PostCommandsReference(benchmark::State &state)
{
    std::mutex mutex;
    std::deque<PlaybackCommand> queue;
    size_t n = 0;
    for (auto _ : state) {
        PlaybackCommand command(PlaybackCommand::SetTimelineStartMode);
        command.setWords(1, 0);
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(std::move(command));
        if (++n % 4096 == 0)
            queue.clear();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PostCommandsReference)->UseRealTime();

} // namespace

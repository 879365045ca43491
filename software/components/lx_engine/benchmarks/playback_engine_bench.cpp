// Frame time of the engine at the fixture array's capacity, and the rate at
// which another thread can post commands. Each prints its reference from the
// same run: the same levels computed in plain loops, and a bare locked queue.

#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playback_engine.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/built_in_curve_sets.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <benchmark/benchmark.h>

#include <array>
#include <deque>
#include <mutex>
#include <vector>

namespace {

constexpr int kPixels = 2000;   // the fixture and element arrays' capacity
constexpr int kChannels = 4;    // intensity, cyan, magenta, yellow, 8 bits each
constexpr int kUniverseSlots = 512;
const std::array<std::array<qint32, 4>, 3> kChase{{{0, 0x10000, 0x4000, 0xC000},
                                                   {0x10000, 0x2000, 0x8000, 0},
                                                   {0x8000, 0, 0x10000, 0x6000}}};

template <class T> Archive::ObjectId benchAdd(uint32_t db, Archive::ArrayId array, T *object,
                                              Archive::ObjectId id = Archive::INVALID_OBJECT)
{
    Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
    Archive::addObject(array, id, handle, db);
    return id;
}

// 2000 one-pixel fixtures patched over Art-Net universes; a looping
// timeline crossfades every pixel's intensity between two levels while a
// colour sequence chases through its cyan, magenta and yellow.
uint32_t benchProject(Archive::ObjectId &timelineId, int pixels = kPixels)
{
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    Archive::EditTransaction edit(db);
    ensureDefaultDimmerCurves(db);
    ensureDefaultCrossfadePaths(db);
    ensureDefaultFxTables(db);
    auto *model = new FixtureModel;
    model->spec.name = QStringLiteral("Pixel");
    model->spec.geometry.append({0, 0});
    FixtureModelElement element;
    element.patchPoints.append(PatchPointData{0, quint16(kChannels)});
    for (quint16 f = 0; f < kChannels; ++f) {
        Parameter p;
        p.type = Parameter::Ltp8;
        p.offset = f;
        ParamRange all;
        all.low = 0;
        all.high = 255;
        p.ranges.append(all);
        element.parameters.insert(f, p);
    }
    model->elements.append(element);
    const Archive::ObjectId modelId = benchAdd(db, 34, model);
    benchAdd(db, Controller::ARRAY_ID, new Controller, 1);

    Look up, down;
    LookSequence chase;
    for (quint8 f = 1; f <= 3; ++f)
        for (qint32 v : kChase[f - 1])
            chase.append(f, v);
    up.appendSequence(chase);
    std::vector<Universe *> universes;
    for (int i = 0; i < pixels; ++i) {
        auto *fixture = new Fixture;
        benchAdd(db, Fixture::ARRAY_ID, fixture);
        fixture->setFixtureModel(modelId, db);
        const quint32 fixel = fixture->elementIds().front();
        const int slot = i * kChannels;
        if (slot % kUniverseSlots == 0)
            universes.push_back(new Universe(1, UniverseKey{UniverseKey::ArtNet, quint32(universes.size()), 0}));
        PatchRecord record;
        record.first = fixel;
        record.second = 0;
        record.third = quint16(slot % kUniverseSlots);
        record.fourth = kChannels;
        universes.back()->addPatchRecord(record);
        Lkel bright(0, 255), dim(0, 40);
        for (Lkel *level : {&bright, &dim}) {
            level->setFixelId(quint16(fixel));
            level->setFirstTime(200);
            level->setSourceFlags(1);
        }
        up.appendElement(bright);
        down.appendElement(dim);
        for (quint8 f = 1; f <= 3; ++f) {
            Lkel step;
            step.setFixelId(quint16(fixel));
            step.setChannel(f);
            step.setType(Lkel::LKEL_SEQUENCE_REF);
            step.setValue(0);
            step.setSourceFlags(1);
            step.setScaledValues(300, 0, quint32(i % 300));
            up.appendElement(step);
        }
    }
    for (Universe *universe : universes)
        benchAdd(db, Universe::ARRAY_ID, universe);
    auto *cuelist = new Cuelist;
    cuelist->cueAt(cuelist->insertCue(0, 0)).look = up;
    cuelist->cueAt(cuelist->insertCue(1, 200)).look = down;
    cuelist->cueAt(cuelist->insertCue(2, 400)).look = Look();
    timelineId = benchAdd(db, Cuelist::ARRAY_ID, cuelist);
    auto *timeline = new Timeline;
    timeline->options().optionFlags = 0x04; // loop
    benchAdd(db, Timeline::ARRAY_ID, timeline, timelineId);
    edit.commit();
    return db;
}

// Loads the project into the engine, starts its timeline on a frame driver
// and hands both to the body.
template <class Body> void onEngineProject(int pixels, Body body, bool play = true)
{
    Archive::ObjectId timelineId = Archive::INVALID_OBJECT;
    const uint32_t db = benchProject(timelineId, pixels);
    {
        // The instance: parameters read the dimmer curves through it.
        PlaybackEngine &engine = PlaybackEngine::instance();
        engine.setFactories(standardPlaybackFactories([](const DaliAddress &) {}));
        engine.reload(QString(), false);
        engine.resume();
        EngineFrameDriver driver(engine);
        driver.runFrames(2);
        if (auto *playback = play ? dynamic_cast<TimelinePlayback *>(engine.cuelistPlayback(timelineId)) : nullptr)
            playback->startTimeline(engine.clock(), 0);
        body(engine, driver);
        engine.unload();
        engine.setFactories(PlaybackEngine::standardFactories());
    }
    Archive::deleteDatabase(db);
}

benchmark::Counter perPixel(double pixelFrames)
{
    return benchmark::Counter(pixelFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runEngineFrames(benchmark::State &state, int pixels)
{
    onEngineProject(pixels, [&](PlaybackEngine &engine, EngineFrameDriver &driver) {
        // Past the first cue's build into the steady crossfade and chase.
        driver.runFrames(8);
        state.counters["elements"] = double(engine.activeElements().size());
        for (auto _ : state)
            driver.runFrames(1);
        state.counters["per_pixel"] = perPixel(double(state.iterations()) * pixels);
    });
}

void BM_EngineFrame(benchmark::State &state)
{
    runEngineFrames(state, kPixels);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

// Whole loops of the timeline, three (200 frames) per iteration, so that every
// iteration holds the same cue changes and end-of-loop releases; the fixed
// count makes a run under an instruction counter repeatable.
void BM_EngineTimelineLoops(benchmark::State &state)
{
    onEngineProject(kPixels, [&](PlaybackEngine &, EngineFrameDriver &driver) {
        constexpr int kLoopFrames = 200;
        for (auto _ : state)
            driver.runFrames(kLoopFrames);
        state.counters["per_pixel"] = perPixel(double(state.iterations()) * kLoopFrames * kPixels);
    });
}
BENCHMARK(BM_EngineTimelineLoops)->Iterations(5)->Unit(benchmark::kMillisecond);

// The same project at fewer pixels: a per-pixel time that falls with the
// count tells how much of the frame waits for memory rather than computes.
void BM_EngineFrameAtSize(benchmark::State &state)
{
    runEngineFrames(state, int(state.range(0)));
}
BENCHMARK(BM_EngineFrameAtSize)->Arg(125)->Arg(500)->Arg(kPixels)->Unit(benchmark::kMicrosecond);

// The project open with nothing playing and no output going out live: a
// frame should cost next to nothing whatever the project's size. The run at
// one fixture is the same-run reference.
void BM_EngineIdleFrame(benchmark::State &state)
{
    onEngineProject(
        int(state.range(0)),
        [&](PlaybackEngine &engine, EngineFrameDriver &driver) {
            driver.runFrames(8);
            state.counters["elements"] = double(engine.activeElements().size());
            for (auto _ : state)
                driver.runFrames(1);
        },
        false);
}
BENCHMARK(BM_EngineIdleFrame)->Arg(1)->Arg(kPixels)->Unit(benchmark::kMicrosecond);

// Reference: the same levels in a plain loop. Per pixel: a 16.16 crossfade
// of the intensity under a master, and one table step of the colour sequence
// for each of the three colours, into universe bytes.
void BM_EngineFrameReference(benchmark::State &state)
{
    std::vector<uint8_t> bytes(size_t(kPixels) * kChannels);
    std::vector<uint32_t> phase(kPixels);
    for (int i = 0; i < kPixels; ++i)
        phase[size_t(i)] = uint32_t(i % 300) * 0x10000 / 300;
    const uint32_t master = 0x10000;
    const uint32_t step = 0x10000 / 3 + 1;
    uint32_t clock = 0;
    for (auto _ : state) {
        clock += 6;
        const uint32_t progress = (clock % 200) * 0x10000 / 200;
        const uint32_t advance = (clock % 300) * 0x10000 / 300;
        for (int i = 0; i < kPixels; ++i) {
            uint8_t *out = &bytes[size_t(i) * kChannels];
            const int32_t level = 40 + int32_t((int64_t(255 - 40) * progress + 0x8000) >> 16);
            out[0] = uint8_t((int64_t(level) * master + 0x8000) >> 16);
            const uint32_t f = (phase[size_t(i)] + advance) & 0xFFFF;
            const uint32_t index = std::min<uint32_t>(f / step, 3);
            for (int c = 0; c < 3; ++c)
                out[c + 1] = uint8_t((int64_t(kChase[size_t(c)][index]) * 255 + 0x8000) >> 16);
        }
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_pixel"] = perPixel(double(state.iterations()) * kPixels);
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

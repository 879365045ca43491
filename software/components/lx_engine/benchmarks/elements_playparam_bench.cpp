// Evaluation of 100,000 channel parameters, each with an owner fading in
// under three fading transparency elements (four stacked), in ns per
// parameter. The reference, from the same run, does the floor of that work
// on plain arrays: four 16.16 crossfade products per parameter.

#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/playel_nuv.h"
#include "lx_engine/playback/playparam.h"

#include "lx_objects/programming/built_in_curve_sets.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kElementsBenchParams = 100000;

class ElementsBenchFixture : public PlayFixContext
{
public:
    uint32_t flags() const override { return 0; }
    int32_t fixtureObjectId() const override { return 0; }
    bool hueComponentsEmpty() const override { return false; }
    bool hasHueTable(uint32_t) const override { return false; }
    bool intensityTouched() const override { return false; }
    void setIntensityTouched() override {}
    int32_t scaleValue(int32_t value, bool) const override { return value; }
    int32_t masteredLevel(int32_t value) const override { return value; }
    void setScale(uint32_t) override {}
    uint16_t hueComponent(uint32_t) override { return 0; }
    uint32_t lumaWeight(int) const override { return 0x5555; }
    PlayParam *param(uint32_t) override { return nullptr; }
};

void elementsBenchLoadCurves()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    Archive::EditTransaction edit(db);
    ensureDefaultDimmerCurves(db);
    ensureDefaultCrossfadePaths(db);
    ensureDefaultFxTables(db);
    edit.commit();
    PlaybackEngine::instance().reload(QString(), false);
}

void BM_ElementsPlayParams(benchmark::State &state)
{
    elementsBenchLoadCurves();
    ElementsBenchFixture fixture;
    ChannelDescription description;
    description.range.low = 0;
    description.range.high = 255;
    std::vector<std::unique_ptr<PlaybackBase>> playbacks;
    for (int16_t i = 0; i < 4; ++i) {
        playbacks.push_back(std::make_unique<PlaybackBase>(i));
        playbacks.back()->setPriority(i);
        playbacks.back()->setTime(500);
        playbacks.back()->setVideoTime(37);
    }
    Lkel owner = Lkel(0, 200);
    owner.setSourceFlags(1);
    owner.setFiveBitField(4);
    owner.setParam(60);
    owner.setScaledValues(100, 0, 0);
    Lkel glass = Lkel(0, 30);
    glass.setSourceFlags(1);
    glass.setFiveBitField(15);
    glass.setScaledValues(100, 0, 0);

    std::vector<std::unique_ptr<PlayParam>> params;
    params.reserve(kElementsBenchParams);
    PlayElBuildContext context;
    context.fadeTime = 1000;
    context.fixture = &fixture;
    for (int i = 0; i < kElementsBenchParams; ++i) {
        params.push_back(std::make_unique<PlayParam>(8, &fixture, &description, 0, false));
        auto first = std::make_unique<LtpPlayEl<unsigned char>>(playbacks[0].get());
        first->initialise(owner, *params.back(), context);
        params.back()->insertElement(std::move(first), true);
        for (size_t p = 1; p < 4; ++p) {
            auto over = std::make_unique<TransparencyLtpPlayEl<unsigned char>>(playbacks[p].get());
            over->initialise(glass, *params.back(), context);
            params.back()->insertElement(std::move(over), true);
        }
    }
    for (auto _ : state) {
        for (auto &param : params)
            param->refresh(fixture);
        benchmark::DoNotOptimize(params.front()->output());
    }
    state.counters["ns_per_param"] =
        benchmark::Counter(double(kElementsBenchParams) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["stacked"] = params.front()->stackCount;
}
BENCHMARK(BM_ElementsPlayParams)->Unit(benchmark::kMillisecond);

void BM_ElementsPlayParamsReference(benchmark::State &state)
{
    std::vector<uint32_t> values(size_t(kElementsBenchParams) * 4), outputs(kElementsBenchParams);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = uint32_t(i * 2654435761u) & 0xFFFF;
    for (auto _ : state) {
        for (size_t i = 0; i < size_t(kElementsBenchParams); ++i) {
            int64_t v = 200;
            for (size_t k = 0; k < 4; ++k)
                v = v + (((30 - v) * values[i * 4 + k] + 0x8000) >> 16);
            outputs[i] = uint32_t(v);
        }
        benchmark::DoNotOptimize(outputs.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_param"] =
        benchmark::Counter(double(kElementsBenchParams) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ElementsPlayParamsReference)->Unit(benchmark::kMillisecond);

} // namespace

// What the interaction editors cost: a 1000-id scene drag payload encoded
// and decoded, against QDataStream writing and reading the same values
// big-endian (aim: ratio under 1.5); one number given to 500 selected scenes
// through the scene number proxy, against 500 setNumber calls (aim: under
// 10), with the dataChanged changes of one assignment counted. "x_ref" is
// the time over the reference's of the same run.

#include "orbisk/helpers/configure_integrations/transforms/assigned_value_transform_widgets.h"
#include "orbisk/helpers/configure_integrations/transforms/scene_lookup_transform_widget.h"

#include "lx_objects/integrations/integration_transform_definition.h"

#include <QDataStream>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

// Measures two operations with manual timing and divides their mean time by the fastest reference
// run seen. The first encodes and decodes a list of scene ids and compares the result with its
// input; the second assigns one number to a whole selection through a proxy and counts the change
// signals. References are sampled before the loop and again after each iteration, so a quiet
// moment at any point can lower them.
constexpr int InteractionBenchIds = 1000;
constexpr int InteractionBenchScenes = 500;

double interactionBenchSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<Archive::ObjectId> interactionBenchIds()
{
    std::vector<Archive::ObjectId> ids(InteractionBenchIds);
    // The ids are spread out rather than consecutive: 3, 10, 17 and so on up to 6996.
    for (int i = 0; i < InteractionBenchIds; ++i)
        ids[size_t(i)] = Archive::ObjectId(i * 7 + 3);
    return ids;
}

// Writes each id as a 32-bit value, which makes 4000 bytes for 1000 ids, and reads until the
// stream ends. The allocations of both buffers are inside the measured time, as they are for the
// payload functions.
double interactionBenchStreamRoundTrip(const std::vector<Archive::ObjectId> &ids)
{
    const auto start = std::chrono::steady_clock::now();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        for (Archive::ObjectId id : ids)
            out << quint32(id);
    }
    std::vector<Archive::ObjectId> back;
    back.reserve(ids.size());
    QDataStream in(bytes);
    while (!in.atEnd()) {
        quint32 id = 0;
        in >> id;
        back.push_back(id);
    }
    benchmark::DoNotOptimize(back.data());
    return interactionBenchSince(start);
}

void BM_SceneIdsPayloadRoundTrip(benchmark::State &state)
{
    const auto ids = interactionBenchIds();
    // Starts at a number of seconds no run reaches, so the first sample replaces it.
    double reference = 1e9;
    for (int i = 0; i < 50; ++i)
        reference = std::min(reference, interactionBenchStreamRoundTrip(ids));
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<Archive::ObjectId> back = decodeSceneIds(encodeSceneIds(ids));
        benchmark::DoNotOptimize(back.data());
        const double seconds = interactionBenchSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        // Compared after the time is taken, so the check costs nothing in the result.
        if (back != ids)
            state.SkipWithError("the payload did not round-trip");
        reference = std::min(reference, interactionBenchStreamRoundTrip(ids));
    }
    // A mean over a minimum: noise can raise this ratio through the measured side, but hardly
    // through the reference.
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    state.counters["reference_us"] = reference * 1e6;
}
BENCHMARK(BM_SceneIdsPayloadRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Starts from a fresh definition made before the clock starts, and gives the scenes 0 to 499 the
// same value.
double interactionBenchSetNumbers(int value)
{
    SceneNumberTransformDefinition definition;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < InteractionBenchScenes; ++i)
        definition.setNumber(quint32(i), value);
    benchmark::DoNotOptimize(definition.numbers.size());
    return interactionBenchSince(start);
}

void BM_SceneNumberAssignToSelection(benchmark::State &state)
{
    QStandardItemModel scenes;
    for (int i = 0; i < InteractionBenchScenes; ++i) {
        auto *item = new QStandardItem(QStringLiteral("Scene %1").arg(i));
        // Each row carries its scene id, equal to its row number, as an unsigned value. The ids
        // match those of the reference loop.
        item->setData(uint(i), Qt::UserRole + 1);
        scenes.appendRow(item);
    }
    SceneNumberProxyModel proxy;
    proxy.setSourceModel(&scenes);
    QModelIndexList selection;
    // The indexes come from the proxy, not from the source model, because assign is called on the
    // proxy.
    for (int i = 0; i < InteractionBenchScenes; ++i)
        selection.append(proxy.index(i, 0));
    int changes = 0;
    QObject::connect(&proxy, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    double reference = 1e9;
    for (int i = 0; i < 20; ++i)
        reference = std::min(reference, interactionBenchSetNumbers(i));
    double total = 0;
    int value = 0;
    for (auto _ : state) {
        // A new definition per iteration keeps numbers of the previous round from making the next
        // one cheaper. The counter is reset after this call, so signals from the exchange itself
        // are not counted.
        proxy.setTransform(std::make_shared<SceneNumberTransformDefinition>());
        changes = 0;
        const auto start = std::chrono::steady_clock::now();
        proxy.assign(selection, ++value);
        const double seconds = interactionBenchSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        // No signal at all fails here as well, not just more than one.
        if (changes != 1)
            state.SkipWithError("one assignment gave more than one dataChanged");
        reference = std::min(reference, interactionBenchSetNumbers(value));
    }
    state.counters["x_ref"] = total / double(state.iterations()) / reference;
    state.counters["reference_us"] = reference * 1e6;
    state.counters["dataChanged"] = changes;
}
BENCHMARK(BM_SceneNumberAssignToSelection)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

// The working devices of an RDM discovery built, their clashes marked and a
// best fit tried, for 512 one-channel devices on a universe whose patch is
// full, against std::sort of the same 512 patch records by address ("x_ref"
// is the time over the reference's). Each iteration times one reference
// beside the work, so both meet the same load.

#include "orbisk/helpers/rdm_discovery/rdm_discovery_helper_model.h"

#include "lx_engine/programming/patch_record_container.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

constexpr int Channels = 512;

std::vector<Rdm::DeviceInfo> devices()
{
    std::vector<Rdm::DeviceInfo> out;
    for (int i = 0; i < Channels; ++i) {
        Rdm::DeviceInfo info;
        info.id.manufacturer = 0x4A50;
        info.id.device = quint32(i + 1);
        info.modelId = 0x0C01;
        info.currentPersonality = 1;
        info.footprint = 1;
        // Every other device shares its neighbour's address: half of them clash.
        info.startAddress = quint16(i / 2 * 2 + 1);
        out.push_back(info);
    }
    return out;
}

std::vector<PatchRecordContainer::Entry> records()
{
    std::vector<PatchRecordContainer::Entry> out;
    for (int i = 0; i < Channels; ++i) {
        PatchRecordContainer::Entry entry;
        entry.fixtureId = quint32(i);
        entry.elementId = quint32(i);
        entry.universeId = 0;
        entry.address = quint16(i);
        entry.channelCount = 1;
        out.push_back(entry);
    }
    std::shuffle(out.begin(), out.end(), std::mt19937(7));
    return out;
}

void BM_WorkingDevicesClashesAndBestFit(benchmark::State &state)
{
    const std::vector<Rdm::DeviceInfo> found = devices();
    const std::vector<PatchRecordContainer::Entry> shuffled = records();
    PatchRecordContainer patch;
    for (const auto &entry : shuffled)
        patch.appendRecord(entry);
    double work = 0, reference = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RdmDiscoveryDeviceModel model;
        model.rebuild(found);
        model.setExistingPatch(patch.patchesOfUniverse(0), true);
        benchmark::DoNotOptimize(model.autoAddress(false));
        const auto middle = std::chrono::steady_clock::now();
        std::vector<PatchRecordContainer::Entry> sorted = shuffled;
        std::sort(sorted.begin(), sorted.end(),
                  [](const PatchRecordContainer::Entry &a, const PatchRecordContainer::Entry &b) {
                      return a.address < b.address;
                  });
        benchmark::DoNotOptimize(sorted.data());
        const auto end = std::chrono::steady_clock::now();
        work += std::chrono::duration<double>(middle - start).count();
        reference += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    state.counters["x_ref"] = reference > 0 ? work / reference : 0;
}
BENCHMARK(BM_WorkingDevicesClashesAndBestFit)->UseManualTime();

} // namespace

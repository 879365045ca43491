// Discovered devices as a controller reports them, beside a kept patch that
// a damaged project may hold, through the device list's checks and its
// automatic addressing.
//
// Byte 0: bit 0 keeps the patch, bit 1 groups identical devices. Then
// records of 12 bytes: kind 0 is a device (manufacturer, model, personality,
// footprint, start address, device id), kind 1 a kept patch record (address,
// channel count). Devices whose id has its top bit set are left out of
// readdressing after the first plan.

#include "orbisk/commands/operations/rdm_discovery_model.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

quint16 fuzzWord(const uint8_t *at)
{
    return quint16(at[0] | at[1] << 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool keep = data[0] & 1;
    const bool group = data[0] & 2;
    std::vector<Rdm::DeviceInfo> devices;
    PatchRecordContainer records;
    for (size_t at = 1; at + 12 <= size && devices.size() < 2048; at += 12) {
        const uint8_t *record = data + at;
        if (record[0] & 1) {
            PatchRecordContainer::Entry entry;
            entry.fixtureId = quint32(at);
            entry.universeId = 3;
            entry.address = fuzzWord(record + 1);
            entry.channelCount = fuzzWord(record + 3);
            records.appendRecord(entry);
            continue;
        }
        Rdm::DeviceInfo info;
        info.id.manufacturer = fuzzWord(record + 1);
        info.modelId = fuzzWord(record + 3);
        info.currentPersonality = record[5];
        info.footprint = fuzzWord(record + 6);
        info.startAddress = fuzzWord(record + 8);
        info.id.device = fuzzWord(record + 10);
        info.id.subDevice = record[11] & 3;
        devices.push_back(info);
    }
    Rdm::DiscoveryModel model;
    model.setDevices(devices);
    model.setExistingPatch(records.patchesOfUniverse(3), keep);
    model.autoAddress(group);
    for (auto &device : model.allDevices())
        if (device.uid.device & 0x8000)
            device.flags |= Rdm::DiscoveryModel::NotReaddressed;
    model.autoAddress(!group);
    // What is left where it is keeps its planned address.
    for (const auto &device : model.devicesToReaddress())
        if (device.flags & Rdm::DiscoveryModel::NotReaddressed)
            abort();
    model.hasProblems();
    model.needsReaddressing(group);
    return 0;
}

#include "orbisk/commands/operations/rdm_discovery_model.h"

#include "lx_engine/io/trigger_value.h"

#include "lx_objects/remote_device.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/log.h"

#include <boost/range/adaptor/filtered.hpp>
#include <boost/range/adaptor/indirected.hpp>

#include <algorithm>
#include <tuple>

namespace Rdm {

namespace {

constexpr quint32 discoveryLogArea = 0;
constexpr qint32 discoveryLogLevel = 3;

using Device = DiscoveryModel::DiscoveredDevice;

bool discoveryDeviceOrder(const std::unique_ptr<Device> &a, const std::unique_ptr<Device> &b)
{
    return std::make_tuple(quint32(a->currentAddress), a->manufacturerId, a->modelId, a->personality) <
           std::make_tuple(quint32(b->currentAddress), b->manufacturerId, b->modelId, b->personality);
}

struct AddressGroup
{
    quint16 manufacturerId = 0;
    quint16 modelId = 0;
    quint8 personality = 0;
    qint32 footprint = 0;
    std::vector<Device *> members;

    bool before(const AddressGroup &o) const
    {
        if (footprint != o.footprint)
            return footprint > o.footprint;
        return std::make_tuple(manufacturerId, modelId, personality) <
               std::make_tuple(o.manufacturerId, o.modelId, o.personality);
    }
    void assign(qint32 address)
    {
        for (Device *member : members)
            member->newAddress = address;
    }
};

qint64 discoveryEnd(const Device &device)
{
    return qint64(quint32(device.currentAddress)) + device.footprint;
}

} // namespace

bool DiscoveryModel::DiscoveredDevice::isIdenticalTo(const DiscoveredDevice &o) const
{
    return manufacturerId == o.manufacturerId && modelId == o.modelId && personality == o.personality &&
           footprint == o.footprint && currentAddress == o.currentAddress;
}

DiscoveryModel::DiscoveryModel() = default;
DiscoveryModel::~DiscoveryModel() = default;

void DiscoveryModel::setDevices(const std::vector<DeviceInfo> &devices)
{
    m_devices.clear();
    for (const DeviceInfo &info : devices) {
        if (info.footprint == 0)
            continue;
        auto device = std::make_unique<DiscoveredDevice>();
        device->uid = info.id;
        device->manufacturerId = info.id.manufacturer;
        device->modelId = info.modelId;
        device->personality = info.currentPersonality;
        device->footprint = info.footprint;
        device->currentAddress = info.startAddress == NoAddress ? qint32(NoAddress) : qint32(info.startAddress) - 1;
        device->newAddress = device->currentAddress;
        m_devices.push_back(std::move(device));
    }
    std::stable_sort(m_devices.begin(), m_devices.end(), discoveryDeviceOrder);
    markClashes();
}

void DiscoveryModel::markClashes()
{
    // Every device still open overlaps the next one: whatever ended before
    // it leaves the list, wherever it stands.
    std::vector<Device *> open;
    for (const auto &owned : m_devices) {
        Device &device = *owned;
        device.flags &= quint8(~(Clashes | Identical));
        const qint64 start = quint32(device.currentAddress);
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [start](const Device *o) { return discoveryEnd(*o) <= start; }),
                   open.end());
        for (Device *other : open) {
            const quint8 flag = other->isIdenticalTo(device) ? Identical : Clashes;
            other->flags |= flag;
            device.flags |= flag;
        }
        open.push_back(&device);
    }
}

PatchRecordContainer DiscoveryModel::setExistingPatch(const PatchRange &records, bool keep)
{
    PatchRecordContainer result;
    bitvector occupied(UniverseChannels);
    std::vector<AddressGap> gaps;
    qint32 cursor = 0;
    for (const PatchRecordContainer::Entry &record : records) {
        if (!keep) {
            result.appendRecord(record);
            continue;
        }
        // A damaged record may reach past the universe: only what lies
        // inside it occupies channels or bounds a gap.
        const qint32 start = std::min<qint32>(record.address, UniverseChannels);
        const qint32 end = std::min<qint32>(qint32(record.address) + record.channelCount, UniverseChannels);
        bitvectorSetRange(occupied, quint32(start), quint32(end - start));
        if (start > cursor)
            gaps.push_back({cursor, start - cursor, cursor});
        cursor = std::max(cursor, end);
    }
    if (cursor < UniverseChannels)
        gaps.push_back({cursor, UniverseChannels - cursor, cursor});
    for (const auto &owned : m_devices) {
        Device &device = *owned;
        const bool outside = discoveryEnd(device) > UniverseChannels;
        if (outside || bitvectorTestRange(occupied, quint32(device.currentAddress), quint32(device.footprint)))
            device.flags |= ClashesWithPatch;
        else
            device.flags &= quint8(~ClashesWithPatch);
    }
    m_gaps = std::move(gaps);
    return result;
}

bool DiscoveryModel::autoAddress(bool groupIdentical)
{
    std::vector<AddressGroup> groups;
    for (const auto &owned : m_devices) {
        Device &device = *owned;
        if (device.flags & NotReaddressed)
            continue;
        if (groupIdentical && !groups.empty()) {
            AddressGroup &last = groups.back();
            if (last.manufacturerId == device.manufacturerId && last.modelId == device.modelId &&
                last.personality == device.personality && last.footprint == device.footprint &&
                last.members.front()->currentAddress == device.currentAddress) {
                last.members.push_back(&device);
                continue;
            }
        }
        AddressGroup group;
        group.manufacturerId = device.manufacturerId;
        group.modelId = device.modelId;
        group.personality = device.personality;
        group.footprint = device.footprint;
        group.members.push_back(&device);
        groups.push_back(std::move(group));
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const AddressGroup &a, const AddressGroup &b) { return a.before(b); });
    for (AddressGap &gap : m_gaps)
        gap.next = gap.start;
    // A plan from an earlier run must not outlive it: a device left out since
    // then, or one that finds no room now, stays where it answers.
    for (const auto &owned : m_devices)
        owned->newAddress = owned->currentAddress;
    std::vector<AddressGap> gaps = placementGaps();

    size_t placed = 0;
    while (placed < groups.size()) {
        const qint32 footprint = groups[placed].footprint;
        if (footprint <= 0) {
            engineLog(discoveryLogArea, discoveryLogLevel,
                      "Fixtures with a footprint of 0 found during auto-address, skipping them\n");
            return true;
        }
        size_t sameEnd = placed;
        while (sameEnd < groups.size() && groups[sameEnd].footprint == footprint)
            ++sameEnd;
        while (placed < sameEnd) {
            const qint64 remaining = qint64(sameEnd - placed);
            AddressGap *best = nullptr;
            qint64 bestLeftover = 0;
            for (qint64 k = remaining; k >= 1; --k) {
                for (AddressGap &gap : gaps) {
                    const qint64 space = std::max<qint64>(0, qint64(gap.start) + gap.length - gap.next);
                    const qint64 leftover = space - k * footprint;
                    if (leftover < 0)
                        continue;
                    if (!best || leftover < bestLeftover || (leftover == bestLeftover && gap.start < best->start)) {
                        best = &gap;
                        bestLeftover = leftover;
                    }
                }
            }
            if (!best) {
                engineLog(discoveryLogArea, discoveryLogLevel, "Auto-address out of space, can't fit:\n");
                for (size_t i = placed; i < groups.size(); ++i) {
                    for (const Device *member : groups[i].members)
                        engineLog(discoveryLogArea, discoveryLogLevel, "\t%s\n", rdmUidToString(member->uid).c_str());
                }
                // The unplaced keep their own addresses, so that their
                // flags still tell the wizard why.
                return false;
            }
            const qint64 space = std::max<qint64>(0, qint64(best->start) + best->length - best->next);
            const qint64 fits = std::min<qint64>(remaining, space / footprint);
            for (qint64 i = 0; i < fits; ++i, ++placed) {
                groups[placed].assign(best->next);
                best->next += footprint;
            }
        }
    }
    return true;
}

std::vector<DiscoveryModel::AddressGap> DiscoveryModel::placementGaps() const
{
    // Devices left at their address still answer on its channels, so the
    // others go round them as round the kept patch.
    bitvector held(UniverseChannels);
    for (const auto &owned : m_devices) {
        const Device &device = *owned;
        if (!(device.flags & NotReaddressed) || device.currentAddress < 0 ||
            device.currentAddress >= UniverseChannels)
            continue;
        const qint32 end = std::min<qint32>(device.currentAddress + device.footprint, UniverseChannels);
        bitvectorSetRange(held, quint32(device.currentAddress), quint32(end - device.currentAddress));
    }
    std::vector<AddressGap> gaps;
    for (const AddressGap &gap : m_gaps) {
        const qint32 end = std::min<qint32>(gap.start + gap.length, UniverseChannels);
        qint32 run = -1;
        for (qint32 channel = std::max<qint32>(gap.start, 0); channel <= end; ++channel) {
            const bool free = channel < end && !held.test(size_t(channel));
            if (free && run < 0)
                run = channel;
            if (!free && run >= 0) {
                gaps.push_back({run, channel - run, run});
                run = -1;
            }
        }
    }
    return gaps;
}

bool DiscoveryModel::anyUnreaddressed(quint8 mask) const
{
    return std::any_of(m_devices.begin(), m_devices.end(), [mask](const std::unique_ptr<Device> &device) {
        return !(device->flags & NotReaddressed) && (device->flags & mask);
    });
}

bool DiscoveryModel::hasProblems() const
{
    return anyUnreaddressed(Clashes | Identical | ClashesWithPatch);
}

bool DiscoveryModel::hasIdenticalDevices() const
{
    return anyUnreaddressed(Identical);
}

bool DiscoveryModel::needsReaddressing(bool allowIdentical) const
{
    return anyUnreaddressed(quint8(Clashes | ClashesWithPatch | (allowIdentical ? 0 : Identical)));
}

DiscoveryModel::DeviceRange DiscoveryModel::allDevices()
{
    return m_devices | boost::adaptors::indirected;
}

DiscoveryModel::DeviceRange DiscoveryModel::patchableDevices()
{
    return m_devices | boost::adaptors::filtered([](const std::unique_ptr<Device> &device) {
               return !(device->flags & NotPatched) && device->fixtureModelKey.isValid();
           }) |
           boost::adaptors::indirected;
}

DiscoveryModel::DeviceRange DiscoveryModel::devicesToReaddress()
{
    return m_devices | boost::adaptors::filtered([](const std::unique_ptr<Device> &device) {
               return device->newAddress != device->currentAddress;
           }) |
           boost::adaptors::indirected;
}

UniverseKey DiscoveryModel::rdmUniverseKey(const ::UniverseKey &key)
{
    Archive::ConstObjectPtr<RemoteDevice> device;
    if (key.kind == ::UniverseKey::WvkDmx)
        device = Archive::getObject<RemoteDevice>(key.number, 0);
    return Rdm::rdmUniverseKey(key, device.get());
}

} // namespace Rdm

#pragma once

// The devices that RDM discovery found on one universe: which of them clash
// with each other or with the patch that stays, where the free channels
// are, and new start addresses that make them all fit.

#include "lx_engine/io_modules/io_m_rdm.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/fixture_model_key.h"
#include "lx_objects/universe.h"

#include "tarnix_core/util/bitvector.h"

#include <boost/range/any_range.hpp>

#include <memory>
#include <vector>

namespace Rdm {

class DiscoveryModel
{
public:
    static constexpr int UniverseChannels = 512;
    static constexpr quint32 NoAddress = 0xFFFF;

    enum Flag : quint8
    {
        Clashes = 0x01,
        Identical = 0x02,
        ClashesWithPatch = 0x04,
        NotPatched = 0x08,
        NotReaddressed = 0x10,
    };

    struct DiscoveredDevice
    {
        DeviceId uid;
        quint16 manufacturerId = 0;
        quint16 modelId = 0;
        quint8 personality = 0;
        FixtureModelKey fixtureModelKey;
        qint32 footprint = 0;
        // 0-based; NoAddress when the device reported none.
        qint32 currentAddress = qint32(NoAddress);
        qint32 newAddress = qint32(NoAddress);
        quint8 flags = 0;

        bool isIdenticalTo(const DiscoveredDevice &o) const;
    };

    struct AddressGap
    {
        qint32 start = 0;
        qint32 length = 0;
        qint32 next = 0;
        bool operator==(const AddressGap &o) const
        {
            return start == o.start && length == o.length && next == o.next;
        }
    };

    using DeviceRange = boost::any_range<DiscoveredDevice, boost::forward_traversal_tag, DiscoveredDevice &,
                                         std::ptrdiff_t>;
    using PatchRange = PatchRecordContainer::Range<PatchRecordContainer::AddressIterator>;

    DiscoveryModel();
    virtual ~DiscoveryModel();

    void setDevices(const std::vector<DeviceInfo> &devices);
    void markClashes();
    // The records are one universe's, in address order. With keep on they
    // stay and bound the gaps; with keep off they are answered, to be taken
    // off, and the whole universe is free.
    PatchRecordContainer setExistingPatch(const PatchRange &records, bool keep);
    // False when some group of devices found no room: those keep their
    // current address, so their flags still show the problem.
    bool autoAddress(bool groupIdentical);

    bool hasProblems() const;
    bool hasIdenticalDevices() const;
    bool needsReaddressing(bool allowIdentical) const;

    DeviceRange allDevices();
    DeviceRange patchableDevices();
    DeviceRange devicesToReaddress();
    const std::vector<AddressGap> &gaps() const { return m_gaps; }

    static UniverseKey rdmUniverseKey(const ::UniverseKey &key);

private:
    std::vector<AddressGap> placementGaps() const;
    bool anyUnreaddressed(quint8 mask) const;

    std::vector<std::unique_ptr<DiscoveredDevice>> m_devices;
    std::vector<AddressGap> m_gaps;
};

} // namespace Rdm

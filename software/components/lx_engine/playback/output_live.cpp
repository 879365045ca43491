/*
 * Carries output values to a single registered consumer object and decides which channels count as
 * live. Packets are byte blocks whose first two bytes name the universe kind; that kind decides
 * where slots and address bytes lie, so initPacket must run before fillAddress. Finished packets
 * and DALI records travel as Qt events posted to the consumer, held in one atomic pointer. A
 * separate mutex-guarded table holds the mask type, the universe widths and the per-universe
 * masks, from which lookups pick a mask that can be tested by channel or copied into a packet.
 */
#include "lx_engine/playback/output_live.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace {

struct OutputLiveState
{
    std::atomic<QObject *> consumer{nullptr};
};

OutputLiveState &outputLiveState()
{
    static OutputLiveState state;
    return state;
}

// High byte first, and bits above the sixteenth are dropped: 0x12345678 stores 0x56, 0x78. Callers
// can therefore pass a 32-bit value and shift it down for its upper half.
void outputLivePut16(uint8_t *at, uint32_t value)
{
    at[0] = uint8_t(value >> 8);
    at[1] = uint8_t(value);
}

// Universe ids below this each own one bit of the 64-bit width words, so it can't grow without
// widening those.
constexpr int OUTPUT_LIVE_UNIVERSES = 64;

// One word holds 32 channels, so 512 bits give 16 words. The division drops a remainder: widths
// must be multiples of 32.
OutputLiveMask::Mask outputLiveMaskOf(int bits, bool set)
{
    return OutputLiveMask::Mask(size_t(bits / 32), set ? 0xFFFFFFFFu : 0u);
}

} // namespace

OutputLive::Packet OutputLive::allocatePacket()
{
    Packet packet(new uint8_t[PACKET_SIZE]);
    std::memset(packet.get(), 0, PACKET_SIZE);
    return packet;
}

// For an unlisted kind this returns false with offset untouched but length already 512, so callers
// must test the result before using either.
bool OutputLive::slotArea(uint16_t kind, int &offset, int &length)
{
    length = 512;
    switch (kind) {
    case UniverseKey::Dmx:
    case UniverseKey::Pathport:
    case UniverseKey::ArtNet:
    case UniverseKey::Sacn:
    case UniverseKey::TemDmx:
        offset = 68;
        return true;
    case UniverseKey::Kinet:
        offset = 75;
        return true;
    case UniverseKey::Dvi:
        offset = 71;
        length = 450;
        return true;
    case UniverseKey::WvkDmx:
    case UniverseKey::WvkSdi:
        offset = 72;
        return true;
    default:
        return false;
    }
}

void OutputLive::initPacket(uint8_t *packet, uint16_t kind, bool allLive)
{
    outputLivePut16(packet, kind);
    std::memset(packet + MASK_OFFSET, allLive ? 0xFF : 0x00, MASK_BYTES);
    int offset = 0;
    int length = 0;
    if (slotArea(kind, offset, length))
        std::memset(packet + offset, 0, size_t(length));
}

// Address bytes stay as they were when the universe, or a KiNET universe's supply, can't be
// resolved. extraByte reaches the packet only for the two Wvk kinds.
void OutputLive::fillAddress(uint8_t *packet, uint32_t universeId, uint8_t extraByte, uint32_t dbId)
{
    const Archive::ObjectPtr<Universe> universe = Archive::getObject<Universe>(universeId, dbId);
    if (!universe.isValid())
        return;
    const UniverseKey &key = universe->key();
    // The layout follows the kind stored in the packet, not the one in the universe's key.
    const uint16_t kind = uint16_t((packet[0] << 8) | packet[1]);
    uint8_t *address = packet + ADDRESS_OFFSET;
    switch (kind) {
    case UniverseKey::Dmx:
    case UniverseKey::Pathport:
    case UniverseKey::ArtNet:
    case UniverseKey::Sacn:
        outputLivePut16(address, key.number);
        break;
    case UniverseKey::TemDmx:
        outputLivePut16(address, key.deviceId());
        break;
    case UniverseKey::WvkDmx:
    case UniverseKey::WvkSdi:
        outputLivePut16(address, key.deviceId());
        outputLivePut16(address + 2, key.port);
        address[4] = extraByte;
        break;
    case UniverseKey::Kinet: {
        // A KiNET key holds the supply's ObjectId in its number field.
        const uint16_t supplyId = uint16_t(key.number);
        const Archive::ObjectPtr<KinetPowerSupply> supply = Archive::getObject<KinetPowerSupply>(supplyId, dbId);
        if (!supply.isValid())
            return;
        address[0] = supply->protocol;
        address[1] = supply->protocolOption ? 1 : 0;
        address[2] = uint8_t(key.port);
        outputLivePut16(address + 3, supplyId);
        // The two halves together store the 32-bit address high byte first: 0x12345678 becomes 12
        // 34 56 78.
        outputLivePut16(address + 5, supply->address >> 16);
        outputLivePut16(address + 7, supply->address);
        break;
    }
    default:
        break;
    }
}

// There is one consumer at a time; a new one silently replaces the last.
void OutputLive::setConsumer(QObject *consumer)
{
    outputLiveState().consumer.exchange(consumer);
}

void OutputLive::registerConsumer(QObject *consumer)
{
    setConsumer(consumer);
}

void OutputLive::unregisterConsumer(QObject *consumer)
{
    // The pointer is cleared only if it still names this object, so a late unregister can't drop a
    // consumer that has since taken over.
    QObject *expected = consumer;
    outputLiveState().consumer.compare_exchange_strong(expected, nullptr);
}

bool OutputLive::isActive()
{
    return outputLiveState().consumer.load() != nullptr;
}

bool OutputLive::isConsumer(const QObject *object)
{
    // Without the null test, a null object would match whenever no consumer is registered.
    return object && outputLiveState().consumer.load() == object;
}

OutputLive::DmxOutputEvent::DmxOutputEvent(uint32_t controllerId, Packet packet)
    : QEvent(eventType()), m_controllerId(controllerId), m_packet(std::move(packet))
{
}

QEvent::Type OutputLive::DmxOutputEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// On true the packet has moved into the event, which frees it, and the caller's pointer is empty.
// On false the caller still owns it.
bool OutputLive::postDmxOutput(uint32_t controllerId, Packet &packet)
{
    // Loaded once, so the pointer tested is the one posted to.
    QObject *consumer = outputLiveState().consumer.load();
    if (!consumer || !packet)
        return false;
    QCoreApplication::postEvent(consumer, new DmxOutputEvent(controllerId, std::move(packet)));
    return true;
}

OutputLive::DaliOutputEvent::DaliOutputEvent(const DaliAddress &record) : QEvent(eventType()), address(record) {}

QEvent::Type OutputLive::DaliOutputEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void OutputLive::postDaliOutput(const DaliAddress &record)
{
    QObject *consumer = outputLiveState().consumer.load();
    if (consumer)
        QCoreApplication::postEvent(consumer, new DaliOutputEvent(record));
}

void OutputLive::postDaliLevelIfLive(const DaliAddress &record)
{
    // Spares the mask lookup and its lock when nobody listens.
    if (!isActive())
        return;
    if (OutputLiveMask::instance().isDaliAddressLive(record.interfaceId(), record.target()))
        postDaliOutput(record);
}

// ---------------------------------------------------------------------------

namespace {

struct OutputLiveMaskTables
{
    // Guards the widths, the type and the masks map; the constant masks below are read without it.
    std::mutex mutex;
    // One bit per universe id for 64 channels, in wide for 1536; a universe with neither bit has
    // 512.
    uint64_t narrow = 0;
    uint64_t wide = 0;
    int32_t type = OutputLiveMask::AllLive;
    std::map<uint32_t, OutputLiveMask::Mask> masks;
    // Kept as members because find() hands out references, which a temporary couldn't outlive.
    const OutputLiveMask::Mask set64 = outputLiveMaskOf(64, true);
    const OutputLiveMask::Mask set512 = outputLiveMaskOf(512, true);
    const OutputLiveMask::Mask set1536 = outputLiveMaskOf(1536, true);
    const OutputLiveMask::Mask clear64 = outputLiveMaskOf(64, false);
    const OutputLiveMask::Mask clear512 = outputLiveMaskOf(512, false);
    const OutputLiveMask::Mask clear1536 = outputLiveMaskOf(1536, false);
};

OutputLiveMaskTables &outputLiveMaskTables()
{
    static OutputLiveMaskTables tables;
    return tables;
}

} // namespace

OutputLiveMask &OutputLiveMask::instance()
{
    static OutputLiveMask mask;
    return mask;
}

// Ids outside the table give a fully live 512-channel mask whatever the type is.
const OutputLiveMask::Mask &OutputLiveMask::find(uint32_t universeId) const
{
    OutputLiveMaskTables &tables = outputLiveMaskTables();
    // Keys outside the universe array (a DMX port without a universe, all
    // ones) must not index the tables.
    if (universeId >= uint32_t(OUTPUT_LIVE_UNIVERSES))
        return tables.set512;
    std::lock_guard<std::mutex> lock(tables.mutex);
    const uint64_t bit = uint64_t(1) << universeId;
    const bool narrow = tables.narrow & bit;
    const bool wide = !narrow && (tables.wide & bit);
    // AllLive passes over stored masks without erasing them, so they apply again once the type
    // changes.
    if (tables.type == AllLive)
        return narrow ? tables.set64 : wide ? tables.set1536 : tables.set512;
    const auto own = tables.masks.find(universeId);
    if (own != tables.masks.end())
        return own->second;
    // Under other types a universe with no mask of its own has no live channel.
    return narrow ? tables.clear64 : wide ? tables.clear1536 : tables.clear512;
}

const OutputLiveMask::Mask &OutputLiveMask::findForLine(uint32_t lineKey) const
{
    return find(UsageTracker::universeOfRemoteDevice(lineKey));
}

bool OutputLiveMask::isLive(const Mask &mask, int channel)
{
    const size_t word = size_t(channel) / 32;
    // Channel 37 tests bit 5 of word 1. Negative channels and those past the mask's end are not
    // live.
    return channel >= 0 && word < mask.size() && ((mask[word] >> (channel % 32)) & 1);
}

bool OutputLiveMask::isDaliAddressLive(uint8_t line, uint8_t address) const
{
    // Only the low six bits select the channel, so 69 tests channel 5.
    return isLive(findForLine(line), address & 0x3F);
}

void OutputLiveMask::setUniverseWidth(uint32_t universeId, int channels)
{
    if (universeId >= uint32_t(OUTPUT_LIVE_UNIVERSES))
        return;
    OutputLiveMaskTables &tables = outputLiveMaskTables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    const uint64_t bit = uint64_t(1) << universeId;
    // Clearing both bits first keeps them exclusive and makes every width other than 64 and 1536
    // count as 512.
    tables.narrow &= ~bit;
    tables.wide &= ~bit;
    if (channels == 64)
        tables.narrow |= bit;
    else if (channels == 1536)
        tables.wide |= bit;
}

void OutputLiveMask::copyToPacket(const Mask &mask, uint8_t *packet)
{
    uint8_t *out = packet + OutputLive::MASK_OFFSET;
    for (int i = 0; i < OutputLive::MASK_BYTES; ++i) {
        const size_t word = size_t(i / 4);
        // Lowest byte of each word first: byte 5 takes bits 8 to 15 of word 1, channels 40 to 47.
        // A shorter mask is padded with zeros, a longer one cut off.
        out[i] = word < mask.size() ? uint8_t(mask[word] >> (8 * (i % 4))) : 0;
    }
}

OutputLiveMask::MaskType OutputLiveMask::maskType() const
{
    OutputLiveMaskTables &tables = outputLiveMaskTables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    return MaskType(tables.type);
}

void OutputLiveMask::setMaskType(MaskType type)
{
    OutputLiveMaskTables &tables = outputLiveMaskTables();
    {
        // The lock ends before the signals go out: a directly connected slot may call maskType()
        // or find(), which take the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(tables.mutex);
        if (tables.type == type)
            return;
        tables.type = type;
    }
    emit maskTypeChanged(type);
    emit maskChanged();
}

// The mask is stored under any type but has no effect on find() while the type is AllLive. Signals
// follow even when the mask is unchanged.
void OutputLiveMask::setUniverseMask(uint32_t universeId, const Mask &mask)
{
    if (universeId >= uint32_t(OUTPUT_LIVE_UNIVERSES))
        return;
    OutputLiveMaskTables &tables = outputLiveMaskTables();
    {
        std::lock_guard<std::mutex> lock(tables.mutex);
        tables.masks[universeId] = mask;
    }
    emit channelMaskChanged();
    emit maskChanged();
}

// Returns to the starting state without emitting signals. Widths are lost too, so 64 and 1536
// channel universes must be set again.
void OutputLiveMask::clear()
{
    OutputLiveMaskTables &tables = outputLiveMaskTables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    tables.type = AllLive;
    tables.masks.clear();
    tables.narrow = 0;
    tables.wide = 0;
}

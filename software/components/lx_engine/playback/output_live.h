#pragma once

// The live-output link: while a consumer is registered, output drivers and
// trigger actions post it what goes out live.

#include "lx_objects/programming/dali_address.h"

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

namespace OutputLive {

// One universe (or KiNET port) of one output kind; big-endian numbers. It is
// copied byte for byte into the network message that carries it.
constexpr int PACKET_SIZE = 587;
constexpr int MASK_OFFSET = 2;
constexpr int MASK_BYTES = 64;
constexpr int ADDRESS_OFFSET = 66;
using Packet = std::unique_ptr<uint8_t[]>;

// A zeroed block, so that no byte of the heap leaves the machine.
Packet allocatePacket();

// The channel slots of a kind; false for a kind without them (DALI, 0xFFFF).
bool slotArea(uint16_t kind, int &offset, int &length);

void initPacket(uint8_t *packet, uint16_t kind, bool allLive);
// Writes the address fields of the kind stored at offset 0 from the
// universe's key; a universe that does not exist writes nothing.
void fillAddress(uint8_t *packet, uint32_t universeId, uint8_t extraByte, uint32_t dbId = 0);
// The same for a frame prepared outside the engine (the channel highlighter):
// kinds without address fields, a missing universe and a KiNET universe
// without its power supply leave the frame as it was.
inline void setAddress(uint8_t *frame, uint32_t universeId, uint8_t value)
{
    fillAddress(frame, universeId, value);
}

// One consumer at a time; null unregisters.
void setConsumer(QObject *consumer);
void registerConsumer(QObject *consumer);
// Only unregisters the consumer that is registered now.
void unregisterConsumer(QObject *consumer);
bool isActive();
// Whether this object is the consumer registered now.
bool isConsumer(const QObject *object);

// One packet of a controller's output for the live-output consumer.
class DmxOutputEvent : public QEvent
{
public:
    DmxOutputEvent(uint32_t controllerId, Packet packet);
    static QEvent::Type eventType();

    uint32_t controllerId() const { return m_controllerId; }
    const uint8_t *packet() const { return m_packet.get(); }

private:
    uint32_t m_controllerId;
    Packet m_packet;
};

// Without a consumer the packet stays with the caller; otherwise the event
// takes it over. Returns whether it posted.
bool postDmxOutput(uint32_t controllerId, Packet &packet);

// A DALI record for the live-output consumer.
class DaliOutputEvent : public QEvent
{
public:
    explicit DaliOutputEvent(const DaliAddress &record);
    static QEvent::Type eventType();

    DaliAddress address;
};

// Posts the record to the consumer; nothing without one.
void postDaliOutput(const DaliAddress &record);
// Posts the level only when its short address is live on its line.
void postDaliLevelIfLive(const DaliAddress &record);

} // namespace OutputLive

// Which channels of a live-output packet are under live control, per
// universe. In the all-live mode (the mode at construction) every channel of
// every universe is live; the per-universe mode takes each universe's own
// mask. Read on the engine thread: by the drivers for their packets, and for
// DALI levels and the DALI trigger actions, whose line keys name a universe
// through the usage tracker.
class OutputLiveMask : public QObject
{
    Q_OBJECT

public:
    // Bit c is bit c mod 32 of word c div 32.
    using Mask = std::vector<uint32_t>;
    enum MaskType
    {
        AllLive = 0,
        PerUniverse = 1
    };
    Q_ENUM(MaskType)

    static OutputLiveMask &instance();

    // The channels of the universe under live control, as wide as the
    // universe; an id outside the universe array gets the full 512-channel
    // mask, which keeps its packets valid. The reference stays valid until
    // that universe's mask is set again.
    const Mask &find(uint32_t universeId) const;
    // The same for the universe of a DALI line, as the usage tracker knows
    // it; a line it does not know counts as outside the universe array.
    const Mask &findForLine(uint32_t lineKey) const;
    static bool isLive(const Mask &mask, int channel);
    // Whether the short address (the low six bits) is live on the DALI line.
    bool isDaliAddressLive(uint8_t line, uint8_t address) const;
    // Which universes are 64 (DALI line) or 1536 channels wide.
    void setUniverseWidth(uint32_t universeId, int channels);
    // Copies a mask into a packet's 64 mask bytes.
    static void copyToPacket(const Mask &mask, uint8_t *packet);

    MaskType maskType() const;
    void setMaskType(MaskType type);
    // A universe's own mask, read in the per-universe mode; ids outside the
    // universe array are ignored.
    void setUniverseMask(uint32_t universeId, const Mask &mask);
    // Back to construction: all live, no universe masks, 512-channel widths.
    void clear();

signals:
    void maskTypeChanged(OutputLiveMask::MaskType type);
    void maskChanged();
    void channelMaskChanged();

private:
    OutputLiveMask() = default;
};

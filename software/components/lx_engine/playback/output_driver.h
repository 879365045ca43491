#pragma once

// Output drivers: for one controller and one protocol, the channel cells of
// every universe patched to it, bound to play parameters, turned once per
// frame into live-output packets. They never open sockets.

#include "lx_engine/playback/engine_parts.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct FixtureModelElement;
struct PatchRecord;
class Fixture;
class PixelMapping;
class PlayFixContext;
class Universe;

// One DMX channel of a universe; plain data.
struct OutputChannel
{
    enum Flag : uint8_t
    {
        Bound = 1,
        Constant = 2,
        Parked = 4,
        SecondValid = 8,
        ThirdValid = 16,
        FrameArray8 = 32,
        FrameArray4 = 64,
        Taken = Bound | Constant | FrameArray8 | FrameArray4
    };

    // A pointer to one byte of a parameter's output, a constant in the low
    // byte, or a byte index into a pixel buffer of the universe's mapping
    // (the wide buffer for FrameArray8, the narrow one for FrameArray4), by
    // the flags.
    uint64_t source = 0;
    uint8_t parkedValue = 0;
    uint8_t secondValue = 0;
    uint8_t thirdValue = 0;
    uint8_t flags = 0;

    bool taken() const { return flags & Taken; }
    // Pixel sources read the mapping's buffers; without one they give 0.
    uint8_t value(const PixelMapping *pixels = nullptr) const
    {
        // Nearly every slot of a frame is a plain parameter byte or a
        // constant: those skip the override and pixel tests.
        if (flags == Bound)
            return *reinterpret_cast<const uint8_t *>(uintptr_t(source));
        if (flags == Constant)
            return uint8_t(source);
        return overriddenValue(pixels);
    }

private:
    uint8_t overriddenValue(const PixelMapping *pixels) const;
};

using OutputChannels = std::vector<OutputChannel>;

// Where a patch lies in a universe: the fixture model's element block and the
// universe channels it takes (0-based first channel).
struct PatchRange
{
    uint32_t blockKey = 0;
    uint16_t first = 0;
    uint16_t count = 0;
};

class OutputDriver
{
public:
    enum Family
    {
        Network = 1,
        DmxPorts = 2
    };

    OutputDriver(uint32_t controllerId, Family family) : m_controllerId(controllerId), m_family(family) {}
    virtual ~OutputDriver() = default;
    OutputDriver(const OutputDriver &) = delete;
    OutputDriver &operator=(const OutputDriver &) = delete;

    virtual uint16_t kind() const = 0;
    virtual void addUniverse(const Universe &universe) = 0;
    virtual void removeUniverse(const Universe &universe) = 0;
    virtual bool output() = 0;
    // output() does nothing while no output goes live, until a universe is
    // added or removed.
    virtual bool quietUnlessLive() const { return false; }
    virtual void refreshSettings() {}
    virtual void bind(const Universe &universe, uint32_t fixtureId, const FixtureModelElement &model,
                      const PatchRange &range, PlayFixContext &element) = 0;
    virtual void unbind(const Universe &universe, const PatchRange &range) = 0;
    // Binds a free range to the channel functions of a pixel mapping's
    // elements, the first element taking pixel firstPixel.
    virtual void bindPixels(const Universe &universe, const PixelMapping &mapping, const PatchRange &range,
                            int firstPixel) = 0;
    virtual void clearRange(const Universe &universe, const PatchRange &range) = 0;
    virtual bool isBound(const Universe &) const { return false; }
    virtual bool channels(const Universe &, const OutputChannel *&, const OutputChannel *&) const { return false; }
    virtual void swapChannels(const Universe &, OutputChannels &) {}
    virtual bool park(const Universe &, int, uint8_t) { return false; }
    virtual void unpark(const Universe &, int) {}

    uint32_t controllerId() const { return m_controllerId; }
    Family family() const { return m_family; }

    // Binds a free range of cells to the model's functions of one block.
    static void bindSlots(OutputChannels &cells, const FixtureModelElement &model, const PatchRange &range,
                          PlayFixContext &element);
    // Binds a free range of cells to pixel sources; false when it bound nothing.
    static bool bindPixelSlots(OutputChannels &cells, const PixelMapping &mapping, const PatchRange &range,
                               int firstPixel);
    static void clearSlots(OutputChannels &cells, const PatchRange &range);
    static void computeBytes(const OutputChannels &cells, const PixelMapping *pixels, uint8_t *out);

    // The byte each cell reads, resolved once when its bindings change so
    // that a frame copies through one pointer per slot. Cells that no
    // parameter feeds read their own byte of an image kept here, so that a
    // stretch of them (an unpatched tail, constants, parked channels) is
    // consecutive and goes out as one block. Empty when a cell reads a
    // pixel buffer, which may move: those go through value().
    struct ResolvedSources
    {
        // A stretch of cells whose bytes follow one another in memory.
        struct Run
        {
            // The stretch's first byte, kept here: a frame that copies a
            // whole row then reads no line of bytes.
            const uint8_t *from = nullptr;
            uint16_t first = 0;
            uint16_t count = 0;
        };
        std::vector<const uint8_t *> bytes;
        std::vector<uint8_t> image;
        std::vector<Run> runs;

        bool empty() const { return bytes.empty(); }
        size_t size() const { return bytes.size(); }
    };
    // Shorter stretches are gathered slot by slot: below this a block
    // copy's call costs more than the loads it saves.
    static constexpr int MIN_RUN = 16;
    static void resolveSources(const OutputChannels &cells, ResolvedSources &sources);
    static void computeBytes(const OutputChannels &cells, const ResolvedSources &sources,
                             const PixelMapping *pixels, uint8_t *out, size_t count);

private:
    static void computeBytes(const OutputChannel *cells, const PixelMapping *pixels, uint8_t *out, size_t count);

    uint32_t m_controllerId;
    Family m_family;
};

// A driver that keeps one row of cells per universe; the kinds differ in how
// a universe finds its row.
class CellOutputDriver : public OutputDriver
{
public:
    struct Entry
    {
        Entry() = default;
        // A copy resolves into its own cells.
        Entry(const Entry &other) : universeId(other.universeId), cells(other.cells), pixels(other.pixels)
        {
            resolve();
        }
        Entry &operator=(const Entry &other)
        {
            universeId = other.universeId;
            cells = other.cells;
            pixels = other.pixels;
            resolve();
            return *this;
        }
        // Moves keep the cells' and the image's storage, so the resolved
        // bytes stay valid.
        Entry(Entry &&) = default;
        Entry &operator=(Entry &&) = default;

        uint32_t universeId = 0xFFFFFFFF;
        OutputChannels cells;
        // The mapping the pixel sources read; one per universe.
        const PixelMapping *pixels = nullptr;
        // Rebuilt by the driver after every change of the cells.
        ResolvedSources sources;

        void resolve() { resolveSources(cells, sources); }
        void computeBytes(uint8_t *out, size_t count) const
        {
            OutputDriver::computeBytes(cells, sources, pixels, out, count);
        }
    };

    using OutputDriver::OutputDriver;

    void bind(const Universe &universe, uint32_t fixtureId, const FixtureModelElement &model, const PatchRange &range,
              PlayFixContext &element) override;
    void bindPixels(const Universe &universe, const PixelMapping &mapping, const PatchRange &range,
                    int firstPixel) override;
    void unbind(const Universe &universe, const PatchRange &range) override;
    void clearRange(const Universe &universe, const PatchRange &range) override;
    bool isBound(const Universe &universe) const override;
    bool channels(const Universe &universe, const OutputChannel *&begin, const OutputChannel *&end) const override;
    void swapChannels(const Universe &universe, OutputChannels &cells) override;
    bool park(const Universe &universe, int index, uint8_t value) override;
    void unpark(const Universe &universe, int index) override;

protected:
    virtual Entry *entryOf(const Universe &universe) = 0;
    const Entry *entryOf(const Universe &universe) const
    {
        return const_cast<CellOutputDriver *>(this)->entryOf(universe);
    }
    // The entry a range is bound in, made ready for it; null when none.
    virtual Entry *entryToBind(const Universe &universe, const PatchRange &) { return entryOf(universe); }
};

class UniverseBasedOutputDriver : public CellOutputDriver
{
public:
    using CellOutputDriver::CellOutputDriver;

    virtual uint32_t universeKey(const Universe &universe) const;

    const std::map<uint32_t, Entry> &entries() const { return m_entries; }

protected:
    virtual bool accepts(uint32_t key) const = 0;
    virtual int slotCount() const { return 512; }
    bool insertEntry(const Universe &universe);
    bool eraseEntry(const Universe &universe);
    using CellOutputDriver::entryOf;
    Entry *entryOf(const Universe &universe) override;
    // Builds one packet of the driver's kind for an entry.
    std::unique_ptr<uint8_t[]> packetOf(uint32_t key, const Entry &entry, int slotCount) const;
    void postPacket(uint32_t key, const Entry &entry, int slotCount);
    // Every entry's packet, posted in the entries' order; filled from the
    // last entry back, as an entry's bytes are gathered.
    void postPackets(int slotCount);

    std::map<uint32_t, Entry> m_entries;

private:
    // Kept between frames for its room.
    std::vector<std::unique_ptr<uint8_t[]>> m_packets;
};

class ArtNetOutputDriver : public UniverseBasedOutputDriver
{
public:
    explicit ArtNetOutputDriver(uint32_t controllerId) : UniverseBasedOutputDriver(controllerId, Network) {}
    uint16_t kind() const override;
    void addUniverse(const Universe &universe) override { insertEntry(universe); }
    void removeUniverse(const Universe &universe) override { eraseEntry(universe); }
    bool output() override;
    bool quietUnlessLive() const override { return true; }

protected:
    bool accepts(uint32_t key) const override { return key < 0x8000; }
};

class SacnOutputDriver : public UniverseBasedOutputDriver
{
public:
    explicit SacnOutputDriver(uint32_t controllerId) : UniverseBasedOutputDriver(controllerId, Network) {}
    uint16_t kind() const override;
    void addUniverse(const Universe &universe) override { insertEntry(universe); }
    void removeUniverse(const Universe &universe) override { eraseEntry(universe); }
    bool output() override;
    bool quietUnlessLive() const override { return true; }

protected:
    bool accepts(uint32_t key) const override { return key < 63999; }
};

class DmxOutputDriver : public UniverseBasedOutputDriver
{
public:
    explicit DmxOutputDriver(uint32_t controllerId);
    uint16_t kind() const override;
    void addUniverse(const Universe &universe) override;
    void removeUniverse(const Universe &universe) override;
    bool output() override;
    bool quietUnlessLive() const override { return m_portsFilled; }
    void refreshSettings() override;

    int portCount() const { return m_portCount; }

protected:
    bool accepts(uint32_t) const override { return true; }
    int slotCount() const override { return m_slotCount; }

private:
    int m_portCount = 0;
    int m_slotCount = 512;
    // Every port below m_portCount has its entry.
    bool m_portsFilled = false;
};

class KinetOutputDriver : public CellOutputDriver
{
public:
    // Power supply in the high half, port in the low half.
    using Key = uint32_t;

    explicit KinetOutputDriver(uint32_t controllerId) : CellOutputDriver(controllerId, Network) {}
    uint16_t kind() const override;
    void addUniverse(const Universe &universe) override;
    void removeUniverse(const Universe &universe) override;
    bool output() override;
    bool quietUnlessLive() const override { return true; }

    const std::map<Key, Entry> &entries() const { return m_entries; }

protected:
    using CellOutputDriver::entryOf;
    Entry *entryOf(const Universe &universe) override;
    // KiNET ports grow with their bindings, up to 512 channels.
    Entry *entryToBind(const Universe &universe, const PatchRange &range) override;

private:
    static bool keyOf(const Universe &universe, Key &key);

    std::map<Key, Entry> m_entries;
};

// The drivers of one controller, one per universe kind in use.
class ControllerOutputSet : public OutputSet
{
public:
    explicit ControllerOutputSet(uint32_t controllerId) : m_controllerId(controllerId) {}

    // The engine's side: a patch record names the element, its block, the
    // first channel and the channel count.
    void frameOutput() override { output(); }
    bool quietUnlessLive() const override;
    void setupUniverse(const Universe &universe, bool changed) override;
    void connect(const Universe &universe, const Fixture *fixture, const PatchRecord &entry,
                 PlayFixElementBase *element) override;
    void disconnect(const Universe &universe, const PatchRecord &entry) override;
    static PatchRange rangeOf(const PatchRecord &entry);

    void addUniverse(const Universe &universe);
    void removeUniverse(const Universe &universe) override;
    bool output();
    void refreshSettings() override;
    void bind(const Universe &universe, uint32_t fixtureId, const FixtureModelElement &model, const PatchRange &range,
              PlayFixContext &element);
    void bindPixels(const Universe &universe, const PixelMapping &mapping, const PatchRange &range, int firstPixel);
    void unbind(const Universe &universe, const PatchRange &range);
    bool channels(const Universe &universe, const OutputChannel *&begin, const OutputChannel *&end) const;
    bool park(const Universe &universe, int index, uint8_t value);
    void unpark(const Universe &universe, int index);
    void swapChannels(const Universe &universe, OutputChannels &cells) override;

    uint32_t controllerId() const { return m_controllerId; }
    OutputDriver *driver(uint16_t kind) const;

private:
    struct Use
    {
        std::unique_ptr<OutputDriver> driver;
        int count = 0;
    };

    uint32_t m_controllerId;
    std::map<uint16_t, Use> m_drivers;
};

/*
 * Turns patched fixture parameters, constants and pixel buffers into the slot bytes of network and
 * DMX packets. ControllerOutputSet picks a driver by the universe's kind, and the driver keeps an
 * entry of output cells for a universe. Binding, parking and swapping change the cells, after
 * which the entry is resolved again, because frames read through pointers worked out ahead of time
 * rather than through the cells. On output the bytes are gathered into packets and posted while
 * live output is active.
 */
#include "lx_engine/playback/output_driver.h"

#include "lx_engine/playback/output_live.h"
#include "lx_engine/playback/pixel_mapping.h"
#include "lx_engine/playback/playfix_context.h"
#include "lx_engine/playback/playfix_element.h"
#include "lx_engine/playback/playparam.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace {

constexpr int DRIVER_MAX_SLOTS = 512;
constexpr int DRIVER_SUPPLIES = 64;

const uint8_t *driverOutputByte(const PlayParam &param, bool highByte)
{
    return param.outputByte(highByte);
}

// The address is kept as a number in source, so the parameter's byte must stay where it is for as
// long as the cell is bound. Flags outside Taken are left as they were.
void driverBindPointer(OutputChannel &slot, const uint8_t *byte)
{
    slot.source = uint64_t(reinterpret_cast<uintptr_t>(byte));
    slot.flags = uint8_t((slot.flags & ~OutputChannel::Taken) | OutputChannel::Bound);
}

// Checks the whole range before anything is written, so one taken cell refuses the entire range. A
// range from 500 with 20 slots is refused in 512 cells, as it would end at 520.
bool driverRangeFree(const OutputChannels &cells, const PatchRange &range)
{
    if (int(range.first) + int(range.count) > int(cells.size()))
        return false;
    for (int i = range.first; i < range.first + range.count; ++i)
        if (cells[size_t(i)].taken())
            return false;
    return true;
}

// Where the block of the key starts among the element's channels and how
// many it holds; false when the element has no such block.
bool driverBlockOf(const FixtureModelElement &model, uint32_t blockKey, int &first, int &count)
{
    first = 0;
    // Blocks lie one after another, so the start is the sum of the counts before it: after blocks
    // of 3 and 4 channels the third starts at 7.
    for (const PatchPointData &block : model.patchPoints) {
        if (uint32_t(block.patchGroup) == blockKey) {
            count = block.channelCount;
            return true;
        }
        first += block.channelCount;
    }
    return false;
}

// What source means depends on the kind: a byte's address, a constant value or a byte position in
// a pixel buffer.
void driverTake(OutputChannel &slot, uint64_t source, uint8_t kind)
{
    slot.source = source;
    slot.flags = uint8_t((slot.flags & ~OutputChannel::Taken) | kind);
}

// Live and Fixed bytes can be reached through a single pointer that holds over many frames; a
// Pixel byte has to be looked up through the mapping for each frame.
enum class DriverRead
{
    Live,
    Fixed,
    Pixel
};

// How a frame reads a cell, in the order of OutputChannel::value: through a
// parameter's byte, as a byte that holds until the cells change, or from a
// pixel buffer.
DriverRead driverRead(const OutputChannel &cell, const uint8_t *&live, uint8_t &fixed)
{
    // An override wins over a binding, so a parked cell that is also bound is Fixed and its
    // parameter is not read. A cell with none of these flags is Fixed at 0. The live pointer is
    // set only when the answer is Live.
    const uint8_t flags = cell.flags;
    fixed = 0;
    if (flags & OutputChannel::Parked)
        fixed = cell.parkedValue;
    else if (flags & OutputChannel::SecondValid)
        fixed = cell.secondValue;
    else if (flags & OutputChannel::ThirdValid)
        fixed = cell.thirdValue;
    else if (flags & OutputChannel::Bound) {
        live = reinterpret_cast<const uint8_t *>(uintptr_t(cell.source));
        return DriverRead::Live;
    } else if (flags & OutputChannel::Constant)
        fixed = uint8_t(cell.source);
    else if (flags & (OutputChannel::FrameArray8 | OutputChannel::FrameArray4))
        return DriverRead::Pixel;
    return DriverRead::Fixed;
}

// Back from the last slot to the first. A frame's batches write the
// parameters in about patch order and the next frame's gather reads them:
// read in the same order, each read found its line pushed out of the core's
// cache by the writes after it. Backwards, the gather starts on the lines
// written last, and ends on those the next batches write first.
// Sixteen at a time with one induction variable: the loop's own
// instructions stay a small share of the three loads and stores a slot.
inline void driverGatherBack(const uint8_t *const *bytes, uint8_t *out, size_t from, size_t to)
{
    const uint8_t *const *source = bytes + to;
    uint8_t *target = out + to;
    size_t left = to - from;
    // From 0 to 40 this copies slots 39 to 24, then 23 to 8, and leaves 7 to 0 to the loop below.
    // The pointers step back before they are used, so the slot at the end of the range is not
    // touched.
    for (; left >= 16; left -= 16) {
        source -= 16;
        target -= 16;
        for (int k = 15; k >= 0; --k)
            target[k] = *source[k];
    }
    for (size_t k = left; k-- > 0;)
        out[from + k] = *bytes[from + k];
}

// Tells whether an entry still depends on its pixel mapping, which decides when that mapping can
// be dropped or replaced by another.
bool driverHasPixels(const OutputChannels &cells)
{
    return std::any_of(cells.begin(), cells.end(), [](const OutputChannel &slot) {
        return slot.flags & (OutputChannel::FrameArray8 | OutputChannel::FrameArray4);
    });
}

} // namespace

// The first flag that matches decides, and driverRead tests the flags in the same order. Change
// both together, or a universe would send different bytes depending on whether its sources were
// resolved.
uint8_t OutputChannel::overriddenValue(const PixelMapping *pixels) const
{
    if (flags & Parked)
        return parkedValue;
    if (flags & SecondValid)
        return secondValue;
    if (flags & ThirdValid)
        return thirdValue;
    if (flags & Bound)
        return *reinterpret_cast<const uint8_t *>(uintptr_t(source));
    if (flags & Constant)
        return uint8_t(source);
    // Without a mapping there is no buffer to read, and the slot gives 0.
    if (flags & FrameArray8)
        return pixels ? pixels->wideByte(source) : 0;
    if (flags & FrameArray4)
        return pixels ? pixels->narrowByte(source) : 0;
    return 0;
}

// ---------------------------------------------------------------------------

void OutputDriver::bindSlots(OutputChannels &cells, const FixtureModelElement &model, const PatchRange &range,
                             PlayFixContext &element)
{
    // Nothing is bound when the range is partly taken or runs past the cells, so the loops below
    // write only into cells that were free at the start.
    if (!driverRangeFree(cells, range))
        return;
    int blockFirst = 0;
    int blockCount = 0;
    if (!driverBlockOf(model, range.blockKey, blockFirst, blockCount))
        return;
    // Channels of the block beyond the patched range are not ours to bind.
    const int blockEnd = blockFirst + std::min<int>(range.count, blockCount);
    // Maps a channel of the model to its cell. With the block starting at channel 7 and the range
    // at 100, channel 9 lands in cell 102; channels outside the block or beyond the patched count
    // give null.
    auto slotOf = [&](int modelChannel) -> OutputChannel * {
        if (modelChannel < blockFirst || modelChannel >= blockEnd)
            return nullptr;
        return &cells[size_t(range.first + (modelChannel - blockFirst))];
    };
    for (auto it = model.parameters.constBegin(); it != model.parameters.constEnd(); ++it) {
        if (it.value().isVirtual)
            continue;
        OutputChannel *slot = slotOf(it.value().offset);
        if (!slot)
            continue;
        PlayParam *param = element.param(it.key());
        if (!param)
            continue;
        // A sixteen-bit parameter puts its high byte at its own offset and the low byte one
        // channel later. If the patched range ends between the two, only the high byte is bound.
        const bool wide = it.value().isSixteenBit();
        driverBindPointer(*slot, driverOutputByte(*param, wide));
        if (wide)
            if (OutputChannel *low = slotOf(it.value().offset + 1))
                driverBindPointer(*low, driverOutputByte(*param, false));
    }
    // Runs after the parameters, so a constant at the same offset as a parameter takes the slot
    // over.
    for (const ConstChanInfo &constant : model.constantChannels)
        if (OutputChannel *slot = slotOf(constant.offset))
            driverTake(*slot, constant.value, OutputChannel::Constant);
    // Runs last because a copy takes the pointer that the parameter loop stored in its source
    // cell. Both slots then read the same byte. If the source lies outside the range or is not
    // Bound, the copy's slot is left alone.
    for (const DuplicateChanInfo &copy : model.duplicateChannels) {
        OutputChannel *slot = slotOf(copy.offset);
        const OutputChannel *source = slotOf(copy.sourceOffset);
        if (slot && source && (source->flags & OutputChannel::Bound))
            driverTake(*slot, source->source, OutputChannel::Bound);
    }
}

// Lays the mapping's elements out along the range and gives them consecutive pixels from
// firstPixel on. The answer tells whether at least one cell was taken, be it by a pixel component
// or by a default value.
bool OutputDriver::bindPixelSlots(OutputChannels &cells, const PixelMapping &mapping, const PatchRange &range,
                                  int firstPixel)
{
    if (!driverRangeFree(cells, range))
        return false;
    const int rangeEnd = int(range.first) + int(range.count);
    bool bound = false;
    // The elements' blocks follow one another through the range.
    int elementStart = range.first;
    int pixel = firstPixel;
    for (const FixtureModelElement &element : mapping.elements()) {
        int blockFirst = 0;
        int blockCount = 0;
        // The start moves on only past elements that have the block. An element that crosses the
        // end of the range is bound up to that end, and those after it take no cells.
        if (elementStart < rangeEnd && driverBlockOf(element, range.blockKey, blockFirst, blockCount)) {
            auto slotOf = [&](int modelChannel) -> OutputChannel * {
                const int at = elementStart + (modelChannel - blockFirst);
                if (modelChannel < blockFirst || modelChannel >= blockFirst + blockCount || at >= rangeEnd)
                    return nullptr;
                return &cells[size_t(at)];
            };
            for (auto it = element.parameters.constBegin(); it != element.parameters.constEnd(); ++it) {
                const Parameter &parameter = it.value();
                OutputChannel *slot = parameter.isVirtual ? nullptr : slotOf(parameter.offset);
                if (!slot)
                    continue;
                const bool wide = parameter.isSixteenBit();
                OutputChannel *low = wide ? slotOf(parameter.offset + 1) : nullptr;
                int stride = 0;
                int offset = 0;
                // Parameters without a pixel component, and elements whose pixel number is
                // negative, hold their default value instead of reading the buffer.
                if (PixelMapping::componentOf(it.key(), stride, offset) && pixel >= 0) {
                    // Components are 16-bit little-endian: the high byte first.
                    const uint64_t component = uint64_t(offset) + uint64_t(stride) * uint64_t(pixel);
                    const uint8_t kind =
                        stride == PixelMapping::WIDE_STRIDE ? OutputChannel::FrameArray8 : OutputChannel::FrameArray4;
                    // With a stride of 8 and an offset of 2, say, pixel 3 has its low byte at 26
                    // and its high byte at 27. An eight-bit parameter sends the high byte alone,
                    // which drops the fine part of the component.
                    driverTake(*slot, component + 1, kind);
                    if (low)
                        driverTake(*low, component, kind);
                } else {
                    // A wide default of 0x1234 gives 0x12 here and 0x34 in the low slot; a narrow
                    // one uses its low eight bits.
                    driverTake(*slot, wide ? parameter.defaultValue >> 8 : parameter.defaultValue & 0xFF,
                               OutputChannel::Constant);
                    if (low)
                        driverTake(*low, parameter.defaultValue & 0xFF, OutputChannel::Constant);
                }
                bound = true;
            }
            elementStart += blockCount;
        }
        // Counts elements without the block too, so that an element keeps the same pixel number
        // whichever block is being patched.
        ++pixel;
    }
    return bound;
}

void OutputDriver::clearSlots(OutputChannels &cells, const PatchRange &range)
{
    // Unlike binding, clearing accepts a range that runs past the cells and stops at the last one.
    // This matters when the cells were shortened after the range was bound.
    const int end = std::min<int>(range.first + range.count, int(cells.size()));
    for (int i = range.first; i < end; ++i) {
        cells[size_t(i)].flags &= uint8_t(~OutputChannel::Taken);
        cells[size_t(i)].source = 0;
    }
}

void OutputDriver::computeBytes(const OutputChannels &cells, const PixelMapping *pixels, uint8_t *out)
{
    computeBytes(cells.data(), pixels, out, std::min<size_t>(cells.size(), DRIVER_MAX_SLOTS));
}

// Does no clamping of its own: both cells and out must hold at least count elements.
void OutputDriver::computeBytes(const OutputChannel *cells, const PixelMapping *pixels, uint8_t *out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = cells[i].value(pixels);
}

// Reduces a cell to one pointer, either into a parameter or into the image of fixed bytes, so that
// a frame need not test flags. The result is a snapshot: after a change to the cells, frames show
// it only once they are resolved again.
void OutputDriver::resolveSources(const OutputChannels &cells, ResolvedSources &sources)
{
    sources.bytes.clear();
    sources.runs.clear();
    // Sized before addresses into it are taken, as a later growth would leave them dangling.
    // Moving the vector keeps those addresses valid; copying it would leave the copy's pointers
    // aimed at the old image.
    sources.image.assign(cells.size(), 0);
    sources.bytes.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const uint8_t *live = nullptr;
        switch (driverRead(cells[i], live, sources.image[i])) {
        case DriverRead::Live:
            sources.bytes.push_back(live);
            break;
        case DriverRead::Fixed:
            sources.bytes.push_back(&sources.image[i]);
            break;
        case DriverRead::Pixel:
            // One pixel cell gives up the pointers for the whole universe. The emptied lists no
            // longer match the cell count, and that mismatch sends computeBytes down the path that
            // reads cell by cell.
            sources.bytes.clear();
            sources.image.clear();
            return;
        }
    }
    // Only the slots a packet can carry are folded.
    const size_t end = std::min<size_t>(cells.size(), DRIVER_MAX_SLOTS);
    // Looks for neighbouring slots whose bytes are also neighbours in memory. Pointers p, p+1, p+2
    // and then an unrelated q make one stretch of 3 and one of 1. Fixed cells side by side qualify
    // as well, since the image is contiguous.
    for (size_t first = 0; first < end;) {
        size_t last = first + 1;
        while (last < end && sources.bytes[last] == sources.bytes[last - 1] + 1)
            ++last;
        // Shorter stretches are not recorded and are left to the gather loop.
        if (last - first >= size_t(MIN_RUN))
            sources.runs.push_back({sources.bytes[first], uint16_t(first), uint16_t(last - first)});
        first = last;
    }
}

void OutputDriver::computeBytes(const OutputChannels &cells, const ResolvedSources &sources,
                                const PixelMapping *pixels, uint8_t *out, size_t count)
{
    // Clamped once for both paths, so a larger request writes no more than the cells or the slot
    // limit allow.
    count = std::min<size_t>({count, cells.size(), DRIVER_MAX_SLOTS});
    if (sources.size() != cells.size()) {
        computeBytes(cells.data(), pixels, out, count);
        return;
    }
    // Locals: the stores through out could alias the vectors' own pointers.
    const uint8_t *const *bytes = sources.bytes.data();
    const ResolvedSources::Run *const runs = sources.runs.data();
    const ResolvedSources::Run *const runsEnd = runs + sources.runs.size();
    // From the last run that starts within the count back to the first.
    const ResolvedSources::Run *run = runs;
    // Runs were recorded in ascending order, so the first one that starts at or beyond the count
    // ends the search.
    while (run != runsEnd && run->first < count)
        ++run;
    size_t at = count;
    // Alternates between gathering the gap above a run and copying the run. With a count of 100
    // and one run of 30 from slot 20, slots 50 to 99 are gathered, 20 to 49 copied, and 0 to 19
    // gathered after the loop.
    while (run != runs) {
        --run;
        const size_t first = run->first;
        // A run that crosses the count is cut there; the gap above it is then empty.
        const size_t end = std::min<size_t>(first + run->count, count);
        driverGatherBack(bytes, out, end, at);
        std::memcpy(out + first, run->from, end - first);
        at = first;
    }
    driverGatherBack(bytes, out, 0, at);
}

// ---------------------------------------------------------------------------

uint32_t UniverseBasedOutputDriver::universeKey(const Universe &universe) const
{
    return uint16_t(universe.key().number);
}

// A universe whose key is already present is refused and the existing entry keeps its bindings.
// False also means a key this driver does not accept.
bool UniverseBasedOutputDriver::insertEntry(const Universe &universe)
{
    const uint32_t key = universeKey(universe);
    if (!accepts(key) || m_entries.count(key))
        return false;
    Entry entry;
    entry.universeId = universe.objectId();
    // The cells are created at full length, because binding refuses a range that reaches past
    // them.
    entry.cells.assign(size_t(slotCount()), OutputChannel());
    entry.resolve();
    m_entries.emplace(key, std::move(entry));
    return true;
}

bool UniverseBasedOutputDriver::eraseEntry(const Universe &universe)
{
    const uint32_t key = universeKey(universe);
    return accepts(key) && m_entries.erase(key) > 0;
}

UniverseBasedOutputDriver::Entry *UniverseBasedOutputDriver::entryOf(const Universe &universe)
{
    const uint32_t key = universeKey(universe);
    if (!accepts(key))
        return nullptr;
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

// Resolving directly after the bind lets the next frame see the new pointers. The fixture id plays
// no part here.
void CellOutputDriver::bind(const Universe &universe, uint32_t, const FixtureModelElement &model,
                            const PatchRange &range, PlayFixContext &element)
{
    if (Entry *entry = entryToBind(universe, range)) {
        bindSlots(entry->cells, model, range, element);
        entry->resolve();
    }
}

void CellOutputDriver::bindPixels(const Universe &universe, const PixelMapping &mapping, const PatchRange &range,
                                  int firstPixel)
{
    Entry *entry = entryToBind(universe, range);
    // A universe reads one mapping's buffers: another's pixels stay out.
    if (!entry || (entry->pixels && entry->pixels != &mapping && driverHasPixels(entry->cells)))
        return;
    // The mapping is remembered only if the bind took a cell, so a refused range does not tie the
    // universe to it.
    if (bindPixelSlots(entry->cells, mapping, range, firstPixel))
        entry->pixels = &mapping;
    entry->resolve();
}

void CellOutputDriver::unbind(const Universe &universe, const PatchRange &range)
{
    Entry *entry = entryOf(universe);
    if (!entry)
        return;
    clearSlots(entry->cells, range);
    // Once the last pixel cell is gone the mapping is forgotten, and another mapping can then be
    // bound to this universe.
    if (!driverHasPixels(entry->cells))
        entry->pixels = nullptr;
    entry->resolve();
}

void CellOutputDriver::clearRange(const Universe &universe, const PatchRange &range)
{
    unbind(universe, range);
}

bool CellOutputDriver::isBound(const Universe &universe) const
{
    const Entry *entry = entryOf(universe);
    return entry && std::any_of(entry->cells.begin(), entry->cells.end(),
                                [](const OutputChannel &slot) { return slot.taken(); });
}

// Hands out pointers into the entry's own storage, which hold until its cells are resized or
// swapped or the entry is removed. The two outputs are left alone when the answer is false.
bool CellOutputDriver::channels(const Universe &universe, const OutputChannel *&begin,
                                         const OutputChannel *&end) const
{
    const Entry *entry = entryOf(universe);
    if (!entry)
        return false;
    begin = entry->cells.data();
    end = entry->cells.data() + entry->cells.size();
    return true;
}

// The caller gets the former cells back in its own list. Without the resolve, frames would go on
// reading the sources of the cells just handed out.
void CellOutputDriver::swapChannels(const Universe &universe, OutputChannels &cells)
{
    if (Entry *entry = entryOf(universe)) {
        entry->cells.swap(cells);
        entry->resolve();
    }
}

// The answer says whether the universe is known, not whether the index was in range; an index
// outside the cells changes nothing and still gives true.
bool CellOutputDriver::park(const Universe &universe, int index, uint8_t value)
{
    Entry *entry = entryOf(universe);
    if (!entry)
        return false;
    if (index >= 0 && size_t(index) < entry->cells.size()) {
        entry->cells[size_t(index)].parkedValue = value;
        // Source stays in place under the parked value, so unparking brings a bound parameter back
        // without a new bind.
        entry->cells[size_t(index)].flags |= OutputChannel::Parked;
        entry->resolve();
    }
    return true;
}

void CellOutputDriver::unpark(const Universe &universe, int index)
{
    Entry *entry = entryOf(universe);
    if (entry && index >= 0 && size_t(index) < entry->cells.size()) {
        entry->cells[size_t(index)].parkedValue = 0;
        entry->cells[size_t(index)].flags &= uint8_t(~OutputChannel::Parked);
        entry->resolve();
    }
}

OutputLive::Packet UniverseBasedOutputDriver::packetOf(uint32_t key, const Entry &entry, int slotCount) const
{
    OutputLive::Packet packet = OutputLive::allocatePacket();
    OutputLive::initPacket(packet.get(), kind(), false);
    OutputLiveMask::copyToPacket(OutputLiveMask::instance().find(entry.universeId), packet.get());
    // The key goes out high byte first: 300 becomes 1 and 44.
    packet[OutputLive::ADDRESS_OFFSET] = uint8_t(key >> 8);
    packet[OutputLive::ADDRESS_OFFSET + 1] = uint8_t(key);
    entry.computeBytes(packet.get() + 68, size_t(std::max(slotCount, 0)));
    return packet;
}

void UniverseBasedOutputDriver::postPacket(uint32_t key, const Entry &entry, int slotCount)
{
    OutputLive::Packet packet = packetOf(key, entry, slotCount);
    OutputLive::postDmxOutput(controllerId(), packet);
}

// Packets are built from the last universe to the first, matching the backward reading of the
// slots, but stored by index so that they are posted in ascending key order. With three entries,
// indexes 2, 1 and 0 are filled in turn.
void UniverseBasedOutputDriver::postPackets(int slotCount)
{
    m_packets.resize(m_entries.size());
    size_t i = m_entries.size();
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        m_packets[--i] = packetOf(it->first, it->second, slotCount);
    for (OutputLive::Packet &packet : m_packets)
        OutputLive::postDmxOutput(controllerId(), packet);
    m_packets.clear();
}

// ---------------------------------------------------------------------------

uint16_t ArtNetOutputDriver::kind() const
{
    return UniverseKey::ArtNet;
}

bool ArtNetOutputDriver::output()
{
    // Bytes only matter in a packet: while nothing goes out live no one
    // reads them, and the slots give the same bytes the moment it starts.
    if (OutputLive::isActive())
        postPackets(DRIVER_MAX_SLOTS);
    // True as soon as there is a universe, whether or not a packet was posted.
    return !m_entries.empty();
}

uint16_t SacnOutputDriver::kind() const
{
    return UniverseKey::Sacn;
}

bool SacnOutputDriver::output()
{
    if (OutputLive::isActive())
        postPackets(DRIVER_MAX_SLOTS);
    return !m_entries.empty();
}

DmxOutputDriver::DmxOutputDriver(uint32_t controllerId) : UniverseBasedOutputDriver(controllerId, DmxPorts)
{
    // Must run before the first universe is added, as it sets the slot count that new cells are
    // sized by.
    refreshSettings();
}

uint16_t DmxOutputDriver::kind() const
{
    return UniverseKey::Dmx;
}

void DmxOutputDriver::addUniverse(const Universe &universe)
{
    insertEntry(universe);
    m_portCount = int(m_entries.size());
    // Makes the next output() walk the ports again, even when nothing is live.
    m_portsFilled = false;
}

void DmxOutputDriver::removeUniverse(const Universe &universe)
{
    eraseEntry(universe);
    m_portCount = int(m_entries.size());
    m_portsFilled = false;
}

void DmxOutputDriver::refreshSettings()
{
    const Archive::ObjectPtr<Controller> controller = Archive::getObject<Controller>(controllerId(), 0);
    // An invalid controller is treated like one with the full 512 slots.
    m_slotCount = controller.isValid() && controller->refreshRate() == 3 ? 340 : 512;
    for (auto &[key, entry] : m_entries) {
        // Going from 512 to 340 drops cells 340 to 511 along with their bindings; going back adds
        // blank cells, and those ranges have to be bound again. Resolving afterwards keeps the
        // pointer count equal to the cell count.
        entry.cells.resize(size_t(m_slotCount));
        entry.resolve();
    }
}

bool DmxOutputDriver::output()
{
    // Once every port has its entry, a frame that posts nothing finds
    // nothing to do: the lookups are left to frames that send.
    const bool live = OutputLive::isActive();
    if (!live && m_portsFilled)
        return true;
    for (int port = 0; port < m_portCount; ++port) {
        auto it = m_entries.find(uint32_t(port));
        // A port without a universe gets an entry of its own with unbound cells, so that a packet
        // can be sent for it as well.
        if (it == m_entries.end()) {
            Entry empty;
            empty.cells.assign(size_t(m_slotCount), OutputChannel());
            empty.resolve();
            it = m_entries.emplace(uint32_t(port), std::move(empty)).first;
        }
        if (live)
            postPacket(uint32_t(port), it->second, m_slotCount);
    }
    m_portsFilled = true;
    return true;
}

// ---------------------------------------------------------------------------

uint16_t KinetOutputDriver::kind() const
{
    return UniverseKey::Kinet;
}

// Packs the supply into the upper half and the port into the lower: supply 3 with port 2 gives
// 0x00030002. Supplies from 64 up and port 0xFFFF have no key, and the output is then left
// unchanged.
bool KinetOutputDriver::keyOf(const Universe &universe, Key &key)
{
    const uint32_t supply = uint16_t(universe.key().number);
    const uint16_t port = universe.key().port;
    if (supply >= uint32_t(DRIVER_SUPPLIES) || port == 0xFFFF)
        return false;
    key = (supply << 16) | port;
    return true;
}

KinetOutputDriver::Entry *KinetOutputDriver::entryOf(const Universe &universe)
{
    Key key = 0;
    if (!keyOf(universe, key))
        return nullptr;
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

void KinetOutputDriver::addUniverse(const Universe &universe)
{
    Key key = 0;
    if (!keyOf(universe, key) || m_entries.count(key))
        return;
    // Starts without cells; entryToBind adds them as ranges are patched.
    Entry entry;
    entry.universeId = universe.objectId();
    m_entries.emplace(key, std::move(entry));
}

void KinetOutputDriver::removeUniverse(const Universe &universe)
{
    Key key = 0;
    if (keyOf(universe, key))
        m_entries.erase(key);
}

KinetOutputDriver::Entry *KinetOutputDriver::entryToBind(const Universe &universe, const PatchRange &range)
{
    Entry *entry = entryOf(universe);
    const int end = int(range.first) + int(range.count);
    if (!entry || end > DRIVER_MAX_SLOTS)
        return nullptr;
    // Grows the cells just far enough for the range, so a range from 10 with 6 slots needs 16.
    // This has to happen before the bind, which refuses ranges past the end. Ranges that end
    // beyond 512 get no entry.
    if (entry->cells.size() < size_t(end)) {
        entry->cells.resize(size_t(end));
        entry->resolve();
    }
    return entry;
}

bool KinetOutputDriver::output()
{
    // The supplies are read only for packets that go out.
    if (!OutputLive::isActive())
        return !m_entries.empty();
    for (const auto &[key, entry] : m_entries) {
        const uint16_t supplyId = uint16_t(key >> 16);
        const Archive::ObjectPtr<KinetPowerSupply> supply = Archive::getObject<KinetPowerSupply>(supplyId, 0);
        // A supply that cannot be read loses its own packet only; the loop goes on with the
        // others.
        if (!supply.isValid())
            continue;
        OutputLive::Packet packet = OutputLive::allocatePacket();
        OutputLive::initPacket(packet.get(), kind(), false);
        OutputLiveMask::copyToPacket(OutputLiveMask::instance().find(entry.universeId), packet.get());
        uint8_t *address = packet.get() + OutputLive::ADDRESS_OFFSET;
        address[0] = supply->protocol;
        address[1] = supply->protocolOption ? 1 : 0;
        address[2] = uint8_t(key);
        address[3] = uint8_t(supplyId >> 8);
        address[4] = uint8_t(supplyId);
        // Written highest byte first, so 0x01020304 goes out as 1, 2, 3, 4. These four end the
        // nine address bytes, and the slots follow directly.
        for (int i = 0; i < 4; ++i)
            address[5 + i] = uint8_t(supply->address >> (24 - 8 * i));
        entry.computeBytes(address + 9, DRIVER_MAX_SLOTS);
        OutputLive::postDmxOutput(controllerId(), packet);
    }
    return !m_entries.empty();
}

// ---------------------------------------------------------------------------

OutputDriver *ControllerOutputSet::driver(uint16_t kind) const
{
    const auto it = m_drivers.find(kind);
    return it == m_drivers.end() ? nullptr : it->second.driver.get();
}

// Creates the driver for a kind at its first universe and counts the calls. The count rises even
// if the driver refuses the universe as a duplicate, so calls to add and remove have to balance.
void ControllerOutputSet::addUniverse(const Universe &universe)
{
    const uint16_t kind = universe.key().kind;
    Use &use = m_drivers[kind];
    if (!use.driver) {
        switch (kind) {
        case UniverseKey::Dmx:
            use.driver = std::make_unique<DmxOutputDriver>(m_controllerId);
            break;
        case UniverseKey::ArtNet:
            use.driver = std::make_unique<ArtNetOutputDriver>(m_controllerId);
            break;
        case UniverseKey::Kinet:
            use.driver = std::make_unique<KinetOutputDriver>(m_controllerId);
            break;
        case UniverseKey::Sacn:
            use.driver = std::make_unique<SacnOutputDriver>(m_controllerId);
            break;
        default:
            // The lookup above has already inserted an empty record for this unknown kind. Erasing
            // it keeps null drivers out of the map, which the loops over the drivers dereference
            // without a check; use is dangling from here on.
            m_drivers.erase(kind);
            return;
        }
    }
    ++use.count;
    use.driver->addUniverse(universe);
}

void ControllerOutputSet::removeUniverse(const Universe &universe)
{
    const auto it = m_drivers.find(universe.key().kind);
    if (it == m_drivers.end())
        return;
    if (it->second.count > 1) {
        --it->second.count;
        it->second.driver->removeUniverse(universe);
    } else {
        // The last universe of a kind takes the driver with it, including its remaining entries
        // and bindings.
        m_drivers.erase(it);
    }
}

bool ControllerOutputSet::output()
{
    bool any = false;
    // The driver is called before any is tested; the other way round, the first true answer would
    // keep the later drivers from sending.
    for (auto &[kind, use] : m_drivers)
        any = use.driver->output() || any;
    return any;
}

bool ControllerOutputSet::quietUnlessLive() const
{
    // A controller without drivers counts as quiet.
    return std::all_of(m_drivers.begin(), m_drivers.end(),
                       [](const auto &use) { return use.second.driver->quietUnlessLive(); });
}

void ControllerOutputSet::refreshSettings()
{
    for (auto &[kind, use] : m_drivers)
        use.driver->refreshSettings();
}

void ControllerOutputSet::bind(const Universe &universe, uint32_t fixtureId, const FixtureModelElement &model,
                               const PatchRange &range, PlayFixContext &element)
{
    // A universe whose kind has no driver is passed over silently, here and in the other
    // forwarding methods.
    if (OutputDriver *d = driver(universe.key().kind))
        d->bind(universe, fixtureId, model, range, element);
}

void ControllerOutputSet::bindPixels(const Universe &universe, const PixelMapping &mapping, const PatchRange &range,
                                     int firstPixel)
{
    if (OutputDriver *d = driver(universe.key().kind))
        d->bindPixels(universe, mapping, range, firstPixel);
}

void ControllerOutputSet::unbind(const Universe &universe, const PatchRange &range)
{
    if (OutputDriver *d = driver(universe.key().kind))
        d->unbind(universe, range);
}

bool ControllerOutputSet::channels(const Universe &universe, const OutputChannel *&begin,
                                   const OutputChannel *&end) const
{
    const OutputDriver *d = driver(universe.key().kind);
    return d && d->channels(universe, begin, end);
}

bool ControllerOutputSet::park(const Universe &universe, int index, uint8_t value)
{
    OutputDriver *d = driver(universe.key().kind);
    return d && d->park(universe, index, value);
}

void ControllerOutputSet::unpark(const Universe &universe, int index)
{
    if (OutputDriver *d = driver(universe.key().kind))
        d->unpark(universe, index);
}

void ControllerOutputSet::swapChannels(const Universe &universe, OutputChannels &cells)
{
    if (OutputDriver *d = driver(universe.key().kind))
        d->swapChannels(universe, cells);
}

void ControllerOutputSet::setupUniverse(const Universe &universe, bool changed)
{
    // Removal comes first because adding a known universe would keep its old entry. The new entry
    // has no bindings, so the patch must be connected again.
    if (changed)
        removeUniverse(universe);
    addUniverse(universe);
}

PatchRange ControllerOutputSet::rangeOf(const PatchRecord &entry)
{
    // The fields are filled by position, so the order here must follow the declaration of
    // PatchRange.
    return PatchRange{entry.second, entry.third, entry.fourth};
}

void ControllerOutputSet::connect(const Universe &universe, const Fixture *fixture, const PatchRecord &entry,
                                  PlayFixElementBase *element)
{
    // A null element or one of another type fails the cast and is left unpatched, as is one
    // without a model element, which bind needs for its channel layout.
    auto *playFix = dynamic_cast<PlayFixElement *>(element);
    if (!playFix || !playFix->modelElement())
        return;
    bind(universe, fixture ? fixture->objectId() : 0xFFFFFFFF, *playFix->modelElement(), rangeOf(entry), *playFix);
}

void ControllerOutputSet::disconnect(const Universe &universe, const PatchRecord &entry)
{
    unbind(universe, rangeOf(entry));
}

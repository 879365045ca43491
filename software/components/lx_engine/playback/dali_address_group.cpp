/*
 * Turns requested function levels into DALI commands for the addresses of a fixture element. The
 * constructor records which functions each patch block carries, and addDaliCommand uses that to
 * fix a colour kind for each address. For each request, commands() then encodes at most one
 * message per address according to its kind. Blocks must be known from the model before addresses
 * are added, since an address of an unknown or empty block is ignored.
 */
#include "lx_engine/playback/dali_address_group.h"

#include "hardware/dali/dali_helpers.h"

#include "lx_objects/fixture_model.h"

#include <algorithm>
#include <bitset>

namespace {

// Function ids. Ids 1 to 3 appear below as bare numbers and hold the complements of red, green and
// blue.
constexpr uint32_t daliGroupIntensity = 0;
constexpr uint32_t daliGroupColourTemperature = 4;
constexpr uint32_t daliGroupAmber = 5;
constexpr uint32_t daliGroupWhite = 6;
constexpr uint32_t daliGroupWarmWhite = 23;
constexpr uint32_t daliGroupCoolWhite = 24;

bool daliGroupHas(uint64_t set, uint32_t function)
{
    // The bound comes first because shifting a 64-bit value by 64 or more is undefined.
    return function < 64 && (set >> function) & 1u;
}

// A written level of 255 would read as DALI's "mask" (no change).
uint8_t daliGroupWritten(int level)
{
    const int v = std::clamp(level, 0, 255);
    return uint8_t(v == 255 ? 254 : v);
}

// Works on a copy, so derived white levels can be added without changing the request, and supplies
// defaults for absent functions.
class DaliGroupLevels
{
public:
    explicit DaliGroupLevels(const std::map<uint32_t, uint8_t> &levels) : m_levels(levels) {}
    bool has(uint32_t function) const { return m_levels.count(function) != 0; }
    int read(uint32_t function) const
    {
        const auto it = m_levels.find(function);
        if (it != m_levels.end())
            return it->second;
        if (function == daliGroupColourTemperature)
            return 128;
        // Read as a complement, 255 means that an absent colour is off.
        if (function >= 1 && function <= 3)
            return 255;
        return 0;
    }
    void set(uint32_t function, int level) { m_levels[function] = uint8_t(std::clamp(level, 0, 255)); }

private:
    std::map<uint32_t, uint8_t> m_levels;
};

} // namespace

DaliAddressGroup::DaliAddressGroup(const FixtureModelElement &model) : m_colourFlags(model.flags)
{
    int first = 0;
    for (const PatchPointData &block : model.patchPoints) {
        // Blocks lie end to end in patch point order: counts of 2 and 3 cover channels 0 to 1 and
        // 2 to 4. Blocks with the same patch group share one set.
        const int end = first + block.channelCount;
        uint64_t &set = m_blockFunctions[uint32_t(block.patchGroup)];
        for (auto it = model.parameters.constBegin(); it != model.parameters.constEnd(); ++it) {
            // Virtual functions occupy no channel.
            if (it.value().isVirtual || it.key() >= 64)
                continue;
            const int channel = it.value().offset;
            if (channel >= first && channel < end)
                set |= uint64_t(1) << it.key();
        }
        first = end;
    }
}

void DaliAddressGroup::addDaliCommand(uint32_t line, uint8_t shortAddress, uint32_t blockKey)
{
    const auto it = m_blockFunctions.find(blockKey);
    if (it == m_blockFunctions.end() || it->second == 0)
        return;
    const uint64_t set = it->second;
    Entry entry{line, shortAddress, blockKey, Plain, 255};
    // A block with a single function stays Plain and remembers which one, so a lone amber channel
    // is sent as a simple level. With several functions, functionId stays 255 and the first
    // matching test below decides: temperature, then amber or white, then colour.
    if (std::bitset<64>(set).count() == 1) {
        for (uint32_t f = 0; f < 64; ++f) {
            if (daliGroupHas(set, f))
                entry.functionId = uint8_t(f);
        }
    } else if (daliGroupHas(set, daliGroupColourTemperature)) {
        entry.colourKind = ColourTemperature;
    } else if (daliGroupHas(set, daliGroupAmber) || daliGroupHas(set, daliGroupWhite)) {
        entry.colourKind = Rgbwaf;
    } else if (daliGroupHas(set, 1) || daliGroupHas(set, 2) || daliGroupHas(set, 3)) {
        entry.colourKind = Xy;
    } else if (daliGroupHas(set, daliGroupIntensity)) {
        entry.colourKind = Plain;
    } else {
        entry.colourKind = None;
    }
    m_entries.push_back(entry);
}

// Adding does not look for duplicates, so this removes every entry equal in all three keys.
void DaliAddressGroup::removeDaliCommand(uint32_t line, uint8_t shortAddress, uint32_t blockKey)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry &e) {
                                       return e.line == line && e.shortAddress == shortAddress &&
                                              e.blockKey == blockKey;
                                   }),
                    m_entries.end());
}

std::vector<DaliAddress> DaliAddressGroup::commands(const DaliLevels &request) const
{
    DaliGroupLevels levels(request.levels);
    if ((m_colourFlags & 0x20) && levels.has(daliGroupColourTemperature)) {
        const int64_t a = levels.read(daliGroupColourTemperature);
        // Crossfade in 16.16 fixed point: the warm share is full below 128, the cool share from
        // 128 up, and the other one ramps. Temperature 64 with intensity 200 gives b = 32896,
        // hence warm 200 and cool 100. This runs before the loop so that entries for functions 23
        // and 24 read the results.
        const int64_t b = ((a * 65536 + 128) / 255) * 2;
        const int64_t warm = a < 128 ? 0x10000 : 0x20000 - b;
        const int64_t cool = a < 128 ? b : 0x10000;
        const int64_t d = levels.read(daliGroupIntensity);
        levels.set(daliGroupWarmWhite, int((d * warm + 0x8000) >> 16));
        levels.set(daliGroupCoolWhite, int((d * cool + 0x8000) >> 16));
    }
    const bool intensityOnly = request.levels.size() == 1 && request.levels.count(daliGroupIntensity);
    const int red = 255 - levels.read(1);
    const int green = 255 - levels.read(2);
    const int blue = 255 - levels.read(3);

    std::vector<DaliAddress> out;
    for (const Entry &entry : m_entries) {
        DaliAddress c;
        c.bytes[0] = uint8_t(entry.line);
        // Only the low six bits of the address are used: address 5 becomes 0x45.
        c.bytes[1] = uint8_t(0x40 | (entry.shortAddress & 0x3F));
        c.bytes[3] = request.fadeCode;
        if (intensityOnly || entry.colourKind == Plain) {
            // A request holding nothing but intensity goes to every entry as a plain level, even
            // to one of kind None.
            const uint32_t f = intensityOnly || entry.functionId == 255 ? daliGroupIntensity : entry.functionId;
            c.bytes[2] = 0;
            c.bytes[4] = daliGroupWritten(levels.read(f));
        } else if (entry.colourKind == Xy) {
            const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
            // Converts linear sRGB to CIE XYZ. Full white gives a sum of 3.0395, so x and y scale
            // to 79 and 83 after truncation.
            const double X = 0.4124 * r + 0.3576 * g + 0.1805 * b;
            const double Y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            const double Z = 0.0193 * r + 0.1192 * g + 0.9505 * b;
            const double sum = X + Y + Z;
            c.bytes[2] = 7;
            // Black has no chromaticity; send the origin rather than divide by zero.
            c.bytes[4] = sum > 0 ? uint8_t(int(X * 255 / sum)) : 0;
            c.bytes[5] = sum > 0 ? uint8_t(int(Y * 255 / sum)) : 0;
            c.bytes[6] = daliGroupWritten(levels.read(daliGroupIntensity));
            c.bytes[7] = daliGroupWritten(red);
            c.bytes[8] = daliGroupWritten(green);
            c.bytes[9] = daliGroupWritten(blue);
        } else if (entry.colourKind == ColourTemperature) {
            c.bytes[2] = 8;
            c.bytes[4] = daliGroupWritten(levels.read(daliGroupIntensity));
            c.bytes[5] = daliGroupWritten(levels.read(daliGroupColourTemperature));
        } else if (entry.colourKind == Rgbwaf) {
            int white = 0, amber = 0;
            // If the request names either white or amber, both are taken from it and the absent
            // one reads 0. Only when both are absent are they derived from the colour.
            if (levels.has(daliGroupWhite) || levels.has(daliGroupAmber)) {
                white = levels.read(daliGroupWhite);
                amber = levels.read(daliGroupAmber);
            } else {
                const DaliWhiteAmber wa = daliWhiteAmberFromRgb(uint8_t(red), uint8_t(green), uint8_t(blue),
                                                                (m_colourFlags & 0x480) == 0x400);
                white = wa.white;
                amber = wa.amber;
            }
            c.bytes[2] = 9;
            c.bytes[4] = daliGroupWritten(red);
            c.bytes[5] = daliGroupWritten(green);
            c.bytes[6] = daliGroupWritten(blue);
            c.bytes[7] = daliGroupWritten(white);
            c.bytes[8] = daliGroupWritten(amber);
            c.bytes[9] = daliGroupWritten(levels.read(daliGroupIntensity));
        } else {
            continue;
        }
        out.push_back(c);
    }
    return out;
}

#pragma once

// The DALI addresses a fixture element occupies, which channel functions each
// serves, and the level and colour commands that carry a request of levels.

#include "lx_objects/programming/dali_address.h"

#include <cstdint>
#include <map>
#include <vector>

struct FixtureModelElement;

// Levels by function id, with the DALI fade code they are sent with.
struct DaliLevels
{
    std::map<uint32_t, uint8_t> levels;
    uint8_t fadeCode = 255;
};

class DaliAddressGroup
{
public:
    enum ColourKind : uint8_t
    {
        Plain = 0,
        Xy = 1,
        ColourTemperature = 2,
        Rgbwaf = 3,
        None = 255
    };

    struct Entry
    {
        uint32_t line = 0;
        uint8_t shortAddress = 0;
        uint32_t blockKey = 0;
        uint8_t colourKind = None;
        uint8_t functionId = 255;
        bool operator==(const Entry &o) const
        {
            return line == o.line && shortAddress == o.shortAddress && blockKey == o.blockKey &&
                   colourKind == o.colourKind && functionId == o.functionId;
        }
    };

    DaliAddressGroup() = default;
    explicit DaliAddressGroup(const FixtureModelElement &model);

    void addDaliCommand(uint32_t line, uint8_t shortAddress, uint32_t blockKey);
    void removeDaliCommand(uint32_t line, uint8_t shortAddress, uint32_t blockKey);
    std::vector<DaliAddress> commands(const DaliLevels &request) const;

    uint16_t colourFlags() const { return m_colourFlags; }
    const std::vector<Entry> &entries() const { return m_entries; }
    const std::map<uint32_t, uint64_t> &blockFunctions() const { return m_blockFunctions; }

private:
    uint16_t m_colourFlags = 0;
    std::map<uint32_t, uint64_t> m_blockFunctions;
    std::vector<Entry> m_entries;
};

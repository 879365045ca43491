#include "tarnix_core/util/crc32.h"

#include <array>

namespace Tarnix {

namespace {

using Table = std::array<uint32_t, 256>;

Table buildMsbTable()
{
    Table t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int step = 0; step < 8; ++step)
            r = (r << 1) ^ ((r & 0x80000000u) ? 0x04C11DB7u : 0u);
        t[i] = r;
    }
    return t;
}

Table buildLsbTable()
{
    Table t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i;
        for (int step = 0; step < 8; ++step)
            r = (r >> 1) ^ ((r & 1u) ? 0xEDB88320u : 0u);
        t[i] = r;
    }
    return t;
}

// Every variant other than 0 builds the same table, so two tables serve all 256 variants.
// Function-local statics are built exactly once even when threads race for the first use.
const Table& msbTable()
{
    static const Table table = buildMsbTable();
    return table;
}

const Table& lsbTable()
{
    static const Table table = buildLsbTable();
    return table;
}

} // namespace

uint32_t crc32(uint8_t variant, const void* bytes, size_t length, uint32_t crc)
{
    if (length == 0)
        return crc;
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (variant == 0) {
        const Table& t = msbTable();
        for (size_t i = 0; i < length; ++i)
            crc = (crc << 8) ^ t[((crc >> 24) ^ p[i]) & 0xFF];
    } else {
        const Table& t = lsbTable();
        for (size_t i = 0; i < length; ++i)
            crc = (crc >> 8) ^ t[(crc ^ p[i]) & 0xFF];
    }
    return crc;
}

uint32_t crc32Msb(const void* bytes, size_t length, uint32_t crc)
{
    return crc32(0, bytes, length, crc);
}

} // namespace Tarnix

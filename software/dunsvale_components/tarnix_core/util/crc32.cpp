#include "tarnix_core/util/crc32.h"

#include <zlib.h>

#include <array>

namespace Tarnix {

namespace {

// Slicing by eight: table k gives a byte's effect followed by k zero bytes,
// so eight bytes cost eight independent lookups.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

Tables buildMsbTables()
{
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int step = 0; step < 8; ++step)
            r = (r << 1) ^ ((r & 0x80000000u) ? 0x04C11DB7u : 0u);
        t[0][i] = r;
    }
    for (size_t k = 1; k < t.size(); ++k)
        for (uint32_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
    return t;
}

// Function-local statics are built exactly once even when threads race for the first use.
const Tables &msbTables()
{
    static const Tables tables = buildMsbTables();
    return tables;
}

uint32_t bigEndianWord(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t msbUpdate(const uint8_t *p, size_t length, uint32_t crc)
{
    const Tables &t = msbTables();
    for (; length >= 8; p += 8, length -= 8) {
        const uint32_t c = crc ^ bigEndianWord(p);
        crc = t[7][c >> 24] ^ t[6][(c >> 16) & 0xFF] ^ t[5][(c >> 8) & 0xFF] ^ t[4][c & 0xFF] ^ t[3][p[4]]
              ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; length > 0; ++p, --length)
        crc = (crc << 8) ^ t[0][((crc >> 24) ^ *p) & 0xFF];
    return crc;
}

// zlib's checksum is the reflected one with the register inverted on the way
// in and out; undoing both gives the plain register update.
uint32_t lsbUpdate(const uint8_t *p, size_t length, uint32_t crc)
{
    return ~static_cast<uint32_t>(crc32_z(~crc & 0xFFFFFFFFu, p, length));
}

} // namespace

uint32_t crc32(uint8_t variant, const void* bytes, size_t length, uint32_t crc)
{
    if (length == 0)
        return crc;
    const auto* p = static_cast<const uint8_t*>(bytes);
    return variant == 0 ? msbUpdate(p, length, crc) : lsbUpdate(p, length, crc);
}

uint32_t crc32Msb(const void* bytes, size_t length, uint32_t crc)
{
    return crc32(0, bytes, length, crc);
}

} // namespace Tarnix

/*
 * Computes CRC-32 in both bit orders, each as a bare register update, as a checksum with
 * inversions, and as a comparison with an expected value.
 */
#include "storage_prep/crc32.h"

#include "tarnix_core/util/crc32.h"

#include <zlib.h>

namespace storage_prep {

// The reflected form is zlib's own checksum; the direct form shares the
// desktop's table-driven update.

uint32_t crc32Raw(const void *data, size_t length, uint32_t previous)
{
    // zlib inverts on entry and on exit; inverting the start value and the result cancels both and
    // leaves the bare register.
    return ~crc32(data, length, ~previous);
}

uint32_t crc32(const void *data, size_t length, uint32_t previous)
{
    return static_cast<uint32_t>(crc32_z(previous, static_cast<const Bytef *>(data), length));
}

bool crc32Check(const void *data, size_t length, uint32_t expected)
{
    return crc32(data, length) == expected;
}

uint32_t crc32DirectRaw(const void *data, size_t length, uint32_t previous)
{
    return Tarnix::crc32Msb(data, length, previous);
}

uint32_t crc32Direct(const void *data, size_t length, uint32_t previous)
{
    // The inversions let calls be chained: ~previous undoes the final inversion of the call
    // before, and the register goes on where it stopped.
    return ~crc32DirectRaw(data, length, ~previous);
}

bool crc32DirectCheck(const void *data, size_t length, uint32_t expected)
{
    return crc32Direct(data, length) == expected;
}

} // namespace storage_prep

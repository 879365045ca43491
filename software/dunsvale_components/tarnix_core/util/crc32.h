#pragma once

#include <cstddef>
#include <cstdint>

namespace Tarnix {

// Table-driven CRC-32 update. Variant 0 runs MSB first (polynomial 0x04C11DB7), every other
// variant LSB first (reflected, 0xEDB88320). No initial value or final XOR is applied.
uint32_t crc32(uint8_t variant, const void* bytes, size_t length, uint32_t crc);
uint32_t crc32Msb(const void* bytes, size_t length, uint32_t crc);

} // namespace Tarnix

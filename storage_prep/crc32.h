#pragma once

#include <cstddef>
#include <cstdint>

namespace storage_prep {

// Reflected CRC-32 (polynomial 0xEDB88320) with input and output inverted, so
// that a value continues across calls starting from 0: the GPT's checksum.
uint32_t crc32(const void *data, size_t length, uint32_t previous = 0);
// The same register arithmetic without the inversions.
uint32_t crc32Raw(const void *data, size_t length, uint32_t previous);
bool crc32Check(const void *data, size_t length, uint32_t expected);

// Direct (most significant bit first) CRC-32, polynomial 0x04C11DB7, offered
// the same ways.
uint32_t crc32Direct(const void *data, size_t length, uint32_t previous = 0);
uint32_t crc32DirectRaw(const void *data, size_t length, uint32_t previous);
bool crc32DirectCheck(const void *data, size_t length, uint32_t expected);

} // namespace storage_prep

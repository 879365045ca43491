#include "storage_prep/crc32.h"

#include <array>

namespace storage_prep {

namespace {

using Table = std::array<uint32_t, 256>;

const Table &reflectedTable()
{
    static const Table table = [] {
        Table t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit) {
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    return table;
}

const Table &directTable()
{
    static const Table table = [] {
        Table t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int bit = 0; bit < 8; ++bit) {
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            }
            t[i] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

uint32_t crc32Raw(const void *data, size_t length, uint32_t previous)
{
    const Table &table = reflectedTable();
    const auto *bytes = static_cast<const uint8_t *>(data);
    uint32_t crc = previous;
    for (size_t i = 0; i < length; ++i) {
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc;
}

uint32_t crc32(const void *data, size_t length, uint32_t previous)
{
    return ~crc32Raw(data, length, ~previous);
}

bool crc32Check(const void *data, size_t length, uint32_t expected)
{
    return crc32(data, length) == expected;
}

uint32_t crc32DirectRaw(const void *data, size_t length, uint32_t previous)
{
    const Table &table = directTable();
    const auto *bytes = static_cast<const uint8_t *>(data);
    uint32_t crc = previous;
    for (size_t i = 0; i < length; ++i) {
        crc = table[((crc >> 24) ^ bytes[i]) & 0xFF] ^ (crc << 8);
    }
    return crc;
}

uint32_t crc32Direct(const void *data, size_t length, uint32_t previous)
{
    return ~crc32DirectRaw(data, length, ~previous);
}

bool crc32DirectCheck(const void *data, size_t length, uint32_t expected)
{
    return crc32Direct(data, length) == expected;
}

} // namespace storage_prep

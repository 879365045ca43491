#pragma once

#include "storage_prep/platform/block_device.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace storage_prep {

using Guid = std::array<uint8_t, 16>;

// 8DA63339-0007-60C0-C436-083AC8230908, the type of every partition written.
extern const Guid kPartitionTypeGuid;

constexpr uint32_t kGptEntryCount = 128;
constexpr uint32_t kGptEntrySize = 128;
constexpr uint32_t kGptEntriesPerSector = 4;
constexpr uint32_t kGptEntrySectors = kGptEntryCount / kGptEntriesPerSector;
constexpr uint32_t kGptHeaderSize = 92;
constexpr uint32_t kGptRevision = 0x00010000;
constexpr uint64_t kGptFirstUsableLba = 34;
constexpr size_t kGptNameUnits = 36;

struct GptEntry
{
    Guid typeGuid{};
    Guid uniqueGuid{};
    uint64_t firstLba = 0;
    uint64_t sizeSectors = 0;
    uint64_t attributes = 0;
    std::u16string name;
};

// One partition of the expected layout.
struct PartitionSpec
{
    std::u16string name;
    uint32_t size; // sectors
};

bool isValidGpt(int fd);
// Empty when the table is not valid.
std::vector<GptEntry> readGptEntries(int fd);
// Protective MBR, both entry arrays and both headers, then the kernel re-reads
// the table.
bool writeGpt(int fd, const std::vector<GptEntry> &entries);

Guid newGuid();

// Whether the device's first partitions carry the expected names and sizes.
bool checkPartitionTable(const std::string &path, const std::vector<PartitionSpec> &expected,
                         BlockDeviceOpener opener = openLinuxBlockDevice);
// Writes the expected layout from the first usable sector on, without gaps;
// waits `settleMilliseconds` after success for the kernel's device nodes.
bool rebuildPartitionTable(const std::string &path, const std::vector<PartitionSpec> &expected,
                           BlockDeviceOpener opener = openLinuxBlockDevice,
                           uint32_t settleMilliseconds = 1000);

} // namespace storage_prep

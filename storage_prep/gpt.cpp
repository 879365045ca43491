/*
 * Reads, validates and writes GUID partition tables on a drive opened through drive.h. Validation
 * demands a protective MBR and two intact headers whose entry arrays have the same checksum, and
 * reading entries starts with that validation. Writing goes from the MBR over both entry arrays to
 * the two headers, because each header carries the checksum of the finished array.
 * checkPartitionTable and rebuildPartitionTable wrap this for a device path and a list of names
 * and sizes, and close the drive on each way out once it is open.
 */
#include "storage_prep/gpt.h"

#include "storage_prep/crc32.h"
#include "storage_prep/drive.h"
#include "storage_prep/little_endian.h"
#include "storage_prep/log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

namespace storage_prep {

// Must not be all zeros: readGptEntries takes an entry with a zero type as the end of the table.
const Guid kPartitionTypeGuid = {0x39, 0x33, 0xA6, 0x8D, 0x07, 0x00, 0xC0, 0x60,
                                 0xC4, 0x36, 0x08, 0x3A, 0xC8, 0x23, 0x09, 0x08};

namespace {

using Sector = std::array<uint8_t, kSectorSize>;

// Header field offsets (UEFI).
constexpr size_t kHdrSignature = 0;
constexpr size_t kHdrRevision = 8;
constexpr size_t kHdrSize = 12;
constexpr size_t kHdrCrc = 16;
constexpr size_t kHdrMyLba = 24;
constexpr size_t kHdrAlternateLba = 32;
constexpr size_t kHdrFirstUsable = 40;
constexpr size_t kHdrLastUsable = 48;
constexpr size_t kHdrDiskGuid = 56;
constexpr size_t kHdrEntryLba = 72;
constexpr size_t kHdrEntryCount = 80;
constexpr size_t kHdrEntrySize = 84;
constexpr size_t kHdrEntryCrc = 88;
constexpr char kSignature[8] = {'E', 'F', 'I', ' ', 'P', 'A', 'R', 'T'};

// Entry field offsets.
constexpr size_t kEntType = 0;
constexpr size_t kEntUnique = 16;
constexpr size_t kEntFirst = 32;
constexpr size_t kEntLast = 40;
constexpr size_t kEntAttributes = 48;
constexpr size_t kEntName = 56;

constexpr size_t kMbrRecord = 446;
constexpr size_t kMbrTypeByte = kMbrRecord + 4;

// The header fields that are needed after checkHeader has read the sector; they are meaningful
// only if it returned true.
struct HeaderInfo
{
    uint64_t alternateLba = 0;
    uint64_t entryLba = 0;
    uint32_t entryCount = 0;
    uint32_t entryCrc = 0;
};

// Checks one header, primary or backup, together with the entry array it points to. `out` may be
// partly filled when the result is false.
bool checkHeader(int fd, uint64_t lba, HeaderInfo &out)
{
    Sector sector{};
    if (!readSector(fd, lba, sector.data())) {
        return false;
    }
    const uint32_t size = getLe32(&sector[kHdrSize]);
    // The size comes from the disk and sets how many bytes the checksum covers, so it must be
    // bounded by the sector buffer first.
    if (size < kGptHeaderSize || size > kSectorSize) {
        return false;
    }
    if (std::memcmp(&sector[kHdrSignature], kSignature, sizeof kSignature) != 0 ||
        getLe32(&sector[kHdrRevision]) != kGptRevision) {
        return false;
    }
    const uint32_t storedCrc = getLe32(&sector[kHdrCrc]);
    // The stored checksum was computed with its own field at zero, so the field is cleared before
    // the comparison.
    putLe32(&sector[kHdrCrc], 0);
    if (crc32(sector.data(), size) != storedCrc) {
        return false;
    }
    out.alternateLba = getLe64(&sector[kHdrAlternateLba]);
    out.entryLba = getLe64(&sector[kHdrEntryLba]);
    out.entryCount = getLe32(&sector[kHdrEntryCount]);
    out.entryCrc = getLe32(&sector[kHdrEntryCrc]);

    // The count comes from the disk: the array it names must lie on the device.
    const uint64_t sectors = (static_cast<uint64_t>(out.entryCount) + 3) / kGptEntriesPerSector;
    const uint64_t total = driveSectorCount(fd);
    // The entry count is rounded up to whole sectors; with four entries per sector, 5 entries need
    // (5 + 3) / 4 = 2. Testing entryLba first keeps the subtraction from wrapping.
    if (out.entryLba >= total || sectors > total - out.entryLba) {
        return false;
    }
    uint32_t crc = 0;
    for (uint64_t i = 0; i < sectors; ++i) {
        if (!readSector(fd, out.entryLba + i, sector.data())) {
            return false;
        }
        // Passing the previous result on makes this one checksum over the whole array, just as
        // writeGpt computes it. The buffer is reused, so the header is gone by now.
        crc = crc32(sector.data(), sector.size(), crc);
    }
    return crc == out.entryCrc;
}

// Expects a zeroed destination: a name shorter than the field is ended by the zeros already there,
// and a longer one is cut.
void putEntry(uint8_t *p, const GptEntry &entry)
{
    std::copy(entry.typeGuid.begin(), entry.typeGuid.end(), p + kEntType);
    std::copy(entry.uniqueGuid.begin(), entry.uniqueGuid.end(), p + kEntUnique);
    putLe64(p + kEntFirst, entry.firstLba);
    // The last sector is inclusive: 16 sectors from 42 end at 57. A size of 0 must not get here,
    // which fitsDevice ensures.
    putLe64(p + kEntLast, entry.firstLba + entry.sizeSectors - 1);
    putLe64(p + kEntAttributes, entry.attributes);
    const size_t units = std::min(entry.name.size(), kGptNameUnits);
    for (size_t i = 0; i < units; ++i) {
        putLe16(p + kEntName + 2 * i, static_cast<uint16_t>(entry.name[i]));
    }
}

// The inverse of putEntry. It takes the sector numbers as they stand on the disk, so users of the
// entry must check them against the device, as locatePartition does.
GptEntry getEntry(const uint8_t *p)
{
    GptEntry entry;
    std::copy_n(p + kEntType, 16, entry.typeGuid.begin());
    std::copy_n(p + kEntUnique, 16, entry.uniqueGuid.begin());
    entry.firstLba = getLe64(p + kEntFirst);
    entry.sizeSectors = getLe64(p + kEntLast) - entry.firstLba + 1;
    entry.attributes = getLe64(p + kEntAttributes);
    // A name that fills the whole field has no terminating zero, so the loop is bounded by the
    // field too.
    for (size_t i = 0; i < kGptNameUnits; ++i) {
        const char16_t unit = static_cast<char16_t>(getLe16(p + kEntName + 2 * i));
        if (unit == 0) {
            break;
        }
        entry.name.push_back(unit);
    }
    return entry;
}

// Primary and backup header differ in their own position, the other's position and the place of
// their entry array, so each needs a checksum of its own.
Sector buildHeader(uint64_t myLba, uint64_t alternateLba, uint64_t entryLba, uint64_t total,
                   const Guid &diskGuid, uint32_t entryCrc)
{
    Sector sector{};
    std::memcpy(&sector[kHdrSignature], kSignature, sizeof kSignature);
    putLe32(&sector[kHdrRevision], kGptRevision);
    putLe32(&sector[kHdrSize], kGptHeaderSize);
    putLe64(&sector[kHdrMyLba], myLba);
    putLe64(&sector[kHdrAlternateLba], alternateLba);
    putLe64(&sector[kHdrFirstUsable], kGptFirstUsableLba);
    // The last 33 sectors hold the backup. On 96 sectors its array starts at 63 and its header is
    // sector 95, so 62 is the last usable one.
    putLe64(&sector[kHdrLastUsable], total - 34);
    std::copy(diskGuid.begin(), diskGuid.end(), &sector[kHdrDiskGuid]);
    putLe64(&sector[kHdrEntryLba], entryLba);
    putLe32(&sector[kHdrEntryCount], kGptEntryCount);
    putLe32(&sector[kHdrEntrySize], kGptEntrySize);
    putLe32(&sector[kHdrEntryCrc], entryCrc);
    // Has to come last: it covers all fields above, with the checksum field itself still zero.
    putLe32(&sector[kHdrCrc], crc32(sector.data(), kGptHeaderSize));
    return sector;
}

// The layout must leave room for both entry arrays and the backup header;
// an entry beyond the last usable sector would be overwritten by them.
bool fitsDevice(const std::vector<GptEntry> &entries, uint64_t total)
{
    constexpr uint64_t kMinimumSectors = 2 * kGptFirstUsableLba;
    if (total < kMinimumSectors) {
        reportError("Device of %llu sectors is too small for a partition table\n",
                    static_cast<unsigned long long>(total));
        return false;
    }
    // Cannot wrap after the minimum size check above.
    const uint64_t lastUsable = total - 34;
    for (size_t i = 0; i < entries.size(); ++i) {
        const GptEntry &e = entries[i];
        // The order matters: size 0 is ruled out before size - 1, and a start beyond lastUsable
        // before the subtraction. Entries are checked one at a time, not against each other;
        // rebuildPartitionTable keeps them apart by laying them end to end.
        if (e.sizeSectors == 0 || e.firstLba < kGptFirstUsableLba || e.firstLba > lastUsable ||
            e.sizeSectors - 1 > lastUsable - e.firstLba) {
            reportError("Partition %zu (%llu sectors from sector %llu) does not fit the usable sectors %llu "
                        "to %llu\n",
                        i + 1, static_cast<unsigned long long>(e.sizeSectors),
                        static_cast<unsigned long long>(e.firstLba),
                        static_cast<unsigned long long>(kGptFirstUsableLba),
                        static_cast<unsigned long long>(lastUsable));
            return false;
        }
    }
    return true;
}

// A fresh generator per GUID yields one of few values; a value already given
// to this table is drawn again, since partition GUIDs must be unique.
Guid newGuidNotIn(const std::vector<Guid> &taken)
{
    // newGuid can return 256 different values at most, so the loop can end only while `taken`
    // lacks at least one of them.
    Guid guid = newGuid();
    while (std::find(taken.begin(), taken.end(), guid) != taken.end()) {
        guid = newGuid();
    }
    return guid;
}

} // namespace

// The generator starts from its fixed default seed and skips 0 to 255 values, so the result
// depends solely on the low byte of std::rand().
Guid newGuid()
{
    std::mt19937 generator;
    generator.discard(static_cast<unsigned long long>(std::rand() & 0xFF));
    Guid guid{};
    for (uint8_t &byte : guid) {
        byte = static_cast<uint8_t>(generator() & 0xFF);
    }
    return guid;
}

bool isValidGpt(int fd)
{
    Sector mbr{};
    if (!readSector(fd, 0, mbr.data())) {
        return false;
    }
    // Type 0xEE in the first record marks a protective MBR; an ordinary MBR fails here, and
    // formatFat then uses its records.
    if (mbr[510] != 0x55 || mbr[511] != 0xAA || mbr[kMbrTypeByte] != 0xEE) {
        return false;
    }
    HeaderInfo primary;
    if (!checkHeader(fd, 1, primary)) {
        return false;
    }
    // The backup header must sit in the very last sector, so an image copied to a device of
    // another size does not pass. The sector number also has to fit 32 bits.
    if ((primary.alternateLba >> 32) != 0 ||
        (primary.alternateLba & 0xFFFFFFFFu) + 1 != driveSectorCount(fd)) {
        return false;
    }
    HeaderInfo backup;
    if (!checkHeader(fd, primary.alternateLba, backup)) {
        return false;
    }
    // checkHeader has matched each array with its own checksum, so equal checksums mean that both
    // copies list the same partitions.
    return backup.entryCrc == primary.entryCrc;
}

// Returns an empty list for an invalid table, and the entries collected so far if a later read
// fails.
std::vector<GptEntry> readGptEntries(int fd)
{
    std::vector<GptEntry> entries;
    if (!isValidGpt(fd)) {
        return entries;
    }
    HeaderInfo primary;
    if (!checkHeader(fd, 1, primary)) {
        return entries;
    }
    const uint64_t sectors = (static_cast<uint64_t>(primary.entryCount) + 3) / kGptEntriesPerSector;
    Sector sector{};
    for (uint64_t s = 0; s < sectors; ++s) {
        if (!readSector(fd, primary.entryLba + s, sector.data())) {
            return entries;
        }
        for (uint32_t i = 0; i < kGptEntriesPerSector; ++i) {
            // The last sector may hold fewer entries than fit into it.
            if (s * kGptEntriesPerSector + i >= primary.entryCount) {
                return entries;
            }
            const uint8_t *p = &sector[i * kGptEntrySize];
            // The first unused entry ends the list, so entries behind a gap are not returned.
            if (std::all_of(p + kEntType, p + kEntType + 16, [](uint8_t b) { return b == 0; })) {
                return entries;
            }
            entries.push_back(getEntry(p));
        }
    }
    return entries;
}

// Both the count and the extents are checked before the first write, so a refused layout leaves
// the device unchanged.
bool writeGpt(int fd, const std::vector<GptEntry> &entries)
{
    // Staying below the full count leaves at least one zero entry behind the last partition.
    if (entries.empty() || entries.size() >= kGptEntryCount) {
        return false;
    }
    const uint64_t total = driveSectorCount(fd);
    if (!fitsDevice(entries, total)) {
        return false;
    }

    Sector mbr{};
    mbr[kMbrTypeByte] = 0xEE;
    putLe32(&mbr[kMbrRecord + 8], 1);
    // The protective record covers everything behind sector 0, capped at what its 32-bit field can
    // hold.
    putLe32(&mbr[kMbrRecord + 12], static_cast<uint32_t>(std::min<uint64_t>(total - 1, 0xFFFFFFFFu)));
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    if (!writeSector(fd, 0, mbr.data())) {
        return false;
    }

    uint32_t entryCrc = 0;
    // All sectors of the array are written and added to the checksum, including those with no
    // entry, because the header announces the full entry count.
    for (uint32_t s = 0; s < kGptEntrySectors; ++s) {
        Sector sector{};
        for (uint32_t i = 0; i < kGptEntriesPerSector; ++i) {
            const size_t index = s * kGptEntriesPerSector + i;
            if (index < entries.size()) {
                putEntry(&sector[i * kGptEntrySize], entries[index]);
            }
        }
        // The same sector goes to the backup array near the end of the device and to the primary
        // array from sector 2.
        if (!writeSector(fd, total - 33 + s, sector.data()) || !writeSector(fd, 2 + s, sector.data())) {
            return false;
        }
        entryCrc = crc32(sector.data(), sector.size(), entryCrc);
    }

    std::vector<Guid> taken;
    for (const GptEntry &e : entries) {
        taken.push_back(e.uniqueGuid);
    }
    // The disk GUID comes from the same small set as the partition GUIDs, so it is drawn against
    // them. Both headers carry the same one.
    const Guid diskGuid = newGuidNotIn(taken);
    const Sector backup = buildHeader(total - 1, 1, total - 33, total, diskGuid, entryCrc);
    if (!writeSector(fd, total - 1, backup.data())) {
        return false;
    }
    // Own and alternate position are swapped compared with the backup.
    const Sector primary = buildHeader(1, total - 1, 2, total, diskGuid, entryCrc);
    if (!writeSector(fd, 1, primary.data())) {
        return false;
    }
    return rereadPartitionTable(fd);
}

bool checkPartitionTable(const std::string &path, const std::vector<PartitionSpec> &expected,
                         BlockDeviceOpener opener)
{
    int fd = -1;
    if (!openDrive(path, fd, opener)) {
        std::fprintf(stderr, "Failed to open disk %s\n", path.c_str());
        return false;
    }
    bool matches = false;
    if (!isValidGpt(fd)) {
        std::fprintf(stderr, "No valid GPT table found\n");
    } else {
        const std::vector<GptEntry> entries = readGptEntries(fd);
        // Must come before std::equal, which gets no end for `entries`. Additional partitions on
        // the device are accepted.
        if (entries.size() < expected.size()) {
            std::fprintf(stderr, "Incorrect number of partitions on the device\n");
        } else {
            // Compares name and size in order; start sectors, GUIDs and attributes are not looked
            // at.
            matches = std::equal(expected.begin(), expected.end(), entries.begin(),
                                 [](const PartitionSpec &want, const GptEntry &have) {
                                     return want.name == have.name && want.size == have.sizeSectors;
                                 });
        }
    }
    closeDrive(fd);
    return matches;
}

bool rebuildPartitionTable(const std::string &path, const std::vector<PartitionSpec> &expected,
                           BlockDeviceOpener opener, uint32_t settleMilliseconds)
{
    int fd = -1;
    if (!openDrive(path, fd, opener)) {
        std::fprintf(stderr, "Failed to open disk %s\n", path.c_str());
        return false;
    }
    std::vector<GptEntry> entries;
    std::vector<Guid> taken;
    // Partitions follow one another without gaps, so each start is the sum of the sizes before it
    // plus the first usable sector.
    uint64_t start = kGptFirstUsableLba;
    for (const PartitionSpec &spec : expected) {
        GptEntry entry;
        entry.typeGuid = kPartitionTypeGuid;
        entry.uniqueGuid = newGuidNotIn(taken);
        taken.push_back(entry.uniqueGuid);
        entry.firstLba = start;
        entry.sizeSectors = spec.size;
        entry.name = spec.name;
        entries.push_back(entry);
        start += spec.size;
    }
    std::printf("building partitions with partitions size %d\n", static_cast<int>(entries.size()));
    std::fflush(stdout);
    // An empty list, a size of 0 or a layout too large for the device is refused in here, before
    // anything is written.
    const bool written = writeGpt(fd, entries);
    if (!written) {
        std::fprintf(stderr, "Failed to write partiton table and create partitions\n");
    } else {
        std::printf("Created partitions successfully\n");
        std::fflush(stdout);
        // Waits with the drive still open, and only after a successful write.
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMilliseconds));
    }
    closeDrive(fd);
    return written;
}

} // namespace storage_prep

/*
 * Lays out and writes an empty FAT16 or FAT32 volume inside one partition, and separately writes a
 * classic MBR with cylinder-aligned partitions. formatFat finds the partition through the GPT or
 * the MBR, turns its size into a FatLayout, builds the boot, FSInfo, FAT and root sectors in
 * memory and writes them in ascending order. The layout is settled before the first write, so a
 * refused request leaves the device as it was. The sector builders and the write loops must work
 * from the same FatLayout, since readers find the FATs and the root from the numbers in the boot
 * sector.
 */
#include "storage_prep/fat.h"

#include "storage_prep/drive.h"
#include "storage_prep/gpt.h"
#include "storage_prep/little_endian.h"
#include "storage_prep/log.h"
#include "tarnix_core/util/progress_handler.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace storage_prep {

namespace {

using Sector = std::array<uint8_t, kSectorSize>;

// Record i starts at byte 446 + 16 * i, so the fourth one ends at byte 510, right before the
// signature.
constexpr size_t kMbrRecords = 446;
constexpr size_t kMbrRecordSize = 16;
// The code area must end before the signature at byte 510. It starts at byte 62 on FAT16 and 90 on
// FAT32, so it ends at 434 or 462.
constexpr size_t kBootCodeSize = 372;
constexpr size_t kLabelSize = 11;
constexpr uint32_t kFat16RootEntries = 512;
// 512 entries of 32 bytes make 16384 bytes, which is 32 sectors.
constexpr uint32_t kFat16RootSectors = kFat16RootEntries * 32 / kSectorSize;
constexpr uint32_t kFat32BackupBootSector = 6;
constexpr uint32_t kFat32FsInfoSector = 1;
constexpr uint32_t kFatCount = 2;
constexpr uint8_t kMediaFixedDisk = 0xF8;

const char kBootMessage[] = "This is not a bootable disk.  Please insert a bootable floppy and\r\npress any "
                            "key to try again ... \r\n";

// Real-mode code loaded at 0x7C00: print the message through the video BIOS,
// wait for a key, then ask the BIOS to boot from the next device.
std::array<uint8_t, kBootCodeSize> bootCode(size_t offsetInSector)
{
    // The jumps in the program are relative, so the message address is the one value that depends
    // on where the code sits in the sector.
    std::array<uint8_t, kBootCodeSize> code{};
    const uint8_t program[] = {
        0x0E,             // push cs
        0x1F,             // pop ds
        0xBE, 0x00, 0x00, // mov si, message
        0xAC,             // next: lodsb
        0x22, 0xC0,       // and al, al
        0x74, 0x0B,       // jz wait
        0x56,             // push si
        0xB4, 0x0E,       // mov ah, 0Eh (teletype output)
        0xBB, 0x07, 0x00, // mov bx, 0007h
        0xCD, 0x10,       // int 10h
        0x5E,             // pop si
        0xEB, 0xF0,       // jmp next
        0x32, 0xE4,       // wait: xor ah, ah
        0xCD, 0x16,       // int 16h (read key)
        0xCD, 0x19,       // int 19h (bootstrap)
        0xEB, 0xFE,       // jmp $
    };
    std::copy(std::begin(program), std::end(program), code.begin());
    // The message follows the 29 program bytes directly. On FAT16 the code starts at byte 62, so
    // the address is 0x7C00 + 62 + 29 = 0x7C5B; on FAT32, with 90, it is 0x7C77. It goes into the
    // operand of mov si, whose opcode is byte 2.
    const uint16_t messageAddress = static_cast<uint16_t>(0x7C00 + offsetInSector + sizeof program);
    putLe16(&code[3], messageAddress);
    // sizeof counts the terminating zero byte too; the print loop ends on it.
    std::memcpy(&code[sizeof program], kBootMessage, sizeof kBootMessage);
    return code;
}

// Filled by chooseLayout, adjusted by fitClusterCount and then only read. A change of
// sectorsPerCluster makes fatSectors stale, and on FAT32 rootSectors as well.
struct FatLayout
{
    uint32_t type = 0;              // 16 or 32
    uint32_t sectors = 0;           // S
    uint32_t sectorsPerCluster = 0; // C
    uint32_t reserved = 0;          // R
    uint32_t fatSectors = 0;        // F
    // FAT16 keeps its root directory in a fixed area of 32 sectors. On FAT32 the root is the first
    // data cluster, so this equals sectorsPerCluster.
    uint32_t rootSectors = 0;       // written after the FATs
};

uint32_t entryBytes(uint32_t type)
{
    return type == 16 ? 2 : 4;
}

// Counts the whole data clusters left for a trial FAT size, and gives 0 when the metadata alone
// fills the volume. The FAT32 root is not overhead, because it occupies a data cluster and is
// counted as one.
uint32_t clusterCount(const FatLayout &l, uint32_t fatSectors)
{
    const uint64_t overhead =
        uint64_t(l.reserved) + uint64_t(kFatCount) * fatSectors + (l.type == 16 ? kFat16RootSectors : 0);
    return overhead >= l.sectors ? 0 : static_cast<uint32_t>((l.sectors - overhead) / l.sectorsPerCluster);
}

// Starts from the usual estimate and grows until the FAT holds an entry for
// every cluster (the two reserved entries included); a FAT one entry short
// makes the volume unmountable.
bool computeFatSectors(FatLayout &l)
{
    const uint64_t e = entryBytes(l.type);
    const uint64_t numerator = e * (uint64_t(l.sectors) > l.reserved + 32 ? l.sectors - l.reserved - 32 : 0);
    // Works out to the sectors that one FAT sector can describe plus one sector for each of the
    // two FATs: 256 * C + 2 for FAT16 and 128 * C + 2 for FAT32, both scaled by 2 * e.
    const uint64_t denominator = 2 * (256 * uint64_t(l.sectorsPerCluster) + e);
    // Rounds up. For FAT16 with S = 65536 and C = 1 this is 131006 / 516, so 254 sectors; 64995
    // clusters remain, and their 64997 entries take 129994 of the 130048 bytes.
    uint64_t f = std::max<uint64_t>(1, (numerator + denominator - 1) / denominator);
    // The loop ends because a larger FAT holds more entries while it leaves fewer clusters to
    // describe.
    while ((uint64_t(clusterCount(l, static_cast<uint32_t>(f))) + 2) * e > f * kSectorSize) {
        ++f;
    }
    l.fatSectors = static_cast<uint32_t>(f);
    return clusterCount(l, l.fatSectors) >= 1;
}

// Readers tell FAT12, FAT16 and FAT32 apart by the cluster count alone, so a
// count outside its type's range makes a volume that checkers refuse or read
// as another type.
constexpr uint32_t kFat16MinClusters = 4085;
constexpr uint32_t kFat16MaxClusters = 65524;
constexpr uint32_t kFat32MinClusters = 65525;
constexpr uint32_t kFat32MaxClusters = 0x0FFFFFF5;
constexpr uint32_t kMaxSectorsPerCluster = 128;

// An automatic cluster size moves towards the type's range of cluster counts;
// a size the caller gave, or one that cannot move further, is refused.
bool fitClusterCount(FatLayout &l, bool clusterSizeAutomatic)
{
    const uint32_t low = l.type == 16 ? kFat16MinClusters : kFat32MinClusters;
    const uint32_t high = l.type == 16 ? kFat16MaxClusters : kFat32MaxClusters;
    for (;;) {
        const uint32_t count = clusterCount(l, l.fatSectors);
        if (count >= low && count <= high) {
            return true;
        }
        // Too few clusters call for smaller ones, too many for larger ones.
        const bool smaller = count < low;
        if (!clusterSizeAutomatic || (smaller ? l.sectorsPerCluster == 1
                                              : l.sectorsPerCluster == kMaxSectorsPerCluster)) {
            reportError("FAT%u on %u sectors with %u sectors per cluster gives %u clusters, outside the "
                        "%u to %u that FAT%u allows\n",
                        l.type, l.sectors, l.sectorsPerCluster, count, low, high, l.type);
            return false;
        }
        // A FAT32 volume of 524296 sectors starts with 8 sectors per cluster and gets 65405
        // clusters, just below the minimum. Halving to 4 gives 130556, which fits.
        l.sectorsPerCluster = smaller ? l.sectorsPerCluster / 2 : l.sectorsPerCluster * 2;
        // The root stays exactly one cluster long, as the FAT marks it.
        if (l.type == 32) {
            l.rootSectors = l.sectorsPerCluster;
        }
        if (!computeFatSectors(l)) {
            reportError("Partition of %u sectors is too small for FAT%u\n", l.sectors, l.type);
            return false;
        }
    }
}

// Finds the partition's extent and checks it against the device. `mbr` is filled only when isMbr
// comes back true; formatFat then patches that same sector and writes it back.
bool locatePartition(int fd, uint32_t index, uint64_t &start, uint64_t &size, bool &isMbr, Sector &mbr)
{
    isMbr = !isValidGpt(fd);
    if (!isMbr) {
        // readGptEntries stops at the first unused entry, so the index counts the entries in use
        // before it.
        const std::vector<GptEntry> entries = readGptEntries(fd);
        if (index >= entries.size()) {
            reportError("Partition %u not found in the partition table\n", index);
            return false;
        }
        start = entries[index].firstLba & 0xFFFFFFFFu;
        size = entries[index].sizeSectors;
    } else {
        if (!readSector(fd, 0, mbr.data())) {
            return false;
        }
        if (index >= 4 || mbr[510] != 0x55 || mbr[511] != 0xAA) {
            reportError("Partition %u not found in the partition table\n", index);
            return false;
        }
        const uint8_t *record = &mbr[kMbrRecords + index * kMbrRecordSize];
        start = getLe32(record + 8);
        size = getLe32(record + 12);
    }
    const uint64_t total = driveSectorCount(fd);
    // The FAT total sector field has 32 bits, hence the upper limit on the size. Testing start
    // first keeps total - start from wrapping, and comparing with the difference avoids the sum
    // start + size.
    if (size == 0 || size > 0xFFFFFFFFu || start >= total || size > total - start) {
        reportError("Partition %u does not lie on the device\n", index);
        return false;
    }
    return true;
}

// Picks type and cluster size from the partition size where the caller left them at 0, then
// derives the rest. The limits on s / c here are rough, as they ignore the metadata;
// fitClusterCount applies the exact ones.
bool chooseLayout(uint64_t partitionSectors, uint32_t fatType, uint32_t clusterBytes, FatLayout &l)
{
    const uint32_t s = static_cast<uint32_t>(partitionSectors);
    uint32_t c = clusterBytes / kSectorSize;
    // A power of two shares no bit with its predecessor: 8 & 7 is 0, while 6 & 5 is 4. Zero is let
    // through because it asks for an automatic size.
    if (clusterBytes % kSectorSize != 0 || (clusterBytes != 0 && (c & (c - 1)) != 0) || c > 128) {
        reportError("Cluster size %u is not a power of two between 512 and 65536 bytes\n", clusterBytes);
        return false;
    }
    if (clusterBytes == 0) {
        if (fatType == 0) {
            // 524296 is 8 * 65537, so an automatic FAT16 volume needs at most 8 sectors per
            // cluster, which is 4 KiB.
            fatType = s < 524296 ? 16 : 32;
        }
        if (fatType == 16) {
            c = 1;
            // Takes the smallest power of two that brings the quotient below 65537: 300000 sectors
            // give 75000 at 4 and 37500 at 8, so 8 is taken.
            while (s / c >= 65537) {
                c *= 2;
            }
        } else if (fatType == 32) {
            // This also guarantees that the halving loop below stops at 1 at the latest; with
            // fewer sectors c would reach 0 and be used as a divisor.
            if (s <= 0xFFFF) {
                reportError("FAT32 needs more than 65535 sectors, the partition has %u\n", s);
                return false;
            }
            c = 8;
            while (s / c >= 0x10000001) {
                c *= 2;
            }
            // 200000 sectors give 25000 at 8, 50000 at 4 and 100000 at 2, so c ends as 2.
            while (s / c <= 0xFFFF) {
                c /= 2;
            }
        }
    } else if (fatType == 0) {
        // With 4096-byte clusters c is 8, so 1000000 sectors give 125000 and the volume becomes
        // FAT32.
        fatType = s / c < 65537 ? 16 : 32;
    }
    // Must stay ahead of the divisions below: an unknown type with an automatic cluster size
    // arrives here with c still 0.
    if (fatType != 16 && fatType != 32) {
        reportError("Unable to find suitable dist format: %d\n", static_cast<int>(fatType));
        return false;
    }
    if (fatType == 32 && s / c > 0x10000000) {
        reportError(
            "Unable to find suitable sectors per cluster for FAT32, sectors: %d, sectorsPerCluster %d\n",
            static_cast<int>(s), static_cast<int>(c));
        return false;
    }
    if (fatType == 16 && s / c > 0x10000) {
        reportError(
            "Unable to find suitable sectors per cluster for FAT16, sectors: %d, sectorsPerCluster %d\n",
            static_cast<int>(s), static_cast<int>(c));
        return false;
    }
    l.type = fatType;
    l.sectors = s;
    l.sectorsPerCluster = c;
    // FAT16 reserves just the boot sector. FAT32 needs room for the FSInfo sector and the backup
    // copies in sectors 6 and 7 as well.
    l.reserved = fatType == 16 ? 1 : 32;
    l.rootSectors = fatType == 16 ? kFat16RootSectors : c;
    if (!computeFatSectors(l)) {
        reportError("Partition of %u sectors is too small for FAT%u\n", s, fatType);
        return false;
    }
    return fitClusterCount(l, clusterBytes == 0);
}

// The label's first 11 bytes, padded with spaces as FAT names are: checkers
// refuse a label padded with zero bytes and remove it.
std::array<uint8_t, kLabelSize> labelField(const char *label)
{
    std::array<uint8_t, kLabelSize> field;
    field.fill(' ');
    const size_t n = std::min(std::strlen(label), kLabelSize);
    std::memcpy(field.data(), label, n);
    return field;
}

// Null, empty and all-blank labels count as no label, both in the boot sector and in the root
// directory, so the two places agree.
bool labelWanted(const char *label)
{
    return label && label[0] != '\0' && std::strcmp(label, "           ") != 0;
}

Sector bootSector(const FatLayout &l, const DiskInfo &disk, const char *label)
{
    Sector b{};
    const bool fat32 = l.type == 32;
    b[0] = 0xEB;
    // The jump counts from byte 2, so 0x3C leads to byte 62 and 0x58 to byte 90. Both must match
    // codeOffset below.
    b[1] = fat32 ? 0x58 : 0x3C;
    b[2] = 0x90;
    std::memcpy(&b[3], "MSWIN4.1", 8);
    putLe16(&b[11], kSectorSize);
    b[13] = static_cast<uint8_t>(l.sectorsPerCluster);
    putLe16(&b[14], static_cast<uint16_t>(l.reserved));
    b[16] = kFatCount;
    // On FAT32 the root entry count and the 16-bit FAT size are 0, which sends readers to the
    // 32-bit fields further on.
    putLe16(&b[17], fat32 ? 0 : kFat16RootEntries);
    // The sector count goes into the 16-bit field if it fits and otherwise into the 32-bit field
    // at byte 32; the unused one is 0.
    putLe16(&b[19], l.sectors <= 0xFFFF ? static_cast<uint16_t>(l.sectors) : 0);
    b[21] = kMediaFixedDisk;
    putLe16(&b[22], fat32 ? 0 : static_cast<uint16_t>(l.fatSectors));
    putLe16(&b[24], static_cast<uint16_t>(disk.sectorsPerTrack));
    putLe16(&b[26], static_cast<uint16_t>(disk.heads));
    putLe32(&b[28], 0);
    putLe32(&b[32], l.sectors >= 0x10000 ? l.sectors : 0);
    // The block from drive number to type name has the same form for both types but starts at byte
    // 36 on FAT16 and at byte 64 on FAT32, behind the extra fields.
    size_t ext = 36;
    if (fat32) {
        putLe32(&b[36], l.fatSectors);
        putLe16(&b[40], 0);
        putLe16(&b[42], 0);
        // The root directory starts at cluster 2, the first data cluster; firstFatSector marks it
        // as used.
        putLe32(&b[44], 2);
        putLe16(&b[48], kFat32FsInfoSector);
        putLe16(&b[50], kFat32BackupBootSector);
        ext = 64;
    }
    b[ext] = 0;
    b[ext + 1] = 0;
    // 0x29 tells readers that the serial number, label and type name that follow are present.
    b[ext + 2] = 0x29;
    putLe32(&b[ext + 3], 0);
    // Without a label the boot sector says so in the standard way; blanks or
    // zero bytes there make checkers refuse the volume.
    const auto labelBytes = labelField(labelWanted(label) ? label : "NO NAME");
    std::copy(labelBytes.begin(), labelBytes.end(), &b[ext + 7]);
    std::memcpy(&b[ext + 18], fat32 ? "FAT32   " : "FAT16   ", 8);
    const size_t codeOffset = ext + 26;
    const auto code = bootCode(codeOffset);
    std::copy(code.begin(), code.end(), &b[codeOffset]);
    b[510] = 0x55;
    b[511] = 0xAA;
    return b;
}

// Used on FAT32 only; formatFat builds it for FAT16 too but does not write it there.
Sector fsInfoSector(const FatLayout &l)
{
    Sector s{};
    putLe32(&s[0], 0x41615252);
    putLe32(&s[484], 0x61417272);
    // Free clusters are all data clusters but the one the root holds: 130556 clusters give 130555
    // free.
    putLe32(&s[488], (l.sectors - l.reserved - kFatCount * l.fatSectors) / l.sectorsPerCluster - 1);
    // The search for a free cluster starts at 3, since 2 is the root.
    putLe32(&s[492], 3);
    // Stored little-endian, this puts 0x55 and 0xAA into bytes 510 and 511.
    putLe32(&s[508], 0xAA550000);
    return s;
}

// Entries 0 and 1 stand for no cluster: the first repeats the media byte 0xF8 in its low bits, the
// second is an end-of-chain mark. That is why cluster numbers start at 2.
Sector firstFatSector(const FatLayout &l)
{
    Sector s{};
    if (l.type == 16) {
        putLe16(&s[0], 0xFFF8);
        putLe16(&s[2], 0xFFFF);
    } else {
        putLe32(&s[0], 0x0FFFFFF8);
        putLe32(&s[4], 0x0FFFFFFF);
        putLe32(&s[8], 0x0FFFFFFF); // the root directory's single cluster
    }
    return s;
}

// A directory ends at an entry whose first byte is 0, so a zeroed sector is an empty directory.
Sector rootDirectorySector(const char *label)
{
    Sector s{};
    if (labelWanted(label)) {
        const auto labelBytes = labelField(label);
        std::copy(labelBytes.begin(), labelBytes.end(), s.begin());
        // Attribute 0x08 marks the entry as the volume label instead of a file.
        s[11] = 0x08;
    }
    return s;
}

// Cylinder, head and sector of an LBA, as an MBR record stores them.
void putChs(uint8_t *p, uint64_t lba, const DiskInfo &disk)
{
    // Needs non-zero heads and sectors per track, which writeMbr checks first. With 255 heads and
    // 63 sectors, LBA 2048 is cylinder 0, head 32, sector 33, as sectors count from 1.
    const uint64_t cylinder = lba / (uint64_t(disk.heads) * disk.sectorsPerTrack);
    const uint64_t head = (lba / disk.sectorsPerTrack) % disk.heads;
    const uint64_t sector = lba % disk.sectorsPerTrack + 1;
    p[0] = static_cast<uint8_t>(head);
    // Bits 8 and 9 of the cylinder share this byte with the sector: cylinder 300 (0x12C) puts 0x40
    // here and 0x2C into the next byte.
    p[1] = static_cast<uint8_t>((sector & 0x3F) | ((cylinder >> 2) & 0xC0));
    p[2] = static_cast<uint8_t>(cylinder & 0xFF);
}

} // namespace

bool formatFat(int fd, uint32_t partitionIndex, uint32_t fatType, uint32_t clusterBytes, const char *label,
               ProgressHandler *progress)
{
    const DiskInfo *disk = driveInfo(fd);
    if (!disk) {
        reportError("Drive %d is not open\n", fd);
        return false;
    }
    uint64_t start = 0;
    uint64_t size = 0;
    bool isMbr = false;
    Sector mbr{};
    if (!locatePartition(fd, partitionIndex, start, size, isMbr, mbr)) {
        return false;
    }
    FatLayout l;
    if (!chooseLayout(size, fatType, clusterBytes, l)) {
        return false;
    }
    if (isMbr) {
        // Sets the record's type byte to match the file system, 0x06 for FAT16 and 0x0B for FAT32;
        // writeMbr leaves it 0. A GPT is left unchanged.
        mbr[kMbrRecords + partitionIndex * kMbrRecordSize + 4] = l.type == 16 ? 0x06 : 0x0B;
        if (!writeSector(fd, 0, mbr.data())) {
            return false;
        }
    }

    const Sector boot = bootSector(l, *disk, label);
    const Sector fsInfo = fsInfoSector(l);
    const Sector fatHead = firstFatSector(l);
    const Sector root = rootDirectorySector(label);
    const Sector zero{};

    uint64_t step = 2;
    // Takes sector numbers relative to the partition. Progress advances for a failed write too,
    // and the callers stop at the first failure without ending the stage.
    auto put = [&](uint64_t relativeLba, const Sector &sector) {
        const bool written = writeSector(fd, start + relativeLba, sector.data());
        if (progress) {
            progress->setProgress(step);
        }
        ++step;
        return written;
    };

    for (uint32_t i = 0; i < l.reserved; ++i) {
        const bool fat32 = l.type == 32;
        const Sector *sector = &zero;
        if (i == 0 || (fat32 && i == kFat32BackupBootSector)) {
            // On FAT32, sectors 0 and 1 are repeated at 6 and 7, so the backup boot sector has its
            // FSInfo sector behind it.
            sector = &boot;
        } else if (fat32 && (i == kFat32FsInfoSector || i == kFat32BackupBootSector + kFat32FsInfoSector)) {
            sector = &fsInfo;
        }
        if (!put(i, *sector)) {
            return false;
        }
    }
    for (uint32_t j = 0; j < kFatCount; ++j) {
        const uint64_t fatStart = uint64_t(l.reserved) + uint64_t(j) * l.fatSectors;
        for (uint32_t k = 0; k < l.fatSectors; ++k) {
            // Both copies are written in full: an old non-zero entry would make its cluster look
            // used.
            if (!put(fatStart + k, k == 0 ? fatHead : zero)) {
                return false;
            }
        }
    }
    // Right for both types: the fixed FAT16 root area and the FAT32 cluster 2 each start directly
    // behind the last FAT. Data clusters beyond the root keep their old content.
    const uint64_t rootStart = uint64_t(l.reserved) + uint64_t(kFatCount) * l.fatSectors;
    for (uint32_t i = 0; i < l.rootSectors; ++i) {
        if (!put(rootStart + i, i == 0 ? root : zero)) {
            return false;
        }
    }
    if (progress) {
        progress->endStage();
    }
    return true;
}

bool writeMbr(int fd, const std::vector<int32_t> &sizes)
{
    const DiskInfo *disk = driveInfo(fd);
    if (!disk || disk->heads == 0 || disk->sectorsPerTrack == 0) {
        reportError("Drive %d has no usable geometry\n", fd);
        return false;
    }
    Sector mbr{};
    // This reseeds the process-wide generator, which newGuid draws from as well.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const uint32_t high = static_cast<uint32_t>(std::rand());
    const uint32_t low = static_cast<uint32_t>(std::rand());
    putLe32(&mbr[440], high << 16 | low);
    mbr[510] = 0x55;
    mbr[511] = 0xAA;

    const uint64_t total = disk->totalSectors;
    const uint64_t cylinder = uint64_t(disk->heads) * disk->sectorsPerTrack;
    // Partition ends are held to whole cylinders and to what the 32-bit record fields can express.
    const uint64_t lastCylinderEnd = std::min<uint64_t>(total / cylinder * cylinder, 0xFFFFFFFFu);
    const uint64_t firstStart = std::max<uint64_t>(disk->sectorsPerTrack, 256);
    uint64_t start = firstStart;
    // The records are complete in memory before anything is written, so a partition that does not
    // fit leaves the old table in place.
    for (size_t i = 0; i < sizes.size() && i < 4 && sizes[i] != 0; ++i) {
        const int64_t p = sizes[i];
        // Percentages refer to the whole space behind firstStart, not to what earlier partitions
        // left. A negative value counts KiB, which are two sectors each.
        const uint64_t length =
            p > 0 ? (total > firstStart ? (total - firstStart) * uint64_t(p) / 100 : 0) : uint64_t(-p) * 2;
        uint64_t end = start + length;
        const uint64_t previous = end / cylinder * cylinder;
        // Rounds up from a third of a cylinder on, else down. With 16065 sectors per cylinder, an
        // end of 500128 lies 2113 past 498015, and 2113 * 3 is below 16065, so the partition ends
        // at 498015.
        end = (end - previous) * 3 >= cylinder ? previous + cylinder : previous;
        end = std::min(end, lastCylinderEnd);
        if (end <= start) {
            reportError("Partition %zu does not fit the device\n", i + 1);
            return false;
        }
        uint8_t *record = &mbr[kMbrRecords + i * kMbrRecordSize];
        putChs(record + 1, start, *disk);
        // The record stores the last sector itself, while `end` is one past it.
        putChs(record + 5, end - 1, *disk);
        putLe32(record + 8, static_cast<uint32_t>(start));
        putLe32(record + 12, static_cast<uint32_t>(end - start));
        start = end;
    }
    if (!writeSector(fd, 0, mbr.data())) {
        return false;
    }
    const Sector zero{};
    // Clears the rest of the first track, which the first partition cannot reach because it starts
    // at sectorsPerTrack or later. Leftovers such as a GPT header in sector 1 go with it.
    for (uint32_t lba = 1; lba < disk->sectorsPerTrack; ++lba) {
        if (!writeSector(fd, lba, zero.data())) {
            return false;
        }
    }
    return rereadPartitionTable(fd);
}

} // namespace storage_prep

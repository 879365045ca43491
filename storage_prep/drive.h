#pragma once

#include "storage_prep/platform/block_device.h"

#include <cstdint>
#include <string>

namespace storage_prep {

constexpr uint32_t kSectorSize = 512;

struct DiskInfo
{
    uint64_t totalSectors = 0;
    uint32_t heads = 0;
    uint32_t sectorsPerTrack = 0;
};

// Opens the device read-write and learns its size and geometry; the drive is
// then known by `fd` until closeDrive.
bool openDrive(const std::string &path, int &fd, BlockDeviceOpener opener = openLinuxBlockDevice);
void closeDrive(int fd);

// 0 for a descriptor that is not an open drive.
uint64_t driveSectorCount(int fd);
// Null for a descriptor that is not an open drive.
const DiskInfo *driveInfo(int fd);

bool readSector(int fd, uint64_t lba, uint8_t *buffer);
bool writeSector(int fd, uint64_t lba, const uint8_t *buffer);
bool rereadPartitionTable(int fd);

} // namespace storage_prep

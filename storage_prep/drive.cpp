/*
 * Keeps open block devices in one table keyed by file descriptor and moves single sectors to and
 * from them. openDrive() adds an entry and closeDrive() removes it; the other calls look the
 * descriptor up first and fail, or return zero or null, when it is not there. The table has no
 * lock, so callers must not use it from several threads at once.
 */
#include "storage_prep/drive.h"

#include "storage_prep/log.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

namespace storage_prep {

namespace {

struct OpenDrive
{
    std::unique_ptr<BlockDevice> device;
    DiskInfo info;
};

std::map<int, OpenDrive> &drives()
{
    static std::map<int, OpenDrive> open;
    return open;
}

BlockDevice *deviceOf(int fd)
{
    const auto it = drives().find(fd);
    return it == drives().end() ? nullptr : it->second.device.get();
}

// An LBA whose byte offset does not fit a file offset would wrap around to
// another sector.
bool seekToSector(BlockDevice &device, uint64_t lba)
{
    // With 512-byte sectors the last LBA let through is 2^54 - 1, at offset 2^63 - 512; the next
    // one would no longer fit.
    if (lba > uint64_t(std::numeric_limits<int64_t>::max()) / kSectorSize) {
        reportError("lseek error %s\n", std::strerror(EINVAL));
        return false;
    }
    if (!device.seek(lba * kSectorSize)) {
        reportError("lseek error %s\n", device.lastError().c_str());
        return false;
    }
    return true;
}

} // namespace

bool openDrive(const std::string &path, int &fd, BlockDeviceOpener opener)
{
    std::string error;
    std::unique_ptr<BlockDevice> device = opener(path, error);
    if (!device) {
        reportError("openDrive error %s\n", error.c_str());
        return false;
    }
    DiskInfo info;
    uint64_t bytes = 0;
    if (!device->sizeInBytes(bytes) || !device->geometry(info.heads, info.sectorsPerTrack)) {
        device->close();
        return false;
    }
    // The division drops a partial sector at the end: 1000 bytes count as one sector of 512.
    info.totalSectors = bytes / kSectorSize;
    fd = device->descriptor();
    // The table takes over the device here; fd is set only on this successful path and is the key
    // for all later calls.
    drives()[fd] = OpenDrive{std::move(device), info};
    return true;
}

void closeDrive(int fd)
{
    auto it = drives().find(fd);
    if (it == drives().end()) {
        return;
    }
    // Erasing the entry would destroy the device with it, so the device is moved out first and
    // closed once the table no longer lists it.
    std::unique_ptr<BlockDevice> device = std::move(it->second.device);
    drives().erase(it);
    device->close();
}

uint64_t driveSectorCount(int fd)
{
    const DiskInfo *info = driveInfo(fd);
    return info ? info->totalSectors : 0;
}

// The pointer leads into the table: a std::map entry stays put while others come and go, so it
// holds until closeDrive() is called for this descriptor.
const DiskInfo *driveInfo(int fd)
{
    const auto it = drives().find(fd);
    return it == drives().end() ? nullptr : &it->second.info;
}

bool readSector(int fd, uint64_t lba, uint8_t *buffer)
{
    BlockDevice *device = deviceOf(fd);
    if (!device) {
        reportError("lseek error %s\n", "Bad file descriptor");
        return false;
    }
    if (!seekToSector(*device, lba)) {
        return false;
    }
    if (!device->read(buffer, kSectorSize)) {
        reportError("fread error %s\n", device->lastError().c_str());
        return false;
    }
    return true;
}

bool writeSector(int fd, uint64_t lba, const uint8_t *buffer)
{
    BlockDevice *device = deviceOf(fd);
    if (!device) {
        reportError("lseek error %s\n", "Bad file descriptor");
        return false;
    }
    if (!seekToSector(*device, lba)) {
        return false;
    }
    if (!device->write(buffer, kSectorSize)) {
        reportError("fwrite error %s\n", device->lastError().c_str());
        return false;
    }
    return true;
}

bool rereadPartitionTable(int fd)
{
    BlockDevice *device = deviceOf(fd);
    // An unknown descriptor gives false without a message, unlike in readSector() and
    // writeSector().
    return device && device->rereadPartitionTable();
}

} // namespace storage_prep

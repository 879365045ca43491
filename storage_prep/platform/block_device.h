#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace storage_prep {

// Raw access to a disk. Failing operations leave the system's error text in
// lastError().
class BlockDevice
{
public:
    virtual ~BlockDevice() = default;

    // A number that identifies the open device within the process.
    virtual int descriptor() const = 0;

    virtual bool seek(uint64_t offset) = 0;
    // Transfer exactly `length` bytes at the current position.
    virtual bool read(void *buffer, size_t length) = 0;
    virtual bool write(const void *buffer, size_t length) = 0;

    virtual bool sizeInBytes(uint64_t &bytes) = 0;
    virtual bool geometry(uint32_t &heads, uint32_t &sectorsPerTrack) = 0;
    virtual bool rereadPartitionTable() = 0;

    // Flushes the device, closes it and flushes the system's caches.
    virtual void close() = 0;

    virtual std::string lastError() const = 0;
};

// Opens read-write; on failure returns null and sets `error` to the system's
// error text.
using BlockDeviceOpener = std::unique_ptr<BlockDevice> (*)(const std::string &path, std::string &error);

// A Linux block device: size, geometry and re-reading through the kernel.
std::unique_ptr<BlockDevice> openLinuxBlockDevice(const std::string &path, std::string &error);

// A disk image in a regular file: size from the file, a fixed geometry of
// kImageHeads x kImageSectorsPerTrack, and nothing for the kernel to re-read.
constexpr uint32_t kImageHeads = 4;
constexpr uint32_t kImageSectorsPerTrack = 16;
std::unique_ptr<BlockDevice> openImageBlockDevice(const std::string &path, std::string &error);

} // namespace storage_prep

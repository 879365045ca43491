#include "storage_prep/platform/posix_block_device.h"

#include <sys/stat.h>

namespace storage_prep {

namespace {

class ImageBlockDevice : public PosixBlockDevice
{
public:
    using PosixBlockDevice::PosixBlockDevice;

    bool sizeInBytes(uint64_t &bytes) override
    {
        struct stat info
        {
        };
        if (::fstat(m_fd, &info) < 0) {
            return fail();
        }
        bytes = static_cast<uint64_t>(info.st_size);
        return true;
    }

    bool geometry(uint32_t &heads, uint32_t &sectorsPerTrack) override
    {
        heads = kImageHeads;
        sectorsPerTrack = kImageSectorsPerTrack;
        return true;
    }

    // An image has no kernel partition table to refresh.
    bool rereadPartitionTable() override { return true; }
};

} // namespace

std::unique_ptr<BlockDevice> openImageBlockDevice(const std::string &path, std::string &error)
{
    const int fd = PosixBlockDevice::openReadWrite(path, error);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<ImageBlockDevice>(fd);
}

} // namespace storage_prep

#include "storage_prep/platform/posix_block_device.h"

#include <cerrno>
#include <cstring>
#include <linux/fs.h>
#include <linux/hdreg.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace storage_prep {

namespace {

class LinuxBlockDevice : public PosixBlockDevice
{
public:
    using PosixBlockDevice::PosixBlockDevice;

    bool sizeInBytes(uint64_t &bytes) override
    {
        if (::ioctl(m_fd, BLKGETSIZE64, &bytes) < 0) {
            return fail();
        }
        return true;
    }

    bool geometry(uint32_t &heads, uint32_t &sectorsPerTrack) override
    {
        hd_geometry geo{};
        if (::ioctl(m_fd, HDIO_GETGEO, &geo) < 0) {
            return fail();
        }
        heads = geo.heads;
        sectorsPerTrack = geo.sectors;
        return true;
    }

    bool rereadPartitionTable() override
    {
        if (::ioctl(m_fd, BLKRRPART) < 0) {
            return fail();
        }
        return true;
    }

    // The partitions' device nodes must see what was written.
    void close() override
    {
        PosixBlockDevice::close();
        ::sync();
    }
};

} // namespace

std::unique_ptr<BlockDevice> openLinuxBlockDevice(const std::string &path, std::string &error)
{
    const int fd = PosixBlockDevice::openReadWrite(path, error);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<LinuxBlockDevice>(fd);
}

} // namespace storage_prep

#pragma once

#include "storage_prep/platform/block_device.h"

namespace storage_prep {

// What a Linux device and an image file share: a read-write descriptor.
class PosixBlockDevice : public BlockDevice
{
public:
    explicit PosixBlockDevice(int fd);
    ~PosixBlockDevice() override;

    int descriptor() const override { return m_fd; }
    bool seek(uint64_t offset) override;
    bool read(void *buffer, size_t length) override;
    bool write(const void *buffer, size_t length) override;
    void close() override;
    std::string lastError() const override { return m_lastError; }

    static int openReadWrite(const std::string &path, std::string &error);

protected:
    bool fail();

    int m_fd;
    std::string m_lastError;
};

} // namespace storage_prep

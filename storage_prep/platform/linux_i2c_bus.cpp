#include "storage_prep/platform/i2c_bus.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace storage_prep {

namespace {

class LinuxI2cBus : public I2cBus
{
public:
    explicit LinuxI2cBus(int fd) : m_fd(fd) {}
    ~LinuxI2cBus() override { ::close(m_fd); }

    bool selectAddress(uint16_t address) override
    {
        if (::ioctl(m_fd, I2C_SLAVE, static_cast<unsigned long>(address)) < 0) {
            return fail();
        }
        return true;
    }

    bool write(const uint8_t *data, size_t length) override
    {
        const ssize_t n = ::write(m_fd, data, length);
        if (n < 0) {
            return fail();
        }
        if (static_cast<size_t>(n) != length) {
            m_lastError = std::strerror(EIO);
            return false;
        }
        return true;
    }

    bool transferRead(uint16_t address, uint8_t *data, size_t length) override
    {
        return transfer(address, I2C_M_RD, data, length);
    }

    bool transferWrite(uint16_t address, const uint8_t *data, size_t length) override
    {
        return transfer(address, 0, const_cast<uint8_t *>(data), length);
    }

    void waitMicroseconds(uint32_t microseconds) override { ::usleep(microseconds); }

    std::string lastError() const override { return m_lastError; }

private:
    bool transfer(uint16_t address, uint16_t flags, uint8_t *data, size_t length)
    {
        i2c_msg message{};
        message.addr = address;
        message.flags = flags;
        message.len = static_cast<uint16_t>(length);
        message.buf = data;
        i2c_rdwr_ioctl_data request{};
        request.msgs = &message;
        request.nmsgs = 1;
        if (::ioctl(m_fd, I2C_RDWR, &request) < 0) {
            return fail();
        }
        return true;
    }

    bool fail()
    {
        m_lastError = std::strerror(errno);
        return false;
    }

    int m_fd;
    std::string m_lastError;
};

} // namespace

std::unique_ptr<I2cBus> openLinuxI2cBus(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<LinuxI2cBus>(fd);
}

} // namespace storage_prep

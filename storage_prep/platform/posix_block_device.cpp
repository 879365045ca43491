/*
 * Moves bytes between memory and a descriptor that the object owns until it is closed. Reads and
 * writes share one loop, which ends when the whole length is done or a call fails, and a failed
 * transfer leaves its text in m_lastError. Callers seek first, because a transfer starts at the
 * descriptor's current position and advances it.
 */
#include "storage_prep/platform/posix_block_device.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace storage_prep {

namespace {

// A transfer that the kernel cuts short (end of the device) still fails, with
// a text that says so instead of a stale errno.
bool transferWhole(int fd, void *buffer, size_t length, bool writing, std::string &error)
{
    auto *bytes = static_cast<uint8_t *>(buffer);
    size_t done = 0;
    while (done < length) {
        const ssize_t n =
            writing ? ::write(fd, bytes + done, length - done) : ::read(fd, bytes + done, length - done);
        if (n < 0) {
            // A signal came before any byte moved, so the same remainder is asked for again.
            if (errno == EINTR) {
                continue;
            }
            error = std::strerror(errno);
            return false;
        }
        if (n == 0) {
            error = writing ? std::strerror(ENOSPC) : "Unexpected end of device";
            return false;
        }
        // A short count is no error: 200 of 512 bytes moved leaves 312 to ask for at bytes + 200.
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

PosixBlockDevice::PosixBlockDevice(int fd) : m_fd(fd) {}

PosixBlockDevice::~PosixBlockDevice()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

int PosixBlockDevice::openReadWrite(const std::string &path, std::string &error)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
    }
    return fd;
}

bool PosixBlockDevice::fail()
{
    // Must run straight after the failing call, since a later one may overwrite errno.
    m_lastError = std::strerror(errno);
    return false;
}

bool PosixBlockDevice::seek(uint64_t offset)
{
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        return fail();
    }
    return true;
}

bool PosixBlockDevice::read(void *buffer, size_t length)
{
    return transferWhole(m_fd, buffer, length, false, m_lastError);
}

bool PosixBlockDevice::write(const void *buffer, size_t length)
{
    return transferWhole(m_fd, const_cast<void *>(buffer), length, true, m_lastError);
}

void PosixBlockDevice::close()
{
    if (m_fd < 0) {
        return;
    }
    ::fsync(m_fd);
    ::close(m_fd);
    // Keeps the destructor from closing the same number again, which may by then belong to another
    // file.
    m_fd = -1;
}

} // namespace storage_prep

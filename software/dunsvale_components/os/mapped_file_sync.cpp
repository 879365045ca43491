/*
 * Wraps two disk calls and repeats each when a signal interrupts it.
 */
#include "os/mapped_file_sync.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace Os {

bool syncFileData(int fd)
{
    int rc;
    do {
        rc = ::fdatasync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool reserveFileSpace(int fd, long long size)
{
    if (size <= 0)
        return true;
    int rc;
    do {
        rc = ::posix_fallocate(fd, 0, off_t(size));
    } while (rc == EINTR);
    // posix_fallocate returns its error number instead of setting errno.
    errno = rc;
    return rc == 0;
}

} // namespace Os

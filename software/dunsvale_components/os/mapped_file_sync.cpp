#include "os/mapped_file_sync.h"

#include <cerrno>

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

} // namespace Os

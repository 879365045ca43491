#pragma once

// Folders are synced by syncFolder of os/durable_file.h.

namespace Os {

// Data of an open file, written through a shared mapping or otherwise,
// forced to the disk; false with errno set when that failed.
bool syncFileData(int fd);

} // namespace Os

#pragma once

// Folders are synced by syncFolder of os/durable_file.h.

namespace Os {

// Data of an open file, written through a shared mapping or otherwise,
// forced to the disk; false with errno set when that failed.
bool syncFileData(int fd);

// Gives the first size bytes of an open file their blocks on disk, so that
// writes through a shared mapping cannot meet a full disk (which raises
// SIGBUS); false with errno set when the room is not there.
bool reserveFileSpace(int fd, long long size);

} // namespace Os

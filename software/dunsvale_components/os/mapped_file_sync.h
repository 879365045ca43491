#pragma once

class QString;

namespace Os {

// Data of an open file, written through a shared mapping or otherwise,
// forced to the disk; false with errno set when that failed.
bool syncFileData(int fd);
// The folder's entries (a rename into it) forced to the disk.
bool syncFolder(const QString &path);

} // namespace Os

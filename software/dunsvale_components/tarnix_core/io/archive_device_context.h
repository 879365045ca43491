#pragma once

#include <archive.h>

#include <QString>

#include <cstdint>

class ProgressHandler;
class QIODevice;

namespace Tarnix {

class DeflateThread;

// The client data of the archive library's callbacks over a Qt device.
struct ArchiveDeviceContext
{
    QIODevice *device = nullptr;
    // The device position when the archive was opened: the archive's offset 0.
    int64_t startPosition = 0;
    char readBuffer[65536];
    int64_t totalBytes = 0;
    int64_t blockSize = 4096;
    int64_t storedBytes = 0;
    ProgressHandler *progress = nullptr;
    // Set while a gzip stream is written: the tar stream goes to it, and it
    // hands the compressed bytes back for the device.
    DeflateThread *deflater = nullptr;
};

// The device callbacks; failures leave their number and text in the handle.
int archiveDeviceOpen(struct archive *handle, void *context);
la_ssize_t archiveDeviceRead(struct archive *handle, void *context, const void **block);
la_ssize_t archiveDeviceWrite(struct archive *handle, void *context, const void *data, size_t length);
la_int64_t archiveDeviceSeek(struct archive *handle, void *context, la_int64_t offset, int whence);
int archiveDeviceClose(struct archive *handle, void *context);

// Runs the unpacking loop on an open reader.
bool extractEntries(struct archive *handle, const QString &destination, ProgressHandler *progress);

} // namespace Tarnix

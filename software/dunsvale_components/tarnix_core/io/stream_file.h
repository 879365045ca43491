#pragma once

#include "os/durable_file.h"

#include <QString>

// The file behind a stream writer: written aside, it replaces the named file
// only when every write, the flush, the data sync and the rename succeeded.
class StreamFile
{
public:
    // Throws "Unable to open file".
    void open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    bool isWritable() const { return m_file.isWritable(); }
    QIODevice &device() { return m_file; }

    // Moves the file into place. Throws "Error writing to file" when a write
    // failed before (written false) or the flush, sync, close or rename
    // fails; a failed write or sync also prints flushFailedMessage.
    void finish(bool written, const char *flushFailedMessage);
    // Drops what was written; the named file stays as it was.
    void discard() noexcept;
    // True while an exception that began after open unwinds the writer.
    bool unwinding() const;

private:
    Os::DurableFile m_file;
    int m_uncaughtAtOpen = 0;
};

#pragma once

#include <QSaveFile>
#include <QString>

// The file behind a stream writer: written aside, it replaces the named file
// only when every write, the flush and the rename succeeded.
class StreamFile
{
public:
    // Throws "Unable to open file".
    void open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    bool isWritable() const { return m_file.isWritable(); }
    QSaveFile &device() { return m_file; }

    // Flushes and moves the file into place. Throws "Error writing to file"
    // when a write failed before (written false), the flush or the rename
    // fails; a failed flush also prints flushFailedMessage.
    void finish(bool written, const char *flushFailedMessage);
    // Drops what was written; the named file stays as it was.
    void discard() noexcept;
    // True while an exception that began after open unwinds the writer.
    bool unwinding() const;

private:
    QSaveFile m_file;
    int m_uncaughtAtOpen = 0;
};

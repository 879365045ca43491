#pragma once

#include <QFile>
#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <memory>
#include <mutex>

// A frame file of a frame array mapped whole into memory: a 12-byte header
// (magic "ZUif", pixel count P and frame count F, big-endian) and then F
// frames of P pixels of three channel bytes.
//
// A file being written lives under a temporary name beside its final one and
// takes the final name only once it was committed complete, so that a crash
// or a cancelled render never leaves a file that counts as present.
class MappedFile
{
public:
    static constexpr int HEADER_SIZE = 12;
    static constexpr qint64 SIZE_LIMIT = 0x40000000;
    static constexpr uchar MAGIC[4] = {0x5A, 0x55, 0x69, 0x66};

    MappedFile();
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // Closes every frame file of the process, as when a project closes; the
    // objects stay and can be opened again.
    static void closeAll();

    bool openFile(const QString &name, bool readOnly);
    bool map();
    void close();

    // Opens the master file of the UUID for reading, or joins its readers.
    bool acquire(const QString &folder, const QUuid &uuid);
    bool create(const QString &folder, const QUuid &uuid, quint32 pixelCount, quint32 frameCount, bool perController);
    // A reader's count goes down by one, a writer's -1 up to 0; at 0 the file
    // is closed.
    void release();
    // The writer has written every frame: closing gives the file its name.
    void markComplete();

    int openCount() const;
    void setRemoveOnClose(bool remove);
    bool removeOnClose() const;
    QString fileName() const;

    // Header fields of the mapped view (0 without one).
    quint32 pixelCount() const { return m_pixelCount; }
    quint32 frameCount() const { return m_frameCount; }
    qint32 dataSize() const { return m_dataSize; }
    const uchar *data() const { return m_view ? m_view + HEADER_SIZE : nullptr; }
    uchar *writableData() { return m_view && !m_readOnly ? m_view + HEADER_SIZE : nullptr; }

    quint8 value(quint32 pixel, int channel, quint32 position) const;
    void setPixel(quint32 pixel, quint32 frame, quint8 c0, quint8 c1, quint8 c2);

    // The frame nearest to a 16.16 fraction of the play length.
    static quint32 frameAt(quint32 frameCount, quint32 position);
    static bool withinSizeLimit(quint64 size) { return size <= quint64(SIZE_LIMIT); }
    static quint64 fileSize(quint32 pixelCount, quint32 frameCount)
    {
        return 3ull * pixelCount * frameCount + HEADER_SIZE;
    }
    // Whether the file on disk is a whole frame file: the magic, and a size
    // that its counts give. With counts given, the header must hold them.
    static bool isWhole(const QString &name, qint64 pixelCount = -1, qint64 frameCount = -1);
    // Reads the header of a file's bytes; false when it is not a frame file.
    // A file shorter than its header says still reads.
    static bool readHeader(const uchar *bytes, qint64 size, quint32 &pixelCount, quint32 &frameCount);
    static void writeHeader(uchar *bytes, quint32 pixelCount, quint32 frameCount);
    // The hidden temporary name beside the final one.
    static QString stagingName(const QString &finalName);

private:
    bool mapLocked();
    void closeLocked();
    bool validHeaderLocked();

    mutable std::mutex m_mutex;
    uchar *m_view = nullptr;
    qint32 m_dataSize = 0;
    qint32 m_openCount = 0;
    bool m_removeOnClose = false;
    bool m_readOnly = true;
    bool m_complete = false;
    quint32 m_pixelCount = 0;
    quint32 m_frameCount = 0;
    QString m_finalName;
    QFile m_file;
};

QString frameFileName(const QString &folder, const QUuid &uuid, bool perController);
QString parkedFrameFileName(const QString &folder, const QUuid &uuid, bool perController);

// A hold on a MappedFile; dropping it releases the hold.
class MappedFileRef
{
public:
    explicit MappedFileRef(std::shared_ptr<MappedFile> file) : m_file(std::move(file)) {}
    ~MappedFileRef();
    MappedFileRef(const MappedFileRef &) = delete;
    MappedFileRef &operator=(const MappedFileRef &) = delete;

    MappedFile *file() const { return m_file.get(); }
    quint8 value(quint32 pixel, int channel, quint32 position) const
    {
        return m_file ? m_file->value(pixel, channel, position) : 0;
    }

private:
    std::shared_ptr<MappedFile> m_file;
};

using MappedFileRefPtr = std::shared_ptr<MappedFileRef>;

// The byte of one pixel's component at a 16.16 fraction of the play length,
// as the playback's video elements read a frame array; 0 without a handle.
inline quint8 frameArrayPixelValue(const MappedFileRef *handle, quint32 pixel, int component, quint32 fraction)
{
    return handle ? handle->value(pixel, component, fraction) : 0;
}

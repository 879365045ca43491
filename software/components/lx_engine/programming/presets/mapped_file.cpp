/*
 * Keeps frame files mapped in memory, shared by many readers or held by one writer. m_openCount
 * carries the state: above 0 it counts readers, -1 is a writer, 0 is free. acquire and create take
 * a hold and release gives it back; the last release runs closeLocked, which also decides whether
 * a written file gets its final name or is deleted. A writer must therefore call markComplete
 * before its release. Methods ending in Locked expect m_mutex to be held already.
 */
#include "lx_engine/programming/presets/mapped_file.h"

#include "os/durable_file.h"
#include "os/mapped_file_sync.h"

#include "tarnix_core/util/debug.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <set>

namespace {

// Every live frame file, for closeAll. Its lock is taken before a file's own
// lock, never after.
struct MappedFileRegistry
{
    std::mutex mutex;
    // Plain pointers without ownership; the constructor adds each object and the destructor takes
    // it out.
    std::set<MappedFile *> files;
};

MappedFileRegistry &mappedFileRegistry()
{
    // Never destroyed: files held by other process-wide objects (the frame
    // array registry, the playbacks' caches) are let go after exit would
    // already have destroyed a registry made later than they were.
    static MappedFileRegistry *const registry = new MappedFileRegistry;
    return *registry;
}

quint32 mappedFileBigEndian(const uchar *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

void mappedFilePutBigEndian(uchar *p, quint32 v)
{
    p[0] = uchar(v >> 24);
    p[1] = uchar(v >> 16);
    p[2] = uchar(v >> 8);
    p[3] = uchar(v);
}

} // namespace

// The folder is put in front as it stands, so it must already end in a separator.
QString frameFileName(const QString &folder, const QUuid &uuid, bool perController)
{
    return folder + uuid.toString() + (perController ? QStringLiteral(".ffa") : QStringLiteral(".fa"));
}

QString parkedFrameFileName(const QString &folder, const QUuid &uuid, bool perController)
{
    return folder + uuid.toString() + (perController ? QStringLiteral(".dffa") : QStringLiteral(".dfa"));
}

QString MappedFile::stagingName(const QString &finalName)
{
    return Os::durableTempPath(finalName, QStringLiteral("render"));
}

MappedFile::MappedFile()
{
    MappedFileRegistry &registry = mappedFileRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.files.insert(this);
}

MappedFile::~MappedFile()
{
    {
        // Leaves the registry first, so closeAll can no longer reach this object. The inner block
        // drops the registry lock before the file's own lock is taken.
        MappedFileRegistry &registry = mappedFileRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.files.erase(this);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
}

// Ends every hold, whoever has it. A file still being written and not marked complete is deleted
// by closeLocked.
void MappedFile::closeAll()
{
    MappedFileRegistry &registry = mappedFileRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (MappedFile *file : registry.files) {
        std::lock_guard<std::mutex> fileLock(file->m_mutex);
        file->closeLocked();
        file->m_openCount = 0;
    }
}

// A count of -1 is not compared. A header of 100 pixels and 10 frames needs exactly 3012 bytes; a
// longer or shorter file is not whole.
bool MappedFile::isWhole(const QString &name, qint64 pixelCount, qint64 frameCount)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    uchar header[HEADER_SIZE];
    quint32 p = 0, f = 0;
    if (file.read(reinterpret_cast<char *>(header), HEADER_SIZE) != HEADER_SIZE ||
        !readHeader(header, HEADER_SIZE, p, f))
        return false;
    if ((pixelCount >= 0 && p != pixelCount) || (frameCount >= 0 && f != frameCount))
        return false;
    return quint64(file.size()) == fileSize(p, f);
}

bool MappedFile::readHeader(const uchar *bytes, qint64 size, quint32 &pixelCount, quint32 &frameCount)
{
    if (!bytes || size < HEADER_SIZE || std::memcmp(bytes, MAGIC, 4) != 0)
        return false;
    pixelCount = mappedFileBigEndian(bytes + 4);
    frameCount = mappedFileBigEndian(bytes + 8);
    // A file cut short keeps its frames; reads beyond the data give 0.
    return true;
}

void MappedFile::writeHeader(uchar *bytes, quint32 pixelCount, quint32 frameCount)
{
    std::memcpy(bytes, MAGIC, 4);
    mappedFilePutBigEndian(bytes + 4, pixelCount);
    mappedFilePutBigEndian(bytes + 8, frameCount);
}

// Rounds to the nearest frame: five frames at 0x6000 (0.375) give 1.5, which becomes frame 2. The
// product is taken in 64 bits because it can outgrow 32. A position above 0x10000 can pass the
// last frame, so callers check the result.
quint32 MappedFile::frameAt(quint32 frameCount, quint32 position)
{
    if (frameCount == 0)
        return 0;
    return quint32((quint64(frameCount - 1) * position + 0x8000) >> 16);
}

bool MappedFile::openFile(const QString &name, bool readOnly)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_file.setFileName(name);
    m_readOnly = readOnly;
    if (!m_file.open(readOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite)) {
        Tarnix::debugPrintf("openFile %s failed\n", name.toLocal8Bit().constData());
        return false;
    }
    return true;
}

// Maps the bytes without reading the header, so the counts are not set here and value() gives 0
// while they are 0.
bool MappedFile::map()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return mapLocked();
}

bool MappedFile::mapLocked()
{
    if (!m_file.isOpen())
        return false;
    const qint64 size = m_file.size();
    // The limit also keeps the data size within the 32 bits of m_dataSize.
    if (size > SIZE_LIMIT)
        return false;
    m_dataSize = size > HEADER_SIZE ? qint32(size - HEADER_SIZE) : 0;
    errno = 0;
    m_view = m_file.map(0, size);
    if (!m_view) {
        Tarnix::debugPrintf("MapViewOfFile failed %d\n", errno);
        m_dataSize = 0;
        return false;
    }
    return true;
}

bool MappedFile::validHeaderLocked()
{
    quint32 p = 0, f = 0;
    if (!readHeader(m_view, m_file.size(), p, f))
        return false;
    m_pixelCount = p;
    m_frameCount = f;
    return true;
}

void MappedFile::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
}

// The order matters: sync while the handle is open, unmap, close, then rename, so the final name
// never stands for data that has not reached the disk. m_openCount is left to the callers.
void MappedFile::closeLocked()
{
    const bool writer = m_file.isOpen() && !m_readOnly;
    bool synced = true;
    if (m_view) {
        if (writer && m_complete)
            synced = Os::syncFileData(int(m_file.handle()));
        m_file.unmap(m_view);
        m_view = nullptr;
    }
    const QString openName = m_file.fileName();
    if (m_file.isOpen())
        m_file.close();
    if (writer && !m_finalName.isEmpty()) {
        // Only a complete and synced file may take its final name.
        if (m_complete && synced) {
            // QFile::rename does not replace an existing file, so the old one has to go first.
            QFile::remove(m_finalName);
            // The folder is synced as well, since the new name is an entry in the folder and not
            // part of the file's data.
            if (QFile::rename(openName, m_finalName))
                Os::syncFolder(QFileInfo(m_finalName).absolutePath());
            else
                QFile::remove(openName);
        } else {
            QFile::remove(openName);
        }
        // Lets fileName() go on giving the final name after m_finalName is cleared below.
        m_file.setFileName(m_finalName);
    }
    if (m_removeOnClose && !openName.isEmpty())
        QFile::remove(m_finalName.isEmpty() ? openName : m_finalName);
    m_finalName.clear();
    m_complete = false;
    m_dataSize = 0;
    m_pixelCount = 0;
    m_frameCount = 0;
}

// Fails while a writer holds the object. When readers are already there, the folder and UUID are
// not looked at: the caller joins whatever file is open.
bool MappedFile::acquire(const QString &folder, const QUuid &uuid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_openCount < 0)
        return false;
    if (m_openCount > 0) {
        ++m_openCount;
        return true;
    }
    const QString name = frameFileName(folder, uuid, false);
    m_file.setFileName(name);
    m_readOnly = true;
    if (!m_file.open(QIODevice::ReadOnly)) {
        Tarnix::debugPrintf("openFile %s failed\n", name.toLocal8Bit().constData());
        return false;
    }
    if (!mapLocked() || !validHeaderLocked()) {
        closeLocked();
        return false;
    }
    m_openCount = 1;
    return true;
}

// True has two meanings. Either the file is mapped for writing and openCount() is -1, or a whole
// file was already there, nothing was opened and the count stays 0. The caller must look at the
// count before writing.
bool MappedFile::create(const QString &folder, const QUuid &uuid, quint32 pixelCount, quint32 frameCount,
                        bool perController)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_openCount != 0)
        return false;
    const quint64 size = fileSize(pixelCount, frameCount);
    if (!withinSizeLimit(size))
        return false;
    const QString finalName = frameFileName(folder, uuid, perController);

    // A complete file of this size already stands under the final name.
    if (isWhole(finalName, pixelCount, frameCount))
        return true;

    const QString staging = stagingName(finalName);
    // Clears what an interrupted render may have left under the temporary name.
    QFile::remove(staging);
    m_file.setFileName(staging);
    m_readOnly = false;
    if (!m_file.open(QIODevice::ReadWrite)) {
        Tarnix::debugPrintf("openFile %s failed\n", staging.toLocal8Bit().constData());
        return false;
    }
    // Set before the steps that can fail, so that closeLocked knows this is a staging file and
    // deletes it.
    m_finalName = finalName;
    m_complete = false;
    // Disk space is reserved up front because a write through the mapping cannot report a full
    // disk as an error.
    if (!m_file.resize(qint64(size)) || !Os::reserveFileSpace(int(m_file.handle()), qint64(size)) || !mapLocked()) {
        closeLocked();
        return false;
    }
    writeHeader(m_view, pixelCount, frameCount);
    m_pixelCount = pixelCount;
    m_frameCount = frameCount;
    m_openCount = -1;
    return true;
}

// Both kinds of hold move towards 0, so a writer's single release always closes the file.
void MappedFile::release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_openCount > 0)
        --m_openCount;
    else if (m_openCount < 0)
        ++m_openCount;
    if (m_openCount == 0)
        closeLocked();
}

// Only sets the flag; the sync and rename happen at closing.
void MappedFile::markComplete()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_complete = true;
}

int MappedFile::openCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openCount;
}

void MappedFile::setRemoveOnClose(bool remove)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_removeOnClose = remove;
}

bool MappedFile::removeOnClose() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_removeOnClose;
}

QString MappedFile::fileName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finalName.isEmpty() ? m_file.fileName() : m_finalName;
}

// The view is read without the lock, so the caller needs a hold and no close may run meanwhile.
// With 100 pixels per frame, frame 2, pixel 5, channel 1 is cell 205, data offset 616 and file
// byte 628. Anything out of range reads as 0.
quint8 MappedFile::value(quint32 pixel, int channel, quint32 position) const
{
    if (!m_view || pixel >= m_pixelCount || m_frameCount == 0 || channel < 0 || channel > 2)
        return 0;
    const quint64 f = frameAt(m_frameCount, position);
    // The header's counts may claim far more than the data holds: compare
    // the cell first so the byte offset cannot wrap.
    const quint64 cell = f * m_pixelCount + pixel;
    if (cell > quint64(m_dataSize) / 3)
        return 0;
    const quint64 offset = 3 * cell + quint64(channel);
    return offset < quint64(m_dataSize) ? m_view[HEADER_SIZE + offset] : 0;
}

void MappedFile::setPixel(quint32 pixel, quint32 frame, quint8 c0, quint8 c1, quint8 c2)
{
    if (!m_view || m_readOnly || pixel >= m_pixelCount || frame >= m_frameCount)
        return;
    const quint64 offset = 3 * (quint64(frame) * m_pixelCount + pixel);
    // A pixel is written with all three bytes or not at all.
    if (offset + 3 > quint64(m_dataSize))
        return;
    uchar *p = m_view + HEADER_SIZE + offset;
    p[0] = c0;
    p[1] = c1;
    p[2] = c2;
}

MappedFileRef::~MappedFileRef()
{
    if (m_file)
        m_file->release();
}

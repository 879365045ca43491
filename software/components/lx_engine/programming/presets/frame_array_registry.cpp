/*
 * Keeps, for each frame array id, the UUIDs its files go by and a mapped file. Slot 0 holds the
 * master's UUID and slot n + 1 that of controller n. createMaster hands out a file to be written,
 * open gives readers a hold on one, and writeControllerFile cuts from the master the pixels one
 * controller needs. park and unpark rename the files of a known id and keep its entry, which is
 * where their names come from. The mutex is not recursive, so an operation holding it must not
 * call another that locks it.
 */
#include "lx_engine/programming/presets/frame_array_registry.h"

#include "lx_engine/programming/presets/pixel_map.h"

#include "lx_objects/frame_array.h"

#include "os/durable_file.h"

#include "tarnix_core/archive/typed_access.h"

#include <QFile>

#include <cstring>
#include <vector>

FrameArrayRegistry &FrameArrayRegistry::instance()
{
    static FrameArrayRegistry registry;
    return registry;
}

int FrameArrayRegistry::createMaster(quint32 frameArrayId, const QString &folder, const QUuid &uuid,
                                     quint32 pixelCount, quint32 frameCount, std::unique_ptr<MappedFileRef> &out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString master = frameFileName(folder, uuid, false);
    auto it = m_entries.find(frameArrayId);
    if (it == m_entries.end()) {
        auto file = std::make_shared<MappedFile>();
        Entry entry;
        entry.uuids[0] = uuid;
        entry.file = file;
        // A file cut short or damaged in the working folder is rendered
        // again rather than played and cut for the controllers as it is.
        if (MappedFile::isWhole(master, pixelCount, frameCount)) {
            // A whole file is registered without being opened; open() maps it when a reader asks.
            m_entries.emplace(frameArrayId, std::move(entry));
            return 0;
        }
        // A failed create adds no entry, so the next call for this id starts afresh.
        if (!file->create(folder, uuid, pixelCount, frameCount, false))
            return -1;
        m_entries.emplace(frameArrayId, std::move(entry));
        out = std::make_unique<MappedFileRef>(file);
        return 1;
    }

    Entry &entry = it->second;
    if (entry.uuids[0] == uuid) {
        // A file being written, or complete on disk, needs nothing more; one
        // that went missing (removed after a save, then restored by undo) is
        // rendered again.
        if (entry.file->openCount() < 0 || MappedFile::isWhole(master, pixelCount, frameCount))
            return 0;
        // Readers still hold the mapping of the file that went missing, so the new render goes to
        // a fresh MappedFile and leaves theirs alone.
        if (entry.file->openCount() > 0)
            entry.file = std::make_shared<MappedFile>();
    } else {
        // With no reader on it the old master is deleted at once. Otherwise its removal waits
        // until it is closed, and the entry moves on to a new MappedFile. Slot 0 can be null here
        // when open() made the entry for a controller's file.
        if (entry.file->openCount() < 1) {
            if (!entry.uuids[0].isNull())
                QFile::remove(frameFileName(folder, entry.uuids[0], false));
        } else {
            entry.file->setRemoveOnClose(true);
            entry.file = std::make_shared<MappedFile>();
        }
        // Recorded before create() runs, so after a failure the next call with this UUID takes the
        // branch for an unchanged one and can try again.
        entry.uuids[0] = uuid;
        // A whole file already under the new UUID needs no render; handing the
        // writer a reference to it would let its release close the mapping a
        // reader holds.
        if (MappedFile::isWhole(master, pixelCount, frameCount)) {
            noteMasterWritten();
            return 0;
        }
    }
    if (!entry.file->create(folder, uuid, pixelCount, frameCount, false))
        return -1;
    out = std::make_unique<MappedFileRef>(entry.file);
    return 1;
}

MappedFileRefPtr FrameArrayRegistry::open(quint32 frameArrayId, const QString &folder, int index, quint32 dbId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // With 41 slots the valid indexes are -1 to 39. The slot is the index plus 1, so any other
    // index would reach outside the array.
    if (index < -1 || index >= UUID_COUNT - 1)
        return nullptr;
    auto it = m_entries.find(frameArrayId);
    // An id not seen before gets its UUID from the archive, and an entry is added only once the
    // file has been acquired. Just the requested slot is filled. Later calls go by the entry and
    // do not ask the archive again.
    if (it == m_entries.end()) {
        const auto frameArray = Archive::getObject<FrameArray>(Archive::ObjectId(frameArrayId), dbId);
        if (!frameArray.get())
            return nullptr;
        const QUuid uuid = frameArray->uuidAt(index);
        auto file = std::make_shared<MappedFile>();
        if (uuid.isNull() || !file->acquire(folder, uuid))
            return nullptr;
        Entry entry;
        entry.uuids[size_t(index + 1)] = uuid;
        entry.file = file;
        m_entries.emplace(frameArrayId, std::move(entry));
        return std::make_shared<MappedFileRef>(file);
    }
    const QUuid &uuid = it->second.uuids[size_t(index + 1)];
    if (it->second.file->openCount() == 0 && uuid.isNull())
        return nullptr;
    if (!it->second.file->acquire(folder, uuid))
        return nullptr;
    return std::make_shared<MappedFileRef>(it->second.file);
}

bool FrameArrayRegistry::writeControllerFile(quint32 frameArrayId, const QString &folder, const QUuid &uuid,
                                             int controllerIndex, const PixelMatrix &matrix, const bitvector &patch)
{
    // No lock is taken here, because the overload it calls locks the same mutex and a second lock
    // on the same thread could deadlock.
    return writeControllerFile(frameArrayId, folder, uuid, controllerIndex, pixelMapOf(matrix), patch);
}

bool FrameArrayRegistry::writeControllerFile(quint32 frameArrayId, const QString &folder, const QUuid &uuid,
                                             int controllerIndex, const std::vector<PixelMapEntry> &pixels,
                                             const bitvector &patch)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (controllerIndex < 0 || controllerIndex >= UUID_COUNT - 1)
        return false;
    auto it = m_entries.find(frameArrayId);
    if (it == m_entries.end())
        return false;
    Entry &entry = it->second;
    const size_t slot = size_t(controllerIndex + 1);
    // A whole file already under this UUID is only recorded, so repeating a finished call costs no
    // new cut.
    if (MappedFile::isWhole(frameFileName(folder, uuid, true))) {
        entry.uuids[slot] = uuid;
        return true;
    }
    const std::shared_ptr<MappedFile> master = entry.file;
    if (!master->acquire(folder, entry.uuids[0]))
        return false;
    // Keeps the master mapped until the function returns, on the early exits too, since the copy
    // loop reads straight from its data.
    MappedFileRef masterHold(master);

    if (!entry.uuids[slot].isNull())
        QFile::remove(frameFileName(folder, entry.uuids[slot], true));
    // The slot takes the new UUID before the cut exists. If a later step fails, a repeated call
    // finds no whole file and cuts again.
    entry.uuids[slot] = uuid;

    const quint32 pixelCount = master->pixelCount();
    const quint32 frameCount = master->frameCount();
    std::vector<quint32> selected;
    quint32 i = 0;
    // The position in the map is also the pixel's position within a master frame, so the map must
    // be in the order the master was written in. A pixel is taken once however many of its
    // elements are in the patch, and pixels past the master's count are ignored.
    for (const PixelMapEntry &pixel : pixels) {
        if (i >= pixelCount)
            break;
        for (quint32 element : pixel.elementIds) {
            if (patch.testBit(element)) {
                selected.push_back(i);
                break;
            }
        }
        ++i;
    }

    // The cut is written through the durable writer rather than a new
    // mapping: it takes the file's name only once every frame is on disk.
    const quint64 size = MappedFile::fileSize(quint32(selected.size()), frameCount);
    if (!MappedFile::withinSizeLimit(size))
        return false;
    Os::DurableFile target(frameFileName(folder, uuid, true));
    if (!target.open(QIODevice::WriteOnly))
        return false;
    uchar header[MappedFile::HEADER_SIZE];
    MappedFile::writeHeader(header, quint32(selected.size()), frameCount);
    target.write(reinterpret_cast<const char *>(header), MappedFile::HEADER_SIZE);
    const uchar *from = master->data();
    QByteArray frameBytes(int(3 * selected.size()), Qt::Uninitialized);
    for (quint32 f = 0; f < frameCount && from; ++f) {
        // Frames lie one after another at 3 bytes a pixel. In a master of 4 pixels, frame 2 starts
        // at byte 24 and its pixel 3 at byte 33. If pixels 1 and 3 are selected, the cut holds 6
        // bytes a frame.
        const uchar *frame = from + quint64(f) * 3ull * pixelCount;
        uchar *to = reinterpret_cast<uchar *>(frameBytes.data());
        for (quint32 p : selected) {
            std::memcpy(to, frame + 3ull * p, 3);
            to += 3;
        }
        target.write(frameBytes);
    }
    return target.commit();
}

void FrameArrayRegistry::rename(quint32 frameArrayId, const QString &folder, bool parking)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(frameArrayId);
    if (it == m_entries.end())
        return;
    // QFile::rename does not overwrite: it returns false if the target name is already taken.
    const auto move = [&](const QUuid &uuid, bool perController) {
        const QString live = frameFileName(folder, uuid, perController);
        const QString parked = parkedFrameFileName(folder, uuid, perController);
        return parking ? QFile::rename(live, parked) : QFile::rename(parked, live);
    };
    // A timeline brought back by an undo may have looked for its frames
    // before they were back, and found none: told of them, it looks again.
    if (move(it->second.uuids[0], false) && !parking)
        noteMasterWritten();
    // Results are ignored here, so a controller file that cannot be moved does not stop the
    // others.
    for (size_t i = 1; i < it->second.uuids.size(); ++i)
        if (!it->second.uuids[i].isNull())
            move(it->second.uuids[i], true);
}

void FrameArrayRegistry::park(quint32 frameArrayId, const QString &folder) { rename(frameArrayId, folder, true); }

void FrameArrayRegistry::unpark(quint32 frameArrayId, const QString &folder) { rename(frameArrayId, folder, false); }

void FrameArrayRegistry::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Forgets the entries but deletes no file itself. Afterwards open() asks the archive again and
    // createMaster() goes by what is on disk.
    m_entries.clear();
}

bool FrameArrayRegistry::contains(quint32 frameArrayId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.count(frameArrayId) != 0;
}

QUuid FrameArrayRegistry::uuidAt(quint32 frameArrayId, int position) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(frameArrayId);
    // The position is the slot itself, unlike the index given to open(): 0 is the master and 1 is
    // controller 0.
    if (it == m_entries.end() || position < 0 || position >= UUID_COUNT)
        return QUuid();
    return it->second.uuids[size_t(position)];
}

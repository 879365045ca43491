#pragma once

#include "lx_engine/programming/presets/mapped_file.h"
#include "lx_engine/programming/presets/pixel_map.h"

#include "tarnix_core/util/bitvector.h"

#include <QString>
#include <QUuid>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class PixelMatrix;

// The frame arrays whose files this process opened or created, keeping the
// one writer of a new master apart from the readers of the old one. Every
// operation holds the registry's mutex for its whole run.
class FrameArrayRegistry
{
public:
    static constexpr int UUID_COUNT = 41;

    struct Entry
    {
        std::array<QUuid, UUID_COUNT> uuids;
        std::shared_ptr<MappedFile> file;
    };

    static FrameArrayRegistry &instance();

    // 1: a new master was created and handed out for writing; 0: nothing to
    // write; -1: failure.
    int createMaster(quint32 frameArrayId, const QString &folder, const QUuid &uuid, quint32 pixelCount,
                     quint32 frameCount, std::unique_ptr<MappedFileRef> &out);
    // Index -1 is the frame array's own UUID, 0..39 a controller's.
    MappedFileRefPtr open(quint32 frameArrayId, const QString &folder, int index, quint32 dbId = 0);
    bool writeControllerFile(quint32 frameArrayId, const QString &folder, const QUuid &uuid, int controllerIndex,
                             const PixelMatrix &matrix, const bitvector &patch);
    // The same over the matrix's pixel map.
    bool writeControllerFile(quint32 frameArrayId, const QString &folder, const QUuid &uuid, int controllerIndex,
                             const std::vector<PixelMapEntry> &pixels, const bitvector &patch);
    void park(quint32 frameArrayId, const QString &folder);
    void unpark(quint32 frameArrayId, const QString &folder);
    void clear();

    // Counts the masters that became readable under a new UUID, or again
    // when an undo brings them back from parking. A render need not end with
    // a commit (no controller may take a file of its own), so readers holding
    // an older master, or none, look here to know to open again.
    void noteMasterWritten() { m_mastersWritten.fetch_add(1, std::memory_order_release); }
    quint64 mastersWritten() const { return m_mastersWritten.load(std::memory_order_acquire); }

    bool contains(quint32 frameArrayId) const;
    QUuid uuidAt(quint32 frameArrayId, int position) const;

private:
    void rename(quint32 frameArrayId, const QString &folder, bool parking);

    mutable std::mutex m_mutex;
    std::map<quint32, Entry> m_entries;
    std::atomic<quint64> m_mastersWritten{0};
};

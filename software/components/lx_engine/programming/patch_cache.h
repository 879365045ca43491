#pragma once

// The process-wide patch of the open project: the records of every committed
// universe, per fixture element the controllers and universes it is patched
// to, and per controller the fixture elements it outputs. Filled at open,
// kept current from the universe array's commits, announced once per
// committed edit. GUI thread only, but for lockedControllerElements, which
// the build workers call.

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <QObject>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <shared_mutex>

class PatchRecordContainer;
class Universe;
struct PatchRecord;

namespace Archive {
class ChangeSet;
} // namespace Archive

class PatchCache : public QObject
{
    Q_OBJECT

public:
    static constexpr quint32 ElementCount = 2000;
    static constexpr quint32 ControllerCount = 40;

    // A controller's element set with the read lock held until dropped.
    class LockedElements
    {
    public:
        LockedElements(std::shared_lock<std::shared_mutex> lock, const bitvector *bits)
            : m_lock(std::move(lock)), m_bits(bits)
        {
        }
        const bitvector &bits() const { return *m_bits; }

    private:
        std::shared_lock<std::shared_mutex> m_lock;
        const bitvector *m_bits;
    };

    PatchCache();
    ~PatchCache() override;

    static PatchCache &instance();

    void rebuild();
    void clear();
    void onUniversesChanged(const Archive::ChangeSet &changes);
    void flushChanges();

    quint32 usedChannels(Archive::ObjectId universe) const;
    // -1 for any patch point or controller.
    quint32 elementPatchCount(Archive::ObjectId element, qint32 patchPoint = -1, qint32 controller = -1) const;
    bool isFixturePatched(Archive::ObjectId fixture) const;
    bool anyFixturePatched(const bitvector &fixtures) const;
    // An unknown controller has an empty set.
    LockedElements lockedControllerElements(quint32 controller) const;
    const PatchRecordContainer &records() const { return *m_table; }

signals:
    void patchChanged(std::set<Archive::ObjectId> changedUniverseIds, std::set<Archive::ObjectId> changedControllerIds);

private:
    using UniverseCounts = std::map<Archive::ObjectId, quint32>;

    void countEntry(quint32 element, Archive::ObjectId universe, Archive::ObjectId controller);
    void uncountEntry(quint32 element, Archive::ObjectId universe);
    void countPatch(const Universe &universe);
    void uncountPatch(const Universe &universe);
    static Archive::ObjectId layoutOfController(Archive::ObjectId controller);
    void addedUniverse(const Universe &universe);
    void removedUniverse(const Universe &universe);
    void changedUniverse(const Universe &before, const Universe &after);
    void clearUnlocked();

    std::unique_ptr<PatchRecordContainer> m_table;
    mutable std::shared_mutex m_lock;
    // Universe -> (attributed controller, host controller).
    std::map<Archive::ObjectId, std::pair<Archive::ObjectId, Archive::ObjectId>> m_attachedUniverses;
    // Per element: controller -> universe -> patch entries.
    std::vector<std::map<Archive::ObjectId, UniverseCounts>> m_elementControllerCounts;
    std::array<bitvector, ControllerCount> m_pixelMatrixElements;
    std::array<bitvector, ControllerCount> m_controllerElements;
    const bitvector m_noElements{ElementCount};
    std::set<Archive::ObjectId> m_changedUniverseIds;
    std::set<Archive::ObjectId> m_changedControllerIds;
};

/*
 * Declares a selection store that reports its changes as two id sets, and a scoped lock that
 * batches them. A receiver walks an IdChangeSet with a Visitor or reads its map directly. The live
 * sets change at once, while two pending maps collect what the next signal will carry.
 */
#pragma once

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <QObject>

#include <map>
#include <utility>
#include <vector>

// The ids whose selection changed, per array; only arrays with a changed id
// are present.
class IdChangeSet
{
public:
    class Visitor
    {
    public:
        virtual ~Visitor() = default;
        virtual bool visit(Archive::ArrayId arrayId, Archive::ObjectId objectId) = 0;
        virtual bool acceptsArray(Archive::ArrayId arrayId) = 0;
    };

    using Map = std::map<Archive::ArrayId, bitvector>;

    IdChangeSet() = default;
    explicit IdChangeSet(Map sets) : m_sets(std::move(sets)) {}

    void accept(Visitor &visitor) const;

    bool isEmpty() const { return m_sets.empty(); }
    bool containsArray(Archive::ArrayId arrayId) const { return m_sets.count(arrayId) != 0; }
    const Map &sets() const { return m_sets; }
    // Whoever edits the map must erase an array left without bits, because isEmpty() counts arrays
    // and not ids.
    Map &sets() { return m_sets; }

private:
    Map m_sets;
};

Q_DECLARE_METATYPE(IdChangeSet)

// What is selected, one fixed-capacity bit set per selectable array.
class SelectionManager : public QObject
{
    Q_OBJECT
public:
    // Bits to combine; Replace is Add with ClearFirst, 1 + 4.
    enum SelectionFlag : uint32_t {
        Add = 1,
        Remove = 2,
        ClearFirst = 4,
        Replace = 5,
    };
    using SelectionFlags = uint32_t;

    SelectionManager(const std::vector<std::pair<Archive::ArrayId, uint32_t>> &arrays, QObject *parent = nullptr);

    // For a registered array the reference follows later changes, including those made under a
    // lock and not yet reported.
    const bitvector &selection(Archive::ArrayId arrayId) const;
    bool isSelected(Archive::ArrayId arrayId, Archive::ObjectId objectId) const;
    void select(Archive::ArrayId arrayId, const bitvector &ids, SelectionFlags flags);
    void selectOne(Archive::ArrayId arrayId, Archive::ObjectId objectId, SelectionFlags flags);
    void clear(Archive::ArrayId arrayId);

    void lock();
    void unlock();

    // Holds a lock for a scope, so a sequence of changes is reported once.
    class Lock
    {
    public:
        // Keeps a reference, so the manager must outlive the lock.
        explicit Lock(SelectionManager &manager) : m_manager(manager) { m_manager.lock(); }
        ~Lock() { m_manager.unlock(); }
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        SelectionManager &m_manager;
    };

signals:
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);

protected:
    // These two hooks run for the outermost lock() and its matching unlock(), not for nested ones.
    virtual void lockAcquired() {}
    virtual void lockReleased() {}
    // The live sets already hold the new state when this runs; only the signal is still to come.
    virtual void selectionAboutToChange(const IdChangeSet &deselected, const IdChangeSet &selected);

private:
    void addPending(Archive::ArrayId arrayId, Archive::ObjectId objectId);
    void removePending(Archive::ArrayId arrayId, Archive::ObjectId objectId);
    void clearPending(Archive::ArrayId arrayId, bitvector &set);
    void emitPendingChanges();
    bitvector *registeredSet(Archive::ArrayId arrayId);

    std::map<Archive::ArrayId, bitvector> selectedIds;
    std::map<Archive::ArrayId, bitvector> pendingSelected;
    std::map<Archive::ArrayId, bitvector> pendingDeselected;
    // Nesting depth; changes are reported only at 0.
    int32_t lockCount = 0;
};

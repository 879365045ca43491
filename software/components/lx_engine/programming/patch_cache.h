#pragma once

#include "tarnix_core/util/bitvector.h"

#include <QReadWriteLock>

#include <map>

// The process-wide patch of each controller as a bit set over fixture
// element ids. Readers hold the read lock for as long as they keep a patch;
// the edits that change the patching replace it under the write lock.
class PatchCache
{
public:
    // Holds the read lock until dropped.
    class Patch
    {
    public:
        Patch(QReadWriteLock *lock, const bitvector *bits) : m_lock(lock), m_bits(bits) {}
        Patch(Patch &&other) noexcept : m_lock(other.m_lock), m_bits(other.m_bits) { other.m_lock = nullptr; }
        Patch(const Patch &) = delete;
        Patch &operator=(const Patch &) = delete;
        Patch &operator=(Patch &&) = delete;
        ~Patch()
        {
            if (m_lock)
                m_lock->unlock();
        }
        const bitvector &bits() const { return *m_bits; }

    private:
        QReadWriteLock *m_lock;
        const bitvector *m_bits;
    };

    static PatchCache &instance();

    // An unknown controller has an empty patch.
    Patch controllerPatch(quint32 controllerId);
    void setControllerPatch(quint32 controllerId, const bitvector &patch);
    void clear();

private:
    QReadWriteLock m_lock;
    std::map<quint32, bitvector> m_patches;
    const bitvector m_empty{};
};

#pragma once

#include "tarnix_core/util/bitvector.h"

#include <map>
#include <shared_mutex>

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
        Patch(std::shared_lock<std::shared_mutex> lock, const bitvector *bits) : m_lock(std::move(lock)), m_bits(bits) {}
        const bitvector &bits() const { return *m_bits; }

    private:
        std::shared_lock<std::shared_mutex> m_lock;
        const bitvector *m_bits;
    };

    static PatchCache &instance();

    // An unknown controller has an empty patch.
    Patch controllerPatch(quint32 controllerId);
    void setControllerPatch(quint32 controllerId, const bitvector &patch);
    void clear();

private:
    std::shared_mutex m_lock;
    std::map<quint32, bitvector> m_patches;
    const bitvector m_empty{};
};

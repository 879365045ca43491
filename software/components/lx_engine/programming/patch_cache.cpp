#include "lx_engine/programming/patch_cache.h"

PatchCache &PatchCache::instance()
{
    static PatchCache cache;
    return cache;
}

PatchCache::Patch PatchCache::controllerPatch(quint32 controllerId)
{
    m_lock.lockForRead();
    const auto it = m_patches.find(controllerId);
    return Patch(&m_lock, it == m_patches.end() ? &m_empty : &it->second);
}

void PatchCache::setControllerPatch(quint32 controllerId, const bitvector &patch)
{
    QWriteLocker locker(&m_lock);
    m_patches[controllerId] = patch;
}

void PatchCache::clear()
{
    QWriteLocker locker(&m_lock);
    m_patches.clear();
}

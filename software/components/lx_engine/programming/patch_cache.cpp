#include "lx_engine/programming/patch_cache.h"

#include <mutex>

PatchCache &PatchCache::instance()
{
    static PatchCache cache;
    return cache;
}

PatchCache::Patch PatchCache::controllerPatch(quint32 controllerId)
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    const auto it = m_patches.find(controllerId);
    const bitvector *bits = it == m_patches.end() ? &m_empty : &it->second;
    return Patch(std::move(lock), bits);
}

void PatchCache::setControllerPatch(quint32 controllerId, const bitvector &patch)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_patches[controllerId] = patch;
}

void PatchCache::clear()
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_patches.clear();
}

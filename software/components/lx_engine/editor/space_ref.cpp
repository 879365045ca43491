#include "lx_engine/editor/space_ref.h"

#include "tarnix_core/archive/database.h"

SpaceRef::SpaceRef(Archive::ObjectId space, uint32_t dbId) : m_id(space), m_dbId(dbId)
{
    fetch();
}

void SpaceRef::fetch()
{
    m_space = m_id == Archive::INVALID_OBJECT
                  ? Archive::ObjectPtr<Space>()
                  : Archive::ObjectPtr<Space>(Archive::getLatestObject(Space::ARRAY_ID, m_id, m_dbId));
}

void SpaceRef::moveToParent()
{
    m_id = m_space ? m_space->location.spaceId : Archive::INVALID_OBJECT;
    fetch();
}

namespace {

constexpr uint32_t spaceRefBits = 30;

void spaceRefAddWithAncestors(Archive::ObjectId space, bitvector &result, uint32_t dbId)
{
    SpaceRef ref(space, dbId);
    // An id past the set is no space of the array; it ends the walk as a
    // visited one would, so nothing is written outside the set.
    while (ref.id() != Archive::INVALID_OBJECT && ref.id() < result.size() && !result.testBit(ref.id())) {
        result.setBit(ref.id(), false);
        ref.moveToParent();
    }
}

} // namespace

bitvector spacesWithAncestors(Archive::ObjectId space, uint32_t dbId)
{
    bitvector result(spaceRefBits);
    spaceRefAddWithAncestors(space, result, dbId);
    return result;
}

bitvector spacesWithAncestors(const bitvector &spaces, uint32_t dbId)
{
    bitvector result(spaceRefBits);
    for (auto space = spaces.find_first(); space != bitvector::npos; space = spaces.find_next(space))
        spaceRefAddWithAncestors(Archive::ObjectId(space), result, dbId);
    return result;
}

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

#pragma once

// A space and its record in the latest view, walked up towards the root.

#include "lx_objects/space.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

class SpaceRef
{
public:
    explicit SpaceRef(Archive::ObjectId space, uint32_t dbId = 0);

    // The parent's id (-1 above a top-level space) and record (null when
    // the space is missing).
    void moveToParent();

    Archive::ObjectId id() const { return m_id; }
    const Space *space() const { return m_space.get(); }

private:
    void fetch();

    Archive::ObjectId m_id;
    uint32_t m_dbId;
    Archive::ObjectPtr<Space> m_space;
};

// The spaces and every ancestor of them (30 bits). The walk up stops at an id
// already in the set, so a parent cycle in a damaged project ends too.
bitvector spacesWithAncestors(Archive::ObjectId space, uint32_t dbId = 0);
bitvector spacesWithAncestors(const bitvector &spaces, uint32_t dbId = 0);

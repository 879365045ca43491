/*
 * Answers ancestry questions by following parent ids through the latest view, one record at a
 * time. The chain of a space is the basis for finding a common space, while the ancestor test
 * walks by itself and can stop early.
 */
#include "lx_objects/space_hierarchy.h"

#include "lx_objects/space.h"

#include "tarnix_core/archive/database.h"

#include <algorithm>

namespace {

// Deeper than any tree the application builds; a cycle stops here.
constexpr int spaceHierarchyMaxChain = 31;

Archive::ObjectPtr<Space> latestSpace(Archive::ObjectId id, quint32 dbId)
{
    return id == Archive::INVALID_OBJECT
               ? Archive::ObjectPtr<Space>()
               : Archive::ObjectPtr<Space>(Archive::getLatestObject(Space::ARRAY_ID, id, dbId));
}

} // namespace

std::vector<Archive::ObjectId> spaceChain(Archive::ObjectId space, quint32 dbId)
{
    std::vector<Archive::ObjectId> chain;
    // The walk ends at a missing record, at a space without a parent or after 31 entries, so a
    // cycle repeats its ids up to that limit.
    for (auto record = latestSpace(space, dbId); record && int(chain.size()) < spaceHierarchyMaxChain;
         record = latestSpace(space, dbId)) {
        chain.push_back(space);
        space = record->location.spaceId;
    }
    return chain;
}

bool isSpaceAncestor(Archive::ObjectId ancestor, Archive::ObjectId space, quint8 skipLevels, quint32 dbId)
{
    // Skipping one level starts the test at the parent, so a space then no longer counts as its
    // own ancestor.
    for (quint8 skipped = 0; skipped < skipLevels && space != Archive::INVALID_OBJECT; ++skipped) {
        const auto record = latestSpace(space, dbId);
        space = record ? Archive::ObjectId(record->location.spaceId) : Archive::INVALID_OBJECT;
    }
    for (int steps = 0; space != Archive::INVALID_OBJECT && steps < spaceHierarchyMaxChain; ++steps) {
        if (space == ancestor)
            return true;
        const auto record = latestSpace(space, dbId);
        space = record ? Archive::ObjectId(record->location.spaceId) : Archive::INVALID_OBJECT;
    }
    return false;
}

Archive::ObjectId nearestCommonSpace(const bitvector &spaces, quint32 dbId)
{
    auto id = spaces.find_first();
    if (id == bitvector::npos)
        return Archive::INVALID_OBJECT;
    std::vector<Archive::ObjectId> kept = spaceChain(Archive::ObjectId(id), dbId);
    // An id without a record has an empty chain, yet front() below needs an element.
    if (kept.empty())
        kept.push_back(Archive::ObjectId(id));
    // Narrows the first chain by each further space. With 3 inside 2, and both 2 and 4 inside 1,
    // the set {3, 4} starts as 3, 2, 1; the chain 4, 1 meets it at 1, and the rest is cut off. A
    // chain that meets nothing changes nothing.
    for (id = spaces.find_next(id); id != bitvector::npos && kept.size() > 1; id = spaces.find_next(id)) {
        for (const Archive::ObjectId step : spaceChain(Archive::ObjectId(id), dbId)) {
            const auto at = std::find(kept.begin(), kept.end(), step);
            if (at != kept.end()) {
                kept.erase(kept.begin(), at);
                break;
            }
        }
    }
    return kept.front();
}

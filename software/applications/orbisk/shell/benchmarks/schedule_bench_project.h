#pragma once

// The schedule benchmarks' project: custom tag sets, made in one transaction
// the way the tag commands make them.

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <utility>
#include <vector>

// The ids of the sets and of each set's last tag, in the same order. The
// calendar leaves out the events of a set's first tag, its default.
inline std::pair<std::vector<Archive::ObjectId>, std::vector<Archive::ObjectId>>
addBenchTagSets(uint32_t db, int count, int tagsPerSet = 1)
{
    std::vector<Archive::ObjectId> sets, tags;
    Archive::EditTransaction edit(db);
    for (quint32 i = 0; i < quint32(count); ++i) {
        auto *set = new CustomTagSet;
        set->id = UserObjectId(300 + i, QStringLiteral("Set %1").arg(i));
        Archive::ObjectPtr<Archive::ObjectBase> setHandle(set, 0, 0);
        Archive::ObjectId setId = Archive::INVALID_OBJECT;
        Archive::addObject(TagSet::ARRAY_ID, setId, setHandle, db);
        UsageTracker::addTagSet(*set, db);
        Archive::ObjectId tagId = Archive::INVALID_OBJECT;
        for (int t = 0; t < tagsPerSet; ++t) {
            auto *tag = new Tag;
            tag->id = UserObjectId(400 + i * quint32(tagsPerSet) + quint32(t), QStringLiteral("Tag %1.%2").arg(i).arg(t));
            Archive::ObjectPtr<Archive::ObjectBase> tagHandle(tag, 0, 0);
            tagId = Archive::INVALID_OBJECT;
            Archive::addObject(Tag::ARRAY_ID, tagId, tagHandle, db);
            Archive::editObject<TagSet>(setId, db)->insertTag(qint32(tagId), -1);
            UsageTracker::addTag(*tag, setId, db);
        }
        sets.push_back(setId);
        tags.push_back(tagId);
    }
    edit.commit();
    return {sets, tags};
}

// Inside the caller's transaction; the archive takes the event.
inline Archive::ObjectId addBenchEvent(uint32_t db, Lumek::SchedulingEvent *event)
{
    Archive::ObjectPtr<Archive::ObjectBase> handle(event, 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(Lumek::SchedulingEvent::ARRAY_ID, id, handle, db);
    return id;
}

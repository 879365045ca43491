#pragma once

// The edits of tags and tag sets that the tag commands share: adding a tag
// to a set, deleting tags and sets with everything that names them, enabling
// a set and reordering its tags. Each runs inside the calling command's edit
// on database 0.

#include "tarnix_core/archive/object_base.h"

#include <QtGlobal>

class Tag;

namespace LumekOperations {

// Tells the user when that many more tags do not fit.
bool confirmTagCapacity(quint64 count);
// The set exists and has room for that many more of its at most ten tags.
bool tagSetHasRoom(Archive::ObjectId tagSetId, quint32 count);
// 0 for a missing set.
quint32 tagCountOfSet(Archive::ObjectId tagSetId);

// Numbers the new tag within its set and appends it there.
void addTagToSet(Tag &tag, Archive::ObjectId tagSetId);
// Deletes the tag's scheduled events and forgets their ids in the tag, so
// that a later rebuild makes new ones instead of taking over another's.
void deleteEventsOfTag(Archive::ObjectId tagId);
void deleteTag(Archive::ObjectId tagId);
void deleteTagSet(Archive::ObjectId tagSetId);
void setTagSetEnabled(Archive::ObjectId tagSetId, bool enabled);
// The tag at from comes to stand before the one that was at to.
void moveTag(Archive::ObjectId tagSetId, qint32 from, qint32 to);

} // namespace LumekOperations

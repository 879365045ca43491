/*
 * Adds clips to the clip array of database 0 and takes them out again, with MediaClipUndoData
 * carrying the id, folder and index between the two steps. An import first proves that the file
 * can be hashed, then passes addMediaClip a callback that fills in the clip before it is stored.
 * The folder entry comes after storing, because it needs the id that addObject hands back. Neither
 * adding function checks capacity, so confirmMediaCapacity has to be asked beforehand.
 */
#include "lx_gui/operations/media_clip_operations.h"

#include "lx_gui/operations/capacity_warning.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/object_folder.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/io/resource_manager.h"

#include <QObject>

#include <climits>

namespace VastelOperations {

namespace {

constexpr Archive::ArrayId mediaOpsClipArray = MediaClip::ARRAY_ID;

Archive::ObjectTag mediaOpsFolderEntry(Archive::ObjectId clip)
{
    Archive::ObjectTag tag;
    tag.dbId = 0;
    tag.arrayId = mediaOpsClipArray;
    tag.objectId = clip;
    return tag;
}

// The folder opened for edit, or null when there is no folder at the id.
Archive::ObjectPtr<ObjectFolder> mediaOpsEditFolder(Archive::ObjectId folder)
{
    // The lookup comes first so that an id without a folder ends here as null and never reaches
    // editObject.
    const Archive::ObjectPtr<ObjectFolder> latest(
        Archive::getLatestObject(ObjectFolder::ARRAY_ID, folder, 0));
    if (!latest)
        return Archive::ObjectPtr<ObjectFolder>();
    return Archive::ObjectPtr<ObjectFolder>(Archive::editObject(ObjectFolder::ARRAY_ID, folder, 0));
}

} // namespace

// A batch passes only as a whole: with 3 places left, n = 3 is accepted, while n = 5 shows the
// warning with the count 3.
bool confirmMediaCapacity(quint64 n)
{
    const quint64 remaining = remainingCapacity(mediaOpsClipArray);
    if (n <= remaining)
        return true;
    CapacityWarningText warning;
    warning.text = QObject::tr("There is insufficient capacity to add this media.");
    // The plural count of tr is an int, so a larger remainder is capped at INT_MAX before the
    // cast.
    if (remaining != 0)
        warning.informativeText = QObject::tr("You can only add %n more piece(s) of media in this project.",
                                              nullptr, int(qMin<quint64>(remaining, INT_MAX)));
    else
        warning.informativeText = QObject::tr("The limit has been reached.");
    showWarning(warning);
    return false;
}

void addMediaClip(const std::function<void(MediaClip &)> &initialise, MediaClipUndoData &record)
{
    Archive::ObjectPtr<MediaClip> clip(new MediaClip, 0, 0);
    if (initialise)
        initialise(*clip);
    // Set after the callback, so a number assigned there is overwritten.
    clip->id.setNumber(quint32(UsageTracker::nextMediaClipNumber(0)));
    // Any id left in the record is dropped, and addObject writes the new one back.
    record.clipId = Archive::INVALID_OBJECT;
    Archive::ObjectPtr<Archive::ObjectBase> handle(clip);
    Archive::addObject(mediaOpsClipArray, record.clipId, handle, 0);
    // The position reads as unsigned, so -1 means the end.
    const int position = record.position < 0 ? INT_MAX : record.position;
    if (auto folder = mediaOpsEditFolder(record.folderId))
        record.position = folder->insertItem(mediaOpsFolderEntry(record.clipId), position);
    UsageTracker::setMediaClipFolder(record.clipId, record.folderId, 0);
}

bool importMediaClip(const QString &path, const QString &name, ResourceManager &resources,
                     MediaClipUndoData &record)
{
    if (ResourceManager::fileHash(path).isEmpty()) {
        CapacityWarningText warning;
        warning.text = QObject::tr("The media file could not be added.");
        warning.informativeText = QObject::tr("The file %1 cannot be read.").arg(path);
        showWarning(warning);
        return false;
    }
    addMediaClip(
        [&](MediaClip &clip) {
            if (!name.isEmpty())
                clip.id.setName(name);
            // Usage is set only for a real id, matching the null test in removeClip.
            const QUuid uuid = resources.addFile(path);
            if (!uuid.isNull())
                resources.setUsage(uuid, MediaResourceUsage, true);
            clip.resourceId = uuid;
            clip.filePath = path;
        },
        record);
    return true;
}

void MediaClipUndoData::removeClip(ResourceManager &resources)
{
    if (auto folder = mediaOpsEditFolder(folderId))
        position = folder->removeItem(mediaOpsFolderEntry(clipId));
    else
        position = -1;
    UsageTracker::clearMediaClipFolder(clipId, 0);
    // Kept in the record before the removal, so the object outlives its place in the array. When
    // there is none, the folder entry and folder usage are already cleared by now.
    keptClip = Archive::ObjectPtr<MediaClip>(Archive::getLatestObject(mediaOpsClipArray, clipId, 0));
    if (!keptClip)
        return;
    Archive::removeObject(mediaOpsClipArray, Archive::ObjectPtr<Archive::ObjectBase>(keptClip), 0);
    if (!keptClip->resourceId.isNull())
        resources.setUsage(keptClip->resourceId, MediaResourceUsage, false);
}

} // namespace VastelOperations

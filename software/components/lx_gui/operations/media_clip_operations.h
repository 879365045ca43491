#pragma once

// Adding media clips to the project and taking them out again.

#include "lx_gui/operations/undo_data.h"

#include "lx_objects/media_clip.h"

#include "tarnix_core/archive/object_ptr.h"

#include <functional>

class ResourceManager;

namespace VastelOperations {

class MediaClipUndoData : public UndoData
{
public:
    Archive::ObjectId clipId = Archive::INVALID_OBJECT;
    Archive::ObjectPtr<MediaClip> keptClip;
    Archive::ObjectId folderId = 0;
    // -1 asks for the end when adding; after a removal the former index.
    qint32 position = -1;

    void removeClip(ResourceManager &resources);
};

// The resource usage kind bit that media clips count.
constexpr quint32 MediaResourceUsage = 4;

bool confirmMediaCapacity(quint64 n);

// False, with a warning and nothing changed, when the file cannot be read:
// a clip without a resource would be lost on save.
bool importMediaClip(const QString &path, const QString &name, ResourceManager &resources,
                     MediaClipUndoData &record);
void addMediaClip(const std::function<void(MediaClip &)> &initialise, MediaClipUndoData &record);

} // namespace VastelOperations

#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <functional>

class FileArchive;
class ProgressHandler;

namespace Archive {
class ObjectBase;
}

// The frame caches that an editor project keeps in its working folder
// ("framearrays"), their packing for a controller, the manifest beside them,
// and the reuse of a working folder that is unpacked again.
namespace FrameCaches {

constexpr uint32_t FrameArrayArray = 9;
constexpr uint32_t ControllerArray = 19;

// What the project model answers about its own objects.
struct ModelAccess
{
    // The kind of a controller object.
    std::function<int(const Archive::ObjectBase &controller)> controllerKind;
    // The uuid a frame array gives the cache of one controller.
    std::function<QUuid(const Archive::ObjectBase &frameArray, int32_t controllerId)> uuidAt;
};

// Packs "framearrays/{uuid}.fa" for each frame array; excluded caches go in
// empty. False only when cancelled.
bool saveMatrixEffectCaches(const QString &workingFolder, FileArchive &archive, int32_t controllerId,
                            const QSet<QUuid> &excludedCaches, ProgressHandler *progress, const ModelAccess &model,
                            uint32_t dbId = 0);
// The 14-byte ".migration" entry.
void writeMigrationManifest(FileArchive &archive, int32_t controllerId, int32_t manifestValue);
// Removes the named entries of the working folder; true when one could not
// be removed, with the reason in error.
bool removeCachedFolders(const QString &workingFolder, const QStringList &names, QString &error);
// Whether the working folder keeps any frame cache.
bool holdsCaches(const QString &workingFolder);
// The age of a working folder: its database marker's modification time, or
// null when there is none.
QDateTime lastModified(const QString &workingFolder);

} // namespace FrameCaches

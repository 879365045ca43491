#include "lx_objects/display_names.h"

#include "lx_objects/programming/timeline.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/archive_exception.h"

#include <QCoreApplication>

namespace {

template <class T> Archive::ObjectPtr<T> displayNamesRead(quint32 id, quint32 dbId)
{
    try {
        return Archive::getObject<T>(id, dbId);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

QString displayNamesOwnOrNumbered(const UserObjectId &id, const char *pattern)
{
    if (!id.name().isEmpty())
        return id.name();
    return QCoreApplication::translate("DisplayNames", pattern).arg(id.number());
}

} // namespace

QString DisplayNames::timelineName(quint32 timelineId, quint32 dbId)
{
    const auto timeline = displayNamesRead<Timeline>(timelineId, dbId);
    return timeline ? displayNamesOwnOrNumbered(timeline->userId(), "Timeline %1") : QString();
}

QString DisplayNames::staticSceneName(quint32 sceneId, quint32 dbId)
{
    const auto scene = displayNamesRead<StaticScene>(sceneId, dbId);
    return scene ? displayNamesOwnOrNumbered(scene->id, "Scene %1") : QString();
}

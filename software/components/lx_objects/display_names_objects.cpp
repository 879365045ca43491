#include "lx_objects/display_names.h"

#include "lx_objects/programming/timeline.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/tag.h"

#include "tarnix_core/archive/archive_exception.h"

#include <QObject>

namespace {

template <class T> Archive::ObjectPtr<T> displayNamesRead(qint32 id)
{
    if (id < 0)
        return {};
    try {
        return Archive::getObject<T>(quint32(id), 0);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

QString displayNamesCompose(const UserObjectId &userId, const QString &fallback, bool withNumber, bool *isDefault)
{
    QString text = userId.name();
    if (text.isEmpty()) {
        text = fallback.arg(userId.number());
        if (isDefault)
            *isDefault = true;
    }
    if (withNumber)
        text.prepend(QString::number(userId.number()) + QStringLiteral(": "));
    return text;
}

} // namespace

QString DisplayNames::timelineName(qint32 id, bool withNumber, bool *isDefault)
{
    const auto timeline = displayNamesRead<Timeline>(id);
    return timeline ? displayNamesCompose(timeline->userId(), QObject::tr("Timeline %1"), withNumber, isDefault)
                    : QString();
}

QString DisplayNames::staticSceneName(qint32 id, bool withNumber, bool *isDefault)
{
    const auto scene = displayNamesRead<StaticScene>(id);
    return scene ? displayNamesCompose(scene->id, QObject::tr("Scene %1"), withNumber, isDefault) : QString();
}

QString DisplayNames::spaceName(qint32 id, bool withNumber, bool *isDefault)
{
    const auto space = displayNamesRead<Space>(id);
    if (!space)
        return QString();
    const QString fallback = id == 0 ? QObject::tr("Project Space") : QObject::tr("Space %1");
    return displayNamesCompose(space->id, fallback, withNumber, isDefault);
}

QString DisplayNames::tagName(qint32 id, bool *isDefault)
{
    const auto tag = displayNamesRead<Tag>(id);
    return tag ? displayNamesCompose(tag->id, QObject::tr("Tag %1"), false, isDefault) : QString();
}

QString DisplayNames::sceneName(qint32 id, bool withNumber, bool *isDefault)
{
    const auto scene = displayNamesRead<Scene>(id);
    if (!scene)
        return QString();
    QString fallback;
    switch (scene->type) {
    case Scene::Static:
        fallback = QObject::tr("Static %1");
        break;
    case Scene::Dynamic:
        fallback = QObject::tr("Dynamic %1");
        break;
    case Scene::TimelineScene:
        fallback = QObject::tr("Timeline %1");
        break;
    case Scene::Off:
        if (isDefault)
            *isDefault = true;
        return QObject::tr("Off");
    default:
        fallback = QStringLiteral("%1");
        break;
    }
    return displayNamesCompose(scene->id, fallback, withNumber, isDefault);
}

QString DisplayNames::triggerName(qint32 id)
{
    const auto trigger = displayNamesRead<Trigger>(id);
    return trigger ? displayNamesCompose(trigger->id, QObject::tr("Trigger %1"), false, nullptr) : QString();
}

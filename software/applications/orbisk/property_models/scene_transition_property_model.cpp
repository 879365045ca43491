/*
 * Holds the fade time of one open scene for display and editing. setScene picks the scene, refresh
 * reads the fade from the content object behind it, and setFade stores the number and signals a
 * difference. setValue runs the other way: it checks the input, converts it to the unit of the
 * scene's type and hands it to a service, without touching m_fadeTime. The shown number follows
 * once applyChanges reports the content object as modified or another scene is set.
 */
#include "orbisk/property_models/scene_transition_property_model.h"

#include "orbisk/appengine/array_changes.h"
#include "orbisk/commands/operations/scene_operations.h"

#include "lx_objects/programming/timeline.h"
#include "lx_objects/scene.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/chrono_meta_type.h"

#include <algorithm>
#include <limits>

SceneTransitionPropertyModel::SceneTransitionPropertyModel(const SceneTransitionServices &services, QObject *parent)
    : AbstractPropertyModel(parent), m_services(services)
{
    Tarnix::millisecondsMetaType();
}

SceneTransitionPropertyModel::~SceneTransitionPropertyModel() = default;

QVariant SceneTransitionPropertyModel::value(int32_t id) const
{
    return id == FadeTime ? QVariant::fromValue(m_fadeTime) : QVariant();
}

bool SceneTransitionPropertyModel::setValue(int32_t id, const QVariant &value)
{
    if (id != FadeTime || m_scene == Archive::INVALID_OBJECT)
        return false;
    std::chrono::milliseconds fade{0};
    if (value.userType() == Tarnix::millisecondsMetaType()) {
        fade = value.value<std::chrono::milliseconds>();
    } else {
        bool ok = false;
        // Plain input counts as milliseconds: the text "1500" becomes 1500 ms, while "abc" leaves
        // ok false.
        const qlonglong count = value.toLongLong(&ok);
        // Nothing that reads as a time must become a fade of 0.
        if (!ok)
            return false;
        fade = std::chrono::milliseconds(count);
    }
    if (fade.count() < 0)
        return false;
    const auto scene = Archive::getObject<Scene>(m_scene, 0);
    if (!scene)
        return false;
    switch (scene->type) {
    case Scene::Static:
        // Static scenes count in hundredths, so 1234 ms is passed on as 123 and would read back as
        // 1230 ms. The cap comes before the cast, which would otherwise cut off the high bits of a
        // huge value.
        if (m_services.setStaticFadeTime)
            m_services.setStaticFadeTime(qint32(qMin<qint64>(fade.count() / 10, std::numeric_limits<qint32>::max())));
        return true;
    case Scene::Dynamic:
        // Past the longest day an element's fade would become none at all.
        if (m_services.setDynamicFadeTime)
            m_services.setDynamicFadeTime(std::min<qint64>(fade.count(), Timeline::MAX_LENGTH));
        return true;
    default:
        return false;
    }
}

void SceneTransitionPropertyModel::setScene(Archive::ObjectId sceneId)
{
    if (sceneId == m_scene)
        return;
    m_scene = sceneId;
    // Kept so that one pair of signals goes out either way: setFade sends it when the number
    // differs, the block below when it does not.
    const std::chrono::milliseconds before = m_fadeTime;
    refresh();
    // A static scene's typed fade lives in the editing session until it is
    // committed, so the row may still show one that a Cancel dropped: the
    // fade of the scene now open is told even when it is the same number.
    if (m_fadeTime == before) {
        emitValueChanged(FadeTime);
        emitFlagsChanged(FadeTime);
    }
}

void SceneTransitionPropertyModel::setFade(std::chrono::milliseconds fade)
{
    if (fade == m_fadeTime)
        return;
    m_fadeTime = fade;
    emitValueChanged(FadeTime);
    emitFlagsChanged(FadeTime);
}

void SceneTransitionPropertyModel::refresh()
{
    std::chrono::milliseconds fade{0};
    const auto scene = m_scene == Archive::INVALID_OBJECT ? Archive::ObjectPtr<Scene>()
                                                          : Archive::getObject<Scene>(m_scene, 0);
    if (scene && scene->type == Scene::Static) {
        if (const auto staticScene = Archive::getObject<StaticScene>(scene->contentId, 0))
            fade = std::chrono::milliseconds(qint64(staticScene->look.fadeTime()) * 10);
    } else if (scene && scene->type == Scene::Dynamic) {
        const auto timeline = Archive::getObject<Timeline>(scene->contentId, 0);
        // The fade is the low 32 bits of the packed value, read as unsigned: 0x0000000500000BB8
        // gives 0xBB8, which is 3000 ms. Without a timeline or a packed value the fade stays 0.
        const auto packed = timeline ? LumekOperations::dynamicSceneFadeTime(*timeline) : std::nullopt;
        if (packed)
            fade = std::chrono::milliseconds(qint64(quint32(*packed & 0xFFFFFFFFu)));
    }
    setFade(fade);
}

// The change sets carry content objects, not scenes, so entries are matched against the open
// scene's contentId. kind is the scene type that T belongs to; a scene of the other type ignores
// the set.
template <class T> void SceneTransitionPropertyModel::handle(const ArrayChanges<T> &changes, quint8 kind)
{
    if (m_scene == Archive::INVALID_OBJECT)
        return;
    const auto scene = Archive::getObject<Scene>(m_scene, 0);
    if (!scene) {
        // The scene went in the same commit: nothing is open any more.
        m_scene = Archive::INVALID_OBJECT;
        setFade(std::chrono::milliseconds(0));
        return;
    }
    if (scene->type != kind)
        return;
    const Archive::ObjectId behind = scene->contentId;
    for (const auto &entry : changes.modified) {
        if (entry.first->objectId() == behind) {
            refresh();
            return;
        }
    }
    // With its content gone the scene counts as closed, so later edits are refused by setValue
    // until setScene names a scene again.
    for (const auto &removed : changes.removed) {
        if (removed->objectId() == behind) {
            m_scene = Archive::INVALID_OBJECT;
            setFade(std::chrono::milliseconds(0));
            return;
        }
    }
}

void SceneTransitionPropertyModel::applyChanges(const ArrayChanges<StaticScene> &changes)
{
    handle(changes, Scene::Static);
}

void SceneTransitionPropertyModel::applyChanges(const ArrayChanges<Timeline> &changes)
{
    handle(changes, Scene::Dynamic);
}

#include "orbisk/commands/operations/scene_operations.h"

#include "orbisk/commands/operations/timeline_objects.h"

#include "lx_gui/operations/binding_cleanup.h"
#include "lx_gui/operations/object_slots.h"
#include "lx_gui/operations/scene_cleanup.h"
#include "lx_gui/operations/scheduling_event_operations.h"
#include "lx_gui/presets/preset_template.h"

#include "lx_engine/appengine/object_lookups.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/editor/space_ref.h"
#include "lx_engine/programming/timeline_elements.h"

#include "lx_objects/fixture.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/static_scene.h"

#include "hardware/dali/dali_helpers.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/settings/preferences.h"
#include "tarnix_core/settings/versioned_settings.h"

#include <set>

namespace LumekOperations {

qint32 defaultSceneFadeTime()
{
    const QVariant fallback(qlonglong(2000));
    // Read as the preferences read it, so a damaged settings file gives the
    // default rather than no fade at all.
    const QVariant stored = Preferences::readStored(
        VersionedSettings::instance().value(QStringLiteral("Preference/Scenes/DefaultFadeTime"), fallback),
        QMetaType::LongLong, fallback);
    return qint32(stored.toLongLong());
}

namespace {

constexpr quint32 sceneOpsStaticScenes = 150;
constexpr quint32 sceneOpsFixtureElements = 2000;
constexpr quint32 sceneOpsTimelineOptions = 0x04 | 0x20;
constexpr quint8 sceneOpsSpaceTargetKind = 22;
constexpr int sceneOpsMaxChain = 31;

bool sceneOpsHasTimeline(quint8 kind)
{
    return kind == Scene::Dynamic || kind == Scene::TimelineScene;
}

bool sceneOpsHasStaticScene(quint8 kind)
{
    return kind == Scene::Static || kind == Scene::Off;
}

quint64 sceneOpsPacked(const std::pair<qint32, qint32> &fadeAndRelease)
{
    return quint64(quint32(fadeAndRelease.first)) | (quint64(quint32(fadeAndRelease.second)) << 32);
}

// The lowest element id of the timeline, -1 for none.
qint64 sceneOpsFirstElement(const Timeline &timeline)
{
    const bitvector elements = timeline.elementIds();
    const auto first = elements.find_first();
    return first == bitvector::npos ? -1 : qint64(first);
}

// The trigger actions that played a deleted timeline or static scene name
// none from then on: an object made later under the freed id is not theirs.
// Undone with the deletion: it is the same edit.
void sceneOpsForgetActionTargets(Archive::ArrayId array, Archive::ObjectId id)
{
    const std::set<Archive::ObjectId> actions =
        UsageTracker::referrersOf(array, id, TriggerAction::ARRAY_ID, 0);
    for (const Archive::ObjectId actionId : actions) {
        const auto action = Archive::editObject<TriggerAction>(actionId, 0);
        if (!action || action->action.params[0] != id)
            continue;
        UsageTracker::removeReference(array, id, TriggerAction::ARRAY_ID, actionId, 0);
        action->action.params[0] = Archive::INVALID_OBJECT;
    }
}

} // namespace

Archive::ObjectPtr<Scene> createScene(quint8 kind, const SpaceLocation &location)
{
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    const auto scene = VastelOperations::addProjectObject(Scene::ARRAY_ID, new Scene, id);
    scene->type = kind;
    scene->location = location;
    // Every space's Off scene goes without a number.
    if (kind != Scene::Off)
        scene->id.setNumber(UsageTracker::allocateUserNumber(Scene::ARRAY_ID, id, 0));
    UsageTracker::addScene(*scene, 0);
    return scene;
}

Archive::ObjectId createStaticScene(const SpaceLocation &location, qint32 fadeTime)
{
    const auto scene = createScene(Scene::Static, location);
    scene->contentId = newStaticScene(fadeTime);
    return scene->objectId();
}

Archive::ObjectId createDynamicScene(const SpaceLocation &location, PresetTemplates::AbstractPresetTemplate &preset,
                                     qint32 fadeTime, VastelOperations::PendingRebuild &pending)
{
    const auto scene = createScene(Scene::Dynamic, location);
    const auto timeline = createTimeline();
    const Archive::ObjectId timelineId = timeline->objectId();
    std::set<quint32> &keys = pending[timelineId];

    timeline->setLength(DynamicSceneLength);
    timeline->setOptionsFlag2(true);
    TimelineEl content;
    preset.apply(content.parameters);
    content.targets.clear();
    content.targets.insert(FixOrGroupKey(sceneOpsSpaceTargetKind, quint16(location.spaceId)));
    TimelineChangeSet changes;
    VastelOperations::addTimelineElement(*timeline, content, 0, timeline->properties().getLength(), fadeTime * 10, 0,
                                         -1, -1, changes);
    keys.insert(changes.keys.begin(), changes.keys.end());

    scene->contentId = timelineId;
    UsageTracker::addSceneTimeline(timelineId, scene->objectId(), 0);
    return scene->objectId();
}

Archive::ObjectId createTimelineScene(const SpaceLocation &location, VastelOperations::PendingRebuild &pending)
{
    const auto scene = createScene(Scene::TimelineScene, location);
    const auto timeline = createTimeline();
    timeline->setLength(TimelineSceneLength);
    // Even an empty timeline plays and loops over its whole length.
    pending[timeline->objectId()].insert(TimelineChangeSet::timeKey(timeline->properties().getLength()));
    timeline->options().optionFlags |= sceneOpsTimelineOptions;
    scene->contentId = timeline->objectId();
    UsageTracker::addSceneTimeline(timeline->objectId(), scene->objectId(), 0);
    return scene->objectId();
}

Archive::ObjectId createOffScene(Archive::ObjectId spaceId, qint32 fadeTime)
{
    Archive::ObjectId staticSceneId = Archive::INVALID_OBJECT;
    VastelOperations::addProjectObject(StaticScene::ARRAY_ID, new StaticScene, staticSceneId);
    setStaticSceneFadeTime(staticSceneId, fadeTime);
    SpaceLocation location;
    location.spaceId = spaceId;
    const auto scene = createScene(Scene::Off, location);
    scene->contentId = staticSceneId;
    return scene->objectId();
}

qint32 copyScene(Archive::ObjectId sourceId, const SpaceLocation &location, VastelOperations::PendingRebuild &pending)
{
    const auto source = Archive::getObject<Scene>(sourceId, 0);
    if (!source)
        return -1;
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    const auto copy = VastelOperations::addProjectObject(Scene::ARRAY_ID, source->clone(), id);
    copy->id.setNumber(UsageTracker::allocateUserNumber(Scene::ARRAY_ID, id, 0));
    copy->location = location;
    if (sceneOpsHasStaticScene(source->type)) {
        copy->contentId = quint32(copyStaticScene(source->contentId));
    } else if (sceneOpsHasTimeline(source->type)) {
        copy->contentId = quint32(copyTimeline(source->contentId, pending));
        UsageTracker::addSceneTimeline(copy->contentId, id, 0);
    }
    UsageTracker::addScene(*copy, 0);
    return qint32(id);
}

void deleteScenes(const bitvector &scenes)
{
    for (auto id = scenes.find_first(); id != bitvector::npos; id = scenes.find_next(id)) {
        const auto removed = removeScene(Archive::ObjectId(id));
        if (!removed)
            continue;
        if (sceneOpsHasStaticScene(removed->type)) {
            removeStaticScene(removed->contentId);
            sceneOpsForgetActionTargets(StaticScene::ARRAY_ID, removed->contentId);
        } else if (sceneOpsHasTimeline(removed->type)) {
            deleteTimeline(removed->contentId);
            UsageTracker::removeSceneTimeline(removed->contentId, 0);
            sceneOpsForgetActionTargets(Timeline::ARRAY_ID, removed->contentId);
        }
    }
    VastelOperations::removeSceneReferencesFromBindings(scenes);
}

Archive::ObjectPtr<Scene> removeScene(Archive::ObjectId sceneId)
{
    const auto scene = VastelOperations::removeProjectObject<Scene>(Scene::ARRAY_ID, sceneId);
    if (!scene)
        return scene;
    // Copied: each removal changes the record the list lives in.
    const bitvector events = UsageTracker::eventsOfScene(sceneId, 0);
    for (auto event = events.find_first(); event != bitvector::npos; event = events.find_next(event))
        VastelOperations::removeSchedulingEvent(Archive::ObjectId(event));
    UsageTracker::removeScene(*scene, 0);
    UsageTracker::releaseUserNumber(Scene::ARRAY_ID, scene->id.number(), sceneId, 0);
    return scene;
}

Archive::ObjectId newStaticScene(qint32 fadeTime)
{
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    const auto scene = VastelOperations::addProjectObject(StaticScene::ARRAY_ID, new StaticScene, id);
    setStaticSceneFadeTime(id, fadeTime);
    scene->id.setNumber(UsageTracker::allocateUserNumber(StaticScene::ARRAY_ID, Archive::INVALID_OBJECT, 0));
    return id;
}

qint32 copyStaticScene(Archive::ObjectId staticSceneId)
{
    const auto source = Archive::getObject<StaticScene>(staticSceneId, 0);
    if (!source)
        return -1;
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    const auto copy = VastelOperations::addProjectObject(StaticScene::ARRAY_ID, source->clone(), id);
    copy->id.setNumber(UsageTracker::allocateUserNumber(StaticScene::ARRAY_ID, Archive::INVALID_OBJECT, 0));
    return qint32(id);
}

Archive::ObjectPtr<StaticScene> removeStaticScene(Archive::ObjectId staticSceneId)
{
    const auto scene = VastelOperations::removeProjectObject<StaticScene>(StaticScene::ARRAY_ID, staticSceneId);
    if (scene)
        UsageTracker::releaseUserNumber(StaticScene::ARRAY_ID, scene->id.number(), Archive::INVALID_OBJECT, 0);
    return scene;
}

qint32 setStaticSceneFadeTime(Archive::ObjectId staticSceneId, qint32 fadeTime)
{
    const auto scene = Archive::editObject<StaticScene>(staticSceneId, 0);
    Look look = scene->look;
    const qint32 previous = look.fadeTime();
    look.setFadeTime(fadeTime);
    look.applyTimes(0);
    const quint8 code = daliFadeTimeCode(fadeTime < 0 ? 0u : quint32(fadeTime));
    std::map<quint32, DaliEl> entries = look.daliElements();
    look.clearDaliElements();
    for (auto &entry : entries) {
        entry.second.option = code;
        look.setDaliElement(entry.first, entry.second);
    }
    scene->look = look;
    return previous;
}

std::optional<quint64> dynamicSceneFadeTime(const Timeline &timeline)
{
    const qint64 first = sceneOpsFirstElement(timeline);
    if (first < 0)
        return std::nullopt;
    return sceneOpsPacked(timeline.elementFadeAndRelease(quint32(first)));
}

quint64 setDynamicSceneFadeTime(Timeline &timeline, quint64 fadeTime, std::set<quint32> &keys)
{
    const qint64 first = sceneOpsFirstElement(timeline);
    if (first < 0)
        return fadeTime;
    const quint32 element = quint32(first);
    const quint64 previous = sceneOpsPacked(timeline.elementFadeAndRelease(element));
    const quint32 requested = quint32(fadeTime & 0xFFFFFFFFu);
    qint32 fade = requested > quint32(Timeline::MAX_LENGTH) ? 0 : qint32(requested);
    TimelineChangeSet changes;
    if (timeline.setElementTime(element, fade, changes))
        keys.insert(changes.keys.begin(), changes.keys.end());
    return previous;
}

bitvector staticScenesInSpaceChain(Archive::ObjectId spaceId)
{
    bitvector staticScenes(sceneOpsStaticScenes);
    SpaceRef ref(spaceId, 0);
    for (int steps = 0; ref.space() && steps < sceneOpsMaxChain; ++steps, ref.moveToParent()) {
        const bitvector scenes = UsageTracker::scenesInSpace(ref.id(), 0);
        for (auto id = scenes.find_first(); id != bitvector::npos; id = scenes.find_next(id)) {
            const auto scene = Archive::getObject<Scene>(Archive::ObjectId(id), 0);
            if (scene && scene->type == Scene::Static)
                staticScenes.setBit(scene->contentId, false);
        }
    }
    return staticScenes;
}

void removeFixtureFromStaticScenes(Archive::ObjectId fixtureId, const bitvector &staticScenes)
{
    const auto fixture = Archive::getObject<Fixture>(fixtureId, 0);
    if (!fixture)
        return;
    bitvector elements(sceneOpsFixtureElements);
    for (const quint32 element : fixture->elementIds())
        elements.setBit(element, false);
    for (auto id = staticScenes.find_first(); id != bitvector::npos; id = staticScenes.find_next(id))
        VastelOperations::removeElementsFromStaticScene(quint32(id), elements);
}

bitvector spacesOfScenes(const bitvector &scenes) { return ::spacesOfScenes(scenes, 0); }

} // namespace LumekOperations

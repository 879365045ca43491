/*
 * Creates, copies, deletes, moves, fades, numbers and tags scenes as undoable commands. Creating,
 * copying and deleting pass their edit to recordOrReplay(), which serves first run, undo and redo
 * alike. The position and fade time commands hold the new values, swap them with the stored ones
 * and so hold the old ones for the next run; their constructors keep only real changes, and
 * canExecute() refuses when none are left. Toggling a tag is its own opposite. Programming to be
 * rebuilt is collected during the edit and queued in afterEdit().
 */
#include "orbisk/commands/scene_commands.h"

#include "orbisk/commands/operations/scene_operations.h"

#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/operations/space_operations.h"
#include "lx_gui/operations/timeline_length_operations.h"
#include "lx_gui/plan/space_outline.h"
#include "lx_gui/presets/preset_library.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/timeline_elements.h"
#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/programming/timeline.h"

#include "tarnix_core/selection/selection_manager.h"
#include "tarnix_core/tarnix_app/tarnix_app.h"

#include "tarnix_core/archive/typed_access.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr quint32 sceneCommandsScenes = 150;
constexpr quint32 sceneCommandsTags = 200;

// One hook for the whole program, made on first use, so it can be set before any command exists.
// It is empty until setSceneEditorHook() fills it.
CreateSceneCommand::SceneEditorHook &sceneCommandsEditorHook()
{
    static CreateSceneCommand::SceneEditorHook hook;
    return hook;
}

// A set of size bits with only the bit id set, so id is meant to lie below size: 0 to 149 for
// scenes, 0 to 199 for tags.
bitvector sceneCommandsOne(quint32 id, quint32 size)
{
    bitvector bits(size);
    bits.setBit(id, true);
    return bits;
}

// Compares the keys and ignores the values. The sizes come first because std::equal reads as many
// entries from b as a has. Entries are paired in iteration order, so the maps must be sorted by
// key.
template <class Map> bool sceneCommandsSameKeys(const Map &a, const Map &b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto &x, const auto &y) { return x.first == y.first; });
}

} // namespace

// --- Create and copy

AbstractCreateSceneCommand::AbstractCreateSceneCommand(const QString &text, quint8 kind,
                                                       const SpaceLocation &location, LumekAppEngine *engine)
    : LumekUndoCommand(text, engine), m_kind(kind), m_location(location)
{}

AbstractCreateSceneCommand::~AbstractCreateSceneCommand() = default;

bool AbstractCreateSceneCommand::canExecute()
{
    // A scene takes a slot of its own and another for its content, so both arrays are checked
    // before the edit starts.
    if (!confirmCapacity(Scene::ARRAY_ID, 1))
        return false;
    switch (m_kind) {
    case Scene::Static:
        if (!confirmCapacity(StaticScene::ARRAY_ID, 1))
            return false;
        break;
    case Scene::Dynamic:
    case Scene::TimelineScene:
        if (!confirmTimelineCapacity(1))
            return false;
        break;
    // Off scenes cannot be made this way. A copy whose source is missing arrives here too, with
    // the type None, and is refused.
    default:
        return false;
    }
    return checkSource();
}

bool AbstractCreateSceneCommand::checkSource()
{
    return true;
}

void AbstractCreateSceneCommand::sceneCreated(quint32) {}

void AbstractCreateSceneCommand::beforeEdit()
{
    // state() still tells how things stood before this run, so Redone means that an undo is about
    // to start. The scene leaves the selection while it still exists.
    if (state() == Redone && m_sceneId >= 0)
        select(Scene::ARRAY_ID, sceneCommandsOne(quint32(m_sceneId), sceneCommandsScenes), SelectionManager::Remove);
}

void AbstractCreateSceneCommand::run()
{
    // The building step fills m_sceneId and m_pending, and both are kept for the later runs, where
    // beforeEdit() and afterEdit() read them.
    recordOrReplay(m_undo, [this] { m_sceneId = buildScene(m_kind, m_location, m_pending); });
}

void AbstractCreateSceneCommand::doRedo()
{
    run();
}

void AbstractCreateSceneCommand::doUndo()
{
    run();
}

void AbstractCreateSceneCommand::afterEdit()
{
    // New marks the first run, as the state has not moved on yet. A redo neither selects the scene
    // nor opens an editor again. A negative id means that no scene was made.
    if (state() == New && m_sceneId >= 0) {
        select(Scene::ARRAY_ID, sceneCommandsOne(quint32(m_sceneId), sceneCommandsScenes), SelectionManager::Replace);
        sceneCreated(quint32(m_sceneId));
    }
    queueBuilds(m_pending);
}

CreateSceneCommand::CreateSceneCommand(quint8 kind, const SpaceLocation &location, bool openInEditor,
                                       LumekAppEngine *engine)
    : AbstractCreateSceneCommand(tr("Create Scene"), kind, location, engine),
      m_fadeTime(LumekOperations::defaultSceneFadeTime()),
      m_openInEditor(openInEditor)
{}

CreateSceneCommand::~CreateSceneCommand() = default;

void CreateSceneCommand::setSceneEditorHook(SceneEditorHook hook)
{
    sceneCommandsEditorHook() = std::move(hook);
}

void CreateSceneCommand::sceneCreated(quint32 sceneId)
{
    if (!m_openInEditor)
        return;
    // The editor reads the built programming.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TimelineBuilder::waitUntilIdle(nullptr);
    QApplication::restoreOverrideCursor();
    // The event runs after this call has returned, so the lambda takes the engine pointer and the
    // id by value. It looks the hook up at that time, and an empty hook opens nothing.
    LumekAppEngine *owner = engine();
    QCoreApplication::postEvent(qApp, new RunOnMainEvent([owner, sceneId] {
                                    if (const auto &hook = sceneCommandsEditorHook())
                                        hook(owner, sceneId);
                                }));
}

qint32 CreateSceneCommand::buildScene(quint8 kind, const SpaceLocation &location, PendingBuilds &pending)
{
    // Milliseconds become hundredths of a second, rounded down: 2500 gives 250, and so does 2509.
    const qint32 hundredths = m_fadeTime / 10;
    switch (kind) {
    case Scene::Static:
        return qint32(LumekOperations::createStaticScene(location, hundredths));
    case Scene::Dynamic: {
        // 0xFFFF names no template: the project has not numbered them.
        PresetTemplates::Library *library = presetLibrary();
        // Without a library the index is 0xFFFF as well, which also keeps the next statement from
        // calling createTemplate() on a null pointer.
        const quint16 index = library ? library->indexOf(library->defaultTemplateUuid()) : 0xFFFF;
        std::unique_ptr<PresetTemplates::AbstractPresetTemplate> preset =
            index == 0xFFFF ? nullptr : library->createTemplate(index);
        // Reached for a missing library, an unnumbered default template or a template that could
        // not be made. The scene cannot be built without a preset.
        if (!preset)
            throw std::runtime_error("no default preset template for the dynamic scene");
        return qint32(LumekOperations::createDynamicScene(location, *preset, hundredths, pending));
    }
    // canExecute() lets three kinds through and two are handled above, which leaves TimelineScene.
    default:
        return qint32(LumekOperations::createTimelineScene(location, pending));
    }
}

CopySceneCommand::CopySceneCommand(quint32 sourceSceneId, const SpaceLocation &location, LumekAppEngine *engine)
    : AbstractCreateSceneCommand(tr("Copy Scene"),
                                 [sourceSceneId] {
                                     // The base class is constructed before m_source, so the
                                     // lambda reads the constructor's parameter instead of the
                                     // member.
                                     const auto source = Archive::getObject<Scene>(sourceSceneId, 0);
                                     return source ? source->type : quint8(Scene::None);
                                 }(),
                                 location, engine),
      m_source(sourceSceneId)
{}

CopySceneCommand::~CopySceneCommand() = default;

bool CopySceneCommand::checkSource()
{
    const auto source = Archive::getObject<Scene>(m_source, 0);
    if (!source)
        return false;
    // Only these two types have a timeline as content. Their copy needs a new frame array for each
    // one counted, while the other types need no further room.
    if (source->type != Scene::Dynamic && source->type != Scene::TimelineScene)
        return true;
    const quint32 frameArrays = VastelOperations::countFrameArrayElements(source->contentId);
    return frameArrays == 0 || confirmFrameArrayCapacity(frameArrays);
}

qint32 CopySceneCommand::buildScene(quint8, const SpaceLocation &location, PendingBuilds &pending)
{
    return LumekOperations::copyScene(m_source, location, pending);
}

// --- Delete

DeleteSceneCommand::DeleteSceneCommand(const bitvector &scenes, LumekAppEngine *engine)
    : LumekUndoCommand(tr("Delete Scene"), engine), m_scenes(sceneCommandsScenes)
{
    for (auto id = scenes.find_first(); id != bitvector::npos; id = scenes.find_next(id)) {
        const auto scene = Archive::getObject<Scene>(Archive::ObjectId(id), 0);
        // Missing scenes and Off scenes drop out here. If the selection holds nothing else,
        // m_scenes stays empty and canExecute() refuses.
        if (scene && scene->type != Scene::Off)
            m_scenes.setBit(quint32(id), true);
    }
}

DeleteSceneCommand::~DeleteSceneCommand() = default;

bool DeleteSceneCommand::canExecute()
{
    return m_scenes.any();
}

void DeleteSceneCommand::beforeEdit()
{
    // Its run takes the scenes' frame arrays away and its undo puts them
    // back, which a render committing one of them in between would fail.
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    // Covers the first run and a redo, both of which delete the scenes. An undo brings them back
    // but does not select them again.
    if (state() != Redone)
        select(Scene::ARRAY_ID, m_scenes, SelectionManager::Remove);
}

void DeleteSceneCommand::run()
{
    recordOrReplay(m_undo, [this] { LumekOperations::deleteScenes(m_scenes); });
}

void DeleteSceneCommand::doRedo()
{
    run();
}

void DeleteSceneCommand::doUndo()
{
    run();
}

// --- Position

SetScenePositionCommand::SetScenePositionCommand() : ArchiveCommand(tr("Set Scene Position")) {}

SetScenePositionCommand::SetScenePositionCommand(const bitvector &scenes, std::optional<qreal> x,
                                                 std::optional<qreal> y)
    : SetScenePositionCommand()
{
    for (auto id = scenes.find_first(); id != bitvector::npos; id = scenes.find_next(id)) {
        // A coordinate that is not given keeps each scene's own value: with x = 5 and no y, a
        // scene at (2, 3) is to go to (5, 3).
        addMove(quint32(id), [&](const QPointF &current) {
            return QPointF(x.value_or(current.x()), y.value_or(current.y()));
        });
    }
}

SetScenePositionCommand::SetScenePositionCommand(const std::map<quint32, SpaceLocation> &locations)
    : SetScenePositionCommand()
{
    // Commands made from a map of places stand alone: mergeWithNewer() refuses when either side
    // has this flag cleared.
    m_merges = false;
    // Only the position is taken from the location. The limits in addMove() come from the space
    // the scene is in.
    for (const auto &entry : locations)
        addMove(entry.first, [&](const QPointF &) { return entry.second.position; });
}

SetScenePositionCommand::~SetScenePositionCommand() = default;

void SetScenePositionCommand::addMove(quint32 sceneId, const std::function<QPointF(const QPointF &)> &wanted)
{
    if (const auto object = Archive::getObject<Scene>(sceneId, 0)) {
        const QPointF current = object->location.position;
        // wanted() gets the current position, so a caller can replace one coordinate or both. The
        // result is fitted to the scene's space before it is kept.
        keep(sceneId, current, constrainPointPlace(object->location.spaceId, current, wanted(current)));
    }
}

void SetScenePositionCommand::addStep(quint32 sceneId, const QPointF &offset)
{
    if (const auto object = Archive::getObject<Scene>(sceneId, 0)) {
        const QPointF current = object->location.position;
        // Here the step is constrained and not the target, for each scene by its own space and
        // place, so scenes moved together may end up moving by different amounts.
        keep(sceneId, current, current + constrainPointMove(object->location.spaceId, current, offset));
    }
}

void SetScenePositionCommand::keep(quint32 sceneId, const QPointF &current, const QPointF &target)
{
    // QPointF compares with a small tolerance, so a difference from rounding alone does not count
    // as a move. A scene that is held where it stands drops out as well.
    if (target != current)
        m_positions[sceneId] = target;
}

int SetScenePositionCommand::id() const
{
    return commandIdOf<SetScenePositionCommand>();
}

bool SetScenePositionCommand::mergeWithNewer(const QUndoCommand *other)
{
    // The older command keeps the positions from before both.
    const auto *move = dynamic_cast<const SetScenePositionCommand *>(other);
    // The scenes must be the same, or one moved only by the newer command would have no old
    // position here. For a move from 1 to 2 and then to 3, this command holds 1; undo puts 1 back
    // and takes 3 for the redo.
    return m_merges && move && move->m_merges && sceneCommandsSameKeys(m_positions, move->m_positions);
}

bool SetScenePositionCommand::canExecute()
{
    return !m_positions.empty();
}

void SetScenePositionCommand::swap()
{
    VastelOperations::swapScenePositions(m_positions);
}

void SetScenePositionCommand::doRedo()
{
    swap();
}

void SetScenePositionCommand::doUndo()
{
    swap();
}

OffsetScenePositionCommand::OffsetScenePositionCommand(const bitvector &scenes, const QPointF &offset)
{
    for (auto id = scenes.find_first(); id != bitvector::npos; id = scenes.find_next(id))
        addStep(quint32(id), offset);
}

OffsetScenePositionCommand::~OffsetScenePositionCommand() = default;

// --- Fade time

SetSceneFadeTimeCommand::SetSceneFadeTimeCommand(const bitvector &scenes, std::chrono::milliseconds fadeTime)
    : ArchiveCommand(tr("Set Scene Fade Time"))
{
    const qint64 milliseconds = qint64(fadeTime.count());
    // Static scenes store hundredths and timeline elements milliseconds, so the two maps hold
    // different units: 2500 milliseconds is 250 in m_staticScenes and 2500 in m_timelines.
    const qint32 hundredths = qint32(milliseconds / 10);
    // An element's fade longer than the longest day would be stored as no
    // fade at all: it ends at the longest day instead.
    const qint64 elementFade = std::min<qint64>(milliseconds, Timeline::MAX_LENGTH);
    for (auto id = scenes.find_first(); id != bitvector::npos; id = scenes.find_next(id)) {
        const auto scene = Archive::getObject<Scene>(Archive::ObjectId(id), 0);
        if (!scene)
            continue;
        // Off scenes keep their fade time in a StaticScene too. Timeline scenes match neither
        // branch and are left out. The maps are keyed by content id, not by scene id.
        if (scene->type == Scene::Static || scene->type == Scene::Off) {
            const auto staticScene = Archive::getObject<StaticScene>(scene->contentId, 0);
            if (staticScene && staticScene->look.fadeTime() != hundredths)
                m_staticScenes[scene->contentId] = hundredths;
        } else if (scene->type == Scene::Dynamic) {
            const auto timeline = Archive::getObject<Timeline>(scene->contentId, 0);
            // A timeline without elements has no fade time to change.
            const std::optional<quint64> current =
                timeline ? LumekOperations::dynamicSceneFadeTime(*timeline) : std::nullopt;
            // Compared with the limited value, because that is the one stored. Otherwise a
            // timeline already at the limit would count as a change.
            if (current && *current != quint64(elementFade))
                m_timelines[scene->contentId] = elementFade;
        }
    }
}

SetSceneFadeTimeCommand::~SetSceneFadeTimeCommand() = default;

int SetSceneFadeTimeCommand::id() const
{
    return commandIdOf<SetSceneFadeTimeCommand>();
}

bool SetSceneFadeTimeCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *fade = dynamic_cast<const SetSceneFadeTimeCommand *>(other);
    // Both maps must cover the same contents. This command then keeps its own values, the fade
    // times from before both edits, and the newer one's are dropped.
    return fade && sceneCommandsSameKeys(m_staticScenes, fade->m_staticScenes) &&
           sceneCommandsSameKeys(m_timelines, fade->m_timelines);
}

bool SetSceneFadeTimeCommand::canExecute()
{
    return !m_staticScenes.empty() || !m_timelines.empty();
}

void SetSceneFadeTimeCommand::swap()
{
    // The setter returns the fade time it replaced, so after the run the map holds what the
    // opposite run has to write.
    for (auto &entry : m_staticScenes)
        entry.second = LumekOperations::setStaticSceneFadeTime(entry.first, entry.second);
    for (auto &entry : m_timelines) {
        const auto timeline = Archive::editObject<Timeline>(entry.first, 0);
        // A missing timeline keeps its entry unswapped.
        if (!timeline)
            continue;
        // The exchange also notes, under the timeline's id, what has to be built again.
        entry.second = qint64(
            LumekOperations::setDynamicSceneFadeTime(*timeline, quint64(entry.second), m_pending[entry.first]));
    }
}

void SetSceneFadeTimeCommand::doRedo()
{
    swap();
}

void SetSceneFadeTimeCommand::doUndo()
{
    swap();
}

void SetSceneFadeTimeCommand::afterEdit()
{
    // Queued once the edit is over, after an undo as well, since both directions change the fades.
    TimelineBuilder::enqueuePending(m_pending);
}

// --- Number

bool SetSceneNumberCommand::canExecute()
{
    // Every space's Off scene goes without a number.
    for (const auto &entry : entries()) {
        const auto scene = Archive::getLatestObject<Scene>(entry.id, 0);
        // One Off or missing scene among the entries refuses the whole command, so a part of the
        // selection is not renumbered alone.
        if (!scene || scene->type == Scene::Off)
            return false;
    }
    return TrackedRenumberCommand::canExecute();
}

// --- Tags

ToggleSceneTagCommand::ToggleSceneTagCommand(const bitvector &scenes, qint32 tagId)
    : ArchiveCommand(tr("Toggle scene tag")), m_scenes(scenes), m_tag(tagId)
{
    for (auto id = m_scenes.find_first(); id != bitvector::npos; id = m_scenes.find_next(id)) {
        // The length of the tag list before the first toggle, which toggle() uses to undo a growth
        // of the list.
        if (const auto scene = Archive::getObject<Scene>(Archive::ObjectId(id), 0))
            m_tagSetSizes[quint32(id)] = quint32(scene->tags.size());
    }
}

ToggleSceneTagCommand::~ToggleSceneTagCommand() = default;

bool ToggleSceneTagCommand::canExecute()
{
    return m_scenes.any() && m_tag >= 0;
}

void ToggleSceneTagCommand::toggle()
{
    // A negative tag would turn into a huge bit number in the cast below.
    if (m_tag < 0)
        return;
    const bitvector tags = sceneCommandsOne(quint32(m_tag), sceneCommandsTags);
    for (auto id = m_scenes.find_first(); id != bitvector::npos; id = m_scenes.find_next(id)) {
        // Each scene is flipped on its own: in a mixed selection those with the tag lose it and
        // the others gain it. A second run therefore restores the first state.
        const auto scene = Archive::editObject<Scene>(Archive::ObjectId(id), 0);
        if (!scene)
            continue;
        // The tracker is updated before the toggle, as hasTag() must still tell the old state
        // here.
        if (scene->hasTag(m_tag))
            UsageTracker::removeSceneFromTags(tags, scene->objectId(), 0);
        else
            UsageTracker::addSceneToTags(tags, scene->objectId(), 0);
        scene->toggleTag(m_tag);
        const quint32 size = m_tagSetSizes[quint32(id)];
        // Setting tag 12 on a scene with 8 entries makes the list longer. When the tag is cleared
        // again, 12 >= 8 holds and the list is cut back to 8, as it was before. Tag 5 lies within
        // the 8, so its list keeps its length.
        if (!scene->hasTag(m_tag) && quint32(m_tag) >= size)
            scene->tags.resize(size);
    }
}

void ToggleSceneTagCommand::doRedo()
{
    toggle();
}

void ToggleSceneTagCommand::doUndo()
{
    toggle();
}

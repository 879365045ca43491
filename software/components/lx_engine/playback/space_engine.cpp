/*
 * Plays scenes per space: a space's runtime holds a current playback and a previous one that fades
 * out under it. Starting a scene or a first override moves the current one to the previous slot,
 * and stepPlaybacks then advances both with the engine clock. The state that readers see lives
 * apart from the playbacks, under m_spaceMutex; changes to it are collected there and postChanges
 * sends them off as Qt events. reload fills the number and content indexes and the runtimes from
 * the database, and the change handlers patch them afterwards. Both finish edits of spaces with
 * rebuildHierarchy, since starts, overrides and faders rely on the fixel sets and child links it
 * computes.
 */
#include "lx_engine/playback/space_engine.h"

#include "lx_engine/playback/output_live.h"
#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playback_events.h"
#include "lx_engine/playback/playback_reads.h"

#include "hardware/dali/dali_helpers.h"

#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/log.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace {

// Marks an absent content id. Compared before any read, so that a scene without content is never
// looked up or indexed.
constexpr uint32_t spaceNone = 0xFFFFFFFFu;

template <class F> void spaceForEachBit(const bitvector &bits, F &&visit)
{
    for (auto bit = bits.find_first(); bit != bitvector::npos; bit = bits.find_next(bit))
        visit(uint32_t(bit));
}

// Returns the mapped id, or -1 when the key is absent. The signed result keeps 0 usable as an
// ordinary id, so callers test for a negative value.
int32_t spaceLookup(const std::map<uint32_t, uint32_t> &map, uint32_t key)
{
    const auto it = map.find(key);
    return it == map.end() ? -1 : int32_t(it->second);
}

// The makers are the one place where concrete playbacks are chosen. A caller of the other
// constructor can supply its own, which is why the rest of the engine checks with dynamic_cast
// before it uses anything beyond PlaybackBase.
SpaceEngine::Makers spaceDefaultMakers()
{
    SpaceEngine::Makers makers;
    makers.staticScene = [](const Archive::ObjectPtr<StaticScene> &scene) {
        return std::make_unique<StaticScenePlayback>(scene);
    };
    makers.timeline = [](const Archive::ObjectPtr<Cuelist> &cuelist) {
        auto playback = std::make_unique<TimelinePlayback>(cuelist);
        // Timeline playbacks get a sink for their DALI levels here, before they are started; the
        // other two kinds get none from this function.
        playback->setDaliSink(&OutputLive::postDaliLevelIfLive);
        return playback;
    };
    makers.plain = [](uint32_t space) { return std::make_unique<TimedPlayback>(int32_t(space)); };
    return makers;
}

// Passes on the shared pointer, not a copy of the bits. rebuildHierarchy refills the same
// bitvector in place, so whoever keeps this pointer sees the new fixels without being told. A
// playback that is not timed takes no mask and is left as it is.
void spaceShareFixels(PlaybackBase &playback, std::shared_ptr<const bitvector> fixels)
{
    if (auto *timed = dynamic_cast<TimedPlayback *>(&playback))
        timed->setFixelMask(std::move(fixels));
}

// The slot's playback when it plays that content; null otherwise.
template <class Kind> Kind *spacePlaybackOf(const std::unique_ptr<PlaybackBase> &slot, uint32_t content)
{
    // Both the kind and the id must match: a static scene and a cuelist are told apart by the
    // cast, as an equal number alone would not do. An empty slot casts to null and so also gives
    // null.
    auto *playback = dynamic_cast<Kind *>(slot.get());
    return playback && playback->objectId() == int32_t(content) ? playback : nullptr;
}

} // namespace

SpaceEngine::SpaceEngine() : SpaceEngine(spaceDefaultMakers()) {}

// Without a project no space has an Off scene, and that has to be -1, because 0 would name a
// scene.
SpaceEngine::SpaceEngine(Makers makers) : m_makers(std::move(makers))
{
    m_offScenes.fill(-1);
}

// Goes through deleteRuntime rather than leaving the slots to their destructors, because the
// playbacks have to be stopped before they are destroyed.
SpaceEngine::~SpaceEngine()
{
    for (uint32_t space = 0; space < SPACES; ++space)
        deleteRuntime(space);
}

QString SpaceEngine::typeName(quint8 type)
{
    // The names stay literal arguments of translate, so that Qt's extraction tool can find them. A
    // value outside the three types still gives a printable name.
    switch (type) {
    case Space::Dependent:
        return QCoreApplication::translate("SpaceType name", "Dependent");
    case Space::Independent:
        return QCoreApplication::translate("SpaceType name", "Independent");
    case Space::IndependentExceptOff:
        return QCoreApplication::translate("SpaceType name", "Independent Except Off");
    default:
        return QCoreApplication::translate("SpaceType name", "Unknown");
    }
}

// ---------------------------------------------------------------------------
// Playback slots. Every playback is stopped before it is replaced or
// deleted, so that no play element keeps a reference to it.

void SpaceEngine::stopAndDelete(std::unique_ptr<PlaybackBase> &playback)
{
    if (!playback)
        return;
    playback->stop();
    playback.reset();
}

// A deleted content's playbacks hold their own copy of it: left running,
// the current one and the one fading out under it would go on lighting the
// space. The scene that the deleted current one took over from goes too:
// only covered by it, it would light the space again at its full levels
// while the space plays no scene.
template <class Kind> void SpaceEngine::stopPlaybacksOf(SpaceRuntime &runtime, uint32_t contentId)
{
    if (spacePlaybackOf<Kind>(runtime.current, contentId)) {
        stopAndDelete(runtime.current);
        stopAndDelete(runtime.previous);
    } else if (spacePlaybackOf<Kind>(runtime.previous, contentId)) {
        // Only the outgoing playback had this content, so the current one plays on untouched.
        stopAndDelete(runtime.previous);
    }
}

// A scene made, started and undone within one pass leaves no change of its
// content behind, so only the database tells that its playback plays
// nothing that exists any more.
template <class Kind, class Content> void SpaceEngine::stopPlaybacksOfVanished()
{
    // True only for a playback of this kind whose content can no longer be read. An empty slot or
    // another kind of playback is not vanished, so the static scene and cuelist handlers each
    // clear only their own.
    const auto vanished = [](const std::unique_ptr<PlaybackBase> &slot) {
        const auto *playback = dynamic_cast<const Kind *>(slot.get());
        return playback && !PlaybackReads::read<Content>(uint32_t(playback->objectId()));
    };
    for (SpaceRuntime *rt : m_creationOrder) {
        if (vanished(rt->current))
            stopPlaybacksOf<Kind>(*rt, uint32_t(rt->current->objectId()));
        else if (vanished(rt->previous))
            stopAndDelete(rt->previous);
    }
}

// The scenes' step, which registers a scene's content, runs after the steps
// of the contents, and a scene replaced at its id by one of other content is
// not registered again: a content that no space is registered for is
// followed where it plays, or a scene started before the pass that brings it
// never takes that pass's edits.
template <class Kind> SpaceRuntime *SpaceEngine::runtimeOfContent(int32_t registered, uint32_t content)
{
    // A registered space is taken at its word, without a look at what it plays. The callers
    // therefore still check the slots through spacePlaybackOf before they touch a playback.
    if (registered >= 0)
        return runtimeOf(uint32_t(registered));
    for (SpaceRuntime *rt : m_creationOrder)
        if (spacePlaybackOf<Kind>(rt->current, content) || spacePlaybackOf<Kind>(rt->previous, content))
            return rt;
    return nullptr;
}

// Makes room for a new current playback. Example: A has been stepped and B starts, so A moves to
// previous and fades out. If C starts before the next step, this returns early, setCurrent
// replaces B, and A still fades out under C.
void SpaceEngine::retire(SpaceRuntime &runtime)
{
    // An unstepped current playback stays; the next assignment deletes it,
    // so the playback that was fading out keeps fading.
    if (!runtime.stepped)
        return;
    // The slot holds one outgoing playback, so the one from two scenes ago ends here, whether its
    // fade is finished or not.
    stopAndDelete(runtime.previous);
    // Kept to fade out under the next scene, one waiting to build its
    // dropped elements again would build them over that scene's.
    if (runtime.current && runtime.current->awaitsRebuild())
        stopAndDelete(runtime.current);
    runtime.previous = std::move(runtime.current);
    // The next current playback has not been seen by stepPlaybacks yet. Until it has, a further
    // start replaces it instead of retiring it.
    runtime.stepped = false;
}

// Takes ownership of the new playback and stops the one it replaces. To let the old one fade out
// instead, retire must have run first and moved it away.
void SpaceEngine::setCurrent(SpaceRuntime &runtime, std::unique_ptr<PlaybackBase> playback)
{
    stopAndDelete(runtime.current);
    runtime.current = std::move(playback);
}

void SpaceEngine::deleteRuntime(uint32_t space)
{
    std::unique_ptr<SpaceRuntime> &slot = m_runtimes[space];
    if (!slot)
        return;
    // m_creationOrder holds raw pointers to the runtimes, so the entry has to leave the list
    // before the slot is reset; otherwise the next walk over the list would use a destroyed
    // runtime.
    stopAndDelete(slot->previous);
    stopAndDelete(slot->current);
    m_creationOrder.erase(std::remove(m_creationOrder.begin(), m_creationOrder.end(), slot.get()),
                          m_creationOrder.end());
    slot.reset();
}

// Visits every space below this one once, but not the space itself. With 2 and 3 under 1, and 4
// under 2, the order from 1 is 2, 4, 3. A child without a runtime is not visited and nothing below
// it is reached through it, which is why the callbacks may dereference m_runtimes[child]
// unchecked.
void SpaceEngine::forEachDescendant(uint32_t space, const Visit &visit)
{
    bitvector visited(SPACES);
    visited.set(space);
    std::vector<uint32_t> pending{space};
    // Depth first, children in ascending order.
    while (!pending.empty()) {
        const uint32_t parent = pending.back();
        pending.pop_back();
        const SpaceRuntime *runtime = this->runtime(parent);
        if (!runtime)
            continue;
        std::vector<uint32_t> children;
        spaceForEachBit(runtime->children, [&](uint32_t child) {
            if (child < SPACES && !visited.test(child)) {
                // Marked when queued, not when visited, so a space reached from two parents or
                // through a loop is queued a single time.
                visited.set(child);
                children.push_back(child);
            }
        });
        // Pre-order: the stack pops the lowest child next.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
        if (parent != space)
            visit(parent);
    }
}

// The caller holds m_spaceMutex. A scene has at most one pending entry and the latest state wins:
// scene 7 reported inactive and then active before the next postChanges is sent once, as active. A
// scene of -1 only marks the space as changed.
void SpaceEngine::record(uint32_t space, int32_t scene, uint8_t state)
{
    m_changedSpaces.set(space);
    if (scene == -1)
        return;
    const SceneStateChange change{uint8_t(space), uint8_t(uint32_t(scene)), state};
    for (SceneStateChange &pending : m_sceneChanges) {
        if (pending.scene == change.scene) {
            pending.state = state;
            return;
        }
    }
    m_sceneChanges.push_back(change);
}

// Sends level 0 with the given fade to the DALI fixels in the set. Playbacks that are not timed,
// and empty sets, are skipped.
void SpaceEngine::applyDaliOff(PlaybackBase &playback, const bitvector &fixels, int32_t fade)
{
    auto *timed = dynamic_cast<TimedPlayback *>(&playback);
    if (!timed || fixels.none())
        return;
    DaliEl off;
    off.setLevel(0, 0);
    // A negative fade counts as 0; converted to unsigned as it is, it would become a huge time.
    off.option = daliFadeTimeCode(uint32_t(std::max(fade, 0)));
    std::map<quint32, DaliEl> map;
    spaceForEachBit(fixels, [&](uint32_t fixel) { map.emplace(fixel, off); });
    timed->applyDali(map);
}

// ---------------------------------------------------------------------------
// Start, release and override

void SpaceEngine::startScene(uint32_t sceneId, int32_t fadeTime, int64_t requestTime)
{
    // An unknown scene, or one whose space has no runtime, leaves everything as it was. Otherwise
    // the playbacks are exchanged first and the states follow under the mutex, so the database
    // reads and the playback work happen without the lock.
    const Archive::ObjectPtr<Scene> scene = PlaybackReads::read<Scene>(sceneId);
    if (!scene)
        return;
    const uint32_t space = scene->location.spaceId;
    SpaceRuntime *rt = runtimeOf(space);
    if (!rt)
        return;

    // Must come before the new playback is installed, or the scene now playing would be cut off
    // instead of fading out under the new one.
    retire(*rt);
    const bool off = scene->type == Scene::Off;
    if ((scene->type == Scene::Static || off) && scene->contentId != spaceNone) {
        const Archive::ObjectPtr<StaticScene> content = PlaybackReads::read<StaticScene>(scene->contentId);
        if (content) {
            // INT_MAX asks for the fade stored in the content. A fadeTime of 2000 is used as 2000
            // whatever the look says.
            const int32_t fade = fadeTime == INT_MAX ? content->look.fadeTime() : fadeTime;
            if (off) {
                stopAndDelete(rt->current);
                setCurrent(*rt, m_makers.plain(space));
                // Brings the new playback to the clock of the last frame before it takes its
                // values; the clock is the one stepPlaybacks was given, not the request time.
                rt->current->step(m_lastClock);
                if (auto *timed = dynamic_cast<TimedPlayback *>(rt->current.get())) {
                    OverrideValues defaults;
                    defaults.words[0] = defaults.words[1] = defaults.words[2] = defaults.words[3] =
                        defaults.words[4] = -3;
                    defaults.words[5] = fade;
                    defaults.words[6] = 0;
                    // Off uses allFixels, where other scenes use sceneFixels. The wider set also
                    // holds the fixels of spaces that are independent except for Off, so those go
                    // dark here while an ordinary scene leaves them alone.
                    timed->applyOverrideToSet(rt->allFixels, defaults);
                }
                applyDaliOff(*rt->current, rt->allDaliFixels, fade);
            } else {
                std::unique_ptr<PlaybackBase> playback = m_makers.staticScene(content);
                spaceShareFixels(*playback, rt->sceneFixels);
                // An unstepped current playback can still be in the slot after retire. It is
                // stopped before the new one starts, whereas setCurrent alone would stop it only
                // afterwards.
                stopAndDelete(rt->current);
                playback->startScene(requestTime, fade, true);
                setCurrent(*rt, std::move(playback));
                if (rt->sceneDaliFixels.any()) {
                    // DALI fixels that the scene says nothing about are faded out, so that they do
                    // not keep the level of an earlier scene. With DALI fixels 3, 4 and 5 in the
                    // space and a look that programs only 4, the off goes to 3 and 5.
                    bitvector unprogrammed = rt->sceneDaliFixels;
                    for (const auto &entry : content->look.daliElements())
                        if (entry.first < FIXELS)
                            unprogrammed.reset(entry.first);
                    applyDaliOff(*rt->current, unprogrammed, fade);
                }
            }
        }
    } else if ((scene->type == Scene::Dynamic || scene->type == Scene::TimelineScene) &&
               scene->contentId != spaceNone) {
        const Archive::ObjectPtr<Cuelist> cuelist = PlaybackReads::read<Cuelist>(scene->contentId);
        if (cuelist) {
            std::unique_ptr<PlaybackBase> playback = m_makers.timeline(cuelist);
            spaceShareFixels(*playback, rt->sceneFixels);
            stopAndDelete(rt->current);
            // INT_MAX is passed on unresolved here; only the DALI off below needs an actual time.
            playback->startTimeline(requestTime, fadeTime);
            setCurrent(*rt, std::move(playback));
            if (rt->sceneDaliFixels.any()) {
                // All DALI fixels of the space are faded out, not just the unprogrammed ones as
                // for a static scene. If the content's own fade is asked for, the first cue
                // supplies it, and a cuelist without cues gives 0.
                int32_t fade = fadeTime;
                if (fade == INT_MAX)
                    fade = cuelist->cues().empty() ? 0 : cuelist->cues().front().look.fadeTime();
                applyDaliOff(*rt->current, rt->sceneDaliFixels, fade);
            }
        }
    }

    engineLog(5, 2, "Started %s in %s", DisplayNames::sceneName(qint32(sceneId)).toUtf8().constData(),
              DisplayNames::spaceName(qint32(space)).toUtf8().constData());

    // Held to the end of the function. The helpers called from here on, record and
    // forEachDescendant, do not lock, as this mutex cannot be taken twice by one thread.
    std::lock_guard<std::mutex> lock(m_spaceMutex);
    SpaceState &state = m_states[space];
    // The scene being replaced is reported inactive. Starting the active scene again reports it
    // only as active.
    if (state.activeScene != int32_t(sceneId) && state.activeScene != -1)
        record(space, state.activeScene, PlaybackAPI::SceneInactive);
    state.activeScene = int32_t(sceneId);
    state.overridden = false;
    record(space, int32_t(sceneId), PlaybackAPI::SceneActive);
    state.overriddenByParent = false;

    if (off) {
        // Off takes the dependent spaces below along: their playbacks are released and each one's
        // own Off scene becomes its active scene, or -1 where it has none. No Off playback is
        // started for them, as this space's playback already covers their fixels.
        forEachDescendant(space, [&](uint32_t child) {
            SpaceRuntime &c = *m_runtimes[child];
            if (c.previous)
                c.previous->releaseAt(requestTime, 0);
            if (c.current) {
                c.current->releaseAt(requestTime, fadeTime);
                c.current->setRunning(false);
            }
            SpaceState &childState = m_states[child];
            const int32_t childOff = m_offScenes[child];
            if (childState.activeScene != childOff && childState.activeScene != -1)
                record(child, childState.activeScene, PlaybackAPI::SceneInactive);
            childState.activeScene = childOff;
            childState.overridden = false;
            record(child, childOff, PlaybackAPI::SceneActive);
            childState.overriddenByParent = false;
        });
    } else {
        // Any other scene covers the spaces below without changing which scene is active there.
        // Their state is only flagged, so that it can show again after a release.
        forEachDescendant(space, [&](uint32_t child) {
            SpaceState &childState = m_states[child];
            if (!childState.overriddenByParent) {
                childState.overriddenByParent = true;
                m_changedSpaces.set(child);
                if (childState.activeScene != -1)
                    record(child, childState.activeScene, PlaybackAPI::SceneOverriddenByParent);
            }
            // Set even when the child was already flagged. The set remembers each ancestor that
            // covers the child, so that releasing one of them does not uncover it while another
            // still plays.
            m_runtimes[child]->overriders.set(space);
        });
    }
}

void SpaceEngine::releaseScene(uint32_t sceneId, int32_t fadeTime, int64_t requestTime)
{
    // The scene only serves to find its space: whatever plays there is released, even if it is a
    // different scene.
    const Archive::ObjectPtr<Scene> scene = PlaybackReads::read<Scene>(sceneId);
    if (!scene)
        return;
    const uint32_t space = scene->location.spaceId;
    SpaceRuntime *rt = runtimeOf(space);
    if (!rt)
        return;

    if (rt->current) {
        // The older playback ends with no fade, so that only the current one is seen fading out.
        if (rt->previous)
            rt->previous->releaseAt(requestTime, 0);
        rt->current->releaseAt(requestTime, fadeTime);
        // Only a timeline is also told to stop running; the other kinds are just released.
        if (dynamic_cast<TimelinePlayback *>(rt->current.get()))
            rt->current->setRunning(false);
    }

    std::lock_guard<std::mutex> lock(m_spaceMutex);
    SpaceState &state = m_states[space];
    const int32_t offId = m_offScenes[space];
    if (state.activeScene != offId && state.activeScene != -1)
        record(space, state.activeScene, PlaybackAPI::SceneInactive);
    // The space counts as being in its Off scene from now on, though no Off playback is started.
    // Without an Off scene the id is -1, and record then only marks the space as changed.
    state.activeScene = offId;
    record(space, offId, PlaybackAPI::SceneActive);
    state.overridden = false;
    // The release ends this space's own scene, not the cover of the spaces above it: while one of
    // them is still in the set, the space stays overridden by its parent.
    state.overriddenByParent = rt->overriders.any();

    forEachDescendant(space, [&](uint32_t child) { dropOverrider(child, space); });
}

// The caller holds m_spaceMutex, and the space must have a runtime. With overriders 1 and 4,
// dropping 1 changes nothing visible; dropping 4 as well empties the set, and the space reports
// its own state again, which is overridden if it has a manual override and active if not.
void SpaceEngine::dropOverrider(uint32_t space, uint32_t overrider)
{
    SpaceRuntime &c = *m_runtimes[space];
    c.overriders.reset(overrider);
    if (c.overriders.none()) {
        SpaceState &state = m_states[space];
        record(space, state.activeScene, state.overridden ? PlaybackAPI::SceneOverridden : PlaybackAPI::SceneActive);
        state.overriddenByParent = false;
    }
}

void SpaceEngine::setOverride(int32_t space, const OverrideValues &values)
{
    if (space < 0)
        return;
    const uint32_t index = uint32_t(space);
    SpaceRuntime *rt = runtimeOf(index);
    if (!rt)
        return;

    bool wasOverridden;
    {
        std::lock_guard<std::mutex> lock(m_spaceMutex);
        SpaceState &state = m_states[index];
        // Read before the flag is set, because it decides further down whether this is the first
        // override, which needs a new playback, or a further one, which adds to the existing
        // playback.
        wasOverridden = state.overridden;
        if (!state.overridden && state.activeScene != -1)
            record(index, state.activeScene, PlaybackAPI::SceneOverridden);
        state.overridden = true;
        state.overriddenByParent = false;
        m_changedSpaces.set(index);
        // An override covers the spaces below in the same way as a scene start, so a later release
        // of this space uncovers them through the same overrider sets.
        forEachDescendant(index, [&](uint32_t child) {
            SpaceState &childState = m_states[child];
            if (!childState.overriddenByParent) {
                childState.overriddenByParent = true;
                m_changedSpaces.set(child);
                if (childState.activeScene != -1)
                    record(child, childState.activeScene, PlaybackAPI::SceneOverriddenByParent);
            }
            m_runtimes[child]->overriders.set(index);
        });
    }
    {
        std::lock_guard<std::mutex> lock(m_spaceMutex);
        // Overrides that arrive before the next postChanges are merged into one report per space.
        // In the first five words -1 means no change: after a 50 in word 0, an override with -1 in
        // word 0 and 80 in word 1 leaves a report of 50 and 80.
        const auto found = m_overrideReport.find(index);
        if (found == m_overrideReport.end()) {
            m_overrideReport.emplace(index, values);
        } else {
            for (int word = 0; word < 5; ++word)
                if (values.words[word] != -1)
                    found->second.words[word] = values.words[word];
        }
    }

    if (!wasOverridden) {
        // The scene that was playing moves to the previous slot and the override gets a plain
        // playback of its own on top of it.
        retire(*rt);
        setCurrent(*rt, m_makers.plain(index));
    }
    // Successive overrides accumulate in the one override playback.
    if (!rt->current)
        setCurrent(*rt, m_makers.plain(index));
    if (auto *timed = dynamic_cast<TimedPlayback *>(rt->current.get()))
        timed->applyOverrideToSet(*rt->sceneFixels, values);
}

void SpaceEngine::attachPlayback(uint32_t space, PlaybackBase *playback)
{
    if (!playback)
        return;
    // For playbacks that the space engine does not hold in its slots: they get the fixels of the
    // space, or a null mask if the space has no runtime.
    const SpaceRuntime *rt = runtime(space);
    spaceShareFixels(*playback, rt ? std::shared_ptr<const bitvector>(rt->sceneFixels) : nullptr);
}

// ---------------------------------------------------------------------------
// Space faders

void SpaceEngine::addSpaceFader(uint32_t space, GroupFaderState *state, const ElementCallback &perFixel)
{
    SpaceRuntime *rt = runtimeOf(space);
    if (!rt || !state)
        return;
    // The callback runs for this space's fixels only. rebuildHierarchy has already merged those of
    // the dependent spaces into them, so the walk over the descendants does not call it again.
    if (perFixel) {
        spaceForEachBit(*rt->sceneFixels, perFixel);
        spaceForEachBit(rt->sceneDaliFixels, perFixel);
    }
    // The runtimes keep the raw pointer and refreshLevel reads through it, so the state must stay
    // alive until removeSpaceFader or clearSpaceFaders. The level itself does not move until
    // refreshFaderLevels is called.
    rt->faders.insert(state);
    forEachDescendant(space, [&](uint32_t child) { m_runtimes[child]->faders.insert(state); });
}

void SpaceEngine::removeSpaceFader(uint32_t space, GroupFaderState *state, const ElementCallback &perFixel)
{
    SpaceRuntime *rt = runtimeOf(space);
    if (!rt || !state)
        return;
    if (perFixel) {
        spaceForEachBit(*rt->sceneFixels, perFixel);
        spaceForEachBit(rt->sceneDaliFixels, perFixel);
    }
    // The same walk as when the fader was added. Levels again stay as they are until the next
    // refreshFaderLevels.
    rt->faders.erase(state);
    forEachDescendant(space, [&](uint32_t child) { m_runtimes[child]->faders.erase(state); });
}

void SpaceEngine::refreshLevel(uint32_t space, bitvector &visited)
{
    if (space >= SPACES || visited.test(space))
        return;
    // Ends the recursion if the child links ever form a loop.
    visited.set(space);
    SpaceRuntime *rt = m_runtimes[space].get();
    if (!rt)
        return;
    // Levels are fixed-point fractions where 0x10000 is full, multiplied together with rounding.
    // Two faders at 0x8000 give 0x8000 and then 0x4000, reported as 25 percent. With no faders the
    // level stays full.
    int64_t level = 0x10000;
    for (const GroupFaderState *fader : rt->faders)
        level = (int64_t(fader->level) * level + 0x8000) >> 16;
    if (int32_t(level) != rt->faderLevel) {
        rt->faderLevel = int32_t(level);
        // The lock ends with this block. It must not be held across the recursion below, which
        // takes it again for the children.
        std::lock_guard<std::mutex> lock(m_spaceMutex);
        m_states[space].faderPercent = uint8_t((level * 100 + 0x8000) >> 16);
        m_changedSpaces.set(space);
        if (rt->endpoints)
            rt->endpoints->markIntensityMasterChanged();
    }
    // The children are refreshed even if this level did not change, since they have fader sets of
    // their own.
    spaceForEachBit(rt->children, [&](uint32_t child) { refreshLevel(child, visited); });
}

void SpaceEngine::refreshFaderLevels(const bitvector &spaces)
{
    spaceForEachBit(spaces, [&](uint32_t space) {
        if (space >= SPACES)
            return;
        // Every requested space gets a fresh set, so one that lies below another may be computed
        // twice. The second time its level is unchanged and nothing more is marked.
        bitvector visited(SPACES);
        refreshLevel(space, visited);
    });
}

void SpaceEngine::clearSpaceFaders()
{
    for (SpaceRuntime *rt : m_creationOrder) {
        rt->faders.clear();
        // Full level is what the product over an empty fader set gives.
        rt->faderLevel = 0x10000;
    }
}

// ---------------------------------------------------------------------------
// Frames and reports

void SpaceEngine::resetStates()
{
    std::lock_guard<std::mutex> lock(m_spaceMutex);
    for (uint32_t space = 0; space < SPACES; ++space) {
        SpaceRuntime *rt = m_runtimes[space].get();
        if (!rt)
            continue;
        // The playbacks stay in their slots, stopped and rewound, rather than being deleted. Both
        // slots may be empty.
        for (PlaybackBase *playback : {rt->current.get(), rt->previous.get()}) {
            if (!playback)
                continue;
            playback->stop();
            playback->setRunning(false);
            playback->rewind();
        }
        // The active scene becomes the space's Off scene, or -1, with no override left. Nothing is
        // recorded, so this alone does not trigger a report.
        m_states[space] = SpaceState{100, m_offScenes[space], false, false};
    }
}

void SpaceEngine::stepPlaybacks(int64_t clock)
{
    // Kept for startScene, which has to step a new Off playback between two frames.
    m_lastClock = clock;
    for (SpaceRuntime *rt : m_creationOrder) {
        // The outgoing playback is stepped before the one that covers it.
        if (rt->previous)
            rt->previous->step(clock);
        if (rt->current)
            rt->current->step(clock);
        // From here on the current playback counts as shown, and the next start retires it instead
        // of deleting it.
        rt->stepped = true;
    }
}

void SpaceEngine::dropTimelineElements()
{
    // Only current timelines drop their elements. One that is still waiting to build them again
    // when the next scene starts is deleted by retire instead of fading out.
    for (SpaceRuntime *rt : m_creationOrder)
        if (auto *timeline = dynamic_cast<TimelinePlayback *>(rt->current.get()))
            timeline->dropElements();
}

void SpaceEngine::postChanges()
{
    PlaybackAPI::SpaceStatesChangeEvent *states = nullptr;
    PlaybackAPI::SpaceOverrideChangeEvent *overrides = nullptr;
    {
        // The events are put together under the lock and posted after it is released, so that no
        // Qt call runs while readers of the state wait.
        std::lock_guard<std::mutex> lock(m_spaceMutex);
        for (uint32_t space = 0; space < SPACES; ++space) {
            SpaceRuntime *rt = m_runtimes[space].get();
            // reportedScene holds what the endpoint was last told, so it hears only of real
            // changes, and several switches between two calls reach it as one.
            if (rt && rt->endpoints && rt->reportedScene != m_states[space].activeScene) {
                rt->reportedScene = m_states[space].activeScene;
                rt->endpoints->setActiveScene(uint32_t(rt->reportedScene));
            }
        }
        if (m_changedSpaces.any()) {
            states = new PlaybackAPI::SpaceStatesChangeEvent(m_changedSpaces, std::move(m_sceneChanges));
            m_changedSpaces.reset();
            // A moved-from container is valid but need not be empty, so it is cleared before new
            // changes are collected in it.
            m_sceneChanges.clear();
        }
        if (!m_overrideReport.empty()) {
            overrides = new PlaybackAPI::SpaceOverrideChangeEvent(std::move(m_overrideReport));
            m_overrideReport.clear();
        }
    }
    QCoreApplication *app = QCoreApplication::instance();
    for (QEvent *event : {static_cast<QEvent *>(states), static_cast<QEvent *>(overrides)}) {
        if (!event)
            continue;
        // postEvent takes ownership of the event. Without an application object nobody would, so
        // it is deleted here.
        if (app)
            QCoreApplication::postEvent(app, event);
        else
            delete event;
    }
}

SpaceState SpaceEngine::spaceState(uint32_t space) const
{
    if (space >= SPACES)
        return {};
    // Returns a copy made under the lock, so a caller on another thread never sees a half-written
    // state. A space out of range gives a default state.
    std::lock_guard<std::mutex> lock(m_spaceMutex);
    return m_states[space];
}

std::vector<uint32_t> SpaceEngine::spaceScenes(uint32_t space) const
{
    return space < SPACES ? m_sceneLists[space] : std::vector<uint32_t>();
}

int32_t SpaceEngine::spaceForNumber(uint32_t number) const
{
    return spaceLookup(m_spaceIndex, number);
}

int32_t SpaceEngine::sceneForNumber(uint32_t number) const
{
    return spaceLookup(m_sceneIndex, number);
}

int32_t SpaceEngine::spaceOfStaticScene(uint32_t staticScene) const
{
    return spaceLookup(m_staticSceneSpaces, staticScene);
}

int32_t SpaceEngine::spaceOfCuelist(uint32_t cuelist) const
{
    return spaceLookup(m_cuelistSpaces, cuelist);
}

// ---------------------------------------------------------------------------
// Project data

void SpaceEngine::registerSpace(uint32_t index, quint8 type, uint32_t parent, uint32_t number)
{
    // The number is indexed before the range check, so a space at or beyond SPACES can still be
    // looked up by number although it gets no runtime.
    m_spaceIndex[number] = index;
    if (index >= SPACES)
        return;
    auto fresh = std::make_unique<SpaceRuntime>();
    // Only a dependent space is linked to a parent. For the other types the link stays unset, and
    // rebuildHierarchy then does not make them children of the space around them.
    if (type == Space::Dependent && parent < SPACES)
        fresh->parent = int32_t(parent);
    std::unique_ptr<SpaceRuntime> &slot = m_runtimes[index];
    // The old endpoints leave the runtime before the new ones enter it.
    if (slot)
        slot->endpoints.reset();
    if (m_integration)
        fresh->endpoints = std::make_unique<SpaceIntegrationEndpoints>(index, m_integration);
    if (slot) {
        // The new runtime takes the old one's place in the list, which keeps the stepping order.
        // This has to happen while the old pointer is still valid to compare, before the slot is
        // overwritten below.
        std::replace(m_creationOrder.begin(), m_creationOrder.end(), slot.get(), fresh.get());
        stopAndDelete(slot->previous);
        stopAndDelete(slot->current);
    } else {
        m_creationOrder.push_back(fresh.get());
    }
    // The new runtime has no fixels and no children yet; the callers run rebuildHierarchy once all
    // spaces are registered.
    slot = std::move(fresh);
}

void SpaceEngine::reload()
{
    m_offScenes.fill(-1);
    // A second load of the same project must not list its scenes twice.
    for (auto &list : m_sceneLists)
        list.clear();
    m_spaceIndex.clear();
    m_sceneIndex.clear();
    m_tagSetIndex.clear();
    m_staticSceneSpaces.clear();
    m_cuelistSpaces.clear();

    PlaybackReads::forEach<Space>([&](const Space &space) {
        registerSpace(space.objectId(), space.type, space.location.spaceId, space.id.number());
    });
    PlaybackReads::forEach<Scene>([&](const Scene &scene) { registerScene(scene.objectId(), scene); });
    PlaybackReads::forEach<TagSet>([&](const TagSet &set) { registerTagSet(set.objectId(), set); });
    // Comes last, because it needs the runtimes and parent links of all spaces, whatever order the
    // database lists them in.
    rebuildHierarchy();
}

void SpaceEngine::registerScene(uint32_t id, const Scene &scene)
{
    const uint32_t space = scene.location.spaceId;
    m_sceneIndex[scene.id.number()] = id;
    if (space < SPACES) {
        m_sceneLists[space].push_back(id);
        // If a space has more than one Off scene, the one registered last is used.
        if (scene.type == Scene::Off)
            m_offScenes[space] = int32_t(id);
    }
    if (scene.contentId == spaceNone)
        return;
    // emplace keeps the first space registered for a content. If scenes in spaces 1 and 2 share
    // content 12, and the one in space 1 comes first, 12 stays mapped to 1.
    if (scene.type == Scene::Static || scene.type == Scene::Off)
        m_staticSceneSpaces.emplace(scene.contentId, space);
    else if (scene.type == Scene::Dynamic || scene.type == Scene::TimelineScene)
        m_cuelistSpaces.emplace(scene.contentId, space);
}

void SpaceEngine::registerTagSet(uint32_t id, const TagSet &set)
{
    // Adds to an entry that already exists and removes nothing from it, so a caller whose tag list
    // has shrunk must clear the entry first. Tags that cannot be read are left out.
    auto &entry = m_tagSetIndex[set.id.number()];
    entry.first = id;
    for (quint32 tagId : set.tagIds)
        if (const Archive::ObjectPtr<Tag> tag = PlaybackReads::read<Tag>(tagId))
            entry.second[tag->id.number()] = tagId;
}

// ---------------------------------------------------------------------------
// Project edits while the engine runs

namespace {

// Erases number -> id only when the number still names that id.
void spaceEraseNumber(std::map<uint32_t, uint32_t> &index, uint32_t number, uint32_t id)
{
    // The id check matters when numbers are swapped in one pass. Objects 5 and 6 have numbers 1
    // and 2: moving 5 first leaves 2 naming 5, so the change of 6 must not erase 2, and then
    // enters 1 for itself.
    const auto it = index.find(number);
    if (it != index.end() && it->second == id)
        index.erase(it);
}

} // namespace

// The caller holds m_spaceMutex. Only the states are handled here; the playbacks are stopped by
// the handlers of the content.
void SpaceEngine::forgetActiveScene(uint32_t space)
{
    // Its playback stops with its content; unless an override still covers
    // them, the children show their own state.
    if (!m_states[space].overridden)
        forEachDescendant(space, [&](uint32_t child) { dropOverrider(child, space); });
    m_states[space] = SpaceState{};
}

// A change with only the old value is a deletion, one with both is an edit, and one with only the
// new value is a creation. For an edit only the number index is updated here.
void SpaceEngine::onScenesChanged(const ArchiveChanges<Scene> &changes)
{
    // A scene made, started and undone within one pass is in no change set.
    // The states change only on this thread, so they are read before the
    // space mutex is taken: the database is never read under it.
    std::vector<uint32_t> vanished;
    for (uint32_t space = 0; space < SPACES; ++space) {
        const int32_t active = m_states[space].activeScene;
        if (active >= 0 && !PlaybackReads::read<Scene>(uint32_t(active)))
            vanished.push_back(space);
    }
    std::lock_guard<std::mutex> lock(m_spaceMutex);
    for (const ArchiveChange<Scene> &change : changes) {
        const Scene *now = change.now.get();
        const Scene *before = change.before.get();
        if (!now && before) {
            spaceEraseNumber(m_sceneIndex, before->id.number(), change.id);
            const uint32_t space = before->location.spaceId;
            if (space < SPACES) {
                // Done while the state still names the scene, as that is how the deleted scene is
                // recognised as the active one.
                if (m_states[space].activeScene == int32_t(change.id))
                    forgetActiveScene(space);
                auto &list = m_sceneLists[space];
                list.erase(std::remove(list.begin(), list.end(), change.id), list.end());
                if (before->type == Scene::Off && m_offScenes[space] == int32_t(change.id))
                    m_offScenes[space] = -1;
            }
            if (before->contentId != spaceNone) {
                if (before->type == Scene::Static || before->type == Scene::Off)
                    m_staticSceneSpaces.erase(before->contentId);
                else if (before->type == Scene::Dynamic || before->type == Scene::TimelineScene)
                    m_cuelistSpaces.erase(before->contentId);
            }
        } else if (now && before) {
            if (now->id.number() != before->id.number()) {
                spaceEraseNumber(m_sceneIndex, before->id.number(), change.id);
                m_sceneIndex[now->id.number()] = change.id;
            }
        } else if (now) {
            registerScene(change.id, *now);
        }
    }
    // The loop above may already have reset some of these spaces, so the active scene is tested
    // again before it is forgotten.
    for (uint32_t space : vanished)
        if (m_states[space].activeScene >= 0)
            forgetActiveScene(space);
}

void SpaceEngine::onSpacesChanged(const ArchiveChanges<Space> &changes)
{
    {
        std::lock_guard<std::mutex> lock(m_spaceMutex);
        for (const ArchiveChange<Space> &change : changes) {
            const Space *now = change.now.get();
            const Space *before = change.before.get();
            const uint32_t index = change.id;
            if (!now && before) {
                spaceEraseNumber(m_spaceIndex, before->id.number(), index);
                if (index < SPACES) {
                    m_states[index] = SpaceState{};
                    m_sceneLists[index].clear();
                    m_offScenes[index] = -1;
                    // Runs under the mutex but takes no lock itself. It stops both playbacks of
                    // the space before the runtime goes.
                    deleteRuntime(index);
                    // A space undone from around others must not leave them
                    // overridden by it for the rest of the session.
                    for (uint32_t s = 0; s < SPACES; ++s)
                        if (m_runtimes[s] && m_runtimes[s]->overriders.test(index))
                            dropOverrider(s, index);
                }
            } else if (now && before) {
                if (now->id.number() != before->id.number()) {
                    spaceEraseNumber(m_spaceIndex, before->id.number(), index);
                    m_spaceIndex[now->id.number()] = index;
                }
                SpaceRuntime *rt = runtimeOf(index);
                if (!rt)
                    continue;
                // A space drawn around this one, or such a space undone,
                // gives it a new parent: its parent's Off scene must reach
                // its state at once, not only after the next load.
                if (now->type == before->type) {
                    // A parent id outside the range means there is no space around this one, which
                    // the runtime stores as -1.
                    if (now->type == Space::Dependent && now->location.spaceId != before->location.spaceId)
                        rt->parent = now->location.spaceId < SPACES ? int32_t(now->location.spaceId) : -1;
                    continue;
                }
                if (now->type == Space::Dependent) {
                    if (now->location.spaceId < SPACES)
                        rt->parent = int32_t(now->location.spaceId);
                } else if (before->type == Space::Dependent) {
                    rt->parent = -1;
                    spaceForEachBit(rt->children, [&](uint32_t child) {
                        if (SpaceRuntime *c = runtimeOf(child))
                            c->overriders.reset(index);
                    });
                }
            } else if (now) {
                registerSpace(index, now->type, now->location.spaceId, now->id.number());
            }
        }
    }
    // Runs after the mutex is released, because it reads the database. Parents and fixels may have
    // changed for spaces that are not in the change set, so everything is computed anew.
    rebuildHierarchy();
}

void SpaceEngine::onStaticScenesChanged(const ArchiveChanges<StaticScene> &changes)
{
    for (const ArchiveChange<StaticScene> &change : changes) {
        SpaceRuntime *rt = runtimeOfContent<StaticScenePlayback>(spaceOfStaticScene(change.id), change.id);
        if (!rt)
            continue;
        if (!change.now) {
            stopPlaybacksOf<StaticScenePlayback>(*rt, change.id);
            continue;
        }
        // Only the current playback takes the edit. If the content merely fades out in the
        // previous slot, it goes on with what it had.
        if (auto *playback = spacePlaybackOf<StaticScenePlayback>(rt->current, change.id)) {
            playback->takeContent(change.now);
            // A retired playback of the same scene (it was started again)
            // only fades out under the current one; left in place it would
            // keep the old levels on every fixel that the new content, or
            // the space, no longer covers. Another scene's fade-out runs on.
            if (spacePlaybackOf<StaticScenePlayback>(rt->previous, change.id))
                stopAndDelete(rt->previous);
        }
    }
    stopPlaybacksOfVanished<StaticScenePlayback, StaticScene>();
}

void SpaceEngine::onCuelistsChanged(const ArchiveChanges<Cuelist> &changes)
{
    for (const ArchiveChange<Cuelist> &change : changes) {
        SpaceRuntime *rt = runtimeOfContent<TimelinePlayback>(spaceOfCuelist(change.id), change.id);
        if (!rt)
            continue;
        if (!change.now) {
            stopPlaybacksOf<TimelinePlayback>(*rt, change.id);
            continue;
        }
        // As with static scenes, only the current playback takes the edit; an outgoing playback of
        // the same cuelist is left to finish its fade.
        if (auto *playback = spacePlaybackOf<TimelinePlayback>(rt->current, change.id))
            playback->takeContent(change.now);
    }
    stopPlaybacksOfVanished<TimelinePlayback, Cuelist>();
}

void SpaceEngine::onTimelinesChanged(const ArchiveChanges<Timeline> &changes)
{
    for (const ArchiveChange<Timeline> &change : changes) {
        // A timeline is looked up under the id of its cuelist, so the cuelist index and the
        // playback's object id serve both. Without a new value there are no settings to take, and
        // the playback is left alone.
        SpaceRuntime *rt = runtimeOfContent<TimelinePlayback>(spaceOfCuelist(change.id), change.id);
        if (!rt || !change.now)
            continue;
        if (auto *playback = spacePlaybackOf<TimelinePlayback>(rt->current, change.id))
            playback->takeSettings(*change.now);
    }
}

void SpaceEngine::onTagsChanged(const ArchiveChanges<Tag> &changes)
{
    for (const ArchiveChange<Tag> &change : changes) {
        // Only a changed number matters here. Created and deleted tags come in through the tag
        // list of their set.
        if (!change.now || !change.before || change.now->id.number() == change.before->id.number())
            continue;
        for (auto &set : m_tagSetIndex) {
            std::map<uint32_t, uint32_t> &tags = set.second.second;
            const auto it = tags.find(change.before->id.number());
            if (it == tags.end() || it->second != change.id)
                continue;
            tags.erase(it);
            tags[change.now->id.number()] = change.id;
            // The search ends at the first set that holds the tag under its old number.
            break;
        }
    }
}

void SpaceEngine::onTagSetsChanged(const ArchiveChanges<TagSet> &changes)
{
    for (const ArchiveChange<TagSet> &change : changes) {
        const TagSet *now = change.now.get();
        const TagSet *before = change.before.get();
        if (!now && before) {
            const auto it = m_tagSetIndex.find(before->id.number());
            if (it != m_tagSetIndex.end() && it->second.first == change.id)
                m_tagSetIndex.erase(it);
        } else if (now && before) {
            // Starts as an empty entry for the case that the old number is no longer indexed for
            // this set. Otherwise the existing entry, with its tags, is carried over to the new
            // number.
            auto entry = std::make_pair(change.id, std::map<uint32_t, uint32_t>());
            const auto it = m_tagSetIndex.find(before->id.number());
            if (it != m_tagSetIndex.end() && it->second.first == change.id) {
                entry = std::move(it->second);
                m_tagSetIndex.erase(it);
            }
            m_tagSetIndex[now->id.number()] = std::move(entry);
            if (now->tagIds != before->tagIds) {
                // Cleared first, since registerTagSet only adds and would leave tags that were
                // removed from the set.
                m_tagSetIndex[now->id.number()].second.clear();
                registerTagSet(change.id, *now);
            }
        } else if (now) {
            registerTagSet(change.id, *now);
        }
    }
}

void SpaceEngine::clear()
{
    {
        // The lock covers only the states. The scope ends before the playbacks are stopped and the
        // runtimes deleted.
        std::lock_guard<std::mutex> lock(m_spaceMutex);
        m_states.fill(SpaceState{});
    }
    for (auto &list : m_sceneLists)
        list.clear();
    m_offScenes.fill(-1);
    m_spaceIndex.clear();
    m_sceneIndex.clear();
    m_tagSetIndex.clear();
    m_staticSceneSpaces.clear();
    m_cuelistSpaces.clear();
    for (uint32_t space = 0; space < SPACES; ++space)
        deleteRuntime(space);
    m_creationOrder.clear();
}

void SpaceEngine::rebuildHierarchy()
{
    // The fixel sets are emptied in place and never replaced, because playbacks share sceneFixels
    // through its pointer.
    for (SpaceRuntime *rt : m_creationOrder) {
        rt->children.reset();
        rt->sceneFixels->reset();
        rt->sceneDaliFixels.reset();
        rt->allFixels.reset();
        rt->allDaliFixels.reset();
    }

    // A fixture counts once, under the space of its first instance.
    bitvector seen(2000);
    PlaybackReads::forEach<FixtureInstance>([&](const FixtureInstance &instance) {
        if (instance.fixture >= seen.size() || seen.test(instance.fixture))
            return;
        // Marked before the space is checked, so a fixture whose first instance lies in a space
        // without a runtime is not counted under a later instance either.
        seen.set(instance.fixture);
        SpaceRuntime *rt = runtimeOf(instance.location.spaceId);
        const Archive::ObjectPtr<Fixture> fixture = PlaybackReads::read<Fixture>(instance.fixture);
        if (!rt || !fixture)
            return;
        // A colour kind of 0xFF means that the fixture is not DALI. The two sorts are kept in
        // separate sets because they are driven differently: overrides go to the one, DALI
        // elements to the other.
        const bool dali = fixture->daliColourKind() != 0xFF;
        for (quint32 fixel : fixture->elementIds()) {
            if (fixel >= FIXELS)
                continue;
            (dali ? rt->sceneDaliFixels : *rt->sceneFixels).set(fixel);
            (dali ? rt->allDaliFixels : rt->allFixels).set(fixel);
        }
    });

    // The walks union each space's own fixels, taken before any walk ran.
    struct Own
    {
        bitvector scene, sceneDali, all, allDali;
    };
    std::array<std::unique_ptr<Own>, SPACES> own;
    for (uint32_t s = 0; s < SPACES; ++s)
        if (const SpaceRuntime *rt = runtime(s))
            own[s].reset(new Own{*rt->sceneFixels, rt->sceneDaliFixels, rt->allFixels, rt->allDaliFixels});

    // Carries each space's fixels up through the spaces around it. Example: 3 is dependent inside
    // 2, and 2 is independent except for Off inside 1. The fixels of 3 enter both sets of 2, but
    // only the all sets of 1, so a scene in 1 leaves them alone and Off in 1 reaches them.
    for (uint32_t s = 0; s < SPACES; ++s) {
        if (!own[s])
            continue;
        const Own &from = *own[s];
        bitvector visited(SPACES);
        visited.set(s);
        uint32_t left = s;
        bool offOnly = false;
        bool firstStep = true;
        // Stops at an Independent space, at a missing parent and at a space
        // already walked through, so a parent loop cannot hang the engine.
        for (;;) {
            const Archive::ObjectPtr<Space> leaving = PlaybackReads::read<Space>(left);
            if (!leaving || leaving->type == Space::Independent)
                break;
            // Stays set for the rest of the walk: once a space on the way up lets only Off
            // through, the spaces further out reach these fixels only with Off.
            if (leaving->type == Space::IndependentExceptOff)
                offOnly = true;
            const uint32_t parent = leaving->location.spaceId;
            if (parent >= SPACES || visited.test(parent) || !PlaybackReads::read<Space>(parent))
                break;
            visited.set(parent);
            // A parent without a runtime receives nothing, but the walk goes on through it to the
            // spaces further out.
            if (SpaceRuntime *p = m_runtimes[parent].get()) {
                if (!offOnly) {
                    *p->sceneFixels |= from.scene;
                    p->sceneDaliFixels |= from.sceneDali;
                }
                p->allFixels |= from.all;
                p->allDaliFixels |= from.allDali;
                // Only the first step can link a child, so children are direct ones, and the
                // runtime's own parent must agree. The walks for states and faders follow these
                // links, while the fixel sets reach further up.
                if (firstStep && int32_t(parent) == m_runtimes[s]->parent)
                    p->children.set(s);
            }
            firstStep = false;
            left = parent;
        }
    }
}

#include "lx_engine/playback/output_driver.h"
#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/playback_reads.h"
#include "lx_engine/playback/text_slots.h"
#include "lx_engine/programming/presets/frame_array_registry.h"

#include "lx_objects/controller.h"
#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/group.h"
#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/programming_state.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/universe.h"
#include "lx_objects/util/scheduling_event.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <set>

namespace {

// Which change bit an array sets, and where its changed ids are kept
// (-1: the bit alone is enough).
struct ChangeRoute
{
    Archive::ArrayId arrayId;
    uint32_t bit;
    int changeSet;
};

constexpr ChangeRoute CHANGE_ROUTES[] = {
    {19, PlaybackEngine::ControllersChanged, 0},     {30, PlaybackEngine::UniversesChanged, 1},
    {15, PlaybackEngine::CuelistsChanged, 2},        {3, PlaybackEngine::ElementsChanged, 3},
    {14, PlaybackEngine::TimelinesChanged, 4},       {5, PlaybackEngine::GroupsChanged, 5},
    {6, PlaybackEngine::StaticScenesChanged, 6},     {2, PlaybackEngine::FixturesChanged, 7},
    {32, PlaybackEngine::CrossfadePathsChanged, -1}, {31, PlaybackEngine::DimmerCurvesChanged, -1},
    {33, PlaybackEngine::FxTablesChanged, -1},       {9, PlaybackEngine::FrameArraysChanged, -1},
    {38, PlaybackEngine::PixtureContainersChanged, -1}, {36, PlaybackEngine::CompositionsChanged, -1},
    {23, PlaybackEngine::LayoutsChanged, -1},        {8, PlaybackEngine::PixelMatricesChanged, 8},
    {43, PlaybackEngine::AdjustmentsChanged, -1},    {45, PlaybackEngine::SpacesChanged, 9},
    {48, PlaybackEngine::ScenesChanged, 10},         {46, PlaybackEngine::TagSetsChanged, 11},
    {47, PlaybackEngine::TagsChanged, 12},           {52, PlaybackEngine::SchedulesChanged, 13},
    {4, PlaybackEngine::FixtureInstancesChanged, -1}, {53, PlaybackEngine::BindingsChanged, 14},
};

constexpr Archive::ArrayId PROJECT_ARRAY = 0;
constexpr Archive::ObjectId TEXT_SLOT_OBJECT = TextSlotValues::OBJECT_ID;
constexpr Archive::ArrayId USAGE_TRACKER_ARRAY = 37;
constexpr Archive::ObjectId USAGE_TRACKER_OBJECT = 1;

const ChangeRoute *changeRouteOf(Archive::ArrayId arrayId)
{
    for (const ChangeRoute &route : CHANGE_ROUTES)
        if (route.arrayId == arrayId)
            return &route;
    return nullptr;
}

// The typed view of one array's changes. An object of another class than
// the array's reads as absent, so a changed object of the wrong class is a
// deletion.
template <class T> ArchiveChanges<T> changesTyped(const Archive::ChangeSet &set, uint32_t capacity)
{
    ArchiveChanges<T> changes;
    for (const Archive::ArrayObjectChange &change : set) {
        if (change.objectId >= capacity)
            continue;
        ArchiveChange<T> typed;
        typed.id = change.objectId;
        typed.now = change.newObject;
        typed.before = change.oldObject;
        changes.push_back(std::move(typed));
    }
    return changes;
}

// Entries of a that b does not hold, compared on every field.
std::vector<PatchRecord> changesMissingFrom(const std::set<PatchRecord> &a, const std::set<PatchRecord> &b)
{
    std::vector<PatchRecord> missing;
    for (const PatchRecord &entry : a) {
        const auto found = b.find(entry);
        if (found == b.end() || found->fourth != entry.fourth)
            missing.push_back(entry);
    }
    return missing;
}

// The other universes of the project on the same controller and address:
// their driver shares one entry, which goes when any of them leaves it.
std::vector<Archive::ObjectPtr<Universe>> universesSharingEntry(const Universe &universe)
{
    std::vector<uint32_t> ids;
    PlaybackReads::forEach<Universe>([&](const Universe &other) {
        if (other.objectId() != universe.objectId() && other.controllerId() == universe.controllerId() &&
            other.key() == universe.key())
            ids.push_back(other.objectId());
    });
    std::vector<Archive::ObjectPtr<Universe>> sharing;
    for (uint32_t id : ids)
        if (auto other = PlaybackReads::read<Universe>(id))
            sharing.push_back(std::move(other));
    return sharing;
}

// Capacities of the arrays whose ids index fixed tables.
constexpr uint32_t MAX_SCENE_OBJECTS = 150;
constexpr uint32_t MAX_TAG_SET_OBJECTS = 20;
constexpr uint32_t MAX_TAG_OBJECTS = 200;
constexpr uint32_t ANY_ID = 0xFFFFFFFF;

// A commit of the GUI thread delivers its arrays one after another and tells
// its end there, so the pass waits for that end. Another thread's commit
// (the cue lists and frame arrays of a build) has its end told only once the
// GUI thread's event loop gets to it: waiting for that, commands posted
// meanwhile by a GUI thread that is busy, or blocked on a command of its own,
// would act on a project without the edits before them. The bit a delivery
// on this thread sets.
uint32_t commitBracket()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread() ? uint32_t(PlaybackEngine::CommitDelivering) : 0u;
}

} // namespace

// What one change pass has taken out of the change sets.
struct PlaybackEngine::ChangePass
{
    uint32_t flags = 0;
    std::array<Archive::ChangeSet, CHANGE_SET_COUNT> sets;
    // Output sets of deleted controllers, until the universes have moved.
    std::map<uint32_t, std::unique_ptr<OutputSet>> setAside;
    bool elementsBuilt = false;
    std::vector<CollectedUniverse> universes;

    const Archive::ChangeSet &set(Archive::ArrayId arrayId) const
    {
        return sets[size_t(changeRouteOf(arrayId)->changeSet)];
    }
    bool has(uint32_t bit) const { return (flags & bit) != 0; }
};

Archive::ChangeSet *PlaybackEngine::changeSetOf(Archive::ArrayId arrayId)
{
    const ChangeRoute *route = changeRouteOf(arrayId);
    return route && route->changeSet >= 0 ? &m_changeSets[size_t(route->changeSet)] : nullptr;
}

// ---------------------------------------------------------------------------
// Handlers, on the committing thread

void PlaybackEngine::onArrayChanged(const Archive::ArrayChangeSignal &signal)
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_changeFlags |= commitBracket();
    if (!signal.changes)
        return;
    if (signal.arrayId == PROJECT_ARRAY) {
        if (signal.changes->find(ProjectProperties::OBJECT_ID) != signal.changes->end())
            m_changeFlags |= ProjectPropertiesChanged;
        return;
    }
    if (signal.arrayId == USAGE_TRACKER_ARRAY) {
        if (signal.changes->find(USAGE_TRACKER_OBJECT) != signal.changes->end())
            m_changeFlags |= UsageTrackerChanged;
        return;
    }
    const ChangeRoute *route = changeRouteOf(signal.arrayId);
    if (!route)
        return;
    m_changeFlags |= route->bit;
    if (route->changeSet >= 0)
        Archive::mergeChanges(m_changeSets[size_t(route->changeSet)], *signal.changes);
}

void PlaybackEngine::onObjectChanged(const Archive::ObjectChangeSignal &signal)
{
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_changeFlags |= commitBracket();
        // The properties reach live playback 0 and the schedule in the change
        // pass, on the engine thread, which alone steps them.
        if (signal.arrayId == PROJECT_ARRAY && signal.objectId == ProjectProperties::OBJECT_ID)
            m_changeFlags |= ProjectPropertiesChanged;
        if (signal.arrayId == USAGE_TRACKER_ARRAY && signal.objectId == USAGE_TRACKER_OBJECT)
            m_changeFlags |= UsageTrackerChanged;
    }
    if (signal.arrayId == PROJECT_ARRAY && signal.objectId == TEXT_SLOT_OBJECT) {
        // The registry has its own lock; slot texts take effect at once.
        static const std::map<QString, QString> none;
        const Archive::ObjectPtr<TextSlotValues> now = signal.newObject;
        const Archive::ObjectPtr<TextSlotValues> before = signal.oldObject;
        TextSlots::instance().applyValuesChange(now ? now->values : none, before ? before->values : none);
    }
}

void PlaybackEngine::onCommitFinished()
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_changeFlags &= ~uint32_t(CommitDelivering);
}

// ---------------------------------------------------------------------------
// The change pass, on the engine thread

void PlaybackEngine::applyProjectChanges()
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    // A render that ends the build of a change commits nothing when no
    // controller takes a file of its own: the timelines would keep the
    // master they held, or none, if they were told only by commits.
    const uint64_t masters = FrameArrayRegistry::instance().mastersWritten();
    if (masters != m_mastersTaken) {
        m_mastersTaken = masters;
        m_changeFlags |= FrameArraysChanged;
    }
    if (m_changeFlags == 0 || (m_changeFlags & CommitDelivering))
        return;
    ChangePass pass;
    pass.flags = m_changeFlags;
    pass.sets.swap(m_changeSets);
    // Everything pending is taken now, so a failing step cannot make every
    // later frame apply the same edits again.
    m_changeFlags = 0;
    // Elements change in place in the passes below.
    ++m_elementsEpoch;

    if (pass.has(ControllersChanged))
        applyControllerChanges(pass);
    if (pass.has(ElementsChanged))
        applyElementChanges(pass);
    if (pass.has(UniversesChanged))
        applyUniverseChanges(pass);
    // Output sets of deleted controllers go once no universe can move off them.
    pass.setAside.clear();
    if (pass.has(FixturesChanged))
        applyFixtureChanges(pass);
    if (pass.has(GroupsChanged)) {
        applyGroupChanges(pass);
    } else if (pass.elementsBuilt) {
        // A play element built here (a fixture back from an undo) is still
        // in the groups whose masters hold: it takes them before it plays.
        std::lock_guard<std::mutex> lock(m_groupFaderMutex);
        for (auto &fader : m_groupFaders)
            if (GroupFaderKey::kind(fader.first) == GroupFaderKey::GroupKind)
                applyGroupFader(fader.first, fader.second);
    }
    if (pass.has(CuelistsChanged))
        applyCuelistChanges(pass);
    if (pass.has(TimelinesChanged))
        applyTimelineChanges(pass);
    if (pass.has(StaticScenesChanged))
        applyStaticSceneChanges(pass);
    rereadTables(pass.flags);
    if (pass.has(PixelMatricesChanged))
        applyPixelMatrixChanges(pass);
    if (pass.has(FrameArraysChanged))
        applyFrameArrayChange();
    if (pass.has(ProjectPropertiesChanged))
        applyProjectProperties();
    applyEngineChanges(pass);
}

void PlaybackEngine::applyControllerChanges(ChangePass &pass)
{
    for (const auto &change : changesTyped<Controller>(pass.set(Controller::ARRAY_ID), Vastel::MAX_CONTROLLER_OBJECTS)) {
        std::unique_ptr<OutputSet> &slot = m_outputDrivers[change.id];
        if (!change.now) {
            if (!slot)
                continue;
            m_activeOutputDrivers.erase(
                std::remove(m_activeOutputDrivers.begin(), m_activeOutputDrivers.end(), slot.get()),
                m_activeOutputDrivers.end());
            pass.setAside[change.id] = std::move(slot);
            continue;
        }
        if (slot) {
            if (change.before && change.before->refreshRate() != change.now->refreshRate())
                slot->refreshSettings();
            continue;
        }
        placeOutputSet(*change.now);
    }
}

void PlaybackEngine::removePlayElement(uint32_t elementId)
{
    std::unique_ptr<PlayFixElementBase> &slot = m_elements[elementId];
    if (!slot)
        return;
    ++m_elementsEpoch;
    // Its bit goes before the elements behind it move up into theirs.
    slot->setFrameSlot(nullptr, 0);
    const auto at = std::find(m_activeElements.begin(), m_activeElements.end(), slot.get());
    const size_t from = size_t(at - m_activeElements.begin());
    m_activeElements.erase(std::remove(m_activeElements.begin(), m_activeElements.end(), slot.get()),
                           m_activeElements.end());
    placeFrameSlots(from);
    slot.reset();
}

// Output slots point into the elements' parameters: an element's patch lets
// go before the element changes, and binds again afterwards.
void PlaybackEngine::bindPatchOf(const std::vector<uint32_t> &elementIds, bool bind)
{
    std::map<uint32_t, CollectedUniverse> byUniverse;
    for (uint32_t id : elementIds) {
        for (const AbstractPatchTable::Entry &entry : m_patchTable->patchOf(id)) {
            if (entry.record.first != id)
                continue;
            CollectedUniverse &collected = byUniverse[entry.universeId];
            if (!collected.universe)
                collected.universe = PlaybackReads::read<Universe>(entry.universeId);
            if (bind)
                collected.connect.push_back(entry.record);
            else
                collected.disconnect.push_back(entry.record);
        }
    }
    std::vector<CollectedUniverse> universes;
    for (auto &entry : byUniverse)
        if (entry.second.universe)
            universes.push_back(std::move(entry.second));
    connectElements(universes);
}

void PlaybackEngine::applyElementChanges(ChangePass &pass)
{
    const auto changes = changesTyped<FixtureElement>(pass.set(FixtureElement::ARRAY_ID),
                                                      Vastel::MAX_FIXTURE_ELEMENT_OBJECTS);
    std::vector<uint32_t> touched;
    for (const auto &change : changes)
        if (m_elements[change.id])
            touched.push_back(change.id);
    bindPatchOf(touched, false);
    std::vector<uint32_t> updated;
    for (const auto &change : changes) {
        PlayFixElementBase *element = m_elements[change.id].get();
        if (!change.now) {
            removePlayElement(change.id);
            continue;
        }
        if (!element) {
            buildElement(*change.now);
            pass.elementsBuilt = true;
            // An added element's patch comes with its universe's change.
            if (change.before)
                updated.push_back(change.id);
            continue;
        }
        const auto fixture = PlaybackReads::read<Fixture>(change.now->fixtureId());
        if (!fixture) {
            // An element whose fixture cannot be read is not played.
            removePlayElement(change.id);
            continue;
        }
        element->update(*change.now, *fixture, PlaybackReads::read<FixtureModel>(fixture->fixtureModelId()));
        updated.push_back(change.id);
    }
    bindPatchOf(updated, true);
}

void PlaybackEngine::applyUniverseChanges(ChangePass &pass)
{
    auto setOf = [&](uint32_t controllerId) -> OutputSet * {
        if (OutputSet *set = outputSet(controllerId))
            return set;
        const auto aside = pass.setAside.find(controllerId);
        return aside == pass.setAside.end() ? nullptr : aside->second.get();
    };
    // Universes whose driver entry another one took with it when it left.
    std::vector<Archive::ObjectPtr<Universe>> vacated;
    auto leave = [&](OutputSet *set, const Universe &universe) {
        set->removeUniverse(universe);
        if (universe.key().kind != UniverseKey::Dali)
            for (auto &other : universesSharingEntry(universe))
                vacated.push_back(std::move(other));
    };
    for (const auto &change : changesTyped<Universe>(pass.set(Universe::ARRAY_ID), ANY_ID)) {
        CollectedUniverse collected;
        if (!change.now) {
            if (!change.before)
                continue;
            if (OutputSet *set = setOf(change.before->controllerId()))
                leave(set, *change.before);
            collected.universe = change.before;
            collected.disconnect.assign(change.before->patchRecords().begin(), change.before->patchRecords().end());
            pass.universes.push_back(std::move(collected));
            continue;
        }
        const Universe &now = *change.now;
        collected.universe = change.now;
        const bool dali = now.key().kind == UniverseKey::Dali;
        if (!change.before) {
            if (OutputSet *set = outputSet(now.controllerId()))
                set->setupUniverse(now, false);
            collected.connect.assign(now.patchRecords().begin(), now.patchRecords().end());
            pass.universes.push_back(std::move(collected));
            continue;
        }
        const Universe &before = *change.before;
        bool tookOver = true;
        // A renumbered universe moves like one that changed controller: its
        // driver entry is found by the key.
        const bool moved = before.controllerId() != now.controllerId() || !(before.key() == now.key());
        if (moved && !dali) {
            OutputSet *from = setOf(before.controllerId());
            OutputSet *to = outputSet(now.controllerId());
            // A shared entry's slots hold the other universes' bindings too:
            // they stay behind, and this universe binds afresh.
            const bool shared = from && !universesSharingEntry(before).empty();
            OutputChannels cells;
            if (from) {
                if (!shared)
                    from->swapChannels(before, cells);
                leave(from, before);
            }
            if (to) {
                to->setupUniverse(now, false);
                if (!shared)
                    to->swapChannels(now, cells);
            }
            // Without slots to take over, every entry binds afresh.
            tookOver = from != nullptr && !shared;
        }
        if (tookOver) {
            collected.disconnect = changesMissingFrom(before.patchRecords(), now.patchRecords());
            collected.connect = changesMissingFrom(now.patchRecords(), before.patchRecords());
        } else {
            collected.connect.assign(now.patchRecords().begin(), now.patchRecords().end());
        }
        if (dali && moved) {
            // A DALI universe's line is the element's: the old one lets go.
            CollectedUniverse old;
            old.universe = change.before;
            old.disconnect.assign(before.patchRecords().begin(), before.patchRecords().end());
            pass.universes.push_back(std::move(old));
            collected.disconnect.clear();
            collected.connect.assign(now.patchRecords().begin(), now.patchRecords().end());
        }
        if (!collected.disconnect.empty() || !collected.connect.empty())
            pass.universes.push_back(std::move(collected));
    }
    // Set up again and bound afresh; re-adding through a removal keeps the
    // driver's count of universes.
    std::set<uint32_t> restored;
    for (auto &universe : vacated) {
        OutputSet *set = outputSet(universe->controllerId());
        if (!set || !restored.insert(universe->objectId()).second)
            continue;
        set->setupUniverse(*universe, true);
        CollectedUniverse collected;
        collected.universe = universe;
        collected.connect.assign(universe->patchRecords().begin(), universe->patchRecords().end());
        pass.universes.push_back(std::move(collected));
    }
    connectElements(pass.universes);
    pass.universes.clear();
}

void PlaybackEngine::applyFixtureChanges(ChangePass &pass)
{
    std::vector<uint32_t> reconnect;
    auto elementsOf = [&](const Fixture &fixture) {
        std::vector<uint32_t> ids;
        for (quint32 id : fixture.elementIds())
            if (id < Vastel::MAX_FIXTURE_ELEMENT_OBJECTS)
                ids.push_back(id);
        return ids;
    };
    auto updateAll = [&](const Fixture &fixture, const std::vector<uint32_t> &ids) {
        const auto model = PlaybackReads::read<FixtureModel>(fixture.fixtureModelId());
        for (uint32_t id : ids) {
            PlayFixElementBase *element = m_elements[id].get();
            const auto fixtureElement = PlaybackReads::read<FixtureElement>(id);
            if (element && fixtureElement)
                element->update(*fixtureElement, fixture, model);
        }
    };
    for (const auto &change : changesTyped<Fixture>(pass.set(Fixture::ARRAY_ID), Vastel::MAX_FIXTURE_OBJECTS)) {
        const Fixture *now = change.now.get();
        const Fixture *before = change.before.get();
        if (before) {
            const auto it = m_fixtureByNumber.find(before->userObjectId().number());
            if (it != m_fixtureByNumber.end() && it->second == change.id &&
                (!now || now->userObjectId().number() != before->userObjectId().number()))
                m_fixtureByNumber.erase(it);
        }
        if (!now)
            continue;
        m_fixtureByNumber.emplace(now->userObjectId().number(), change.id);
        if (!before)
            continue;
        const std::vector<uint32_t> ids = elementsOf(*now);
        const bool modelChanged = before->fixtureModelId() != now->fixtureModelId();
        const bool settingsChanged = before->fixtureFlagA() != now->fixtureFlagA() ||
                                     before->fixtureFlagB() != now->fixtureFlagB() ||
                                     before->fixtureFlagC() != now->fixtureFlagC();
        const bool levelChanged = before->fixtureWord() != now->fixtureWord();
        const bool rebuild = now->daliColourKind() != 0xFF && modelChanged;
        if (rebuild || modelChanged || settingsChanged || levelChanged)
            bindPatchOf(ids, false);
        if (rebuild) {
            for (uint32_t id : ids) {
                removePlayElement(id);
                if (const auto element = PlaybackReads::read<FixtureElement>(id))
                    buildElement(*element);
            }
            pass.elementsBuilt = true;
        }
        if (levelChanged || settingsChanged || modelChanged)
            updateAll(*now, ids);
        if (rebuild || modelChanged || settingsChanged || levelChanged)
            reconnect.insert(reconnect.end(), ids.begin(), ids.end());
        if (before->dimmerCurve() != now->dimmerCurve())
            for (uint32_t id : ids)
                if (PlayFixElementBase *element = m_elements[id].get())
                    element->setDimmerCurve(now->dimmerCurve());
    }
    std::sort(reconnect.begin(), reconnect.end());
    reconnect.erase(std::unique(reconnect.begin(), reconnect.end()), reconnect.end());
    bindPatchOf(reconnect, true);
}

void PlaybackEngine::applyGroupChanges(ChangePass &pass)
{
    for (const auto &change : changesTyped<Group>(pass.set(Group::ARRAY_ID), ANY_ID)) {
        if (change.before) {
            const auto it = m_groupByNumber.find(change.before->id.number());
            if (it != m_groupByNumber.end() && it->second == change.id &&
                (!change.now || change.now->id.number() != change.before->id.number()))
                m_groupByNumber.erase(it);
        }
        if (change.now)
            m_groupByNumber.emplace(change.now->id.number(), change.id);
    }
    // Members come and go: each group master leaves every element that holds
    // it and takes the group's members as they are now.
    std::lock_guard<std::mutex> lock(m_groupFaderMutex);
    for (auto &fader : m_groupFaders) {
        if (GroupFaderKey::kind(fader.first) != GroupFaderKey::GroupKind)
            continue;
        removeGroupFader(fader.first, fader.second);
        applyGroupFader(fader.first, fader.second);
    }
}

void PlaybackEngine::applyCuelistChanges(ChangePass &pass)
{
    const auto changes = changesTyped<Cuelist>(pass.set(Cuelist::ARRAY_ID), Vastel::MAX_CUELIST_OBJECTS);
    for (const auto &change : changes) {
        std::unique_ptr<PlaybackBase> &slot = m_cuelistPlaybacks[change.id];
        if (!change.now) {
            if (!slot)
                continue;
            slot->stop();
            m_activeCuelists.erase(std::remove(m_activeCuelists.begin(), m_activeCuelists.end(), slot.get()),
                                   m_activeCuelists.end());
            slot.reset();
        } else if (slot) {
            slot->takeContent(change.now);
        } else {
            placeCuelistPlayback(*change.now);
        }
    }
    m_spaceEngine->onCuelistsChanged(changes);
}

void PlaybackEngine::applyTimelineChanges(ChangePass &pass)
{
    const auto changes = changesTyped<Timeline>(pass.set(Timeline::ARRAY_ID), ANY_ID);
    for (const auto &change : changes) {
        // A deleted timeline leaves the index even when its cue list went
        // with it, so that its number no longer finds it.
        if (!change.now) {
            m_timelineIndex.remove(change.id);
            continue;
        }
        PlaybackBase *playback = cuelistPlayback(change.id);
        if (!playback)
            continue;
        playback->takeContent(*change.now);
        const uint32_t number = change.now->userId().number();
        if (!m_timelineIndex.byNumber(number)) {
            m_timelineIndex.remove(change.id);
            m_timelineIndex.insert({change.id, number, DisplayNames::timelineName(qint32(change.id))});
        }
    }
    m_spaceEngine->onTimelinesChanged(changes);
}

void PlaybackEngine::applyStaticSceneChanges(ChangePass &pass)
{
    const auto changes = changesTyped<StaticScene>(pass.set(StaticScene::ARRAY_ID), Vastel::MAX_STATICSCENE_OBJECTS);
    for (const auto &change : changes) {
        std::unique_ptr<PlaybackBase> &slot = m_staticScenePlaybacks[change.id];
        if (!change.now) {
            if (slot) {
                slot->stop();
                m_activeStaticScenes.erase(
                    std::remove(m_activeStaticScenes.begin(), m_activeStaticScenes.end(), slot.get()),
                    m_activeStaticScenes.end());
                slot.reset();
            }
            m_staticSceneIndex.remove(change.id);
        } else if (slot) {
            slot->takeContent(change.now);
            const uint32_t number = change.now->id.number();
            if (m_staticSceneIndex.idForNumber(number) < 0) {
                m_staticSceneIndex.remove(change.id);
                m_staticSceneIndex.insert(number, change.id);
            }
        } else {
            placeStaticScenePlayback(*change.now);
        }
    }
    m_spaceEngine->onStaticScenesChanged(changes);
}

void PlaybackEngine::rereadTables(uint32_t flags)
{
    // A deleted object's slot keeps its last reference.
    if (flags & CrossfadePathsChanged)
        PlaybackReads::forEach<CrossfadePath>([&](const CrossfadePath &path) {
            if (path.objectId() < Vastel::MAX_CROSSFADEPATH_OBJECTS)
                m_crossfadePaths[path.objectId()] = PlaybackReads::read<CrossfadePath>(path.objectId());
        });
    if (flags & DimmerCurvesChanged)
        PlaybackReads::forEach<DimmerCurve>([&](const DimmerCurve &curve) {
            if (curve.objectId() < Vastel::MAX_DIMMERCURVE_OBJECTS)
                m_dimmerCurves[curve.objectId()] = PlaybackReads::read<DimmerCurve>(curve.objectId());
        });
    if (flags & FxTablesChanged)
        PlaybackReads::forEach<FxTable>([&](const FxTable &table) {
            if (table.objectId() < Vastel::MAX_FXTABLE_OBJECTS)
                m_fxTables[table.objectId()] = PlaybackReads::read<FxTable>(table.objectId());
        });
}

void PlaybackEngine::applyPixelMatrixChanges(ChangePass &pass)
{
    for (const auto &change : changesTyped<PixelMatrix>(pass.set(PixelMatrix::ARRAY_ID), ANY_ID))
        if (change.now)
            mapPixelMatrix(*change.now);
}

void PlaybackEngine::applyFrameArrayChange()
{
    for (PlaybackBase *playback : m_activeCuelists)
        if (playback->isRunning() || playback->isActive())
            playback->dropElements();
    m_spaceEngine->dropTimelineElements();
}

void PlaybackEngine::applyProjectProperties()
{
    const auto properties = PlaybackReads::read<ProjectProperties>(ProjectProperties::OBJECT_ID);
    // The site as stored, set or not, as the calendar takes it: an unset site
    // still gives the times the calendar shows.
    if (properties)
        m_astronomicalCalculator.setLocation(properties->location);
    else
        m_astronomicalCalculator.clearLocation();
    if (m_livePlaybacks[0])
        m_livePlaybacks[0]->setSetting(int16_t(properties ? properties->playbackSetting : 0));
    if (properties)
        TextSlots::instance().setDateTimeFormats(properties->textTimeFormat, properties->textDateFormat);
    m_scheduleEngine->onProjectPropertiesChanged(m_clock);
}

void PlaybackEngine::forEachSpaceFader(bool apply)
{
    std::lock_guard<std::mutex> lock(m_groupFaderMutex);
    for (auto &fader : m_groupFaders) {
        if (GroupFaderKey::kind(fader.first) != GroupFaderKey::SpaceKind)
            continue;
        if (apply)
            applyGroupFader(fader.first, fader.second);
        else
            removeGroupFader(fader.first, fader.second);
    }
}

void PlaybackEngine::applyEngineChanges(ChangePass &pass)
{
    if (pass.has(ScenesChanged)) {
        const auto scenes = changesTyped<Scene>(pass.set(Scene::ARRAY_ID), MAX_SCENE_OBJECTS);
        m_spaceEngine->onScenesChanged(scenes);
        m_tagEngine->onScenesChanged(scenes);
    }
    if (pass.has(SpacesChanged)) {
        const auto spaces = changesTyped<Space>(pass.set(Space::ARRAY_ID), Vastel::MAX_SPACE_OBJECTS);
        forEachSpaceFader(false);
        m_spaceEngine->onSpacesChanged(spaces);
        m_tagEngine->onSpacesChanged(spaces);
        m_scheduleEngine->onSpacesChanged(spaces);
    }
    if (pass.has(TagSetsChanged)) {
        const auto tagSets = changesTyped<TagSet>(pass.set(TagSet::ARRAY_ID), MAX_TAG_SET_OBJECTS);
        m_spaceEngine->onTagSetsChanged(tagSets);
        m_tagEngine->onTagSetsChanged(tagSets);
        m_scheduleEngine->onTagSetsChanged(tagSets);
    }
    if (pass.has(TagsChanged)) {
        const auto tags = changesTyped<Tag>(pass.set(Tag::ARRAY_ID), MAX_TAG_OBJECTS);
        m_spaceEngine->onTagsChanged(tags);
        m_tagEngine->onTagsChanged(tags);
    }
    if (pass.has(SpacesChanged) || pass.has(FixtureInstancesChanged))
        m_spaceEngine->rebuildHierarchy();
    if (pass.has(SpacesChanged))
        forEachSpaceFader(true);
    m_tagEngine->applyChanges(m_clock);
    m_integrationRuntime->onBindingsChanged(
        changesTyped<IntegrationBinding>(pass.set(IntegrationBinding::ARRAY_ID), ANY_ID));
    if (pass.has(SchedulesChanged))
        m_scheduleEngine->onScheduleChanged(m_clock);
}

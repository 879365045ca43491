/*
 * Keeps the set of active tags and, while automation is on, chooses from it the scene each space
 * plays. The project's tag sets, spaces and scenes are compiled into tables; activating a tag
 * changes the active set and evaluates the spaces listed for its tag set, which start or release
 * scenes through the space engine. Project edits mark the tables dirty, and applyChanges later
 * rebuilds them and evaluates again. Active tags and their snapshot change under the tag mutex,
 * which is released before integration sources or the space engine are called.
 */
#include "lx_engine/playback/tag_engine.h"

#include "lx_engine/playback/integration_runtime.h"
#include "lx_engine/playback/project_reads.h"

#include "lx_objects/display_names.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/util/log.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <map>

namespace {

constexpr uint32_t tagEngineLogArea = 5;

template <class T, class F> void tagEngineForEach(F &&visit)
{
    for (const auto &object : ProjectReads::all<T>())
        visit(*object);
}

std::vector<uint32_t> tagEngineIds(const TagEngine::TagBits &bits)
{
    std::vector<uint32_t> ids;
    for (uint32_t tag = 0; tag < TagEngine::TAGS; ++tag)
        if (bits.test(tag))
            ids.push_back(tag);
    return ids;
}

// Converts the engine's tag bits into the bitvector form that the change event carries.
bitvector tagEngineBits(const TagEngine::TagBits &bits)
{
    bitvector out(TagEngine::TAGS);
    for (uint32_t tag = 0; tag < TagEngine::TAGS; ++tag)
        if (bits.test(tag))
            out.set(tag);
    return out;
}

} // namespace

PlaybackAPI::ActiveTagsChangeEvent::ActiveTagsChangeEvent(bitvector active, bitvector activated)
    : QEvent(eventType()), activeTags(std::move(active)), activatedTags(std::move(activated))
{
}

QEvent::Type PlaybackAPI::ActiveTagsChangeEvent::eventType()
{
    // The function-local static registers the type once; registerEventType hands out a new number
    // on every call, so receivers could not compare types without it.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

TagEngine::TagEngine(AbstractSpaceEngine &spaceEngine, IntegrationRuntime *runtime)
    : m_spaceEngine(spaceEngine), m_runtime(runtime)
{
    // -1 marks a tag without a set, because 0 is a valid set id.
    m_tagToSet.fill(-1);
}

// Unregisters the sources and sinks, so the integration runtime must still exist when this engine
// is destroyed.
TagEngine::~TagEngine()
{
    clearTables();
}

// ---------------------------------------------------------------------------
// Queries

int32_t TagEngine::tagSetOf(uint32_t tag) const
{
    return tag < TAGS ? m_tagToSet[tag] : -1;
}

// Returns the lowest active member of the set, or -1 when none is active or the id is out of
// range. The tags are copied under the mutex and searched after it is released.
int32_t TagEngine::activeTagOf(uint32_t tagSet) const
{
    if (tagSet >= TAG_SETS)
        return -1;
    TagBits active;
    {
        std::lock_guard<std::mutex> lock(m_tagMutex);
        active = m_active;
    }
    active &= m_tagSets[tagSet].members;
    for (uint32_t tag = 0; tag < TAGS; ++tag)
        if (active.test(tag))
            return int32_t(tag);
    return -1;
}

bool TagEngine::isTagActive(uint32_t tag) const
{
    return tag < TAGS && m_active.test(tag);
}

void TagEngine::activeTags(std::vector<uint32_t> &tags) const
{
    TagBits active;
    {
        std::lock_guard<std::mutex> lock(m_tagMutex);
        active = m_active;
    }
    tags = tagEngineIds(active);
}

int32_t TagEngine::currentScene(uint32_t space) const
{
    return space < SPACES ? m_runs[space].current : -1;
}

int32_t TagEngine::manualScene(uint32_t space) const
{
    return space < SPACES ? m_runs[space].manual : -1;
}

std::vector<TagEngine::Candidate> TagEngine::candidates(uint32_t space) const
{
    return space < SPACES ? m_runs[space].candidates : std::vector<Candidate>();
}

// ---------------------------------------------------------------------------
// Activation

void TagEngine::takeSnapshot()
{
    if (!m_snapshotValid) {
        m_snapshot = m_active;
        m_snapshotValid = true;
    }
}

// A tag that belongs to no enabled set is ignored. Activating a tag that is already active still
// evaluates the spaces, but does not set the source's value again.
void TagEngine::activateTag(uint32_t tag, int32_t fadeTime, int64_t requestTime)
{
    const int32_t set = tagSetOf(tag);
    if (set < 0)
        return;
    const QByteArray tagName = DisplayNames::tagName(qint32(tag)).toUtf8();
    const QByteArray setName = DisplayNames::tagSetName(set).toUtf8();
    engineLog(tagEngineLogArea, 2, "%s activated in %s", tagName.constData(), setName.constData());

    TagSetEntry &entry = m_tagSets[size_t(set)];
    bool wasActive = false;
    {
        std::lock_guard<std::mutex> lock(m_tagMutex);
        // Must come before the bits change, since publishChanges works out the newly activated
        // tags from this earlier state.
        takeSnapshot();
        wasActive = m_active.test(tag);
        // A set has one active tag after an activation: with members 3, 4 and 5 and tag 3 active,
        // activating 5 clears all three and sets 5. Both steps share one lock, so a reader that
        // locks does not see the set empty in between.
        m_active &= ~entry.members;
        m_active.set(tag);
    }
    if (!wasActive && entry.source)
        entry.source->setValue(tag);
    // INT_MAX asks for the tag set's own fade time; buildTables caps stored times one below it, so
    // a stored time cannot be mistaken for the request.
    if (fadeTime == INT_MAX)
        fadeTime = entry.fadeTime;
    if (!m_automation)
        return;
    // A copy: evaluation never changes the list, but the space engine may
    // reach back into this engine.
    const std::vector<uint32_t> spaces = entry.spaces;
    for (uint32_t space : spaces)
        evaluateSpace(space, fadeTime, requestTime);
}

int32_t TagEngine::spaceOfScene(uint32_t scene) const
{
    return scene < SCENES ? m_scenes[scene].space : -1;
}

// The scene is remembered as the manual choice even while automation is off, so a later evaluation
// can respect it. Scenes without a registered space are ignored.
void TagEngine::sceneStarted(uint32_t scene, int32_t fadeTime, int64_t requestTime)
{
    const int32_t space = spaceOfScene(scene);
    if (space < 0 || uint32_t(space) >= SPACES)
        return;
    SpaceRun &run = m_runs[size_t(space)];
    run.manual = int32_t(scene);
    if (m_automation && run.current != int32_t(scene))
        startScene(run, scene, fadeTime, requestTime);
}

void TagEngine::sceneReleased(uint32_t scene, int32_t fadeTime, int64_t requestTime)
{
    const int32_t space = spaceOfScene(scene);
    if (space < 0 || uint32_t(space) >= SPACES)
        return;
    SpaceRun &run = m_runs[size_t(space)];
    // Releasing a scene that is not the manual choice changes nothing here. Otherwise the space
    // returns to automatic choice and is evaluated at once if automation is on.
    if (run.manual != int32_t(scene))
        return;
    run.manual = -1;
    if (m_automation)
        evaluateSpace(uint32_t(space), fadeTime, requestTime);
}

void TagEngine::enableAutomation(const std::function<QDateTime()> &callback)
{
    m_automation = true;
    if (callback)
        callback();
    // Forgetting the current scenes makes the evaluation below start a matching scene even if it
    // was the last one chosen. Manual choices and candidates are kept.
    for (SpaceRun &run : m_runs)
        run.current = -1;
    evaluateAllSpaces(0, 0);
}

void TagEngine::disableAutomation()
{
    m_automation = false;
}

// Posts at most one event for all tag changes since the last call. If the snapshot holds tag 1 and
// tags 1 and 4 are now active, the event reports both as active and only 4 as activated. A tag
// switched off and on again in between is not reported as activated.
void TagEngine::publishChanges()
{
    PlaybackAPI::ActiveTagsChangeEvent *event = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_tagMutex);
        if (m_snapshotValid) {
            event = new PlaybackAPI::ActiveTagsChangeEvent(tagEngineBits(m_active),
                                                           tagEngineBits(m_active & ~m_snapshot));
            m_snapshotValid = false;
        }
    }
    if (!event)
        return;
    // postEvent takes ownership of the event; without an application object it has to be deleted
    // here.
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::postEvent(app, event, Qt::NormalEventPriority);
    else
        delete event;
}

// ---------------------------------------------------------------------------
// Matching

bool TagEngine::matchScene(const SceneEntry &scene, const TagBits &active, uint64_t &score) const
{
    // Holds the active tags the scene has not yet accounted for; each step below removes those it
    // matched.
    TagBits w = active;
    if ((scene.required & w) != scene.required)
        return false;
    w &= ~scene.required;
    // One active tag of each group is enough.
    for (const TagBits &group : scene.anyOf) {
        if ((group & w).none())
            return false;
        w &= ~group;
    }
    // An active tag of an exclusive set that the scene does not ask for rules the scene out.
    // Default tags were left out of these sets, so they do not block.
    for (const TagBits &exclusive : m_exclusiveSets)
        if ((exclusive & w).any())
            return false;
    // The score is the number of active tags the scene matched. With 1, 5 and 9 active, a scene
    // requiring 1 and any of 5 or 6 leaves 9 and scores 2, unless 9 is in an exclusive set.
    score = uint64_t(active.count() - w.count());
    return true;
}

void TagEngine::startScene(SpaceRun &run, uint32_t scene, int32_t fadeTime, int64_t requestTime)
{
    // Set before the call, so that if the space engine reports this start through sceneStarted,
    // the scene is already current and is not started again.
    run.current = int32_t(scene);
    m_spaceEngine.startScene(scene, fadeTime, requestTime);
}

void TagEngine::evaluateSpace(uint32_t space, int32_t fadeTime, int64_t requestTime)
{
    if (space >= SPACES)
        return;
    TagBits active;
    {
        std::lock_guard<std::mutex> lock(m_tagMutex);
        active = m_active;
    }
    SpaceRun &run = m_runs[space];
    std::vector<Candidate> fresh;
    for (uint32_t scene : m_spaces[space].scenes) {
        uint64_t score = 0;
        if (scene < SCENES && matchScene(m_scenes[scene], active, score))
            fresh.push_back({scene, score});
    }
    // Best score first; equal scores go to the lower scene id, which keeps the choice repeatable.
    std::sort(fresh.begin(), fresh.end(), [](const Candidate &a, const Candidate &b) {
        return a.score != b.score ? a.score > b.score : a.scene < b.scene;
    });

    if (fresh.size() == 1) {
        // An unchanged sole candidate leaves a manually started scene in
        // place, as unchanged candidates do: an edit elsewhere in the
        // project re-evaluates every space and must not end it.
        const bool kept =
            std::find(run.candidates.begin(), run.candidates.end(), fresh.front()) != run.candidates.end();
        // A newly matching sole candidate ends the manual choice; an unchanged one takes over only
        // when there is none.
        if (!kept || run.manual == -1) {
            if (run.current != int32_t(fresh.front().scene))
                startScene(run, fresh.front().scene, fadeTime, requestTime);
            run.manual = -1;
        }
    } else if (fresh.size() > 1) {
        std::vector<Candidate> added;
        std::vector<Candidate> kept;
        for (const Candidate &c : fresh) {
            const bool known = std::find(run.candidates.begin(), run.candidates.end(), c) != run.candidates.end();
            (known ? kept : added).push_back(c);
        }
        // A newly matching scene wins over those that matched before, whatever their scores: if
        // scene 4 stays at score 3 and scene 7 appears with score 1, scene 7 starts. Among several
        // new ones the best comes first, as the sorted order is preserved.
        if (!added.empty()) {
            if (run.current != int32_t(added.front().scene))
                startScene(run, added.front().scene, fadeTime, requestTime);
            run.manual = -1;
        } else if (run.manual == -1) {
            // With nothing new, the current scene goes on as long as it still matches, even if
            // another candidate scores higher. Otherwise the best remaining one starts.
            const bool stays = std::any_of(kept.begin(), kept.end(),
                                           [&](const Candidate &c) { return int32_t(c.scene) == run.current; });
            if (!stays)
                startScene(run, kept.front().scene, fadeTime, requestTime);
        }
    } else if (run.manual == -1 && run.current != -1) {
        // Nothing matches any more, so the automatic scene is released; a manual choice would have
        // kept the space as it is.
        m_spaceEngine.releaseScene(uint32_t(run.current), fadeTime, requestTime);
        run.current = -1;
    }
    // Stored last, because the comparisons above need the candidates of the previous evaluation.
    run.candidates = std::move(fresh);
}

void TagEngine::evaluateAllSpaces(int32_t fadeTime, int64_t requestTime)
{
    for (uint32_t space = 0; space < SPACES; ++space)
        if (m_spaces[space].present)
            evaluateSpace(space, fadeTime, requestTime);
}

// ---------------------------------------------------------------------------
// Tables

void TagEngine::clearTables()
{
    // Endpoints leave the runtime before their entries are reset; the sinks hold a pointer to this
    // engine. Active tags and the spaces' runs are not touched, so they survive a rebuild.
    for (TagSetEntry &entry : m_tagSets) {
        if (m_runtime) {
            m_runtime->removeSource(entry.source);
            m_runtime->removeSink(entry.sink);
        }
        entry = TagSetEntry{};
    }
    m_tagToSet.fill(-1);
    m_exclusiveSets.clear();
    m_spaces.fill(SpaceEntry{});
    m_scenes.fill(SceneEntry{});
}

// Expects cleared tables. The order matters: scenes need to know which spaces exist and which set
// each tag belongs to.
void TagEngine::buildTables()
{
    tagEngineForEach<Space>([&](const Space &space) {
        const uint32_t id = space.objectId();
        if (id >= SPACES)
            return;
        m_spaces[id].present = true;
        const uint32_t parent = space.location.spaceId;
        // An out-of-range parent, or a space naming itself, counts as no parent.
        m_spaces[id].parent = parent < SPACES && parent != id ? int32_t(parent) : -1;
    });

    tagEngineForEach<TagSet>([&](const TagSet &set) {
        const uint32_t id = set.objectId();
        if (id >= TAG_SETS || !set.enabled)
            return;
        TagSetEntry &entry = m_tagSets[id];
        entry.present = true;
        const qint32 defaultTag = set.getDefaultTag();
        entry.defaultTag = defaultTag >= 0 && uint32_t(defaultTag) < TAGS ? defaultTag : -1;
        entry.fadeTime = int32_t(std::min<quint32>(set.fadeTime, INT_MAX - 1));
        for (quint32 tag : set.tagIds) {
            if (tag >= TAGS)
                continue;
            entry.members.set(tag);
            m_tagToSet[tag] = int32_t(id);
        }
        if (set.isDialKind()) {
            // In dial sets, any active tag but the default must be asked for by a scene;
            // matchScene enforces this.
            TagBits exclusive = entry.members;
            if (entry.defaultTag >= 0)
                exclusive.reset(size_t(entry.defaultTag));
            m_exclusiveSets.push_back(exclusive);
        }
        if (set.getType() == TagSet::Emergency) {
            entry.source = std::make_shared<EmergencySource>(id);
            entry.sink = std::make_shared<EmergencySink>(id, this);
        } else {
            entry.source = std::make_shared<ActiveTagSource>(id);
            entry.sink = std::make_shared<ActiveTagSink>(id, this);
        }
        if (m_runtime) {
            m_runtime->addSource(entry.source);
            m_runtime->addSink(entry.sink);
        }
    });

    tagEngineForEach<Scene>([&](const Scene &scene) {
        const uint32_t id = scene.objectId();
        if (id >= SCENES)
            return;
        SceneEntry &entry = m_scenes[id];
        const uint32_t space = scene.location.spaceId;
        entry.space = space < SPACES && m_spaces[space].present ? int32_t(space) : -1;
        // Tags of sets that are disabled or gone count as no tags at all.
        std::map<int32_t, TagBits> bySet;
        for (auto bit = scene.tags.find_first(); bit != bitvector::npos; bit = scene.tags.find_next(bit)) {
            if (bit >= TAGS || m_tagToSet[bit] < 0)
                continue;
            bySet[m_tagToSet[bit]].set(bit);
            if (entry.space < 0)
                continue;
            std::vector<uint32_t> &spaces = m_tagSets[size_t(m_tagToSet[bit])].spaces;
            if (std::find(spaces.begin(), spaces.end(), uint32_t(entry.space)) != spaces.end())
                continue;
            const int32_t parent = m_spaces[size_t(entry.space)].parent;
            // A space goes right behind its parent if that is already listed, otherwise to the
            // end: adding 7 with parent 2 to 2, 5 gives 2, 7, 5. activateTag evaluates spaces in
            // this order.
            const auto at = parent < 0 ? spaces.end() : std::find(spaces.begin(), spaces.end(), uint32_t(parent));
            spaces.insert(at == spaces.end() ? spaces.end() : std::next(at), uint32_t(entry.space));
        }
        // A scene without usable tags does not become a candidate, as it would otherwise match
        // whatever is active.
        if (bySet.empty() || entry.space < 0)
            return;
        m_spaces[size_t(entry.space)].scenes.push_back(id);
        for (const auto &group : bySet) {
            // Tags of one set are alternatives, tags of different sets must all be met. Tags 3 and
            // 4 of one set and 9 of another give the group 3 or 4, plus 9 as required.
            if (group.second.count() == 1)
                entry.required |= group.second;
            else
                entry.anyOf.push_back(group.second);
        }
    });
}

// Gives each set without an active member its default tag and leaves other sets alone. Scenes are
// not evaluated here; the sources are collected under the lock and updated after it is released.
void TagEngine::applyDefaultTags()
{
    std::vector<std::pair<std::shared_ptr<CachedValueIntegrationSource<unsigned int>>, uint32_t>> changed;
    {
        std::lock_guard<std::mutex> lock(m_tagMutex);
        for (TagSetEntry &entry : m_tagSets) {
            if (!entry.present || entry.members.none() || entry.defaultTag < 0 || (m_active & entry.members).any())
                continue;
            takeSnapshot();
            m_active.set(size_t(entry.defaultTag));
            changed.emplace_back(entry.source, uint32_t(entry.defaultTag));
        }
    }
    for (const auto &source : changed)
        if (source.first)
            source.first->setValue(source.second);
}

void TagEngine::rebuild()
{
    clearTables();
    buildTables();
    applyDefaultTags();
}

// However many edits arrived since the last call, they cost one rebuild.
void TagEngine::applyChanges(int64_t requestTime)
{
    if (!m_dirty)
        return;
    m_dirty = false;
    rebuild();
    // Scenes follow the tags only while automation is on.
    if (m_automation)
        evaluateAllSpaces(0, requestTime);
}

// Dropping the snapshot also discards tag changes not yet published.
void TagEngine::reset()
{
    {
        std::lock_guard<std::mutex> lock(m_tagMutex);
        m_active.reset();
        m_snapshot.reset();
        m_snapshotValid = false;
    }
    m_runs.fill(SpaceRun{});
    clearTables();
}

// ---------------------------------------------------------------------------
// Project changes

void TagEngine::onScenesChanged(const ArchiveChanges<Scene> &changes)
{
    m_dirty = true;
    for (const ArchiveChange<Scene> &change : changes) {
        // Only deleted scenes are purged at once, so that no run refers to an id that is gone;
        // edited ones wait for the rebuild.
        if (change.now || change.id >= SCENES)
            continue;
        const int32_t scene = int32_t(change.id);
        for (SpaceRun &run : m_runs) {
            run.candidates.erase(std::remove_if(run.candidates.begin(), run.candidates.end(),
                                                [&](const Candidate &c) { return c.scene == change.id; }),
                                 run.candidates.end());
            if (run.manual == scene)
                run.manual = -1;
            if (run.current == scene)
                run.current = -1;
        }
    }
}

void TagEngine::onSpacesChanged(const ArchiveChanges<Space> &changes)
{
    m_dirty = true;
    for (const ArchiveChange<Space> &change : changes)
        if (!change.now && change.id < SPACES)
            m_runs[change.id] = SpaceRun{};
}

void TagEngine::onTagsChanged(const ArchiveChanges<Tag> &changes)
{
    m_dirty = true;
    std::lock_guard<std::mutex> lock(m_tagMutex);
    for (const ArchiveChange<Tag> &change : changes) {
        if (change.now || change.id >= TAGS || !m_active.test(change.id))
            continue;
        // The snapshot lets publishChanges report the removal. If the set is left without an
        // active tag, the next rebuild applies its default.
        takeSnapshot();
        m_active.reset(change.id);
    }
}

void TagEngine::onTagSetsChanged(const ArchiveChanges<TagSet> &)
{
    m_dirty = true;
}

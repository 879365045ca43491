/*
 * Runs the playback engine, which steps cuelists, static scenes, live playbacks, group faders and
 * fixture elements frame by frame, either on its own thread or under an EngineFrameDriver. A cycle
 * in runCycle steps a frame, takes in project changes, runs the commands other threads have
 * queued, publishes reports and then wakes waiting posters. Within a frame the output sets come
 * first and the elements are computed last, from playbacks and faders already stepped to the same
 * clock value. m_engineMutex guards the command queue and the frame count, m_groupFaderMutex the
 * faders, and m_dataMutex the change flags. reload, unload and the exchange of pieces need a
 * stopped thread.
 */
#include "lx_engine/playback/playback_engine.h"

#include "lx_engine/playback/integration_runtime.h"
#include "lx_engine/playback/output_live.h"
#include "lx_engine/playback/play_batches.h"
#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playback_events.h"
#include "lx_engine/playback/playback_reads.h"
#include "lx_engine/playback/playfix_element.h"
#include "lx_engine/playback/schedule_engine.h"
#include "lx_engine/playback/space_engine.h"
#include "lx_engine/playback/tag_engine.h"
#include "lx_engine/playback/text_slots.h"
#include "lx_engine/programming/presets/frame_array_registry.h"

#include "lx_objects/controller.h"
#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/group.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/astro_clock.h"
#include "tarnix_core/util/clocks.h"
#include "tarnix_core/util/date_time.h"
#include "tarnix_core/util/thread.h"

#include "os/local_time.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <optional>

namespace {

// The faders that moved, as the GUI hears of them: kind 1 by group, kind 3
// by space with the spaces' 16-bit levels. Ids past the sets' sizes are
// reported nowhere.
struct FaderChangeReport
{
    // The sets and the level table are sized to the id limits that mark checks before it touches
    // them.
    bitvector groups{Vastel::MAX_GROUP_OBJECTS};
    bitvector spaces{Vastel::MAX_SPACE_OBJECTS};
    std::array<uint16_t, Vastel::MAX_SPACE_OBJECTS> levels{};
    bool anyGroup = false, anySpace = false;

    // Records one moved fader by its key. Keys that are neither group nor space leave the report
    // as it was, so both flags can stay false after a call.
    void mark(uint32_t key, int32_t level)
    {
        if (GroupFaderKey::kind(key) == GroupFaderKey::GroupKind) {
            const uint32_t group = GroupFaderKey::group(key);
            if (group < Vastel::MAX_GROUP_OBJECTS) {
                groups.set(group);
                anyGroup = true;
            }
        } else if (GroupFaderKey::kind(key) == GroupFaderKey::SpaceKind) {
            const uint32_t space = GroupFaderKey::space(key);
            if (space < Vastel::MAX_SPACE_OBJECTS) {
                spaces.set(space);
                const uint32_t positive = uint32_t(std::max<int32_t>(level, 0));
                // Scales 16.16 to 16 bits with rounding: 0x8000 gives 32768 and 0x10000 gives
                // 65535. The outer limit holds levels above full at 65535, where the cast would
                // otherwise wrap.
                levels[space] = uint16_t(std::min<uint64_t>((uint64_t(positive) * 65535 + 0x8000) / 0x10000, 65535));
                anySpace = true;
            }
        }
    }
    // Hands over at most two events, one for each kind that moved. They are made with new, so the
    // callable has to take ownership, as postEvent does. Levels travel only with the space event.
    template <class Post> void post(Post &&post) const
    {
        if (anyGroup)
            post(new PlaybackAPI::GroupFaderChangeEvent(GroupFaderKey::GroupKind, groups));
        if (anySpace) {
            auto *event = new PlaybackAPI::GroupFaderChangeEvent(GroupFaderKey::SpaceKind, spaces);
            event->spaceLevels = levels;
            post(event);
        }
    }
};

// A factory that makes no playback leaves the slot empty.
std::unique_ptr<PlaybackBase> playbackMakeLive(const PlaybackFactories &factories, int index)
{
    // Only a missing factory function falls back to a plain playback. A null from the factory is
    // passed on, which is why the frame step and reset check each live slot.
    if (factories.makeLivePlayback)
        return factories.makeLivePlayback(index);
    return std::make_unique<PlaybackBase>(0);
}

} // namespace

// Scans the patch records of the universes on each call, so the cost grows with the whole patch.
// An element patched more than once yields one entry for each matching record, an unpatched one an
// empty list.
std::vector<AbstractPatchTable::Entry> AbstractPatchTable::patchOf(uint32_t elementId) const
{
    std::vector<Entry> entries;
    PlaybackReads::forEach<Universe>([&](const Universe &universe) {
        for (const PatchRecord &record : universe.patchRecords())
            if (record.first == elementId)
                entries.push_back({universe.objectId(), record});
    });
    return entries;
}

// ---------------------------------------------------------------------------
// Indexes

void TimelineIndex::insert(const Entry &entry)
{
    // The first entry for an id stays; a second insert with the same id changes nothing. The maps
    // hold positions in m_entries rather than pointers, so they stay right when the list grows.
    if (m_byId.count(entry.objectId))
        return;
    m_entries.push_back(entry);
    m_byId.emplace(entry.objectId, m_entries.size() - 1);
    m_byNumber.emplace(entry.number, m_entries.size() - 1);
}

const TimelineIndex::Entry *TimelineIndex::byId(uint32_t objectId) const
{
    // The returned pointer leads into m_entries, so it is good only until the index is next
    // changed.
    const auto it = m_byId.find(objectId);
    return it == m_byId.end() ? nullptr : &m_entries[it->second];
}

const TimelineIndex::Entry *TimelineIndex::byNumber(uint32_t number) const
{
    const auto it = m_byNumber.find(number);
    return it == m_byNumber.end() ? nullptr : &m_entries[it->second];
}

void TimelineIndex::remove(uint32_t objectId)
{
    if (!m_byId.count(objectId))
        return;
    // Taking out one entry shifts the positions of those behind it, so the index is built anew
    // from what is kept. This also lets another timeline with the removed one's number be found by
    // that number.
    std::vector<Entry> kept;
    for (Entry &entry : m_entries)
        if (entry.objectId != objectId)
            kept.push_back(std::move(entry));
    clear();
    for (const Entry &entry : kept)
        insert(entry);
}

void TimelineIndex::clear()
{
    m_entries.clear();
    m_byId.clear();
    m_byNumber.clear();
}

void StaticSceneIndex::insert(uint32_t number, uint32_t objectId)
{
    m_byNumber.emplace(number, objectId);
    m_byId.emplace(objectId, number);
}

// The wider return type leaves room for -1 as the mark of an unknown number beside the full range
// of 32-bit ids.
int64_t StaticSceneIndex::idForNumber(uint32_t number) const
{
    const auto it = m_byNumber.find(number);
    return it == m_byNumber.end() ? -1 : int64_t(it->second);
}

int64_t StaticSceneIndex::numberForId(uint32_t objectId) const
{
    const auto it = m_byId.find(objectId);
    return it == m_byId.end() ? -1 : int64_t(it->second);
}

void StaticSceneIndex::remove(uint32_t objectId)
{
    const auto it = m_byId.find(objectId);
    if (it == m_byId.end())
        return;
    const auto number = m_byNumber.find(it->second);
    // Two scenes can carry the same number. The number's entry goes only if it leads to the scene
    // being removed, otherwise the other scene would be lost to lookups by number.
    if (number != m_byNumber.end() && number->second == objectId)
        m_byNumber.erase(number);
    m_byId.erase(it);
}

void StaticSceneIndex::clear()
{
    m_byNumber.clear();
    m_byId.clear();
}

// ---------------------------------------------------------------------------
// Lifetime

PlaybackEngine &PlaybackEngine::instance()
{
    // Built on the first call, which the language makes thread-safe, and destroyed at process
    // exit.
    static PlaybackEngine engine;
    return engine;
}

// m_playedWhole keeps one bit for each possible element, rounded up to whole 64-bit words: 100
// elements would need (100 + 63) / 64 = 2 words.
PlaybackEngine::PlaybackEngine()
    : m_playedWhole((Vastel::MAX_FIXTURE_ELEMENT_OBJECTS + 63) / 64), m_elements(Vastel::MAX_FIXTURE_ELEMENT_OBJECTS),
      m_triggerManager(new AbstractTriggerManager),
      m_ioModuleClock(new AbstractIoModuleClock), m_liveInputs(new AbstractLiveInputs),
      m_patchTable(new AbstractPatchTable), m_factories(standardFactories())
{
    // Goes through the pieces in enum order, so each one finds those it stands on already made.
    for (int piece = 0; piece < PIECE_COUNT; ++piece) {
        m_ownPieces[size_t(piece)] = true;
        makeOwnPiece(Piece(piece));
    }
    makeLivePlaybacks();
}

PlaybackFactories PlaybackEngine::standardFactories()
{
    return standardPlaybackFactories(&OutputLive::postDaliLevelIfLive);
}

void PlaybackEngine::makeOwnPiece(Piece piece)
{
    // The real pieces bind their endpoints only to the real runtime.
    auto *runtime = dynamic_cast<IntegrationRuntime *>(m_integrationRuntime.get());
    // runtime is null when a runtime of another type is installed and also while none exists, as
    // when the first piece is made. The space and tag engines are handed that null as it is.
    switch (piece) {
    case RuntimePiece:
        m_integrationRuntime = std::make_unique<IntegrationRuntime>();
        break;
    case SpacePiece: {
        auto space = std::make_unique<SpaceEngine>();
        space->setIntegrationRuntime(runtime);
        m_spaceEngine = std::move(space);
        break;
    }
    case TagPiece:
        // The tag engine takes the space engine by reference, so the space engine has to exist
        // before this runs.
        m_tagEngine = std::make_unique<TagEngine>(*m_spaceEngine, runtime);
        break;
    case SchedulePiece:
        m_scheduleEngine = std::make_unique<ScheduleEngine>(m_tagEngine.get(), m_astronomicalCalculator);
        break;
    case PIECE_COUNT:
        break;
    }
}

// Destroys a single piece. The pieces that refer to it have to be dropped before, as replacePiece
// does.
void PlaybackEngine::dropPiece(Piece piece)
{
    switch (piece) {
    case RuntimePiece:
        m_integrationRuntime.reset();
        break;
    case SpacePiece:
        m_spaceEngine.reset();
        break;
    case TagPiece:
        m_tagEngine.reset();
        break;
    case SchedulePiece:
        m_scheduleEngine.reset();
        break;
    case PIECE_COUNT:
        break;
    }
}

// Exchanges one piece and rebuilds the engine's own pieces that stand on it. A piece provided from
// outside is left in place when something below it changes, because only own pieces can be made
// again here.
void PlaybackEngine::replacePiece(Piece piece, bool provided, const std::function<void()> &install)
{
    TARNIX_TRAP(isRunning());
    // What each piece stands on: the space engine on the runtime, the tag
    // engine on the runtime and the space engine, the schedule engine on the
    // tag engine.
    static constexpr uint8_t standsOn[PIECE_COUNT] = {0, 1u << RuntimePiece, (1u << RuntimePiece) | (1u << SpacePiece),
                                                     1u << TagPiece};
    // Bit n stands for piece n. With all pieces own, a new runtime starts at 0001, the space
    // engine adds 0010, the tag engine 0100 and the schedule engine 1000. With a provided space
    // engine the result is 1101.
    uint8_t changed = uint8_t(1u << piece);
    // Upward order matters: the schedule engine is caught only because the tag engine's bit was
    // set a step earlier.
    for (int above = piece + 1; above < PIECE_COUNT; ++above)
        if (m_ownPieces[size_t(above)] && (standsOn[above] & changed))
            changed |= uint8_t(1u << above);
    // Those above go first: they hold references to what is replaced.
    for (int above = PIECE_COUNT - 1; above > piece; --above)
        if (changed & (1u << above))
            dropPiece(Piece(above));
    // Noted before the rebuild. Passing null to a setter lands here with provided false and brings
    // the engine's own piece back.
    m_ownPieces[size_t(piece)] = !provided;
    if (provided) {
        install();
    } else {
        dropPiece(piece);
        makeOwnPiece(piece);
    }
    // Rebuilt from the bottom up, since each piece is given pointers to the ones below it.
    for (int above = piece + 1; above < PIECE_COUNT; ++above)
        if (changed & (1u << above))
            makeOwnPiece(Piece(above));
}

PlaybackEngine::~PlaybackEngine()
{
    // unload demands a stopped thread, so the thread has to end first.
    if (isRunning())
        stop();
    unload();
}

// Fills the three live slots. Slot 0 takes the fixture and group overrides, and slot 1 is the one
// SetLiveLookSpace attaches to a space.
void PlaybackEngine::makeLivePlaybacks()
{
    for (int i = 0; i < 3; ++i)
        m_livePlaybacks[i] = playbackMakeLive(m_factories, i);
    if (PlaybackBase *look = m_livePlaybacks[1].get()) {
        look->setFlags(look->flags() | 1);
        look->setSetting(10);
    }
}

// Only the live playbacks are made again at once. Output sets, elements and other playbacks stay
// as the former factories made them until they are placed again, for example by reload.
void PlaybackEngine::setFactories(const PlaybackFactories &factories)
{
    TARNIX_TRAP(isRunning());
    m_factories = factories;
    makeLivePlaybacks();
}

// A null engine returns to the built-in one; the same holds for the tag engine, the schedule
// engine and the runtime.
void PlaybackEngine::setSpaceEngine(std::unique_ptr<AbstractSpaceEngine> engine)
{
    replacePiece(SpacePiece, engine != nullptr, [&] { m_spaceEngine = std::move(engine); });
}

void PlaybackEngine::setTagEngine(std::unique_ptr<AbstractTagEngine> engine)
{
    replacePiece(TagPiece, engine != nullptr, [&] { m_tagEngine = std::move(engine); });
}

void PlaybackEngine::setScheduleEngine(std::unique_ptr<AbstractScheduleEngine> engine)
{
    replacePiece(SchedulePiece, engine != nullptr, [&] { m_scheduleEngine = std::move(engine); });
}

void PlaybackEngine::setIntegrationRuntime(std::unique_ptr<AbstractIntegrationRuntime> runtime)
{
    replacePiece(RuntimePiece, runtime != nullptr, [&] { m_integrationRuntime = std::move(runtime); });
}

// Null is turned into a plain base object, so the frame step can call through the pointer without
// a check. The I/O clock, live inputs and patch table are treated the same way.
void PlaybackEngine::setTriggerManager(std::unique_ptr<AbstractTriggerManager> manager)
{
    m_triggerManager = manager ? std::move(manager) : std::make_unique<AbstractTriggerManager>();
}

void PlaybackEngine::setIoModuleClock(std::unique_ptr<AbstractIoModuleClock> clock)
{
    m_ioModuleClock = clock ? std::move(clock) : std::make_unique<AbstractIoModuleClock>();
}

void PlaybackEngine::setLiveInputs(std::unique_ptr<AbstractLiveInputs> inputs)
{
    m_liveInputs = inputs ? std::move(inputs) : std::make_unique<AbstractLiveInputs>();
}

void PlaybackEngine::setPatchTable(std::unique_ptr<AbstractPatchTable> table)
{
    m_patchTable = table ? std::move(table) : std::make_unique<AbstractPatchTable>();
}

void PlaybackEngine::start()
{
    TARNIX_TRAP(isRunning());
    // Queries from other threads read the published state from now on.
    publishReports();
    // With the rest mark cleared, the first frame computes its elements in full even if the last
    // run ended at rest.
    m_restFrame = false;
    m_quietOutputsEpoch = 0;
    m_thread = std::make_unique<Tarnix::Thread>();
    // Both flags are set before the thread begins: run leaves its loop at once if it finds a stop
    // request.
    m_stopRequested = false;
    m_threadRunning = true;
    m_thread->start(&PlaybackEngine::threadEntry, this, "playback", 3);
    if (!m_thread->isRunning()) {
        // No frames will come: posting callers must not wait for them.
        m_thread.reset();
        m_threadRunning = false;
        m_stopRequested = true;
        return;
    }

    // Reached only when the thread has started. Without project properties or a set location, the
    // astronomical clock is not touched here.
    const auto properties = PlaybackReads::read<ProjectProperties>(ProjectProperties::OBJECT_ID);
    if (properties) {
        const LocationData &location = properties->location;
        if (location.isSet()) {
            const GeoCoordinate latitude{location.latitude.hemisphere, location.latitude.degrees,
                                         location.latitude.minutes, location.latitude.seconds};
            const GeoCoordinate longitude{location.longitude.hemisphere, location.longitude.degrees,
                                          location.longitude.minutes, location.longitude.seconds};
            Tarnix::DateTime now;
            now.fromTime(int64_t(std::time(nullptr)));
            AstroClock::setLocation(latitude, longitude, now);
        }
    }
}

// Ends the thread in steps that depend on each other: request the stop, wake the sleeper, end the
// thread, clear the running flag, wake the waiting posters and only then empty the queue. Once the
// flag is down no undriven post can add a record behind the last step.
void PlaybackEngine::stop()
{
    {
        // Set under the sleep lock so the thread cannot miss the wake-up
        // between its check and its wait.
        std::lock_guard<std::mutex> lock(m_sleepMutex);
        m_stopRequested = true;
    }
    m_sleepSignal.notify_all();
    if (m_thread) {
        m_thread->stop();
        m_thread.reset();
    }
    {
        // Waiting posters count on frames that no longer come.
        std::lock_guard<std::mutex> lock(m_engineMutex);
        // The flag is part of the posters' wait condition, so it changes under their mutex;
        // otherwise a poster could check it, miss the signal and sleep on.
        m_threadRunning = false;
    }
    m_frameSignal.notify_all();
    dropQueue();
}

void PlaybackEngine::dropQueue()
{
    std::deque<PlaybackCommand> dropped;
    {
        // The lock covers only the swap. The payloads are freed after it is released, so posters
        // are not held up by the deletes.
        std::lock_guard<std::mutex> lock(m_engineMutex);
        dropped.swap(m_commandQueue);
    }
    // The records free their payloads as they go.
}

void PlaybackEngine::threadEntry(void *self)
{
    static_cast<PlaybackEngine *>(self)->run();
}

void PlaybackEngine::run()
{
    m_engineThreadId = std::this_thread::get_id();
    while (!m_stopRequested) {
        const uint64_t start = Tarnix::elapsedMilliseconds();
        runCycle(start);
        // The work counts against the frame interval: if the interval were 25 ms and a cycle took
        // 9 ms, the thread would sleep 16 ms. A cycle that overruns is followed by a mere yield,
        // and lost frames are not made up.
        int32_t elapsed = int32_t(uint32_t(Tarnix::elapsedMilliseconds() - start));
        if (elapsed < 0)
            elapsed = 0;
        // A positive override replaces the normal interval; zero or a negative value leaves it in
        // force. It is read anew each cycle, so a change takes hold after the current one.
        const int32_t faster = m_frameIntervalOverrideMs.load();
        const int32_t remaining = (faster > 0 ? faster : m_frameIntervalMs) - elapsed;
        if (remaining > 0) {
            std::unique_lock<std::mutex> lock(m_sleepMutex);
            // The condition ends the sleep early on a stop request and sends the thread back to
            // sleep after a spurious wake-up.
            m_sleepSignal.wait_for(lock, std::chrono::milliseconds(remaining),
                                   [this] { return m_stopRequested.load(); });
        } else
            Tarnix::yieldThread();
    }
    m_engineThreadId = std::thread::id();
}

// Takes the time in milliseconds and steps the frame in hundredths of a second, so 1234 ms becomes
// tick 123. While suspended only the frame step is left out; changes, commands and reports go on.
void PlaybackEngine::runCycle(uint64_t milliseconds)
{
    if (!m_suspended)
        stepFrame(milliseconds / 10);
    applyProjectChanges();
    if (m_applyProjectChanges)
        m_applyProjectChanges();
    // Commands run after the frame step, so their effect is first stepped in the next cycle.
    // postCommand counts its frames by this order.
    executeQueue();
    // Reports go out before finishCycle wakes the posters, so a woken poster reads the state of
    // this cycle.
    publishReports();
    m_tagEngine->publishChanges();
    m_spaceEngine->postChanges();
    finishCycle();
}

void PlaybackEngine::finishCycle()
{
    std::lock_guard<std::mutex> lock(m_engineMutex);
    ++m_frameCount;
    // From here on a posted command belongs to the next cycle, which will take the queue again.
    m_queueTaken = false;
    // Every waiter checks its own count: waking one alone could leave a
    // satisfied poster asleep behind one that still needs a frame.
    m_frameSignal.notify_all();
}

void PlaybackEngine::publishReports()
{
    // Live playbacks publish no report here. start calls this too, before the thread exists.
    for (PlaybackBase *playback : m_activeCuelists)
        playback->publishReport();
    for (PlaybackBase *playback : m_activeStaticScenes)
        playback->publishReport();
}

void PlaybackEngine::executeQueue()
{
    // The lock is held while the commands run. Nothing called from executeCommand may post a
    // command or ask for the queue length or frame count, since this mutex cannot be taken twice
    // by one thread.
    std::unique_lock<std::mutex> lock(m_engineMutex);
    while (!m_commandQueue.empty()) {
        executeCommand(m_commandQueue.front());
        // Popped only after it ran, because executeCommand works on a reference into the queue and
        // the pop frees the payload.
        m_commandQueue.pop_front();
    }
    // Set under the same lock that saw the queue empty, so a poster either gets its record into
    // this cycle or sees that it came too late.
    m_queueTaken = true;
}

size_t PlaybackEngine::queuedCommandCount()
{
    std::lock_guard<std::mutex> lock(m_engineMutex);
    return m_commandQueue.size();
}

uint32_t PlaybackEngine::frameCount()
{
    std::lock_guard<std::mutex> lock(m_engineMutex);
    return m_frameCount;
}

void PlaybackEngine::waitForFrameAfter(uint32_t frame)
{
    std::unique_lock<std::mutex> lock(m_engineMutex);
    // Testing for a different count rather than a larger one also works when the 32-bit counter
    // wraps. A stopped thread ends the wait too.
    m_frameSignal.wait(lock, [&] { return m_frameCount != frame || !isRunning(); });
}

// Steps one frame at the given tick in hundredths. Faders and playbacks move before the elements
// are computed, so the elements work from this frame's state, while the output sets ran ahead of
// all that.
void PlaybackEngine::stepFrame(uint64_t tick)
{
    // After a reload one frame goes by without output. Otherwise the sets are visited when
    // something is live or when m_quietOutputsEpoch differs from the elements' epoch. The two are
    // equal only after a pass that found the sets quiet, and a newly placed element or set breaks
    // the equality.
    if (m_skipOutputOnce) {
        m_skipOutputOnce = false;
    } else if (OutputLive::isActive() || m_quietOutputsEpoch != m_elementsEpoch) {
        // Parking and channel queries reach the drivers from other threads
        // under the data lock.
        std::lock_guard<std::mutex> lock(m_dataMutex);
        for (OutputSet *set : m_activeOutputDrivers)
            set->frameOutput();
        // Until a change pass or a new set, frames that send nothing live
        // pass quiet sets by.
        const bool quiet = std::all_of(m_activeOutputDrivers.begin(), m_activeOutputDrivers.end(),
                                       [](const OutputSet *set) { return set->quietUnlessLive(); });
        m_quietOutputsEpoch = quiet ? m_elementsEpoch : 0;
    }
    m_integrationRuntime->step();
    // Set before updateClock, which scales this tick into the engine clock.
    m_tick = tick;
    updateClock();
    // Taken once, so that faders, live playbacks, spaces and cuelists are stepped to the same
    // moment.
    const int64_t now = m_clock;
    m_ioModuleClock->setEngineClock(now);
    m_triggerManager->processPass();
    stepGroupFaders(now);
    for (auto &live : m_livePlaybacks)
        if (live)
            live->step(now);
    m_spaceEngine->stepPlaybacks(now);
    for (PlaybackBase *playback : m_activeCuelists)
        playback->step(now);
    for (PlaybackBase *playback : m_activeStaticScenes)
        playback->step(now);
    const void *hook = PlayParamHooks::installed.load(std::memory_order_acquire);
    // The element walk is skipped only if the frame before ended at rest and nothing has touched
    // it since: the same hook, the same elements epoch and the same input epoch. Commands, moving
    // faders and reset raise the input epoch, and a placed element raises the other.
    const bool atRest = elementsAtRest();
    // Only the hooked frames rest: without the hook the batches may take up
    // a new element from the walk of the frame before.
    if (hook && atRest && m_restFrame && hook == m_restHook && m_elementsEpoch == m_restElementsEpoch &&
        m_inputEpoch.load(std::memory_order_relaxed) == m_restInputEpoch) {
        // As the hooked frame: the batches see their frame.
        PlayBatches::runFrame();
        m_restSkipped = true;
        return;
    }
    m_restSkipped = false;
    // Noted before the elements are computed, so a change that arrives during the walk differs
    // from the note and keeps the next frame from resting.
    m_restElementsEpoch = m_elementsEpoch;
    m_restInputEpoch = m_inputEpoch.load(std::memory_order_relaxed);
    m_restHook = hook;
    // Cleared before the walk and read after it, so the flag speaks for this frame alone.
    PlayParamHooks::changeSeen.store(false, std::memory_order_relaxed);
    computeElements();
    m_restFrame =
        atRest && PlayEl::aliveCount() == 0 && !PlayParamHooks::changeSeen.load(std::memory_order_relaxed);
}

bool PlaybackEngine::elementsAtRest()
{
    // With a change callback installed or any PlayEl alive, no frame may count as resting.
    if (m_applyProjectChanges || PlayEl::aliveCount() != 0)
        return false;
    // The scan for DALI elements runs once for each elements epoch and its answer is kept, as the
    // set of elements changes only together with the epoch.
    if (m_daliScanEpoch != m_elementsEpoch) {
        m_daliScanEpoch = m_elementsEpoch;
        m_hasDali = std::any_of(m_activeElements.begin(), m_activeElements.end(),
                                [](const PlayFixElementBase *element) { return element->isDali(); });
    }
    return !m_hasDali;
}

// Computes the active elements in one of two ways. With a hook installed each element goes through
// its own compute; without one the batches run first and the walk covers only the elements they
// did not finish.
void PlaybackEngine::computeElements()
{
    // The hook is read once per frame here: the steady frames of the
    // common element run inline, the others through compute.
    if (PlayParamHooks::installed.load(std::memory_order_acquire)) {
        PlayBatches::runFrame();
        // Held over the whole walk, so a thread that takes textSlotMutex waits until the elements
        // are done.
        std::lock_guard<std::recursive_mutex> lock(TextSlots::mutex());
        for (PlayFixElementBase *element : m_activeElements)
            element->compute();
        return;
    }
    // The curves are the instance's, as compute reads them; the level
    // batches write the unit pixels' intensities through them too.
    const PlaybackEngine &curves = instance();
    FrameCurves tables;
    curves.takeFrameCurves(tables);
    PlayBatches::runFrame(tables.steps.data());
    std::lock_guard<std::recursive_mutex> lock(TextSlots::mutex());
    const uint8_t stamp = PlayBatches::frameStamp();
    // In list order, without the elements the batches played whole.
    const size_t count = m_activeElements.size();
    PlayFixElementBase *const *const elements = m_activeElements.data();
    for (size_t at = 0; at < count; at += 64) {
        // A set bit means the batches have played the element at that list position, so the
        // inverted word holds those still to visit.
        uint64_t visit = ~m_playedWhole[at / 64];
        if (count - at < 64)
            visit &= (uint64_t(1) << (count - at)) - 1;
        while (visit) {
            // Takes the lowest set bit and then clears it: from binary 1010 the walk visits
            // positions 1 and 3, which keeps the list order.
            const size_t i = at + size_t(__builtin_ctzll(visit));
            visit &= visit - 1;
            PlayFixElement::engineFrame(*elements[i], curves, tables, stamp);
        }
    }
    PlayBatches::endFrame();
}

// Fills the frame's curve tables. An empty curve slot gets the identity table, where step i is i,
// so steps is never null while curves keeps the null. The pointers lead into the engine's own
// curves and hold for the frame only.
void PlaybackEngine::takeFrameCurves(FrameCurves &tables) const
{
    static const DimmerCurve::Table identity = [] {
        DimmerCurve::Table steps;
        for (size_t i = 0; i < steps.size(); ++i)
            steps[i] = quint8(i);
        return steps;
    }();
    for (size_t i = 0; i < tables.curves.size(); ++i) {
        const DimmerCurve *curve = m_dimmerCurves[i].get();
        tables.curves[i] = curve;
        tables.steps[i] = curve ? curve->table().data() : identity.data();
    }
}

// ---------------------------------------------------------------------------
// Clock. Every change keeps the clock continuous at the current tick; the
// arithmetic is 64-bit so that a long uptime never makes the clock jump.

std::recursive_mutex &PlaybackEngine::textSlotMutex()
{
    return TextSlots::mutex();
}

int64_t PlaybackEngine::scaledTick(int32_t rate) const
{
    // Multiplies the tick by a 16.16 rate and rounds to the nearest: tick 101 at rate 0x18000,
    // which is 1.5, gives 152.
    const int64_t tick = int64_t(m_tick.load());
    return (int64_t(rate) * tick + 0x8000) >> 16;
}

void PlaybackEngine::updateClock()
{
    // The clock is an offset plus the scaled tick. Code that changes the rate has to correct the
    // offset as well, or the clock would jump.
    m_clock = m_clockOffset + scaledTick(m_clockRate);
}

void PlaybackEngine::setPaused(bool paused)
{
    // Pausing moves the scaled tick into the offset and sets the rate to 0, so the clock stands
    // still while ticks go on. A second pause is ignored; it would otherwise save the rate 0 and
    // lose the real one.
    if (paused && !m_paused) {
        m_savedClockRate = m_clockRate;
        m_clockOffset += scaledTick(m_clockRate);
        m_clockRate = 0;
        m_paused = true;
    } else if (!paused && m_paused) {
        m_paused = false;
        // Takes the present tick out of the offset again. Paused at tick 500 with rate 1.0 the
        // offset is 500; resumed at tick 800 it becomes -300, and the clock still reads 500.
        m_clockOffset += scaledTick(m_clockRate) - scaledTick(m_savedClockRate);
        m_clockRate = m_savedClockRate;
    }
    updateClock();
}

void PlaybackEngine::setClockRate(int32_t rate)
{
    // While paused the new rate is only stored and comes into force on resume.
    if (m_paused) {
        m_savedClockRate = rate;
        return;
    }
    // Balances the offset at the current tick. At tick 1000, going from rate 1.0 with offset 0 to
    // rate 2.0 makes the offset -1000, and the clock stays at 1000.
    m_clockOffset += scaledTick(m_clockRate) - scaledTick(rate);
    m_clockRate = rate;
    updateClock();
}

void PlaybackEngine::shiftClock(int64_t hundredths)
{
    const int64_t now = m_clock;
    // A shift back stops at zero: with the clock at 300, a shift of -500 takes only 300 off.
    if (now + hundredths < 0)
        m_clockOffset -= now;
    else
        m_clockOffset += hundredths;
    ++m_clockShifts;
    updateClock();
}

// Returns to the normal rate without moving the clock. In a pause only the rate for the resume
// changes.
void PlaybackEngine::reloadClock()
{
    if (m_paused) {
        m_savedClockRate = ONE;
        return;
    }
    m_clockOffset += scaledTick(m_clockRate) - scaledTick(ONE);
    m_clockRate = ONE;
    updateClock();
}

// Local time of day in hundredths of a second: 01:02:03.450 gives 360000 + 12000 + 300 + 45 =
// 372345. Returns 0, the same as midnight, when the local time cannot be had.
int32_t PlaybackEngine::timeOfDay() const
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    std::tm local{};
    if (!Os::localTime(ms / 1000, &local))
        return 0;
    return local.tm_hour * 360000 + local.tm_min * 6000 + local.tm_sec * 100 + int32_t(ms % 1000) / 10;
}

int32_t PlaybackEngine::inputLevel(int input, int channel, int bank, int mode) const
{
    // Spreads a byte over 0 to 0x10000, so 255 reaches exactly full and 128 gives 32896. The
    // result is rounded down.
    return int32_t(uint32_t(m_liveInputs->channelByte(input, channel, bank, mode)) * 0x10000u / 255u);
}

int32_t PlaybackEngine::timecodeTime(int source) const
{
    int hours, minutes, seconds, frames, fps;
    m_liveInputs->timecode(source, hours, minutes, seconds, frames, fps);
    // Turns frames into hundredths: 12 frames at 25 a second are 48. A source that gives no frame
    // rate counts whole seconds only, which also avoids a division by zero.
    const int32_t framePart = fps > 0 ? frames * 100 / fps : 0;
    return hours * 360000 + minutes * 6000 + seconds * 100 + framePart;
}

void PlaybackEngine::setFrameArrayFolder(const QString &projectFolder)
{
    m_frameArrayFolder = projectFolder + "/" + "framearrays" + "/";
    // The flag tells a running engine of the new folder; a stopped one takes the folder alone.
    if (isRunning()) {
        // Every timeline reloads its frames on the next frame.
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_changeFlags |= FRAME_ARRAY_CHANGED;
    }
}

uint32_t PlaybackEngine::changeFlags()
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    return m_changeFlags;
}

void PlaybackEngine::loadIntegrations()
{
    m_integrationRuntime->loadBindings();
}

// ---------------------------------------------------------------------------
// Commands

void PlaybackEngine::postCommand(PlaybackCommand &command, bool wait)
{
    // A refused command is not moved from, so the caller's record keeps its payload and frees it.
    // The engine thread itself must not post with wait, as it would be waiting for frames that
    // only it can make.
    if (!isRunning() && !m_driven)
        return;
    std::unique_lock<std::mutex> lock(m_engineMutex);
    // stop() clears the flag under this lock before it drops the queue, so a
    // record is either dropped by it or not queued at all.
    if (!isRunning() && !m_driven)
        return;
    // A waiter returns once a whole frame has stepped after its command ran
    // and that frame's reports are published: a position read then already
    // shows a clock shift, so a seek computed from it is not applied twice.
    // Posted after this frame took its queue, the command runs a frame later
    // and one frame more is waited for; a noted count one ahead of the
    // frame count would make the unsigned distance wrap, ending the wait
    // before the command had run.
    const uint32_t noted = m_frameCount;
    // Noted at count 10 before the queue is taken, a command runs in the cycle that ends at 11 and
    // is stepped in the one that ends at 12. Posted after the queue was taken, it needs 13.
    const uint32_t frames = m_queueTaken ? 3u : 2u;
    m_commandQueue.push_back(std::move(command));
    // There is no wait while suspended, when no frame would step the effect, nor under a frame
    // driver, whose caller has to return to run the next frame.
    if (wait && !m_suspended && isRunning() && !m_driven) {
        // Frames stop coming when the thread stops; stop drains the queue
        // after the join, so a waiter also leaves when the thread is gone.
        m_frameSignal.wait(lock, [&] { return uint32_t(m_frameCount - noted) >= frames || !isRunning(); });
    }
}

PlaybackBase *PlaybackEngine::cuelistPlayback(uint32_t objectId) const
{
    // Gives null both for an id past the table and for an empty slot, so callers need a single
    // check.
    return objectId < Vastel::MAX_CUELIST_OBJECTS ? m_cuelistPlaybacks[objectId].get() : nullptr;
}

PlaybackBase *PlaybackEngine::staticScenePlayback(uint32_t objectId) const
{
    return objectId < Vastel::MAX_STATICSCENE_OBJECTS ? m_staticScenePlaybacks[objectId].get() : nullptr;
}

// Runs one record on the thread that steps the frames, with the queue lock held. Commands for a
// cuelist or scene that has no playback do nothing. The payload still belongs to the record and is
// freed once this returns.
void PlaybackEngine::executeCommand(const PlaybackCommand &c)
{
    // Any command raises the input epoch, so the next frame is computed in full instead of being
    // skipped as at rest.
    m_inputEpoch.fetch_add(1, std::memory_order_relaxed);
    using C = PlaybackCommand;
    switch (c.code) {
    case C::StartTimeline:
        if (PlaybackBase *pb = cuelistPlayback(c.id)) {
            int64_t time = c.time();
            // A timeline simulation ignores the posted time: the playback goes back to its
            // beginning and starts at the engine clock as it stands.
            if (m_timelineSimulation) {
                pb->rewind();
                time = m_clock;
            }
            pb->startTimeline(time, c.param1);
        }
        break;
    case C::ReleaseTimeline:
        if (PlaybackBase *pb = cuelistPlayback(c.id)) {
            // The release time is the low 32-bit word of value here, while the toggle below reads
            // all 64 bits. Whoever posts has to fill value to match.
            pb->releaseAt(m_timelineSimulation ? m_clock.load() : int64_t(c.first()), c.param1);
            pb->setRunning(false);
        }
        break;
    case C::ToggleTimeline:
        if (PlaybackBase *pb = cuelistPlayback(c.id)) {
            if (pb->isActive()) {
                pb->releaseAt(c.time(), c.param1);
                pb->setRunning(false);
            } else {
                pb->startTimeline(c.time(), c.param1);
            }
        }
        break;
    case C::PauseTimeline:
    case C::ResumeTimeline:
        if (PlaybackBase *pb = cuelistPlayback(c.id))
            pb->setPaused(c.code == C::PauseTimeline);
        break;
    case C::SetTimelineRate:
        if (PlaybackBase *pb = cuelistPlayback(c.id))
            pb->setRate(c.param1);
        break;
    case C::SetTimelinePosition:
        if (PlaybackBase *pb = cuelistPlayback(c.id))
            pb->setPosition(c.param1);
        break;
    case C::StartStaticScene:
        if (PlaybackBase *pb = staticScenePlayback(c.id))
            pb->startScene(c.time(), C::DEFAULT_FADE, true);
        break;
    case C::ReleaseStaticScene:
        if (PlaybackBase *pb = staticScenePlayback(c.id))
            pb->releaseAt(c.first(), c.param1);
        break;
    case C::ToggleStaticScene:
        if (PlaybackBase *pb = staticScenePlayback(c.id)) {
            if (pb->isActive())
                pb->releaseAt(c.time(), c.param1);
            else
                pb->startScene(c.time(), C::DEFAULT_FADE, true);
        }
        break;
    case C::SetLiveLook: {
        // Playback index and fade share value, since id and param1 hold the look pointer. A
        // negative index is caught before the cast would turn it into a large one.
        PlaybackBase *pb = c.first() >= 0 ? livePlayback(uint32_t(c.first())) : nullptr;
        if (pb && c.lookPointer())
            pb->buildLiveLook(*c.lookPointer(), c.second());
        break;
    }
    case C::ClearLivePlayback: {
        const int32_t index = c.first();
        PlaybackBase *pb = index >= 0 ? livePlayback(uint32_t(index)) : nullptr;
        if (!pb)
            break;
        // Live playbacks 1 and 2 are taken off the elements at once, without a fade. The remaining
        // one is released at the current clock with the fade from the second word.
        if (index == 1 || index == 2) {
            for (PlayFixElementBase *element : m_activeElements)
                element->removePlayback(pb);
        } else {
            pb->releaseAt(m_clock, c.second());
        }
        break;
    }
    case C::SetFixtureOverride:
        if (const OverridePayload *payload = c.overridePayload())
            setFixtureOverride(payload->objectId, payload->values);
        break;
    case C::SetFixtureSetOverride:
        if (const FixtureSetOverridePayload *payload = c.fixtureSetPayload()) {
            // Each fixture is looked up on its own, so ids in the set without a readable fixture
            // are passed over and the others still get the values.
            for (size_t bit = payload->fixtures.find_first(); bit != bitvector::npos;
                 bit = payload->fixtures.find_next(bit))
                setFixtureOverride(int32_t(bit), payload->values);
        }
        break;
    case C::SetGroupOverride:
        if (const OverridePayload *payload = c.overridePayload()) {
            PlaybackBase *pPlayback = m_livePlaybacks[0].get();
            TARNIX_ASSERT(pPlayback);
            if (payload->objectId >= 0)
                applyOverrideToElements(groupElements(uint32_t(payload->objectId)), payload->values);
        }
        break;
    case C::ClearFixtureOverride: {
        PlaybackBase *pPlayback = m_livePlaybacks[0].get();
        TARNIX_ASSERT(pPlayback);
        // The fade is in param1 here, but in param2 when a whole group is cleared.
        for (uint32_t id : fixtureElements(int32_t(c.id)))
            if (PlayFixElementBase *element = this->element(id))
                element->releasePlayback(pPlayback, c.param1);
        break;
    }
    case C::ClearGroupOverride: {
        PlaybackBase *pPlayback = m_livePlaybacks[0].get();
        TARNIX_ASSERT(pPlayback);
        for (uint32_t id : groupElements(c.id))
            if (PlayFixElementBase *element = this->element(id))
                element->releasePlayback(pPlayback, c.param2);
        break;
    }
    case C::ReleaseAllInGroup:
        // Two flags are packed into id, timelines in the low byte and scenes in the next, so
        // 0x0100 means scenes only.
        releaseAllInGroup((c.id & 0xFF) != 0, ((c.id >> 8) & 0xFF) != 0, c.time(), c.param1, c.param2,
                          (c.param3 & 0xFF) != 0);
        break;
    case C::ReleaseAll:
        releaseAll((c.id & 0xFF) != 0, ((c.id >> 8) & 0xFF) != 0, c.time(), c.param1);
        break;
    case C::PauseAllTimelines:
    case C::ResumeAllTimelines:
        holdAllTimelines(c.code == C::PauseAllTimelines);
        break;
    case C::SetGroupFader:
        setGroupFader(c.id, c.time(), c.param1, c.param2, c.param3);
        break;
    case C::RaiseGroupFader:
        raiseGroupFader(c.id, c.time(), c.param1, c.param2, c.param3);
        break;
    case C::LowerGroupFader:
        lowerGroupFader(c.id, c.time(), c.param1, c.param2, c.param3);
        break;
    case C::StartScene:
        m_spaceEngine->startScene(c.id, c.param1, c.time());
        break;
    case C::ReleaseScene:
        m_spaceEngine->releaseScene(c.id, c.param1, c.time());
        break;
    case C::ActivateTag:
        m_tagEngine->activateTag(c.id, C::DEFAULT_FADE, c.time());
        break;
    case C::SetSpaceOverride:
        if (const OverridePayload *payload = c.overridePayload())
            m_spaceEngine->setOverride(payload->objectId, payload->values);
        break;
    case C::Restart:
        // reset leaves the clock at zero, paused and without a schedule day. The clock therefore
        // has to be resumed, and the day set, after it.
        reset();
        setPaused(false);
        // The run's own day, told before its start-up triggers run: their
        // scripts read the simulated clock, not the computer's.
        if (c.first() > 0)
            setScheduleDay(c.first(), c.second());
        m_triggerManager->queueEvent(0, -1, 0, m_clock);
        m_tagEngine->enableAutomation([] { return QDateTime::currentDateTime(); });
        break;
    case C::PauseClock:
    case C::ResumeClock:
        setPaused(c.code == C::PauseClock);
        break;
    case C::Reset:
        // Unlike a restart, this leaves the clock paused and also switches off the schedule and
        // the automation.
        reset();
        m_scheduleEngine->clear();
        m_tagEngine->disableAutomation();
        break;
    case C::ShiftClock:
        shiftClock(c.first());
        break;
    case C::SetClockRate:
        setClockRate(c.first());
        break;
    case C::SetTimelineStartMode:
        m_timelineStartMode = c.first();
        break;
    case C::SetScheduleClock:
        // Noted before the schedule engine advances, so anything that asks simulatedDateTime
        // during the advance gets the new day.
        setScheduleDay(c.first(), c.second());
        m_scheduleEngine->advance(QDate::fromJulianDay(c.first()), c.second(), m_clock);
        break;
    case C::SetLiveLookSpace:
        if (m_livePlaybacks[1])
            m_spaceEngine->attachPlayback(c.id, m_livePlaybacks[1].get());
        break;
    default:
        // 15, 18, 26-29, 100, 109 and unknown codes: accepted, nothing to do.
        break;
    }
}

void PlaybackEngine::releaseAll(bool timelines, bool scenes, int64_t time, int32_t fade)
{
    if (timelines) {
        for (PlaybackBase *pb : m_activeCuelists) {
            pb->releaseAt(time, fade);
            pb->setRunning(false);
        }
    }
    if (scenes) {
        for (PlaybackBase *pb : m_activeStaticScenes)
            pb->releaseAt(time, fade);
    }
    // The live playback with the overrides goes only when timelines and scenes are released
    // together; releasing one kind leaves the overrides standing.
    if (timelines && scenes && m_livePlaybacks[0])
        m_livePlaybacks[0]->releaseAt(time, fade);
}

void PlaybackEngine::releaseAllInGroup(bool timelines, bool scenes, int64_t time, int32_t fade, int32_t group,
                                       bool notInGroup)
{
    if (timelines) {
        for (PlaybackBase *pb : m_activeCuelists) {
            // Comparing the two booleans turns the choice round: with group 3 and notInGroup set,
            // a playback in group 3 stays and one in group 5 is released.
            if ((pb->releaseGroup() == group) != notInGroup) {
                pb->releaseAt(time, fade);
                pb->setRunning(false);
            }
        }
    }
    if (scenes) {
        for (PlaybackBase *pb : m_activeStaticScenes)
            if ((pb->releaseGroup() == group) != notInGroup)
                pb->releaseAt(time, fade);
    }
}

void PlaybackEngine::holdAllTimelines(bool paused)
{
    for (PlaybackBase *pb : m_activeCuelists)
        pb->setPaused(paused);
}

std::vector<uint32_t> PlaybackEngine::fixtureElements(int32_t fixtureId) const
{
    // Negative ids, unreadable fixtures and element ids past the table add nothing, so the result
    // can be used as positions in a set of the table's size.
    std::vector<uint32_t> ids;
    if (fixtureId < 0)
        return ids;
    // A fixture deleted since the command was posted has no elements to touch.
    const auto fixture = PlaybackReads::read<Fixture>(uint32_t(fixtureId));
    if (!fixture)
        return ids;
    for (quint32 id : fixture->elementIds())
        if (id < Vastel::MAX_FIXTURE_ELEMENT_OBJECTS)
            ids.push_back(id);
    return ids;
}

void PlaybackEngine::applyOverrideToElements(const std::vector<uint32_t> &elementIds, const OverrideValues &values)
{
    // A fixture or group deleted since the command was posted reaches nothing.
    if (elementIds.empty())
        return;
    // Works on a copy in which an unset fade and an unset path become 0, so an override without a
    // fade takes effect at once. The other five words keep their special negative values.
    OverrideValues passed = values;
    if (passed.words[5] == PlaybackCommand::DEFAULT_FADE)
        passed.words[5] = 0;
    if (passed.words[6] == -1)
        passed.words[6] = 0;
    // Used without a check, so callers make sure beforehand that live playback 0 exists.
    m_livePlaybacks[0]->applyOverrideToList(elementIds, passed);
}

void PlaybackEngine::setFixtureOverride(int32_t fixtureId, const OverrideValues &values)
{
    PlaybackBase *pPlayback = m_livePlaybacks[0].get();
    TARNIX_ASSERT(pPlayback);
    applyOverrideToElements(fixtureElements(fixtureId), values);
}

void PlaybackEngine::attachToElements(PlaybackBase *playback)
{
    for (PlayFixElementBase *element : m_activeElements)
        element->reorderPlayback(playback);
}

void PlaybackEngine::dropFromElements(PlaybackBase *playback)
{
    // Takes the playback off at once; fadeFromElements is the gradual way.
    for (PlayFixElementBase *element : m_activeElements)
        element->removePlayback(playback);
}

void PlaybackEngine::fadeFromElements(PlaybackBase *playback, int64_t position, int32_t fade)
{
    // A default fade means 200 hundredths, two seconds, when a playback leaves its elements.
    if (fade == PlaybackCommand::DEFAULT_FADE)
        fade = 200;
    PlayBatches::leavePlayback(playback, m_loopEnding);
    // Without an asked release the elements get no starting moment. A null playback takes this way
    // too, since it has no time to compare below.
    if (!playback || !m_releaseAsked) {
        for (PlayFixElementBase *element : m_activeElements)
            element->releasePlayback(playback, fade);
        return;
    }
    // A release asked for at a moment already behind the playback (the clock
    // was shifted between the request and this frame) fades from that moment,
    // not from wherever the playback stands now.
    const int32_t start = int32_t(std::max<int64_t>(std::min<int64_t>(position, playback->time()), INT32_MIN));
    // With a release asked for at 900 and the playback at 1000, the fade starts at 900; asked for
    // at 1200, it starts at 1000.
    for (PlayFixElementBase *element : m_activeElements)
        element->releasePlaybackFrom(playback, start, fade);
}

// Brings the engine to a paused clock at zero, with playbacks stopped and rewound and group faders
// gone. The loaded project stays, so a later start needs no reload.
void PlaybackEngine::reset()
{
    m_inputEpoch.fetch_add(1, std::memory_order_relaxed);
    for (PlaybackBase *pb : m_activeCuelists) {
        pb->stop();
        pb->setRunning(false);
    }
    for (PlaybackBase *pb : m_activeStaticScenes)
        pb->stop();
    for (auto &live : m_livePlaybacks)
        if (live)
            live->stop();
    // Elements hold pointers to the fader states, and the space engine is given them too. Both let
    // go here, before the map that owns the states is cleared below.
    for (PlayFixElementBase *element : m_activeElements)
        element->clearMasters();
    m_spaceEngine->clearSpaceFaders();
    // Whoever shows a master learns that it is back at full.
    FaderChangeReport cleared;
    {
        std::lock_guard<std::mutex> lock(m_groupFaderMutex);
        for (const auto &fader : m_groupFaders)
            cleared.mark(fader.first, ONE);
        m_groupFaders.clear();
    }
    // Posted after the fader lock is released.
    cleared.post([this](QEvent *event) { postEvent(event); });
    // The rate is saved only if the engine was not yet paused; otherwise the saved one would be
    // overwritten with 0.
    if (!m_paused) {
        m_savedClockRate = m_clockRate;
        m_clockRate = 0;
        m_paused = true;
    }
    // With the rate at 0 the offset alone is the clock, so it reads zero at any tick until the
    // resume.
    m_clockOffset = 0;
    m_clock = 0;
    for (PlaybackBase *pb : m_activeCuelists)
        pb->rewind();
    for (PlaybackBase *pb : m_activeStaticScenes)
        pb->rewind();
    m_spaceEngine->resetStates();
    for (auto &live : m_livePlaybacks)
        if (live)
            live->rewind();
    // A stopped simulation takes no frame steps, so what the ended run
    // queued for its triggers would otherwise fire in the next run.
    m_triggerManager->dropQueuedEvents();
    // Day 0 means that no simulated day is set, and scheduleDateTime goes back to the computer's
    // clock.
    setScheduleDay(0, 0);
}

void PlaybackEngine::setScheduleDay(int64_t julianDay, int32_t msecsOfDay)
{
    std::lock_guard<std::mutex> lock(m_scheduleMutex);
    m_scheduleDay = julianDay;
    m_scheduleMs = msecsOfDay;
    // The engine clock at this moment is the base from which simulatedDateTime carries the time
    // on.
    m_scheduleClock = m_clock.load();
}

// Returns false and leaves dateTime alone while no day is set. Otherwise it adds what the engine
// clock has gained since the day was told: 250 hundredths are 2500 ms. A clock that went back adds
// nothing.
bool PlaybackEngine::simulatedDateTime(QDateTime &dateTime) const
{
    std::lock_guard<std::mutex> lock(m_scheduleMutex);
    if (m_scheduleDay == 0)
        return false;
    // The engine clock runs at the simulation's rate; the simulation tells
    // the day again at each minute and after any jump, so no more than a
    // minute is ever carried on.
    const int64_t elapsedMs = std::clamp<int64_t>((m_clock.load() - m_scheduleClock) * 10, 0, 59999);
    // Wall-clock fields, as the simulated clock holds them: a clock-change
    // night keeps the hour it shows.
    dateTime = QDateTime(QDate::fromJulianDay(m_scheduleDay), QTime::fromMSecsSinceStartOfDay(m_scheduleMs), Qt::UTC)
                   .addMSecs(elapsedMs);
    return true;
}

QDateTime PlaybackEngine::scheduleDateTime() const
{
    QDateTime simulated;
    return simulatedDateTime(simulated) ? simulated : QDateTime::currentDateTime();
}

// ---------------------------------------------------------------------------
// Group faders

void PlaybackEngine::applyGroupFader(uint32_t key, GroupFaderState &state)
{
    // This address is handed to elements and to the space engine. It stays good while other faders
    // come and go, because a std::map does not move its entries, but the state has to be taken
    // back with removeGroupFader before its own entry is erased. Callers hold the fader lock.
    GroupFaderState *pointer = &state;
    switch (GroupFaderKey::kind(key)) {
    case GroupFaderKey::GroupKind:
        for (uint32_t id : groupElements(GroupFaderKey::group(key)))
            if (PlayFixElementBase *element = this->element(id))
                element->addMaster(pointer);
        break;
    case GroupFaderKey::SpaceKind:
        if (GroupFaderKey::space(key) < Vastel::MAX_SPACE_OBJECTS)
            m_spaceEngine->addSpaceFader(GroupFaderKey::space(key), pointer, [this, pointer](uint32_t id) {
                if (PlayFixElementBase *element = this->element(id))
                    element->addMaster(pointer);
            });
        break;
    default:
        break;
    }
}

void PlaybackEngine::removeGroupFader(uint32_t key, GroupFaderState &state)
{
    GroupFaderState *pointer = &state;
    switch (GroupFaderKey::kind(key)) {
    case GroupFaderKey::GroupKind:
        // Every element, not only the group's members of now: one that left
        // the group since it took the state must not keep it once it goes.
        for (PlayFixElementBase *element : m_activeElements)
            element->removeMaster(pointer);
        break;
    case GroupFaderKey::SpaceKind:
        if (GroupFaderKey::space(key) < Vastel::MAX_SPACE_OBJECTS)
            m_spaceEngine->removeSpaceFader(GroupFaderKey::space(key), pointer, [this, pointer](uint32_t id) {
                if (PlayFixElementBase *element = this->element(id))
                    element->removeMaster(pointer);
            });
        break;
    default:
        break;
    }
}

void PlaybackEngine::setGroupFader(uint32_t key, int64_t startTime, int32_t level, int32_t fadeTime, int32_t delay)
{
    if (GroupFaderKey::kind(key) == GroupFaderKey::ContentKind)
        return;
    std::lock_guard<std::mutex> lock(m_groupFaderMutex);
    // A key not seen before gets a new state here. For a known one the fade starts from the level
    // it has now, so a new target in mid-fade causes no jump.
    GroupFaderState &state = m_groupFaders[key];
    state.target = level;
    state.startLevel = state.level;
    state.startTime = startTime;
    state.fadeTime = fadeTime;
    state.delay = delay;
    // Applied on each set and not just the first, so elements that joined the group since then get
    // the fader too.
    applyGroupFader(key, state);
}

void PlaybackEngine::raiseGroupFader(uint32_t key, int64_t startTime, int32_t amount, int32_t fadeTime,
                                     int32_t delay)
{
    if (GroupFaderKey::kind(key) == GroupFaderKey::ContentKind)
        return;
    std::lock_guard<std::mutex> lock(m_groupFaderMutex);
    const auto it = m_groupFaders.find(key);
    // A fader that is not in the map counts as full, so there is nothing to raise.
    if (it == m_groupFaders.end())
        return;
    GroupFaderState &state = it->second;
    // Adds to the target rather than the present level, so two quick raises add up even while the
    // first still fades. The sum is made in 64 bits to keep it from overflowing before the cap at
    // ONE.
    const int64_t sum = int64_t(state.target) + amount;
    state.target = sum > ONE ? ONE : int32_t(sum);
    state.startLevel = state.level;
    state.startTime = startTime;
    state.fadeTime = fadeTime;
    state.delay = delay;
}

void PlaybackEngine::lowerGroupFader(uint32_t key, int64_t startTime, int32_t amount, int32_t fadeTime,
                                     int32_t delay)
{
    if (GroupFaderKey::kind(key) == GroupFaderKey::ContentKind)
        return;
    std::lock_guard<std::mutex> lock(m_groupFaderMutex);
    const auto it = m_groupFaders.find(key);
    // A missing fader stands at full, so it is created there and fades down from ONE. Only this
    // branch has to apply it, as a known state is already with its elements.
    if (it == m_groupFaders.end()) {
        GroupFaderState &state = m_groupFaders[key];
        state.target = amount >= ONE ? 0 : ONE - amount;
        state.startLevel = ONE;
        state.level = ONE;
        state.startTime = startTime;
        state.fadeTime = fadeTime;
        state.delay = delay;
        applyGroupFader(key, state);
        return;
    }
    GroupFaderState &state = it->second;
    // Lowering also counts from the target and stops at 0: a target of 0x4000 lowered by 0x6000
    // gives 0.
    state.target = amount >= state.target ? 0 : state.target - amount;
    state.startLevel = state.level;
    state.startTime = startTime;
    state.fadeTime = fadeTime;
    state.delay = delay;
}

int PlaybackEngine::groupFaderPercent(uint32_t key)
{
    // An unknown fader reads as 100 percent. A known level is rounded, so 0x8000 gives 50.
    int64_t level = ONE;
    {
        std::lock_guard<std::mutex> lock(m_groupFaderMutex);
        const auto it = m_groupFaders.find(key);
        if (it != m_groupFaders.end())
            level = it->second.level;
    }
    return int((level * 100 + 0x8000) / 0x10000);
}

std::map<uint32_t, GroupFaderState> PlaybackEngine::groupFaderStates()
{
    // Returns a copy made under the lock, so the caller can go through it while the engine keeps
    // stepping the faders.
    std::lock_guard<std::mutex> lock(m_groupFaderMutex);
    return m_groupFaders;
}

// Moves each fader to the level it has at time t and drops those that have come back to full,
// since a fader at full changes nothing. The changes are collected under the lock and reported
// after it.
void PlaybackEngine::stepGroupFaders(int64_t t)
{
    // Ids past the report's sets are kept and stepped all the same. The
    // report's sets are made only on a frame that moves a fader.
    std::optional<FaderChangeReport> moved;
    auto mark = [&](uint32_t key, const GroupFaderState &state) {
        if (!moved)
            moved.emplace();
        moved->mark(key, state.level);
    };

    {
        std::lock_guard<std::mutex> lock(m_groupFaderMutex);
        for (auto it = m_groupFaders.begin(); it != m_groupFaders.end();) {
            const uint32_t key = it->first;
            GroupFaderState &state = it->second;
            bool remove = false;
            if (state.level != state.target) {
                const int32_t elapsed = int32_t(t - state.startTime);
                // Before its start time and during its delay a fader is held at the level it
                // started from.
                if (t < state.startTime || elapsed < state.delay) {
                    state.level = state.startLevel;
                } else if (state.fadeTime != 0 && elapsed - state.delay < state.fadeTime) {
                    // The progress is a 16.16 fraction. From 0x10000 to 0 with a delay of 50 and a
                    // fade of 200, elapsed 150 gives f = 0x8000 and a level of 0x8000. A fade of 0
                    // goes straight to the target, so nothing is divided by it.
                    const int64_t f = (int64_t(elapsed - state.delay) << 16) / state.fadeTime;
                    state.level = int32_t(state.startLevel +
                                          ((int64_t(state.target - state.startLevel) * f + 0x8000) >> 16));
                } else {
                    state.level = state.target;
                    // Arriving at any other level keeps the fader, because its elements still need
                    // it.
                    remove = state.target == ONE;
                }
                mark(key, state);
            } else if (state.level == ONE && state.target == ONE) {
                // A fader set to full while already there never enters the fade above, so it is
                // dropped here and still reported once.
                remove = true;
                mark(key, state);
            }
            if (remove) {
                // The elements have to let go of the state before the erase destroys it.
                removeGroupFader(key, state);
                it = m_groupFaders.erase(it);
            } else {
                ++it;
            }
        }
    }

    if (!moved)
        return;
    // A moved fader changes what the elements compute, so this keeps the frame now being stepped
    // from being skipped as at rest.
    m_inputEpoch.fetch_add(1, std::memory_order_relaxed);
    // The space engine takes up the new levels before listeners are told of them.
    if (moved->anySpace)
        m_spaceEngine->refreshFaderLevels(moved->spaces);
    moved->post([this](QEvent *event) { postEvent(event); });
}

// Qt takes ownership of a posted event. Without an application object nobody would, so the event
// is deleted here.
void PlaybackEngine::postEvent(QEvent *event)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::postEvent(app, event, Qt::NormalEventPriority);
    else
        delete event;
}

// ---------------------------------------------------------------------------
// Project load

std::vector<uint32_t> PlaybackEngine::groupElements(uint32_t groupId) const
{
    // Collecting in a bit set lists an element once even if several groups lead to it, and gives
    // the ids in rising order.
    bitvector elements(Vastel::MAX_FIXTURE_ELEMENT_OBJECTS);
    bitvector visited(Vastel::MAX_GROUP_OBJECTS);
    std::vector<uint32_t> pending{groupId};
    // Members name fixtures, elements and other groups; a group that holds
    // itself, directly or not, is walked once.
    while (!pending.empty()) {
        const uint32_t id = pending.back();
        pending.pop_back();
        // The range is checked first, since the visited set has no bit for an id past its size.
        if (id >= Vastel::MAX_GROUP_OBJECTS || visited.test(id))
            continue;
        visited.set(id);
        const auto group = PlaybackReads::read<Group>(id);
        if (!group)
            continue;
        for (quint64 member : group->members) {
            const FixOrGroupKey key(member);
            switch (key.kind()) {
            case Group::FixtureMember:
            case Group::ElementMember:
                // Kind 7 is the key of a DALI fixture: its id is the fixture's.
                for (uint32_t element : fixtureElements(key.id()))
                    elements.set(element);
                break;
            case Group::GroupMember:
                pending.push_back(key.id());
                break;
            default:
                break;
            }
        }
    }
    std::vector<uint32_t> ids;
    for (size_t bit = elements.find_first(); bit != bitvector::npos; bit = elements.find_next(bit))
        ids.push_back(uint32_t(bit));
    return ids;
}

// Puts an object into its slot and keeps the active list in step. A replacement takes over its
// predecessor's place in the list, so the order does not change; a new object goes to the end.
// Callers check the index against the table's size.
template <class T>
void PlaybackEngine::placeInSlot(std::unique_ptr<T> *table, std::vector<T *> &list, size_t index,
                                 std::unique_ptr<T> object)
{
    T *raw = object.get();
    std::unique_ptr<T> &slot = table[index];
    if (slot) {
        const auto it = std::find(list.begin(), list.end(), slot.get());
        if (it != list.end())
            *it = raw;
        else
            list.push_back(raw);
    } else {
        list.push_back(raw);
    }
    // Comes last because it destroys the former object, which the list must no longer point to.
    slot = std::move(object);
}

void PlaybackEngine::placeOutputSet(const Controller &controller)
{
    const uint32_t id = controller.objectId();
    if (id >= Vastel::MAX_CONTROLLER_OBJECTS)
        return;
    std::unique_ptr<OutputSet> set;
    if (m_factories.makeOutputSet)
        set = m_factories.makeOutputSet(controller);
    // A missing factory and a factory that returns null both lead to a plain set, so a controller
    // with a valid id always fills its slot.
    if (!set)
        set = std::make_unique<OutputSet>();
    placeInSlot(m_outputDrivers.data(), m_activeOutputDrivers, id, std::move(set));
    // Clears the quiet mark, so that the new set is visited by the next output pass.
    m_quietOutputsEpoch = 0;
}

void PlaybackEngine::placeCuelistPlayback(const Cuelist &cuelist)
{
    const uint32_t id = cuelist.objectId();
    if (id >= Vastel::MAX_CUELIST_OBJECTS)
        return;
    std::unique_ptr<PlaybackBase> playback;
    // The factory sees the cuelist itself; the plain fallback knows only its id.
    if (m_factories.makeTimelinePlayback)
        playback = m_factories.makeTimelinePlayback(cuelist);
    if (!playback)
        playback = std::make_unique<PlaybackBase>(int32_t(id));
    placeInSlot(m_cuelistPlaybacks.data(), m_activeCuelists, id, std::move(playback));
}

void PlaybackEngine::placeStaticScenePlayback(const StaticScene &scene)
{
    const uint32_t id = scene.objectId();
    if (id >= Vastel::MAX_STATICSCENE_OBJECTS)
        return;
    std::unique_ptr<PlaybackBase> playback;
    if (m_factories.makeStaticScenePlayback)
        playback = m_factories.makeStaticScenePlayback(scene);
    if (!playback)
        playback = std::make_unique<PlaybackBase>(int32_t(id));
    placeInSlot(m_staticScenePlaybacks.data(), m_activeStaticScenes, id, std::move(playback));
}

// Places an element under its own id, which the caller has checked against the table, and gives it
// its bit in m_playedWhole.
void PlaybackEngine::placeElement(std::unique_ptr<PlayFixElementBase> element)
{
    const uint32_t id = element->elementId();
    // Tells the rest check, the DALI scan and the quiet outputs that what they have noted no
    // longer holds.
    ++m_elementsEpoch;
    // The element it replaces lets its bit go first.
    PlayFixElementBase *const raw = element.get();
    const bool replacing = m_elements[id] != nullptr;
    if (replacing)
        m_elements[id]->setFrameSlot(nullptr, 0);
    placeInSlot(m_elements.data(), m_activeElements, id, std::move(element));
    // A new element goes last: a project's load places thousands.
    const size_t at =
        replacing ? size_t(std::find(m_activeElements.begin(), m_activeElements.end(), raw) - m_activeElements.begin())
                  : m_activeElements.size() - 1;
    placeFrameSlots(at, at + 1);
}

void PlaybackEngine::placeFrameSlots(size_t from, size_t to)
{
    // The bit belongs to the position in the active list, not to the element's id: position 70
    // gets bit 6 of word 1. computeElements reads the words by the same rule, so elements whose
    // position changes need their slots placed again.
    for (size_t i = from; i < std::min(to, m_activeElements.size()) && i / 64 < m_playedWhole.size(); ++i)
        m_activeElements[i]->setFrameSlot(&m_playedWhole[i / 64], uint64_t(1) << (i % 64));
}

void PlaybackEngine::buildElement(const FixtureElement &fixtureElement)
{
    const uint32_t id = fixtureElement.objectId();
    if (id >= Vastel::MAX_FIXTURE_ELEMENT_OBJECTS)
        return;
    // An element whose fixture cannot be read is not played.
    const auto fixture = PlaybackReads::read<Fixture>(fixtureElement.fixtureId());
    if (!fixture)
        return;
    Archive::ObjectPtr<FixtureModel> model;
    // The model is read only when the fixture's colour kind is not 0xFF; otherwise the factory
    // gets a null model.
    if (fixture->daliColourKind() != 0xFF)
        model = PlaybackReads::read<FixtureModel>(fixture->fixtureModelId());
    std::unique_ptr<PlayFixElementBase> element;
    if (m_factories.makeElement)
        element = m_factories.makeElement(fixtureElement, *fixture, model.get());
    if (!element)
        element = std::make_unique<PlayFixElementBase>(id);
    // placeElement takes the slot from the element's own id without a range check, so an element
    // made under another id is dropped here.
    if (element->elementId() != id)
        return;
    placeElement(std::move(element));
}

// Links patch records to the elements, which have to be built by now. Within a universe the old
// records are undone before the new ones are made, so a record in both lists ends up connected.
void PlaybackEngine::connectElements(const std::vector<CollectedUniverse> &universes)
{
    for (const CollectedUniverse &collected : universes) {
        const Universe &universe = *collected.universe;
        // DALI records are set on the element itself with the line number; other records need the
        // controller's output set and are passed over when there is none.
        const bool dali = universe.key().kind == UniverseKey::Dali;
        const uint8_t line = uint8_t(universe.key().number);
        OutputSet *set = outputSet(universe.controllerId());
        for (const PatchRecord &entry : collected.disconnect) {
            if (dali) {
                if (PlayFixElementBase *element = this->element(entry.first))
                    element->dropDaliAddress(line, entry);
            } else if (set) {
                set->disconnect(universe, entry);
            }
        }
        for (const PatchRecord &entry : collected.connect) {
            PlayFixElementBase *element = this->element(entry.first);
            if (!element)
                continue;
            if (dali) {
                element->setDaliAddress(line, entry);
            } else if (set) {
                const auto fixtureElement = PlaybackReads::read<FixtureElement>(entry.first);
                const auto fixture =
                    fixtureElement ? PlaybackReads::read<Fixture>(fixtureElement->fixtureId()) : Archive::ObjectPtr<Fixture>();
                // The fixture may be null here, when the element or its fixture cannot be read.
                set->connect(universe, fixture.get(), entry, element);
            }
        }
    }
}

// Notes at which pixel position of the matrix each played element sits. It has to run after the
// elements are built, because others are left out.
void PlaybackEngine::mapPixelMatrix(const PixelMatrix &matrix)
{
    // The cell index is run-time data that a stored matrix does not carry.
    PixelMatrix indexed(matrix);
    if (indexed.index().indexSize() != indexed.size())
        indexed.rebuildIndex(0);
    // Positions count the matrix's listed cells in their order, as the frame
    // files hold one pixel per listed cell: cells without a fixture take no
    // index. An element listed at several positions keeps the first.
    std::map<uint32_t, uint32_t> positions;
    uint32_t position = 0;
    for (const auto &cell : indexed.index().insideCells()) {
        for (const auto &entry : cell.second) {
            if (element(entry.second))
                positions.emplace(entry.second, position);
        }
        // Counts each listed cell, played or not. Cells listing elements 5, then 5 and 8, then 9
        // give position 0 for 5, 1 for 8 and 2 for 9.
        ++position;
    }
    if (positions.empty())
        return;
    m_pixelMatrices[matrix.objectId()] = std::move(positions);
}

// Builds the playing state from the project with the thread stopped. The order is fixed by what
// each step looks up: output sets, then universes and elements, then the links between them, then
// pixel matrices and playbacks.
void PlaybackEngine::reload(const QString &projectFolder, bool keepGroupFaders)
{
    TARNIX_TRAP(isRunning());
    setFrameArrayFolder(projectFolder);
    m_frameIntervalMs = FRAME_INTERVAL_MS;
    reloadClock();
    // Output precedes computing in a frame, so the first one after a load would reach the sets
    // before the new elements have been computed.
    m_skipOutputOnce = true;
    m_suspended = true;
    {
        // The project is read whole now: edits noted before are in it.
        std::lock_guard<std::mutex> lock(m_dataMutex);
        // Of the change flags only CommitDelivering survives.
        m_changeFlags &= CommitDelivering;
        for (Archive::ChangeSet &set : m_changeSets)
            set.clear();
        m_mastersTaken = FrameArrayRegistry::instance().mastersWritten();
    }

    // Emptied before the refill, because TimelineIndex::insert keeps an entry that is already
    // there and would hold on to old names and numbers.
    m_fixtureByNumber.clear();
    m_groupByNumber.clear();
    m_timelineIndex.clear();
    m_staticSceneIndex.clear();
    m_pixelMatrices.clear();

    PlaybackReads::forEach<Fixture>([&](const Fixture &fixture) {
        m_fixtureByNumber.emplace(fixture.userObjectId().number(), fixture.objectId());
    });
    PlaybackReads::forEach<Group>([&](const Group &group) {
        if (group.objectId() != 0)
            m_groupByNumber.emplace(group.id.number(), group.objectId());
    });
    PlaybackReads::forEach<Timeline>([&](const Timeline &timeline) {
        m_timelineIndex.insert({timeline.objectId(), timeline.userId().number(),
                                DisplayNames::timelineName(qint32(timeline.objectId()))});
    });
    PlaybackReads::forEach<StaticScene>(
        [&](const StaticScene &scene) { m_staticSceneIndex.insert(scene.id.number(), scene.objectId()); });

    PlaybackReads::forEach<Controller>([&](const Controller &controller) { placeOutputSet(controller); });

    std::vector<CollectedUniverse> universes;
    // A read error ends this loop but not the load: universes gathered so far are still connected
    // below.
    try {
        Archive::ObjectIterator<Universe> it = Archive::objects<Universe>(0);
        while (it.next()) {
            const Archive::ObjectPtr<Universe> &universe = it.current();
            OutputSet *set = outputSet(universe->controllerId());
            if (!set)
                continue;
            // The set learns of the universe before any record in it is connected.
            set->setupUniverse(*universe, false);
            if (!universe->patchRecords().empty()) {
                // A full load has only records to connect; the list to disconnect stays empty.
                CollectedUniverse collected;
                collected.universe = universe;
                collected.connect.assign(universe->patchRecords().begin(), universe->patchRecords().end());
                universes.push_back(std::move(collected));
            }
        }
    } catch (const Archive::archive_exception &) {
    }

    // Elements have to exist before connectElements and mapPixelMatrix look them up.
    PlaybackReads::forEach<FixtureElement>([&](const FixtureElement &element) { buildElement(element); });
    connectElements(universes);
    PlaybackReads::forEach<PixelMatrix>([&](const PixelMatrix &matrix) { mapPixelMatrix(matrix); });

    PlaybackReads::forEach<Cuelist>([&](const Cuelist &cuelist) { placeCuelistPlayback(cuelist); });
    PlaybackReads::forEach<StaticScene>([&](const StaticScene &scene) { placeStaticScenePlayback(scene); });

    PlaybackReads::forEach<CrossfadePath>([&](const CrossfadePath &path) {
        if (path.objectId() < Vastel::MAX_CROSSFADEPATH_OBJECTS)
            m_crossfadePaths[path.objectId()] = PlaybackReads::read<CrossfadePath>(path.objectId());
    });
    PlaybackReads::forEach<DimmerCurve>([&](const DimmerCurve &curve) {
        if (curve.objectId() < Vastel::MAX_DIMMERCURVE_OBJECTS)
            m_dimmerCurves[curve.objectId()] = PlaybackReads::read<DimmerCurve>(curve.objectId());
    });
    PlaybackReads::forEach<FxTable>([&](const FxTable &table) {
        if (table.objectId() < Vastel::MAX_FXTABLE_OBJECTS)
            m_fxTables[table.objectId()] = PlaybackReads::read<FxTable>(table.objectId());
    });

    const auto properties = PlaybackReads::read<ProjectProperties>(ProjectProperties::OBJECT_ID);
    if (m_livePlaybacks[0])
        m_livePlaybacks[0]->setSetting(int16_t(properties ? properties->playbackSetting : 0));
    if (properties)
        TextSlots::instance().setDateTimeFormats(properties->textTimeFormat, properties->textDateFormat);

    std::lock_guard<std::mutex> lock(m_groupFaderMutex);
    if (!keepGroupFaders) {
        m_groupFaders.clear();
    } else {
        // The newly built elements know nothing of the faders that are kept, so each state is
        // handed out again with its users count set back to zero first.
        for (auto &fader : m_groupFaders) {
            fader.second.users = 0;
            applyGroupFader(fader.first, fader.second);
        }
    }
    // Set or not, as the calendar takes it (see applyProjectProperties).
    if (properties)
        m_astronomicalCalculator.setLocation(properties->location);
    else
        m_astronomicalCalculator.clearLocation();
    // In the order the pieces stand on each other. The fader lock taken above is still held to the
    // end of this function, so these calls must not try to take it.
    m_spaceEngine->reload();
    m_tagEngine->rebuild();
    m_scheduleEngine->load();
}

void PlaybackEngine::clearScheduleAndAutomation()
{
    // Does for a stopped engine what the Reset command does to schedule and automation, but leaves
    // clock, playbacks and faders as they are.
    TARNIX_TRAP(isRunning());
    m_scheduleEngine->clear();
    m_tagEngine->disableAutomation();
}

void PlaybackEngine::unload()
{
    TARNIX_TRAP(isRunning());
    // Cleared from the top down, so a piece lets go before the one it stands on is emptied.
    m_scheduleEngine->unload();
    m_tagEngine->reset();
    m_spaceEngine->clear();
    m_integrationRuntime->clear();

    // The lists hold bare pointers to what the slots own, so each list is emptied before its slots
    // are.
    m_activeOutputDrivers.clear();
    for (auto &slot : m_outputDrivers)
        slot.reset();
    ++m_elementsEpoch;
    // The elements give up their bits while they still exist, before the list and the slots are
    // cleared.
    for (PlayFixElementBase *element : m_activeElements)
        element->setFrameSlot(nullptr, 0);
    m_activeElements.clear();
    for (auto &slot : m_elements)
        slot.reset();
    m_activeCuelists.clear();
    for (auto &slot : m_cuelistPlaybacks)
        slot.reset();
    m_activeStaticScenes.clear();
    for (auto &slot : m_staticScenePlaybacks)
        slot.reset();

    for (auto &slot : m_crossfadePaths)
        slot = {};
    for (auto &slot : m_dimmerCurves)
        slot = {};
    for (auto &slot : m_fxTables)
        slot = {};

    m_groupByNumber.clear();
    m_fixtureByNumber.clear();
    m_timelineIndex.clear();
    m_staticSceneIndex.clear();
    m_pixelMatrices.clear();
    m_astronomicalCalculator.clearLocation();
}

// ---------------------------------------------------------------------------
// Deterministic frames

EngineFrameDriver::EngineFrameDriver(PlaybackEngine &engine) : m_engine(engine)
{
    // Takes the place of the thread, which must not be running. While m_driven is set, commands
    // are queued although no thread runs, and posting never waits.
    TARNIX_TRAP(m_engine.isRunning());
    m_engine.m_driven = true;
}

EngineFrameDriver::~EngineFrameDriver()
{
    // Cleared first, so nothing more can be queued. Commands still waiting are then freed without
    // being run.
    m_engine.m_driven = false;
    m_engine.dropQueue();
}

// Runs a full cycle in the calling thread at a time the caller chooses, which makes the frames
// repeatable. The time is kept as the base for runFrames.
void EngineFrameDriver::runFrame(uint64_t milliseconds)
{
    m_last = milliseconds;
    m_engine.runCycle(milliseconds);
}

void EngineFrameDriver::runFrames(int count)
{
    // Each frame lies one normal interval after the last, whatever the real time; a count of zero
    // or less runs none.
    for (int i = 0; i < count; ++i)
        runFrame(m_last + uint64_t(PlaybackEngine::FRAME_INTERVAL_MS));
}

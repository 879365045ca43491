#pragma once

// The playback engine: owns the open project's run-time play data and
// computes one frame every 60 ms on its own thread, "playback".
//
// Threads: play data changes only on the engine thread; other threads hand
// changes over as PlaybackCommand records (postCommand), executed at the
// start of the next frame with engineMutex held. Readers on other threads
// take dataMutex. Lock order: dataMutex is released before engineMutex is
// taken; groupFaderMutex may be taken under either, never the reverse.
//
// Deterministic frames: EngineFrameDriver (below) runs one cycle at a time
// on the calling thread with a tick the caller chooses, without the thread.
// While a driver is attached, postCommand queues as if the thread ran (and
// never waits), so anything that posts commands, steps playbacks or fades
// can be tested frame by frame:
//
//     PlaybackEngine engine;
//     engine.reload(folder, false);
//     EngineFrameDriver driver(engine);
//     engine.postCommand(command, false);
//     driver.runFrame(600);        // the tick in milliseconds
//
// The pieces the engine steps (playbacks, play elements, output sets, the
// space, tag, schedule and integration engines, the trigger manager, the
// IO-module clock, the live inputs and the patch table) are the bases of
// engine_parts.h. The engine makes its own integration runtime, space, tag
// and schedule engines and the standard factories when it is constructed;
// setFactories and the setters replace them (a null piece restores the
// engine's own). The trigger manager, the IO-module clock, the live inputs
// and the patch table stay do-nothing bases until their owners install them.

#include "lx_engine/playback/engine_parts.h"
#include "lx_engine/playback/group_fader.h"
#include "lx_engine/playback/playback_command.h"

#include "lx_objects/programming/crossfade_path.h"
#include "lx_objects/programming/dimmer_curve.h"
#include "lx_objects/programming/fx_table.h"
#include "lx_objects/util/astronomical_event_calculator.h"

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/debug.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Tarnix {
class Thread;
}

namespace Vastel {
constexpr uint32_t MAX_FIXTURE_OBJECTS = 2000;
constexpr uint32_t MAX_FIXTURE_ELEMENT_OBJECTS = 2000;
constexpr uint32_t MAX_GROUP_OBJECTS = 64;
constexpr uint32_t MAX_STATICSCENE_OBJECTS = 150;
constexpr uint32_t MAX_CUELIST_OBJECTS = 150;
constexpr uint32_t MAX_CONTROLLER_OBJECTS = 40;
constexpr uint32_t MAX_SPACE_OBJECTS = 30;
constexpr uint32_t MAX_CROSSFADEPATH_OBJECTS = 16;
constexpr uint32_t MAX_DIMMERCURVE_OBJECTS = 32;
constexpr uint32_t MAX_FXTABLE_OBJECTS = 32;
} // namespace Vastel

// Timelines by object id and by number; a number shared by several
// timelines finds the first entered.
class TimelineIndex
{
public:
    struct Entry
    {
        uint32_t objectId;
        uint32_t number;
        QString name;
    };
    void insert(const Entry &entry);
    const Entry *byId(uint32_t objectId) const;
    const Entry *byNumber(uint32_t number) const;
    void remove(uint32_t objectId);
    size_t size() const { return m_entries.size(); }
    void clear();

private:
    std::vector<Entry> m_entries;
    std::map<uint32_t, size_t> m_byId;
    std::map<uint32_t, size_t> m_byNumber;
};

// Static scenes by number and by object id.
class StaticSceneIndex
{
public:
    void insert(uint32_t number, uint32_t objectId);
    // -1 when absent.
    int64_t idForNumber(uint32_t number) const;
    int64_t numberForId(uint32_t objectId) const;
    void remove(uint32_t objectId);
    size_t size() const { return m_byId.size(); }
    void clear();

private:
    std::map<uint32_t, uint32_t> m_byNumber;
    std::map<uint32_t, uint32_t> m_byId;
};

class PlaybackEngine
{
public:
    static constexpr int32_t FRAME_INTERVAL_MS = 60;
    static constexpr int32_t ONE = 0x10000;
    static constexpr uint32_t FRAME_ARRAY_CHANGED = 0x800;
    static constexpr size_t CHANGE_SET_COUNT = 15;

    static PlaybackEngine &instance();

    PlaybackEngine();
    ~PlaybackEngine();
    PlaybackEngine(const PlaybackEngine &) = delete;
    PlaybackEngine &operator=(const PlaybackEngine &) = delete;

    // Lifetime and thread.
    void start();
    void stop();
    bool isRunning() const { return m_threadRunning.load(); }
    // A test that holds the timeline still waits on frames, not on time,
    // and may ask for them faster than the 60 ms users get; 0 goes back.
    void setFrameIntervalOverride(int32_t ms) { m_frameIntervalOverrideMs = ms; }
    // True on the engine thread while it runs.
    bool onEngineThread() const { return m_engineThreadId.load() == std::this_thread::get_id(); }
    void reload(const QString &projectFolder, bool keepGroupFaders);
    void unload();
    // Before unload at project close: the schedule forgets its window and
    // moment and tag automation stops, so nothing of this project's
    // simulated day reaches the next one.
    void clearScheduleAndAutomation();
    void loadIntegrations();
    void setFrameArrayFolder(const QString &projectFolder);
    void suspend() { m_suspended = true; }
    void resume() { m_suspended = false; }
    bool isSuspended() const { return m_suspended.load(); }
    void setTimelineSimulation(bool on) { m_timelineSimulation = on; }

    // Project edits while playing. The handlers may run on any thread: they
    // only note what changed, under dataMutex; the engine thread applies it
    // all in the next frame after the commit has finished.
    enum ChangeBit : uint32_t
    {
        ControllersChanged = 0x1,
        UniversesChanged = 0x2,
        CuelistsChanged = 0x4,
        ElementsChanged = 0x8,
        TimelinesChanged = 0x10,
        GroupsChanged = 0x20,
        StaticScenesChanged = 0x40,
        FixturesChanged = 0x80,
        CrossfadePathsChanged = 0x100,
        DimmerCurvesChanged = 0x200,
        FxTablesChanged = 0x400,
        FrameArraysChanged = 0x800,
        UsageTrackerChanged = 0x1000,
        PixtureContainersChanged = 0x2000,
        CompositionsChanged = 0x4000,
        LayoutsChanged = 0x8000,
        PixelMatricesChanged = 0x10000,
        AdjustmentsChanged = 0x20000,
        SpacesChanged = 0x40000,
        ScenesChanged = 0x80000,
        TagSetsChanged = 0x100000,
        TagsChanged = 0x200000,
        SchedulesChanged = 0x400000,
        FixtureInstancesChanged = 0x800000,
        ProjectPropertiesChanged = 0x1000000,
        BindingsChanged = 0x2000000,
        CommitDelivering = 0x8000000
    };
    void onArrayChanged(const Archive::ArrayChangeSignal &signal);
    void onObjectChanged(const Archive::ObjectChangeSignal &signal);
    void onCommitFinished();
    // Engine thread, every frame.
    void applyProjectChanges();

    // Commands. After postCommand the caller still destroys its record: its
    // payload moved into the queue, or stayed with it when nothing was queued.
    void postCommand(PlaybackCommand &command, bool wait);
    void executeCommand(const PlaybackCommand &command);
    size_t queuedCommandCount();

    // Direct forms of some commands, for the engine thread and a stopped engine.
    void releaseAll(bool timelines, bool scenes, int64_t time, int32_t fade);
    void releaseAllInGroup(bool timelines, bool scenes, int64_t time, int32_t fade, int32_t group,
                           bool notInGroup);
    void holdAllTimelines(bool paused);
    void setFixtureOverride(int32_t fixtureId, const OverrideValues &values);
    void reset();
    void setScheduleDay(int64_t julianDay, int32_t msecsOfDay);
    void attachToElements(PlaybackBase *playback);
    void dropFromElements(PlaybackBase *playback);
    void fadeFromElements(PlaybackBase *playback, int64_t time, int32_t fade);
    // Set while a release asked for at a given moment is carried out.
    void setReleaseAsked(bool asked) { m_releaseAsked = asked; }
    // Set while a loop's end whose next pass may start in the same step
    // releases its playback's elements.
    void setLoopEnding(bool ending) { m_loopEnding = ending; }

    // Group faders.
    void setGroupFader(uint32_t key, int64_t startTime, int32_t level, int32_t fadeTime, int32_t delay);
    void raiseGroupFader(uint32_t key, int64_t startTime, int32_t amount, int32_t fadeTime, int32_t delay);
    void lowerGroupFader(uint32_t key, int64_t startTime, int32_t amount, int32_t fadeTime, int32_t delay);
    int groupFaderPercent(uint32_t key);
    void stepGroupFaders(int64_t clock);
    // A copy of the fader states, for readers on other threads.
    std::map<uint32_t, GroupFaderState> groupFaderStates();

    // Clock.
    void setPaused(bool paused);
    void shiftClock(int64_t hundredths);
    void setClockRate(int32_t rate);
    int64_t clock() const { return m_clock.load(); }
    // Counts the jumps of the clock, so that a playback can tell a jump
    // from the clock running on.
    uint32_t clockShifts() const { return m_clockShifts; }
    uint64_t tick() const { return m_tick.load(); }
    bool isPaused() const { return m_paused; }
    int32_t clockRate() const { return m_clockRate; }
    uint32_t frameCount();
    // Returns once a frame after the counted one has finished, or at once
    // when the thread is down: no frame would come.
    void waitForFrameAfter(uint32_t frame);
    int32_t timelineStartMode() const { return m_timelineStartMode; }
    bool timelineSimulation() const { return m_timelineSimulation.load(); }
    bool skipsOutputOnce() const { return m_skipOutputOnce.load(); }
    const QString &frameArrayFolder() const { return m_frameArrayFolder; }
    // Pending project changes, guarded by dataMutex.
    uint32_t changeFlags();

    // Queries; callers on other threads hold dataMutex.
    PlaybackBase *cuelistPlayback(uint32_t objectId) const;
    PlaybackBase *staticScenePlayback(uint32_t objectId) const;
    PlaybackBase *livePlayback(uint32_t index) const { return index < 3 ? m_livePlaybacks[index].get() : nullptr; }
    PlayFixElementBase *element(uint32_t objectId) const
    {
        return objectId < Vastel::MAX_FIXTURE_ELEMENT_OBJECTS ? m_elements[objectId].get() : nullptr;
    }
    OutputSet *outputSet(uint32_t controllerId) const
    {
        return controllerId < Vastel::MAX_CONTROLLER_OBJECTS ? m_outputDrivers[controllerId].get() : nullptr;
    }
    const std::vector<PlayFixElementBase *> &activeElements() const { return m_activeElements; }
    // Moves on whenever a fixture element may have been placed, removed or
    // changed (its parameters, model or flags): what was derived from the
    // elements before then is stale.
    uint64_t elementsEpoch() const { return m_elementsEpoch; }
    // The last frame passed the fixture elements by: nothing could change them.
    bool elementsRested() const { return m_restSkipped.load(); }
    const std::vector<PlaybackBase *> &activeCuelists() const { return m_activeCuelists; }
    const std::vector<PlaybackBase *> &activeStaticScenes() const { return m_activeStaticScenes; }
    const std::vector<OutputSet *> &activeOutputDrivers() const { return m_activeOutputDrivers; }
    const TimelineIndex &timelineIndex() const { return m_timelineIndex; }
    const StaticSceneIndex &staticSceneIndex() const { return m_staticSceneIndex; }
    const std::map<uint32_t, uint32_t> &groupByNumber() const { return m_groupByNumber; }
    const std::map<uint32_t, uint32_t> &fixtureByNumber() const { return m_fixtureByNumber; }
    const std::map<uint32_t, std::map<uint32_t, uint32_t>> &pixelMatrices() const { return m_pixelMatrices; }
    std::vector<uint32_t> groupElements(uint32_t groupId) const;
    int32_t timeOfDay() const;
    int32_t inputLevel(int input, int channel, int bank, int mode) const;
    int32_t timecodeTime(int source) const;
    void activeTags(std::vector<uint32_t> &tags) const { m_tagEngine->activeTags(tags); }
    AstronomicalEventCalculator &astronomicalCalculator() { return m_astronomicalCalculator; }
    // The local date and time the schedule runs on: the simulated one while
    // a simulation tells it, else the computer's.
    QDateTime scheduleDateTime() const;
    // The simulated wall-clock date and time, carried on by the engine clock
    // since the simulation last told it; false while no simulation tells one.
    // Any thread may ask: scripts of IO modules run on their own.
    bool simulatedDateTime(QDateTime &dateTime) const;

    const Archive::ObjectPtr<CrossfadePath> &crossfadePath(uint32_t p) const
    {
        TARNIX_ASSERT(p < Vastel::MAX_CROSSFADEPATH_OBJECTS);
        return m_crossfadePaths[p];
    }
    const Archive::ObjectPtr<DimmerCurve> &dimmerCurve(uint32_t p) const
    {
        TARNIX_ASSERT(p < Vastel::MAX_DIMMERCURVE_OBJECTS);
        return m_dimmerCurves[p];
    }
    // The tables of dimmerCurve as a frame's steady elements read them:
    // their frames then skip the handles' own checks.
    struct FrameCurves
    {
        std::array<const DimmerCurve *, Vastel::MAX_DIMMERCURVE_OBJECTS> curves;
        // Each curve's steps, and the identity's where there is no curve:
        // an 8-bit level looks its output up without a test.
        std::array<const uint8_t *, Vastel::MAX_DIMMERCURVE_OBJECTS> steps;
    };
    void takeFrameCurves(FrameCurves &tables) const;
    const Archive::ObjectPtr<FxTable> &fxTable(uint32_t p) const
    {
        TARNIX_ASSERT(p < Vastel::MAX_FXTABLE_OBJECTS);
        return m_fxTables[p];
    }

    // Building steps, shared with the project-change processing.
    void buildElement(const FixtureElement &element);
    void mapPixelMatrix(const PixelMatrix &matrix);

    // The factories the engine is constructed with: the real playbacks,
    // elements and output sets, DALI levels going out live.
    static PlaybackFactories standardFactories();

    // The pieces; each setter takes effect for the objects made afterwards.
    // The engine's own tag engine stands on the space engine and the
    // integration runtime, its schedule engine on the tag engine: replacing
    // one of those rebuilds the engine's own pieces above it.
    void setFactories(const PlaybackFactories &factories);
    void setSpaceEngine(std::unique_ptr<AbstractSpaceEngine> engine);
    void setTagEngine(std::unique_ptr<AbstractTagEngine> engine);
    void setScheduleEngine(std::unique_ptr<AbstractScheduleEngine> engine);
    void setIntegrationRuntime(std::unique_ptr<AbstractIntegrationRuntime> runtime);
    void setTriggerManager(std::unique_ptr<AbstractTriggerManager> manager);
    void setIoModuleClock(std::unique_ptr<AbstractIoModuleClock> clock);
    void setLiveInputs(std::unique_ptr<AbstractLiveInputs> inputs);
    void setPatchTable(std::unique_ptr<AbstractPatchTable> table);
    const AbstractPatchTable &patchTable() const { return *m_patchTable; }
    AbstractSpaceEngine &spaceEngine() { return *m_spaceEngine; }
    AbstractTriggerManager &triggerManager() { return *m_triggerManager; }

    std::mutex &dataMutex() { return m_dataMutex; }
    std::recursive_mutex &textSlotMutex();

    // Runs each cycle right after the project changes are applied.
    void setProjectChangeHandler(std::function<void()> handler) { m_applyProjectChanges = std::move(handler); }

private:
    friend class EngineFrameDriver;

    // A universe with the patch entries to let go of and to bind.
    struct CollectedUniverse
    {
        Archive::ObjectPtr<Universe> universe;
        std::vector<PatchRecord> disconnect;
        std::vector<PatchRecord> connect;
    };
    struct ChangePass;

    static void threadEntry(void *self);
    void run();
    void runCycle(uint64_t milliseconds);
    void stepFrame(uint64_t tick);
    void computeElements();
    // No element plays anything and none sends on its own (DALI resends):
    // the elements' frames repeat the last while their inputs hold.
    bool elementsAtRest();
    void executeQueue();
    void finishCycle();
    void publishReports();
    void dropQueue();
    int64_t scaledTick(int32_t rate) const;
    void updateClock();
    void reloadClock();
    void applyGroupFader(uint32_t key, GroupFaderState &state);
    void removeGroupFader(uint32_t key, GroupFaderState &state);
    void applyOverrideToElements(const std::vector<uint32_t> &elementIds, const OverrideValues &values);
    std::vector<uint32_t> fixtureElements(int32_t fixtureId) const;
    void connectElements(const std::vector<CollectedUniverse> &universes);
    void placeElement(std::unique_ptr<PlayFixElementBase> element);
    void placeOutputSet(const Controller &controller);
    void placeCuelistPlayback(const Cuelist &cuelist);
    void placeStaticScenePlayback(const StaticScene &scene);
    template <class T>
    static void placeInSlot(std::unique_ptr<T> *table, std::vector<T *> &list, size_t index, std::unique_ptr<T> object);
    void makeLivePlaybacks();
    enum Piece
    {
        RuntimePiece,
        SpacePiece,
        TagPiece,
        SchedulePiece,
        PIECE_COUNT
    };
    // Installs piece k (null: the engine's own) and rebuilds the engine's own
    // pieces that stand on it.
    void replacePiece(Piece piece, bool provided, const std::function<void()> &install);
    void makeOwnPiece(Piece piece);
    void dropPiece(Piece piece);
    void postEvent(class QEvent *event);

    // The steps of applyProjectChanges, in their order.
    void applyControllerChanges(ChangePass &pass);
    void applyElementChanges(ChangePass &pass);
    void applyUniverseChanges(ChangePass &pass);
    void applyFixtureChanges(ChangePass &pass);
    void applyGroupChanges(ChangePass &pass);
    void applyCuelistChanges(ChangePass &pass);
    void applyTimelineChanges(ChangePass &pass);
    void applyStaticSceneChanges(ChangePass &pass);
    void rereadTables(uint32_t flags);
    void applyPixelMatrixChanges(ChangePass &pass);
    void applyFrameArrayChange();
    void applyProjectProperties();
    void applyEngineChanges(ChangePass &pass);
    void removePlayElement(uint32_t elementId);
    // Gives the active elements in these places their bits.
    void placeFrameSlots(size_t from, size_t to = SIZE_MAX);
    void bindPatchOf(const std::vector<uint32_t> &elementIds, bool bind);
    void forEachSpaceFader(bool apply);
    Archive::ChangeSet *changeSetOf(Archive::ArrayId arrayId);

    std::atomic<uint64_t> m_tick{0};
    std::atomic<int64_t> m_clock{0};
    std::array<Archive::ObjectPtr<CrossfadePath>, Vastel::MAX_CROSSFADEPATH_OBJECTS> m_crossfadePaths;
    std::array<Archive::ObjectPtr<DimmerCurve>, Vastel::MAX_DIMMERCURVE_OBJECTS> m_dimmerCurves;
    std::array<Archive::ObjectPtr<FxTable>, Vastel::MAX_FXTABLE_OBJECTS> m_fxTables;
    AstronomicalEventCalculator m_astronomicalCalculator;
    // The last schedule clock since the last reset: Julian day (0 for none),
    // milliseconds since midnight and the engine clock when it was told.
    mutable std::mutex m_scheduleMutex;
    int64_t m_scheduleDay = 0;
    int32_t m_scheduleMs = 0;
    int64_t m_scheduleClock = 0;
    int32_t m_clockRate = ONE;
    int32_t m_savedClockRate = ONE;
    int64_t m_clockOffset = 0;
    uint32_t m_clockShifts = 0;
    bool m_paused = false;
    bool m_releaseAsked = false;
    bool m_loopEnding = false;
    QString m_frameArrayFolder;
    std::unique_ptr<Tarnix::Thread> m_thread;
    std::atomic<bool> m_threadRunning{false};
    std::atomic<std::thread::id> m_engineThreadId{std::thread::id()};
    std::atomic<bool> m_stopRequested{true};
    std::atomic<bool> m_driven{false};
    int32_t m_frameIntervalMs = FRAME_INTERVAL_MS;
    std::atomic<int32_t> m_frameIntervalOverrideMs{0};
    std::atomic<bool> m_skipOutputOnce{true};
    std::atomic<bool> m_suspended{false};
    std::atomic<bool> m_timelineSimulation{false};
    int32_t m_timelineStartMode = 0;
    std::condition_variable m_frameSignal;
    // The frame sleep waits on this, so a stop does not wait out the frame.
    std::mutex m_sleepMutex;
    std::condition_variable m_sleepSignal;
    uint32_t m_frameCount = 0;
    // Set when this frame has run its queue, until the frame ends.
    bool m_queueTaken = false;
    std::map<uint32_t, GroupFaderState> m_groupFaders;
    std::mutex m_groupFaderMutex;
    std::array<std::unique_ptr<PlaybackBase>, Vastel::MAX_CUELIST_OBJECTS> m_cuelistPlaybacks;
    std::vector<PlaybackBase *> m_activeCuelists;
    std::array<std::unique_ptr<PlaybackBase>, Vastel::MAX_STATICSCENE_OBJECTS> m_staticScenePlaybacks;
    std::vector<PlaybackBase *> m_activeStaticScenes;
    std::array<std::unique_ptr<OutputSet>, Vastel::MAX_CONTROLLER_OBJECTS> m_outputDrivers;
    std::vector<OutputSet *> m_activeOutputDrivers;
    std::array<std::unique_ptr<PlaybackBase>, 3> m_livePlaybacks;
    // By place in m_activeElements: the element's batches play its whole
    // frame, so the frame loop passes it by. Kept by the elements; outlives
    // them.
    std::vector<uint64_t> m_playedWhole;
    std::vector<std::unique_ptr<PlayFixElementBase>> m_elements;
    std::vector<PlayFixElementBase *> m_activeElements;
    uint64_t m_elementsEpoch = 1;
    // Bumped by whatever may change an element's frame outside the change
    // passes: commands, group fader moves, a reset.
    std::atomic<uint64_t> m_inputEpoch{1};
    // The last computed frame found the elements at rest and reported no
    // change: while the epochs and the hook are those it saw, the frames
    // pass the elements by.
    bool m_restFrame = false;
    std::atomic<bool> m_restSkipped{false};
    uint64_t m_restElementsEpoch = 0;
    uint64_t m_restInputEpoch = 0;
    const void *m_restHook = nullptr;
    // The elements epoch at which the last frame found every output set
    // quiet unless live (0: none since the sets last changed).
    uint64_t m_quietOutputsEpoch = 0;
    uint64_t m_daliScanEpoch = 0;
    bool m_hasDali = false;
    TimelineIndex m_timelineIndex;
    StaticSceneIndex m_staticSceneIndex;
    std::map<uint32_t, uint32_t> m_groupByNumber;
    std::map<uint32_t, uint32_t> m_fixtureByNumber;
    std::map<uint32_t, std::map<uint32_t, uint32_t>> m_pixelMatrices;
    std::deque<PlaybackCommand> m_commandQueue;
    std::mutex m_engineMutex;
    std::unique_ptr<AbstractIntegrationRuntime> m_integrationRuntime;
    std::unique_ptr<AbstractSpaceEngine> m_spaceEngine;
    std::unique_ptr<AbstractTagEngine> m_tagEngine;
    std::unique_ptr<AbstractScheduleEngine> m_scheduleEngine;
    std::array<bool, PIECE_COUNT> m_ownPieces{};
    std::unique_ptr<AbstractTriggerManager> m_triggerManager;
    std::unique_ptr<AbstractIoModuleClock> m_ioModuleClock;
    std::unique_ptr<AbstractLiveInputs> m_liveInputs;
    std::unique_ptr<AbstractPatchTable> m_patchTable;
    std::mutex m_dataMutex;
    uint32_t m_changeFlags = 0;
    // The frame-file registry's count of new masters this engine has taken.
    uint64_t m_mastersTaken = 0;
    std::array<Archive::ChangeSet, CHANGE_SET_COUNT> m_changeSets;
    std::function<void()> m_applyProjectChanges;
    PlaybackFactories m_factories;
};

// Runs engine cycles one at a time on the calling thread; see the header
// comment above. Not for use while the engine thread runs.
class EngineFrameDriver
{
public:
    explicit EngineFrameDriver(PlaybackEngine &engine);
    ~EngineFrameDriver();
    EngineFrameDriver(const EngineFrameDriver &) = delete;
    EngineFrameDriver &operator=(const EngineFrameDriver &) = delete;

    // One whole cycle (frame step unless suspended, project changes,
    // commands, the engines' change posts) at this millisecond tick.
    void runFrame(uint64_t milliseconds);
    // Frames at the 60 ms cadence, continuing from the last tick run.
    void runFrames(int count);
    uint64_t lastMilliseconds() const { return m_last; }

private:
    PlaybackEngine &m_engine;
    uint64_t m_last = 0;
};

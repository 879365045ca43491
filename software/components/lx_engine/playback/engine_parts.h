#pragma once

// The run-time pieces the engine owns and steps, as the engine sees them.
// Each is a base with do-nothing defaults: the playbacks, play elements,
// output sets and the space, tag, schedule and integration engines derive
// from these and reach the engine through PlaybackFactories and the
// PlaybackEngine setters.

#include "lx_engine/playback/group_fader.h"
#include "lx_engine/playback/playback_command.h"
#include "lx_engine/playback/space_state.h"

#include "lx_objects/universe.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <QDate>
#include <QDateTime>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Controller;
class Cuelist;
class Fixture;
class FixtureElement;
class FixtureModel;
class IntegrationBinding;
class Look;
class PixelMatrix;
class Scene;
class Space;
class StaticScene;
class Tag;
class TagSet;
class Timeline;
class Universe;
struct OutputChannel;
struct ParamEdit;

// A scene, timeline or live-look playback.
class PlaybackBase
{
public:
    explicit PlaybackBase(int32_t objectId = 0) : m_objectId(objectId) {}
    virtual ~PlaybackBase() = default;

    virtual void step(int64_t /*clock*/) {}
    virtual void stop() {}
    virtual void rewind() {}
    virtual void startTimeline(int64_t /*time*/, int32_t /*fade*/) {}
    virtual void startScene(int64_t /*time*/, int32_t /*fade*/, bool /*applyNow*/) {}
    virtual void releaseAt(int64_t /*time*/, int32_t /*fade*/) {}
    virtual void setPaused(bool /*paused*/) {}
    virtual void setRate(int32_t /*rate*/) {}
    virtual void setPosition(int32_t /*position*/) {}
    virtual void buildLiveLook(const Look & /*look*/, int32_t /*fade*/) {}
    virtual void applyOverrideToList(const std::vector<uint32_t> & /*elementIds*/, const OverrideValues & /*values*/)
    {}
    virtual bool isActive() const { return false; }
    // The release group of the timeline or static scene; -1 for none.
    virtual int32_t releaseGroup() const { return -1; }

    int32_t objectId() const { return m_objectId; }
    bool isRunning() const { return m_running; }
    void setRunning(bool running) { m_running = running; }
    uint32_t flags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }
    int16_t setting() const { return m_setting; }
    void setSetting(int16_t setting) { m_setting = setting; }

    // What the play elements read and mark each frame: the playback's
    // position, its video-time cell (the effect clock), its priority and
    // the on-stage and waiting flags.
    int32_t time() const { return m_time; }
    void setTime(int32_t time) { m_time = time; }
    const int32_t *videoTimeCell() const { return &m_videoTime; }
    void setVideoTime(int32_t time) { m_videoTime = time; }
    int16_t priority() const { return m_priority; }
    void setPriority(int16_t priority) { m_priority = priority; }
    bool onStageNow() const { return m_onStageNow; }
    void setOnStageNow(bool on) { m_onStageNow = on; }
    bool waitingForDelay() const { return m_waiting; }
    void setWaitingForDelay(bool waiting) { m_waiting = waiting; }
    // The timeline's id for text slots; -1 for other playbacks.
    virtual int32_t timelineId() const { return -1; }

    // Project edits while playing: the new content or settings, after which
    // the playback rebuilds its elements.
    virtual void takeContent(Archive::ObjectPtr<Cuelist> /*cuelist*/) {}
    virtual void takeContent(Archive::ObjectPtr<StaticScene> /*scene*/) {}
    virtual void takeContent(const Timeline & /*timeline*/) {}
    virtual void dropElements() {}
    // Its elements were dropped and its next step builds them again: until
    // then nothing of it is on stage.
    virtual bool awaitsRebuild() const { return false; }
    // Engine thread, after every frame: what other threads' queries see.
    virtual void publishReport() {}

private:
    int32_t m_objectId;
    bool m_running = false;
    uint32_t m_flags = 0;
    int16_t m_setting = 0;
    int32_t m_time = 0;
    int32_t m_videoTime = 0;
    int16_t m_priority = 0;
    bool m_onStageNow = false;
    bool m_waiting = false;
};

// The per-fixture-element play element the engine computes every frame.
class PlayFixElementBase
{
public:
    explicit PlayFixElementBase(uint32_t elementId) : m_elementId(elementId) {}
    virtual ~PlayFixElementBase() = default;

    virtual void compute() {}
    virtual void clearMasters() {}
    // An element that already holds the state keeps one reference; a new
    // holder counts itself in the state's users.
    virtual void addMaster(GroupFaderState * /*state*/) {}
    virtual void removeMaster(GroupFaderState * /*state*/) {}
    virtual void reorderPlayback(PlaybackBase * /*playback*/) {}
    virtual void removePlayback(PlaybackBase * /*playback*/) {}
    virtual void releasePlayback(PlaybackBase * /*playback*/, int32_t /*fade*/) {}
    // The fade starts at the playback position given, which may lie behind
    // where the playback stands now.
    virtual void releasePlaybackFrom(PlaybackBase *playback, int32_t /*start*/, int32_t fade)
    {
        releasePlayback(playback, fade);
    }
    virtual bool isDali() const { return false; }
    // The state the playback gives the function now: false when the element
    // holds nothing of that playback for it. The edit is filled only on true.
    virtual bool liveParamState(const PlaybackBase * /*playback*/, uint32_t /*functionId*/, ParamEdit & /*edit*/) const
    {
        return false;
    }
    virtual void setDaliAddress(uint8_t /*line*/, const PatchRecord & /*entry*/) {}
    virtual void dropDaliAddress(uint8_t /*line*/, const PatchRecord & /*entry*/) {}
    // After the element, its fixture or the fixture's model changed.
    virtual void update(const FixtureElement & /*element*/, const Fixture & /*fixture*/,
                        Archive::ObjectPtr<FixtureModel> /*model*/)
    {}
    virtual void setDimmerCurve(uint16_t /*index*/) {}
    // The element's bit in the engine's set of elements whose batches play
    // their whole frame, kept by the element; a null word takes it out.
    virtual void setFrameSlot(uint64_t * /*word*/, uint64_t /*bit*/) {}

    uint32_t elementId() const { return m_elementId; }
    // The engine's frame loop runs such an element's steady frame directly
    // (PlayFixElement::steadyFrame) while no change hook is installed.
    enum class SteadyFrame : uint8_t
    {
        None,
        Steady,
        // The common pixel with an 8-bit intensity under a unit master, told
        // apart here so that the loop's one test picks its frame.
        UnitPixel
    };
    bool runsSteadyFrame() const { return m_steadyFrame != SteadyFrame::None; }
    SteadyFrame steadyFrameKind() const { return m_steadyFrame; }

protected:
    SteadyFrame m_steadyFrame = SteadyFrame::None;

private:
    uint32_t m_elementId;
};

// The drivers of one controller's universes.
class OutputSet
{
public:
    virtual ~OutputSet() = default;
    virtual void frameOutput() {}
    // True when frameOutput does nothing while no output goes live
    // (OutputLive) until the set is changed again: the engine then passes
    // it by on those frames.
    virtual bool quietUnlessLive() const { return false; }
    virtual void setupUniverse(const Universe & /*universe*/, bool /*changed*/) {}
    virtual void connect(const Universe & /*universe*/, const Fixture * /*fixture*/, const PatchRecord & /*entry*/,
                         PlayFixElementBase * /*element*/)
    {}
    virtual void disconnect(const Universe & /*universe*/, const PatchRecord & /*entry*/) {}
    virtual void removeUniverse(const Universe & /*universe*/) {}
    // The controller's output settings changed.
    virtual void refreshSettings() {}
    // Exchanges the universe's channel slots with these, so that a universe
    // moving to another controller keeps its bindings.
    virtual void swapChannels(const Universe & /*universe*/, std::vector<OutputChannel> & /*cells*/) {}
};

// How the engine makes its pieces from project objects. An empty function
// makes the plain base above, so a project loads before the real pieces exist.
struct PlaybackFactories
{
    std::function<std::unique_ptr<PlayFixElementBase>(const FixtureElement &element, const Fixture &fixture,
                                                      const FixtureModel *daliModel)>
        makeElement;
    std::function<std::unique_ptr<PlaybackBase>(const Cuelist &cuelist)> makeTimelinePlayback;
    std::function<std::unique_ptr<PlaybackBase>(const StaticScene &scene)> makeStaticScenePlayback;
    // index 0 override, 1 live look, 2 plain.
    std::function<std::unique_ptr<PlaybackBase>(int index)> makeLivePlayback;
    std::function<std::unique_ptr<OutputSet>(const Controller &controller)> makeOutputSet;
};

using ElementCallback = std::function<void(uint32_t elementId)>;

// One changed project object, new and old: without a new one it was
// deleted, without an old one added.
template <class T> struct ArchiveChange
{
    uint32_t id = 0;
    Archive::ObjectPtr<T> now;
    Archive::ObjectPtr<T> before;
};
template <class T> using ArchiveChanges = std::vector<ArchiveChange<T>>;

class AbstractSpaceEngine
{
public:
    virtual ~AbstractSpaceEngine() = default;
    virtual void stepPlaybacks(int64_t /*clock*/) {}
    virtual void startScene(uint32_t /*scene*/, int32_t /*fade*/, int64_t /*time*/) {}
    virtual void releaseScene(uint32_t /*scene*/, int32_t /*fade*/, int64_t /*time*/) {}
    virtual void setOverride(int32_t /*space*/, const OverrideValues & /*values*/) {}
    virtual void attachPlayback(uint32_t /*space*/, PlaybackBase * /*playback*/) {}
    virtual void addSpaceFader(uint32_t /*space*/, GroupFaderState * /*state*/, const ElementCallback & /*add*/) {}
    virtual void removeSpaceFader(uint32_t /*space*/, GroupFaderState * /*state*/,
                                  const ElementCallback & /*remove*/)
    {}
    virtual void refreshFaderLevels(const bitvector & /*spaces*/) {}
    virtual void clearSpaceFaders() {}
    virtual void resetStates() {}
    virtual void reload() {}
    virtual void clear() {}
    virtual void rebuildHierarchy() {}
    virtual void onScenesChanged(const ArchiveChanges<Scene> & /*changes*/) {}
    virtual void onSpacesChanged(const ArchiveChanges<Space> & /*changes*/) {}
    virtual void onStaticScenesChanged(const ArchiveChanges<StaticScene> & /*changes*/) {}
    virtual void onCuelistsChanged(const ArchiveChanges<Cuelist> & /*changes*/) {}
    virtual void onTimelinesChanged(const ArchiveChanges<Timeline> & /*changes*/) {}
    virtual void onTagsChanged(const ArchiveChanges<Tag> & /*changes*/) {}
    virtual void onTagSetsChanged(const ArchiveChanges<TagSet> & /*changes*/) {}
    virtual void dropTimelineElements() {}
    virtual void postChanges() {}
    // Readable from any thread.
    virtual SpaceState spaceState(uint32_t /*space*/) const { return {}; }
    // A copy: the lists change on the engine thread; callers hold dataMutex.
    virtual std::vector<uint32_t> spaceScenes(uint32_t /*space*/) const { return {}; }
};

// Fades of 0x7FFFFFFF stand for the tag set's or scene's own fade.
class AbstractTagEngine
{
public:
    virtual ~AbstractTagEngine() = default;
    virtual void sceneStarted(uint32_t /*scene*/, int32_t /*fade*/, int64_t /*requestTime*/) {}
    virtual void sceneReleased(uint32_t /*scene*/, int32_t /*fade*/, int64_t /*requestTime*/) {}
    // -1 when the tag belongs to no enabled tag set.
    virtual int32_t tagSetOf(uint32_t /*tag*/) const { return -1; }
    virtual int32_t activeTagOf(uint32_t /*tagSet*/) const { return -1; }
    virtual bool isTagActive(uint32_t /*tag*/) const { return false; }
    virtual void activateTag(uint32_t /*tag*/, int32_t /*fade*/, int64_t /*requestTime*/) {}
    // The engine's change pass, on the engine thread under dataMutex.
    virtual void onScenesChanged(const ArchiveChanges<Scene> & /*changes*/) {}
    virtual void onSpacesChanged(const ArchiveChanges<Space> & /*changes*/) {}
    virtual void onTagsChanged(const ArchiveChanges<Tag> & /*changes*/) {}
    virtual void onTagSetsChanged(const ArchiveChanges<TagSet> & /*changes*/) {}
    virtual void applyChanges(int64_t /*requestTime*/) {}
    virtual void enableAutomation(const std::function<QDateTime()> & /*localNow*/) {}
    virtual void disableAutomation() {}
    virtual void publishChanges() {}
    virtual void rebuild() {}
    virtual void reset() {}
    virtual void activeTags(std::vector<uint32_t> & /*tags*/) const {}
};

class AbstractScheduleEngine
{
public:
    virtual ~AbstractScheduleEngine() = default;
    virtual void advance(const QDate & /*date*/, int32_t /*msecsOfDay*/, int64_t /*clock*/) {}
    virtual void clear() {}
    virtual void load() {}
    virtual void unload() {}
    // The engine's change pass, on the engine thread.
    virtual void onProjectPropertiesChanged(int64_t /*requestTime*/) {}
    virtual void onScheduleChanged(int64_t /*requestTime*/) {}
    virtual void onSpacesChanged(const ArchiveChanges<Space> & /*changes*/) {}
    virtual void onTagSetsChanged(const ArchiveChanges<TagSet> & /*changes*/) {}
};

class AbstractIntegrationRuntime
{
public:
    virtual ~AbstractIntegrationRuntime() = default;
    virtual void step() {}
    virtual void loadBindings() {}
    virtual void clear() {}
    // Every frame's change pass; empty when no binding changed.
    virtual void onBindingsChanged(const ArchiveChanges<IntegrationBinding> & /*changes*/) {}
};

// The trigger manager's frame pass and its event queue.
class AbstractTriggerManager
{
public:
    virtual ~AbstractTriggerManager() = default;
    virtual void processPass() {}
    virtual void queueEvent(uint32_t /*kind*/, int32_t /*objectId*/, int32_t /*value*/, int64_t /*time*/) {}
    virtual void dropQueuedEvents() {}
};

// The IO-module runtime's engine clock.
class AbstractIoModuleClock
{
public:
    virtual ~AbstractIoModuleClock() = default;
    virtual void setEngineClock(int64_t /*clock*/) {}
};

// Live input channels (four banks of 31 per input) and timecode sources.
class AbstractLiveInputs
{
public:
    virtual ~AbstractLiveInputs() = default;
    virtual uint8_t channelByte(int /*input*/, int /*channel*/, int /*bank*/, int /*mode*/) const { return 0; }
    virtual bool timecode(int /*source*/, int &hours, int &minutes, int &seconds, int &frames, int &fps) const
    {
        hours = minutes = seconds = frames = 0;
        fps = 30;
        return false;
    }
};

// The patch records of a fixture element, as the edit layer caches them.
// The base reads them from the committed universes.
class AbstractPatchTable
{
public:
    struct Entry
    {
        uint32_t universeId;
        PatchRecord record;
    };
    virtual ~AbstractPatchTable() = default;
    virtual std::vector<Entry> patchOf(uint32_t elementId) const;
};

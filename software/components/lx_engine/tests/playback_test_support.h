/*
 * Test doubles that write down what the engine asks of them. recordingFactories copies one shared
 * log into its factories, the engine makes and owns the pieces, and their calls land in the log as
 * lines built by describe, in the order they came. Calls to step and compute are just counted in
 * members, so they do not fill the log. Tests get from the engine's base pointers back to the
 * recording types with recording().
 */
#pragma once

// Pieces that record what the engine asks of them, for the engine tests.

#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/playel_video.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/universe.h"
#include "lx_objects/static_scene.h"

#include <QCoreApplication>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace PlaybackTest {

// The one application object of the test process, made on first use.
inline QCoreApplication &application()
{
    // Qt keeps referring to argc and argv for as long as the application object lives, so all
    // three are static.
    static int argc = 1;
    static char name[] = "lx_engine_tests";
    static char *argv[] = {name, nullptr};
    // An application made elsewhere is reused, as there may be one per process. One made here is
    // never deleted, so it outlives whatever still uses it at exit.
    static QCoreApplication *app =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *app;
}

using Log = std::shared_ptr<std::vector<std::string>>;

// Both numbers are written even when the call has none to report: describe("stop") gives
// stop(0,0), describe("connect", 12, 5) gives connect(12,5). Tests compare whole lines, so a
// change of this format breaks them.
inline std::string describe(const char *what, long long a = 0, long long b = 0)
{
    return std::string(what) + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}

class RecordingPlayback : public PlaybackBase
{
public:
    RecordingPlayback(std::string name, int32_t id, Log log) : PlaybackBase(id), m_name(std::move(name)), m_log(log) {}

    void step(int64_t clock) override
    {
        lastClock = clock;
        ++steps;
    }
    void stop() override { note("stop"); }
    void rewind() override { note("rewind"); }
    void startTimeline(int64_t time, int32_t fade) override
    {
        note("startTimeline", time, fade);
        active = true;
        setRunning(true);
    }
    void startScene(int64_t time, int32_t fade, bool applyNow) override
    {
        note(applyNow ? "startSceneNow" : "startScene", time, fade);
        active = true;
    }
    // The release is taken as done at once, whatever time and fade say; they are just logged.
    void releaseAt(int64_t time, int32_t fade) override
    {
        note("releaseAt", time, fade);
        active = false;
    }
    void setPaused(bool paused) override { note("setPaused", paused); }
    void setRate(int32_t rate) override { note("setRate", rate); }
    void setPosition(int32_t position) override { note("setPosition", position); }
    void buildLiveLook(const Look &, int32_t fade) override { note("buildLiveLook", fade); }
    // One line for the whole list: ids 3 and 4 with fade 20 and path 1 on live0 give
    // "live0.override[3 4 ] fade 20 path 1", with a space after each id. Of the words just 5 and 6
    // are logged.
    void applyOverrideToList(const std::vector<uint32_t> &ids, const OverrideValues &values) override
    {
        std::string text = m_name + ".override[";
        for (uint32_t id : ids)
            text += std::to_string(id) + " ";
        text += "] fade " + std::to_string(values.words[5]) + " path " + std::to_string(values.words[6]);
        m_log->push_back(text);
    }
    bool isActive() const override { return active; }
    int32_t releaseGroup() const override { return group; }

    bool active = false;
    int32_t group = -1;
    int64_t lastClock = -1;
    int steps = 0;

private:
    void note(const char *what, long long a = 0, long long b = 0) { m_log->push_back(m_name + "." + describe(what, a, b)); }

    std::string m_name;
    Log m_log;
};

class RecordingElement : public PlayFixElementBase
{
public:
    RecordingElement(uint32_t id, Log log, bool dali = false) : PlayFixElementBase(id), m_log(log), m_dali(dali) {}

    void compute() override { ++computes; }
    // Drops the pointers without lowering users, so whoever clears the masters has to see to the
    // counts.
    void clearMasters() override { masters.clear(); }
    void addMaster(GroupFaderState *state) override
    {
        // A second add of the same state must not count twice, since removeMaster takes back just
        // one.
        if (std::find(masters.begin(), masters.end(), state) == masters.end()) {
            masters.push_back(state);
            ++state->users;
        }
    }
    void removeMaster(GroupFaderState *state) override
    {
        const auto it = std::find(masters.begin(), masters.end(), state);
        if (it != masters.end()) {
            masters.erase(it);
            --state->users;
        }
    }
    void removePlayback(PlaybackBase *playback) override
    {
        m_log->push_back(describe("removePlayback", elementId(), playback->objectId()));
    }
    void releasePlayback(PlaybackBase *, int32_t fade) override
    {
        m_log->push_back(describe("releasePlayback", elementId(), fade));
    }
    bool isDali() const override { return m_dali; }

    std::vector<GroupFaderState *> masters;
    int computes = 0;

private:
    Log m_log;
    bool m_dali;
};

class RecordingOutputSet : public OutputSet
{
public:
    RecordingOutputSet(uint32_t controller, Log log) : m_controller(controller), m_log(log) {}
    void frameOutput() override { m_log->push_back(describe("frameOutput", m_controller)); }
    void setupUniverse(const Universe &universe, bool) override
    {
        m_log->push_back(describe("setupUniverse", m_controller, universe.objectId()));
    }
    void connect(const Universe &universe, const Fixture *, const PatchRecord &entry, PlayFixElementBase *) override
    {
        // The universe comes first here, not the controller; the second number is the element the
        // patch record names.
        m_log->push_back(describe("connect", universe.objectId(), entry.first));
    }

private:
    uint32_t m_controller;
    Log m_log;
};

// Factories that make recording pieces; the engine owns them, the test
// reaches them through the engine's slots.
inline PlaybackFactories recordingFactories(Log log)
{
    PlaybackFactories f;
    f.makeElement = [log](const FixtureElement &element, const Fixture &fixture, const FixtureModel *) {
        // Any DALI colour kind other than 0xFF gives an element that answers isDali with true.
        return std::make_unique<RecordingElement>(element.objectId(), log, fixture.daliColourKind() != 0xFF);
    };
    f.makeTimelinePlayback = [log](const Cuelist &cuelist) {
        return std::make_unique<RecordingPlayback>("cuelist" + std::to_string(cuelist.objectId()),
                                                   int32_t(cuelist.objectId()), log);
    };
    f.makeStaticScenePlayback = [log](const StaticScene &scene) {
        return std::make_unique<RecordingPlayback>("scene" + std::to_string(scene.objectId()),
                                                   int32_t(scene.objectId()), log);
    };
    f.makeLivePlayback = [log](int index) {
        // Live playbacks share object id 0, so in the log just the name, such as live0 or live1,
        // tells them apart.
        return std::make_unique<RecordingPlayback>("live" + std::to_string(index), 0, log);
    };
    f.makeOutputSet = [log](const Controller &controller) {
        return std::make_unique<RecordingOutputSet>(controller.objectId(), log);
    };
    return f;
}

// The level a chase element took from its channel as it first played; -1
// for other elements. Frames compared with and without batches must agree
// on it too: the element shows it until its start when its timeline jumps
// back.
inline int64_t chaseStartLevel(const PlayEl &e)
{
    // The static_cast below is not checked at run time, so the kind has to be tested first.
    if (e.kind() != PlayEl::SequenceKind)
        return -1;
    return static_cast<const SequencePlayEl<VideoTimer> &>(e).startLevel();
}

inline RecordingPlayback *recording(PlaybackBase *playback)
{
    // Null comes back for an empty slot as well as for a piece of another type, so tests assert on
    // it before they rely on the pointer.
    return dynamic_cast<RecordingPlayback *>(playback);
}

inline RecordingElement *recording(PlayFixElementBase *element)
{
    return dynamic_cast<RecordingElement *>(element);
}

} // namespace PlaybackTest

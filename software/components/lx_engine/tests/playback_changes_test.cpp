// Project edits while the engine plays: real commits of a real project
// database, delivered through the archive's transponders as the
// application's change handlers deliver them.

#include "lx_engine/playback/output_live.h"
#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/text_slots.h"

#include "lx_objects/layout.h"
#include "lx_objects/programming/programming_state.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/tag.h"

#include "playback_project.h"
#include "playback_test_support.h"

#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace PlaybackTest;

namespace {

// What the engine asks of the space, tag, schedule and integration engines
// in its change pass, in order, and on which thread.
struct ChangesRecord
{
    // Guards the calls list and both properties fields, since the threaded tests write them on the
    // engine's thread and read them on the test's. It is not recursive, so nobody may call note()
    // or take() while holding it.
    std::mutex mutex;
    // One list shared by the four recording engines, the elements, the cue list playbacks and the
    // output sets, so that the order between different receivers can be compared and not merely
    // the order within each.
    std::vector<std::string> calls;
    std::thread::id propertiesThread;
    int propertiesCalls = 0;

    void note(const std::string &call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    }
    // Swaps the list out under the lock, so the record is empty afterwards. Each expectation
    // therefore sees just what was noted since the previous take(), and an empty result means that
    // nothing was called in between.
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
};
using Record = std::shared_ptr<ChangesRecord>;

// Builds the label followed by each changed id, with a minus sign after an id whose new object is
// null, which is a deletion. Changes to timelines 1 and 7 give "space.timelines 1 7", and a
// deleted scene 4 gives "space.staticScenes 4-". An empty change set gives the bare label.
template <class T> std::string changesIds(const char *what, const ArchiveChanges<T> &changes)
{
    std::string text = what;
    for (const auto &change : changes)
        text += " " + std::to_string(change.id) + (change.now ? "" : "-");
    return text;
}

// Notes calls and does nothing else. The fader state and the element callback are dropped unused,
// so a space master set through this engine reaches no element and shows up in the record alone.
class ChangesSpaceEngine : public AbstractSpaceEngine
{
public:
    explicit ChangesSpaceEngine(Record record) : m_record(std::move(record)) {}
    void addSpaceFader(uint32_t space, GroupFaderState *, const ElementCallback &) override
    {
        m_record->note("space.addFader " + std::to_string(space));
    }
    void removeSpaceFader(uint32_t space, GroupFaderState *, const ElementCallback &) override
    {
        m_record->note("space.removeFader " + std::to_string(space));
    }
    void rebuildHierarchy() override { m_record->note("space.hierarchy"); }
    void onScenesChanged(const ArchiveChanges<Scene> &c) override { m_record->note(changesIds("space.scenes", c)); }
    void onSpacesChanged(const ArchiveChanges<Space> &c) override { m_record->note(changesIds("space.spaces", c)); }
    void onStaticScenesChanged(const ArchiveChanges<StaticScene> &c) override
    {
        m_record->note(changesIds("space.staticScenes", c));
    }
    void onCuelistsChanged(const ArchiveChanges<Cuelist> &c) override { m_record->note(changesIds("space.cuelists", c)); }
    void onTimelinesChanged(const ArchiveChanges<Timeline> &c) override
    {
        m_record->note(changesIds("space.timelines", c));
    }
    void onTagsChanged(const ArchiveChanges<Tag> &c) override { m_record->note(changesIds("space.tags", c)); }
    void onTagSetsChanged(const ArchiveChanges<TagSet> &c) override { m_record->note(changesIds("space.tagSets", c)); }
    void dropTimelineElements() override { m_record->note("space.dropTimelineElements"); }

private:
    Record m_record;
};

class ChangesTagEngine : public AbstractTagEngine
{
public:
    explicit ChangesTagEngine(Record record) : m_record(std::move(record)) {}
    void onScenesChanged(const ArchiveChanges<Scene> &c) override { m_record->note(changesIds("tag.scenes", c)); }
    void onSpacesChanged(const ArchiveChanges<Space> &c) override { m_record->note(changesIds("tag.spaces", c)); }
    void onTagsChanged(const ArchiveChanges<Tag> &c) override { m_record->note(changesIds("tag.tags", c)); }
    // Noted without ids because the call carries a time and no changes. The expectations below
    // find it near the end of a change pass even when no tag, scene or space was edited.
    void applyChanges(int64_t) override { m_record->note("tag.apply"); }

private:
    Record m_record;
};

class ChangesScheduleEngine : public AbstractScheduleEngine
{
public:
    explicit ChangesScheduleEngine(Record record) : m_record(std::move(record)) {}
    // Also keeps the calling thread and a count, which the threaded properties test reads. The
    // inner block must end before note() runs, because note() locks the same mutex and a second
    // lock on one thread would hang.
    void onProjectPropertiesChanged(int64_t) override
    {
        {
            std::lock_guard<std::mutex> lock(m_record->mutex);
            m_record->propertiesThread = std::this_thread::get_id();
            ++m_record->propertiesCalls;
        }
        m_record->note("schedule.properties");
    }
    void onScheduleChanged(int64_t) override { m_record->note("schedule.schedules"); }
    void onSpacesChanged(const ArchiveChanges<Space> &c) override { m_record->note(changesIds("schedule.spaces", c)); }

private:
    Record m_record;
};

class ChangesIntegrationRuntime : public AbstractIntegrationRuntime
{
public:
    explicit ChangesIntegrationRuntime(Record record) : m_record(std::move(record)) {}
    // The expected lists below hold a bare "bindings" when no binding was edited: the change pass
    // calls this with an empty change set as well.
    void onBindingsChanged(const ArchiveChanges<IntegrationBinding> &c) override
    {
        m_record->note(changesIds("bindings", c));
    }

private:
    Record m_record;
};

// An element that notes the updates the change pass gives it; each one made
// has a serial of its own.
class ChangesElement : public RecordingElement
{
public:
    // The serial tells two elements with the same object id apart, which a rebuild produces. The
    // counter runs on from test to test within the process, so compare serials with each other and
    // not with fixed numbers.
    ChangesElement(uint32_t id, Log log, Record record)
        : RecordingElement(id, log), serial(++s_made), m_record(std::move(record))
    {}
    // Notes the serial and not the element id: when an element is rebuilt the id stays the same,
    // and the test has to see which of the two instances was given the address.
    void setDaliAddress(uint8_t line, const PatchRecord &) override
    {
        m_record->note("dali set " + std::to_string(serial) + " line " + std::to_string(line));
    }
    void dropDaliAddress(uint8_t line, const PatchRecord &) override
    {
        m_record->note("dali drop " + std::to_string(serial) + " line " + std::to_string(line));
    }
    const int serial;
    // Writes the fixture's word in decimal, so a fixture set to 0x8000 is expected as "level
    // 32768".
    void update(const FixtureElement &, const Fixture &fixture, Archive::ObjectPtr<FixtureModel>) override
    {
        m_record->note("update " + std::to_string(elementId()) + " level " + std::to_string(fixture.fixtureWord()));
    }
    void setDimmerCurve(uint16_t index) override
    {
        m_record->note("curve " + std::to_string(elementId()) + " " + std::to_string(index));
    }

private:
    static int s_made;
    Record m_record;
};
int ChangesElement::s_made = 0;

class ChangesPlayback : public RecordingPlayback
{
public:
    ChangesPlayback(int32_t id, Log log, Record record)
        : RecordingPlayback("cuelist" + std::to_string(id), id, log), m_record(std::move(record))
    {}
    // The three overloads and dropElements() note different words, so the record shows which kind
    // of content the engine delivered. Cue list 1 given its timeline reads "cuelist1.timeline".
    void takeContent(Archive::ObjectPtr<Cuelist>) override { note("content"); }
    void takeContent(Archive::ObjectPtr<StaticScene>) override { note("scene content"); }
    void takeContent(const Timeline &) override { note("timeline"); }
    void dropElements() override { note("drop"); }

private:
    void note(const char *what) { m_record->note("cuelist" + std::to_string(objectId()) + "." + what); }
    Record m_record;
};

class ChangesOutputSet : public RecordingOutputSet
{
public:
    // Keeps its own copy of the controller id for the text of refreshSettings(). The other calls
    // go to the base class and end up in the log, not in the record, so their order against the
    // record's entries is not visible.
    ChangesOutputSet(uint32_t controller, Log log, Record record)
        : RecordingOutputSet(controller, log), m_controller(controller), m_record(std::move(record))
    {}
    void refreshSettings() override { m_record->note("refresh " + std::to_string(m_controller)); }

private:
    uint32_t m_controller;
    Record m_record;
};

// A recording set that tells the engine it has nothing to do off live for
// as long as the test says so.
class QuietOutputSet : public RecordingOutputSet
{
public:
    // Shares the flag with the test and does not copy its value: the engine makes and owns the
    // set, yet the test can still change the answer of quietUnlessLive() afterwards.
    QuietOutputSet(uint32_t controller, Log log, std::shared_ptr<const bool> quiet)
        : RecordingOutputSet(controller, std::move(log)), m_quiet(std::move(quiet))
    {}
    bool quietUnlessLive() const override { return *m_quiet; }

private:
    std::shared_ptr<const bool> m_quiet;
};

using PlaybackTest::ChangesFeed;

class PlaybackChanges : public Project
{
protected:
    void SetUp() override
    {
        Project::SetUp();
        application();
    }
    // The driver and the feed were built on the engine, so they go before it. The base class,
    // which set up the project, is torn down last.
    void TearDown() override
    {
        driver.reset();
        feed.reset();
        // A test either owns its engine, which is simply destroyed, or has used the process-wide
        // instance. The instance outlives the test, so it is stopped, unloaded and given back its
        // standard factories and no helper engines; otherwise the next test would inherit this
        // one's.
        if (ownEngine) {
            ownEngine.reset();
        } else if (engine) {
            if (engine->isRunning())
                engine->stop();
            engine->unload();
            engine->setFactories(PlaybackEngine::standardFactories());
            engine->setSpaceEngine(nullptr);
            engine->setTagEngine(nullptr);
            engine->setScheduleEngine(nullptr);
            engine->setIntegrationRuntime(nullptr);
        }
        // The consumer is set through a static function and would outlast the test. It is cleared
        // here for both kinds of engine, also when a test ended early on a failed assertion.
        OutputLive::setConsumer(nullptr);
        Project::TearDown();
    }

    // An engine of the test's own with recording pieces, loaded.
    void loadRecording()
    {
        ownEngine = std::make_unique<PlaybackEngine>();
        engine = ownEngine.get();
        // Starts from the recording factories and replaces the makers whose products must note
        // into the record. Makers not replaced here keep their recording version, which writes to
        // the log.
        PlaybackFactories factories = recordingFactories(log);
        // Local copies of the shared pointers, so that the factory functions capture the record
        // and the log by value and not the test fixture. The functions are stored in the engine
        // and run long after this method has returned.
        const Record r = record;
        const Log l = log;
        factories.makeElement = [r, l](const FixtureElement &element, const Fixture &, const FixtureModel *) {
            r->note("element " + std::to_string(element.objectId()));
            return std::make_unique<ChangesElement>(element.objectId(), l, r);
        };
        // The maker from recordingFactories() is kept and called from the new one. The creation is
        // noted in the record, while the playback itself still writes lines such as
        // "scene4.stop(0,0)" to the log.
        const auto makeScene = factories.makeStaticScenePlayback;
        factories.makeStaticScenePlayback = [r, makeScene](const StaticScene &scene) {
            r->note("staticScene " + std::to_string(scene.objectId()));
            return makeScene(scene);
        };
        factories.makeOutputSet = [r, l](const Controller &controller) {
            r->note("outputSet " + std::to_string(controller.objectId()));
            return std::make_unique<ChangesOutputSet>(controller.objectId(), l, r);
        };
        factories.makeTimelinePlayback = [r, l](const Cuelist &cuelist) {
            return std::make_unique<ChangesPlayback>(int32_t(cuelist.objectId()), l, r);
        };
        // Factories and helper engines go in before the reload, which builds the project's pieces
        // with them. The feed comes after it, so what a test added to the project beforehand is
        // loaded and not also reported as a change.
        engine->setFactories(factories);
        installEngines();
        engine->reload(QString(), false);
        engine->resume();
        feed = std::make_unique<ChangesFeed>(*engine, db);
    }
    // The engine takes ownership of the four helpers. They share one record, which puts their
    // calls into a single sequence.
    void installEngines()
    {
        engine->setSpaceEngine(std::make_unique<ChangesSpaceEngine>(record));
        engine->setTagEngine(std::make_unique<ChangesTagEngine>(record));
        engine->setScheduleEngine(std::make_unique<ChangesScheduleEngine>(record));
        engine->setIntegrationRuntime(std::make_unique<ChangesIntegrationRuntime>(record));
    }
    // Runs the first frame and then empties both the record and the log, so the notes from loading
    // do not mix with those of the edits a test makes next. The record and log must be read before
    // this if the load matters.
    void drive()
    {
        driver = std::make_unique<EngineFrameDriver>(*engine);
        driver->runFrames(1);
        record->take();
        log->clear();
    }

    // One transaction; the commit has delivered its signals when this
    // returns, and the application then says the commit has finished.
    template <class F> void commit(F &&edits, bool finish = true)
    {
        // The edits run inside the open transaction. With finish set to false the engine has
        // received the changes but not the end of the commit, and stays in its delivering state
        // until someone calls onCommitFinished().
        Archive::EditTransaction edit(db);
        edits();
        edit.commit();
        if (finish)
            engine->onCommitFinished();
    }
    // For use within commit(), where a transaction is already open. Callers that leave out the id,
    // as for the patched universe, pass INVALID_OBJECT and do not rely on a particular id.
    template <class T> void addIn(Archive::ArrayId array, T *object, Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
    }
    // Removing needs an editable handle to the object, so it is fetched for editing first. Like
    // addIn(), this belongs inside commit().
    void removeIn(Archive::ArrayId array, Archive::ObjectId id)
    {
        Archive::removeObject(array, Archive::editObject(array, id, db), db);
    }

    Log log = std::make_shared<std::vector<std::string>>();
    Record record = std::make_shared<ChangesRecord>();
    // Does not own. It points to ownEngine, or to the process-wide instance in the test that uses
    // the standard factories; TearDown() tells the two cases apart by whether ownEngine is set.
    PlaybackEngine *engine = nullptr;
    std::unique_ptr<PlaybackEngine> ownEngine;
    std::unique_ptr<ChangesFeed> feed;
    std::unique_ptr<EngineFrameDriver> driver;
};

// Returns a plain pointer that the caller must hand to add() or addIn(). The patch may be empty,
// which gives a universe that is useful merely as a change.
Universe *changesUniverse(quint32 controller, quint16 kind, quint32 number, std::vector<PatchRecord> patch)
{
    auto *universe = new Universe(controller, UniverseKey{kind, number, 0});
    for (const PatchRecord &record : patch)
        universe->addPatchRecord(record);
    return universe;
}

// Names the record's numbered fields: the element is first, the channel third and the number of
// channels fourth. changesPatch(elementId, 10, 3) covers channels 10, 11 and 12.
PatchRecord changesPatch(quint32 element, quint16 channel, quint16 count = 1)
{
    PatchRecord record;
    record.first = element;
    record.second = 0;
    record.third = channel;
    record.fourth = count;
    return record;
}

} // namespace

TEST_F(PlaybackChanges, NothingAppliesWhileACommitDeliversThenOneFrameAppliesAllInStepOrder)
{
    add(Controller::ARRAY_ID, new Controller, 0);
    loadRecording();
    drive();
    // Puts a half-level master on space 2 before that space exists in the project. The later
    // change pass then has a fader to take off and put back, which is what the two fader entries
    // in the expected list check.
    engine->setGroupFader(GroupFaderKey::spaceKey(2), 0, 0x8000, 0, 0);
    driver->runFrames(1);
    record->take();

    // Four commits; the edits come in the reverse of the steps' order.
    commit([&] { addIn(Space::ARRAY_ID, new Space, 2); });
    commit([&] { addIn(Scene::ARRAY_ID, new Scene, 5); });
    // Filled from inside the commit below and checked after it. The model has two elements, so the
    // fixture is expected to have two ids.
    QVector<quint32> elements;
    const Archive::ObjectId model = addModel(2);
    commit(
        [&] {
            addIn(StaticScene::ARRAY_ID, new StaticScene, 3);
            auto *fixture = new Fixture;
            addIn(Fixture::ARRAY_ID, fixture);
            fixture->setFixtureModel(model, db);
            fixture->setUserObjectId(UserObjectId(12, QString()));
            // Read after the model has been set, because the fixture has its elements from that
            // call. No edit here adds an element directly, yet ElementsChanged is among the
            // pending bits below.
            elements = fixture->elementIds();
        },
        false);
    // A second commit before the first is said to have finished.
    commit([&] { addIn(Universe::ARRAY_ID, changesUniverse(0, UniverseKey::ArtNet, 1, {changesPatch(elements[1], 4)})); },
           false);
    ASSERT_EQ(elements.size(), 2);
    EXPECT_TRUE(engine->changeFlags() & PlaybackEngine::CommitDelivering);

    // Returns the log without the per-frame output lines, which appear whether or not anything was
    // edited, and then empties it. What is left is set-up and connection work.
    auto setUps = [&] {
        std::vector<std::string> kept;
        for (const std::string &line : *log)
            if (line.rfind("frameOutput", 0) != 0)
                kept.push_back(line);
        log->clear();
        return kept;
    };
    // The engine is still in its delivering state, so two whole frames pass with the changes
    // merely noted. Applying them now could act on half of a commit.
    driver->runFrames(2);
    EXPECT_TRUE(record->take().empty()) << "a frame during the commit applies nothing";
    EXPECT_TRUE(setUps().empty());
    EXPECT_EQ(engine->element(elements[0]), nullptr);

    // One call ends the delivering state although two commits were left open: the state is a
    // single bit, not a count.
    engine->onCommitFinished();
    // The bits of all four commits have gathered, including those of the first two, which were
    // finished but had no frame since. The comparison is masked with this set, so a bit outside it
    // would not fail the check.
    const uint32_t pending = PlaybackEngine::SpacesChanged | PlaybackEngine::ScenesChanged |
                             PlaybackEngine::StaticScenesChanged | PlaybackEngine::FixturesChanged |
                             PlaybackEngine::ElementsChanged | PlaybackEngine::UniversesChanged;
    EXPECT_EQ(engine->changeFlags() & (pending | PlaybackEngine::CommitDelivering), pending);
    driver->runFrames(1);
    const std::string e0 = std::to_string(elements[0]);
    const std::string e1 = std::to_string(elements[1]);
    // The order matters for spaces: the master is taken off before the space change is passed on
    // and the hierarchy rebuilt, and is put on again afterwards, so it is spread by the new
    // hierarchy. The fixture's elements come first, before the scenes.
    EXPECT_EQ(record->take(),
              (std::vector<std::string>{"element " + e0, "element " + e1, "staticScene 3", "space.staticScenes 3",
                                        "space.scenes 5", "tag.scenes 5", "space.removeFader 2", "space.spaces 2",
                                        "tag.spaces 2", "schedule.spaces 2", "space.hierarchy", "space.addFader 2",
                                        "tag.apply", "bindings"}));
    // The universe's set-up and connection come between the elements and the
    // static scene, in the output set's own log.
    EXPECT_EQ(setUps(), (std::vector<std::string>{"setupUniverse(0,0)", "connect(0," + e1 + ")"}));
    EXPECT_EQ(engine->changeFlags(), 0u);
    EXPECT_EQ(engine->fixtureByNumber().count(12), 1u);
    EXPECT_NE(engine->element(elements[1]), nullptr);
    EXPECT_NE(engine->staticScenePlayback(3), nullptr);

    driver->runFrames(1);
    EXPECT_TRUE(record->take().empty()) << "applied once";
}

TEST_F(PlaybackChanges, EachArraySetsItsBitAndLayoutsOnlyReachTheTagAndIntegrationPasses)
{
    loadRecording();
    drive();
    struct Case
    {
        Archive::ArrayId array;
        Archive::ObjectId object;
        uint32_t bit;
    };
    // Array number, object id and the expected bit. For arrays 0 and 37 the object id counts too:
    // object 1 of array 37 sets a bit and object 2 does not. Array 60 stands for an array that
    // sets no bit.
    const Case cases[] = {
        {19, 1, PlaybackEngine::ControllersChanged},   {30, 1, PlaybackEngine::UniversesChanged},
        {15, 1, PlaybackEngine::CuelistsChanged},      {3, 1, PlaybackEngine::ElementsChanged},
        {14, 1, PlaybackEngine::TimelinesChanged},     {5, 1, PlaybackEngine::GroupsChanged},
        {6, 1, PlaybackEngine::StaticScenesChanged},   {2, 1, PlaybackEngine::FixturesChanged},
        {32, 1, PlaybackEngine::CrossfadePathsChanged}, {31, 1, PlaybackEngine::DimmerCurvesChanged},
        {33, 1, PlaybackEngine::FxTablesChanged},      {9, 1, PlaybackEngine::FrameArraysChanged},
        {37, 1, PlaybackEngine::UsageTrackerChanged},  {37, 2, 0},
        {38, 1, PlaybackEngine::PixtureContainersChanged}, {36, 1, PlaybackEngine::CompositionsChanged},
        {23, 1, PlaybackEngine::LayoutsChanged},       {8, 1, PlaybackEngine::PixelMatricesChanged},
        {43, 1, PlaybackEngine::AdjustmentsChanged},   {45, 1, PlaybackEngine::SpacesChanged},
        {48, 1, PlaybackEngine::ScenesChanged},        {46, 1, PlaybackEngine::TagSetsChanged},
        {47, 1, PlaybackEngine::TagsChanged},          {52, 1, PlaybackEngine::SchedulesChanged},
        {4, 1, PlaybackEngine::FixtureInstancesChanged}, {0, 0, PlaybackEngine::ProjectPropertiesChanged},
        {0, 5, 0},                                     {53, 1, PlaybackEngine::BindingsChanged},
        {60, 1, 0},
    };
    for (const Case &c : cases) {
        // A hand-made signal with neither an old nor a new object, so no project edit is needed.
        // It also makes the following change pass cope with an id that has nothing behind it.
        Archive::ChangeSet set{Archive::ArrayObjectChange{c.object, {}, {}}};
        engine->onArrayChanged(
            Archive::ArrayChangeSignal(db, c.array, std::make_shared<const Archive::ChangeSet>(std::move(set))));
        // The delivering bit is set even for rows whose own bit is 0; the engine marks the commit
        // whatever the array is. After onCommitFinished() the row's bit must stand alone.
        EXPECT_EQ(engine->changeFlags(), c.bit | PlaybackEngine::CommitDelivering) << c.array << "/" << c.object;
        engine->onCommitFinished();
        EXPECT_EQ(engine->changeFlags(), c.bit) << c.array << "/" << c.object;
        driver->runFrames(1);
        record->take();
        log->clear();
        EXPECT_EQ(engine->changeFlags(), 0u);
    }

    // A real layout commit leaves just the two closing calls of the pass in the record, so no
    // space, scene or schedule call is made for it.
    commit([&] { addIn(23, new Layout, 1); });
    driver->runFrames(1);
    EXPECT_EQ(record->take(), (std::vector<std::string>{"tag.apply", "bindings"}));
}

TEST_F(PlaybackChanges, ScenesTimelinesFixturesAndGroupsKeepTheirNumberMapsInStep)
{
    // Scene object 4 has number 7. Ids and numbers differ throughout this test, so a map that
    // confused the two would be caught.
    addStaticScene(4, 7);
    addCuelist(1);
    addTimeline(1, 3, QStringLiteral("Intro"));
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    const QVector<quint32> elements = addFixture(1, 2, false, &fixtureId);
    // Object id 0 is a valid id, and a check that took 0 for "none" would lose this group.
    addGroup(0, 9, {});
    loadRecording();
    drive();
    ASSERT_EQ(engine->staticSceneIndex().idForNumber(7), 4);

    // Deletion, addition and renumbering in one commit: scene 4 goes and scene 5 comes with number
    // 9, timeline 1 goes, the fixture moves from number 1 to 6 and the group from 9 to 10. Each
    // map must drop the old number as well as take the new one.
    commit([&] {
        removeIn(StaticScene::ARRAY_ID, 4);
        auto *scene = new StaticScene;
        scene->id = UserObjectId(9, QString());
        addIn(StaticScene::ARRAY_ID, scene, 5);
        removeIn(Timeline::ARRAY_ID, 1);
        auto fixture = Archive::editObject<Fixture>(fixtureId, db);
        fixture->setUserObjectId(UserObjectId(6, QString()));
        auto group = Archive::editObject<Group>(0, db);
        group->id = UserObjectId(10, QString());
    });
    driver->runFrames(1);
    EXPECT_EQ(engine->staticScenePlayback(4), nullptr);
    EXPECT_EQ(std::count(log->begin(), log->end(), "scene4.stop(0,0)"), 1);
    EXPECT_EQ(engine->staticSceneIndex().idForNumber(7), -1) << "a deleted scene leaves the index";
    EXPECT_NE(engine->staticScenePlayback(5), nullptr);
    EXPECT_EQ(engine->staticSceneIndex().idForNumber(9), -1) << "an added scene waits for its next change";
    EXPECT_EQ(engine->activeStaticScenes().size(), 1u);
    EXPECT_EQ(engine->timelineIndex().byId(1), nullptr);
    EXPECT_EQ(engine->fixtureByNumber().count(1), 0u);
    EXPECT_EQ(engine->fixtureByNumber().at(6), fixtureId);
    EXPECT_EQ(engine->groupByNumber().at(10), 0u) << "group 0 is followed too";
    EXPECT_EQ(engine->groupByNumber().count(9), 0u);
    record->take();

    commit([&] {
        auto scene = Archive::editObject<StaticScene>(5, db);
        // Any edit of scene 5 would do; it is this second change that brings number 9 into the
        // index. The fixture edits in the same commit must reach both of its elements.
        scene->value16 = 3;
        auto fixture = Archive::editObject<Fixture>(fixtureId, db);
        fixture->setFixtureWord(0x8000);
        fixture->setDimmerCurve(4);
    });
    driver->runFrames(1);
    EXPECT_EQ(engine->staticSceneIndex().idForNumber(9), 5);
    const std::string e0 = std::to_string(elements[0]);
    const std::string e1 = std::to_string(elements[1]);
    EXPECT_EQ(record->take(),
              (std::vector<std::string>{"update " + e0 + " level 32768", "update " + e1 + " level 32768",
                                        "curve " + e0 + " 4", "curve " + e1 + " 4", "space.staticScenes 5",
                                        "tag.apply", "bindings"}));
}

TEST_F(PlaybackChanges, CueListsTimelinesControllersFrameArraysAndTablesTakeTheirNewContent)
{
    auto *controller = new Controller;
    controller->setKind(1);
    controller->setRefreshRate(1);
    add(Controller::ARRAY_ID, controller, 0);
    addCuelist(1);
    addTimeline(1, 3, QStringLiteral("Intro"));
    addCuelist(2);
    add(DimmerCurve::ARRAY_ID, new DimmerCurve, 5);
    loadRecording();
    drive();
    ASSERT_EQ(engine->timelineIndex().byNumber(3)->objectId, 1u);

    commit([&] {
        // The returned handle is not used. Opening the cue list for editing is enough for it to be
        // reported as changed, hence the expected "cuelist1.content".
        Archive::editObject<Cuelist>(1, db);
        auto timeline = Archive::editObject<Timeline>(1, db);
        timeline->setUserId(UserObjectId(4, QStringLiteral("Intro")));
        Archive::editObject<Controller>(0, db)->setRefreshRate(2);
        addIn(Controller::ARRAY_ID, new Controller, 1);
        // Timeline 7 has no cue list 7 and so no playback. The space engine still hears of it, as
        // "space.timelines 1 7", but it does not enter the engine's own index.
        auto *other = new Timeline;
        other->setUserId(UserObjectId(8, QString()));
        addIn(Timeline::ARRAY_ID, other, 7);
    });
    driver->runFrames(1);
    EXPECT_EQ(record->take(),
              (std::vector<std::string>{"refresh 0", "outputSet 1", "cuelist1.content", "space.cuelists 1",
                                        "cuelist1.timeline", "space.timelines 1 7", "tag.apply", "bindings"}));
    EXPECT_NE(engine->outputSet(1), nullptr);
    EXPECT_EQ(engine->activeOutputDrivers().size(), 2u);
    ASSERT_NE(engine->timelineIndex().byNumber(4), nullptr);
    EXPECT_EQ(engine->timelineIndex().byNumber(4)->objectId, 1u);
    EXPECT_EQ(engine->timelineIndex().byNumber(3), nullptr);
    EXPECT_EQ(engine->timelineIndex().byId(7), nullptr) << "a timeline without a playback is skipped";

    // Frame arrays: only cue lists that run rebuild their elements.
    engine->cuelistPlayback(1)->setRunning(true);
    {
        Archive::ChangeSet set{Archive::ArrayObjectChange{0, {}, {}}};
        engine->onArrayChanged(Archive::ArrayChangeSignal(db, 9, std::make_shared<const Archive::ChangeSet>(set)));
        engine->onCommitFinished();
    }
    driver->runFrames(1);
    EXPECT_EQ(record->take(), (std::vector<std::string>{"cuelist1.drop", "space.dropTimelineElements", "tag.apply",
                                                       "bindings"}));

    // A deleted table entry keeps its last reference; a new one is read.
    const DimmerCurve *kept = engine->dimmerCurve(5).get();
    ASSERT_NE(kept, nullptr);
    commit([&] {
        removeIn(DimmerCurve::ARRAY_ID, 5);
        addIn(DimmerCurve::ARRAY_ID, new DimmerCurve, 6);
    });
    driver->runFrames(1);
    EXPECT_EQ(engine->dimmerCurve(5).get(), kept);
    EXPECT_NE(engine->dimmerCurve(6).get(), nullptr);
}

// The reload reads the project as it stands after the commit, scene 3 included. Applying the noted
// change afterwards would bring the scene in a second time, so the noted bits must be cleared.
TEST_F(PlaybackChanges, AReloadDropsTheEditsNotedBeforeIt)
{
    loadRecording();
    commit([&] { addIn(StaticScene::ARRAY_ID, new StaticScene, 3); });
    ASSERT_NE(engine->changeFlags(), 0u);
    engine->reload(QString(), false);
    EXPECT_EQ(engine->changeFlags(), 0u);
    drive();
    // drive() has thrown away the notes of its own frame; this second frame shows that no late
    // change pass follows.
    driver->runFrames(1);
    EXPECT_TRUE(record->take().empty());
    EXPECT_NE(engine->staticScenePlayback(3), nullptr) << "the reload read it";
}

TEST_F(PlaybackChanges, ADaliFixtureGivenAnotherModelGetsANewElementThatKeepsItsAddress)
{
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    const QVector<quint32> elements = addFixture(1, 1, true, &fixtureId);
    add(Universe::ARRAY_ID, changesUniverse(0xFFFFFFFF, UniverseKey::Dali, 2, {changesPatch(elements[0], 5)}));
    const Archive::ObjectId other = addModel(1);
    loadRecording();
    drive();
    // The element must exist and be a ChangesElement; the cast to a reference throws otherwise. It
    // looks the element up anew each time, so it sees the replacement after the rebuild.
    auto serialOf = [&] { return dynamic_cast<ChangesElement &>(*engine->element(elements[0])).serial; };
    const int first = serialOf();

    commit([&] {
        auto fixture = Archive::editObject<Fixture>(fixtureId, db);
        // The new model has one element too, and the element's id stays the same. The change of
        // instance is therefore visible through the serial alone.
        fixture->reassignFixtureModel(other, db);
        fixture->setDaliColourKind(2);
    });
    driver->runFrames(1);
    const std::vector<std::string> calls = record->take();
    const int now = serialOf();
    EXPECT_NE(now, first) << "rebuilt";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "element " + std::to_string(elements[0])), 1);
    std::vector<std::string> dali;
    for (const std::string &call : calls)
        if (call.rfind("dali", 0) == 0)
            dali.push_back(call);
    ASSERT_FALSE(dali.empty());
    // The last address entry belongs to the new element and the old one's drop is somewhere in the
    // list, so the drop must have come earlier. In the reverse order the old element's release
    // would follow the new one's claim.
    EXPECT_EQ(dali.back(), "dali set " + std::to_string(now) + " line 2") << "the new element holds the address";
    EXPECT_NE(std::find(dali.begin(), dali.end(), "dali drop " + std::to_string(first) + " line 2"), dali.end())
        << "the old one let go first";
}

TEST_F(PlaybackChanges, AnObjectOfAnotherClassIsADeletionAndIdsPastTheTablesAreIgnored)
{
    addStaticScene(4, 7);
    loadRecording();
    drive();
    ASSERT_NE(engine->staticScenePlayback(4), nullptr);
    const Archive::ObjectPtr<Archive::ObjectBase> scene = Archive::getObject(StaticScene::ARRAY_ID, 4, db);
    // Three changes: a cue list put where scene 4 was, a scene at the first id past the table, and
    // one with an id close to the largest 32-bit value. The last two must not be used as table
    // positions.
    Archive::ChangeSet set{
        Archive::ArrayObjectChange{4, Archive::ObjectPtr<Archive::ObjectBase>(new Cuelist, 0, 0), scene},
        Archive::ArrayObjectChange{Vastel::MAX_STATICSCENE_OBJECTS,
                                   Archive::ObjectPtr<Archive::ObjectBase>(new StaticScene, 0, 0), {}},
        Archive::ArrayObjectChange{0xFFFFFFF0u, Archive::ObjectPtr<Archive::ObjectBase>(new StaticScene, 0, 0), {}}};
    engine->onArrayChanged(Archive::ArrayChangeSignal(db, StaticScene::ARRAY_ID,
                                                      std::make_shared<const Archive::ChangeSet>(std::move(set))));
    engine->onCommitFinished();
    driver->runFrames(1);
    EXPECT_EQ(engine->staticScenePlayback(4), nullptr);
    EXPECT_EQ(engine->staticSceneIndex().idForNumber(7), -1);
    EXPECT_TRUE(engine->activeStaticScenes().empty());
    // The cue list has become a null new object, hence "4-", and the two ids past the table were
    // not passed on to the space engine.
    EXPECT_EQ(record->take(), (std::vector<std::string>{"space.staticScenes 4-", "tag.apply", "bindings"}));
}

TEST_F(PlaybackChanges, FramesOffLivePassQuietOutputSetsByUntilAChangePass)
{
    add(Controller::ARRAY_ID, new Controller, 2);
    add(Controller::ARRAY_ID, new Controller, 3);
    // Shared with the output sets, so that writing to it here changes their answer while the
    // engine runs.
    auto quiet = std::make_shared<bool>(true);
    // Builds the engine by hand and not through loadRecording(), whose output sets do not report
    // themselves quiet.
    ownEngine = std::make_unique<PlaybackEngine>();
    engine = ownEngine.get();
    PlaybackFactories factories = recordingFactories(log);
    const Log l = log;
    factories.makeOutputSet = [l, quiet](const Controller &controller) {
        return std::make_unique<QuietOutputSet>(controller.objectId(), l, quiet);
    };
    engine->setFactories(factories);
    installEngines();
    engine->reload(QString(), false);
    engine->resume();
    feed = std::make_unique<ChangesFeed>(*engine, db);
    driver = std::make_unique<EngineFrameDriver>(*engine);
    // Counts the output calls over the given frames. There are two controllers, so a frame that
    // serves its sets counts 2 and three such frames count 6.
    auto outputsOver = [&](int frames) {
        log->clear();
        driver->runFrames(frames);
        return std::count_if(log->begin(), log->end(),
                             [](const std::string &line) { return line.rfind("frameOutput(", 0) == 0; });
    };
    // The universe has no patch; its commit is there to cause a change pass. Each call needs
    // another number so that the universes do not share a key.
    auto addUniverse = [&](quint32 number) {
        commit([&] { addIn(Universe::ARRAY_ID, changesUniverse(2, UniverseKey::ArtNet, number, {})); });
    };

    EXPECT_EQ(outputsOver(1), 0) << "the first frame of a load sends nothing";
    EXPECT_EQ(outputsOver(1), 2) << "new sets have their frame";
    EXPECT_EQ(outputsOver(3), 0) << "quiet sets are passed by";

    // Within a frame the outputs come before the change pass. The frame that applies the commit
    // still counts 0, the next one counts 2, and after that the quiet sets are skipped again.
    addUniverse(1);
    EXPECT_EQ(outputsOver(1), 0) << "the change pass follows this frame's outputs";
    EXPECT_EQ(outputsOver(1), 2) << "the frame after a change pass has them again";
    EXPECT_EQ(outputsOver(2), 0);

    QObject consumer;
    OutputLive::setConsumer(&consumer);
    EXPECT_EQ(outputsOver(3), 6) << "every frame while output goes live";
    OutputLive::setConsumer(nullptr);
    EXPECT_EQ(outputsOver(2), 0);

    // One set with work of its own off live: every frame has them all.
    *quiet = false;
    // Each new value of the flag goes together with a commit and one uncounted frame that applies
    // it. The counts that follow thus begin with the frame after a change pass.
    addUniverse(2);
    outputsOver(1);
    EXPECT_EQ(outputsOver(3), 6);
    *quiet = true;
    addUniverse(3);
    outputsOver(1);
    EXPECT_EQ(outputsOver(1), 2);
    EXPECT_EQ(outputsOver(2), 0);
}

TEST_F(PlaybackChanges, ADeletedControllerGoesAtOnceAndAUniverseMovedOffItKeepsItsBindings)
{
    const quint32 elementId = addPatchedFixture();
    add(Controller::ARRAY_ID, new Controller, 2);
    add(Controller::ARRAY_ID, new Controller, 3);
    const Archive::ObjectId universeId =
        add(Universe::ARRAY_ID, changesUniverse(2, UniverseKey::ArtNet, 0x0102, {changesPatch(elementId, 10, 3)}));

    // Uses the process-wide instance with the standard factories, so that real packets are made
    // and can be compared byte by byte. TearDown() puts the instance back afterwards.
    engine = &PlaybackEngine::instance();
    engine->setFactories(standardPlaybackFactories({}));
    engine->reload(QString(), false);
    engine->resume();
    feed = std::make_unique<ChangesFeed>(*engine, db);
    struct Sent
    {
        uint32_t controller;
        std::vector<uint8_t> bytes;
    };
    struct Consumer : QObject
    {
        // Collects the output packets and leaves other events to QObject. The bytes are copied
        // because Qt deletes a posted event once it has been delivered.
        bool event(QEvent *e) override
        {
            if (e->type() != OutputLive::DmxOutputEvent::eventType())
                return QObject::event(e);
            const auto *dmx = static_cast<OutputLive::DmxOutputEvent *>(e);
            sent.push_back({dmx->controllerId(), {dmx->packet(), dmx->packet() + OutputLive::PACKET_SIZE}});
            return true;
        }
        std::vector<Sent> sent;
    } consumer;
    OutputLive::setConsumer(&consumer);
    driver = std::make_unique<EngineFrameDriver>(*engine);
    // Delivers and discards what earlier frames posted, runs one frame and delivers again, so the
    // result holds the packets of that frame alone. Without the first delivery, older packets
    // would be counted with it.
    auto lastFrame = [&] {
        QCoreApplication::sendPostedEvents(&consumer);
        consumer.sent.clear();
        driver->runFrames(1);
        QCoreApplication::sendPostedEvents(&consumer);
        return consumer.sent;
    };
    // The three channels patched from channel 10 are found at bytes 78, 79 and 80 of the packet;
    // the end position 81 is excluded.
    auto boundBytes = [](const Sent &sent) { return std::vector<uint8_t>(sent.bytes.begin() + 78, sent.bytes.begin() + 81); };
    const std::vector<uint8_t> bound{0x12, 0x34, 0x5A};
    driver->runFrames(2);
    std::vector<Sent> sent = lastFrame();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].controller, 2u);
    EXPECT_EQ(boundBytes(sent[0]), bound);

    // The same commit deletes controller 2 and moves its universe to 3.
    commit([&] {
        removeIn(Controller::ARRAY_ID, 2);
        auto universe = Archive::editObject<Universe>(universeId, db);
        // The controller is given in the constructor, so moving the universe means building a new
        // one with the same key and patch. It gets the old object id before it is assigned over
        // the edited object, which would otherwise lose its own.
        Universe moved(3, universe->key());
        moved.addPatchRecord(changesPatch(elementId, 10, 3));
        moved.setObjectId(universeId);
        *universe = moved;
    });
    // This frame applies the commit after its outputs. The next one, run by lastFrame(), is the
    // first to send from controller 3.
    driver->runFrames(1);
    EXPECT_EQ(engine->outputSet(2), nullptr);
    EXPECT_EQ(engine->activeOutputDrivers().size(), 1u);
    sent = lastFrame();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].controller, 3u);
    EXPECT_EQ(boundBytes(sent[0]), bound) << "the bindings came along";

    // A universe renumbered on its controller keeps them too.
    commit([&] {
        auto universe = Archive::editObject<Universe>(universeId, db);
        // Number 0x0203 is expected in the packet as bytes 0x02 and 0x03, at positions 66 and 67.
        // The patch is copied from the old universe, so the channel bytes must stay as they were.
        Universe renumbered(3, UniverseKey{UniverseKey::ArtNet, 0x0203, 0});
        for (const PatchRecord &record : universe->patchRecords())
            renumbered.addPatchRecord(record);
        renumbered.setObjectId(universeId);
        *universe = renumbered;
    });
    driver->runFrames(1);
    sent = lastFrame();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes[66], 0x02);
    EXPECT_EQ(sent[0].bytes[67], 0x03);
    EXPECT_EQ(boundBytes(sent[0]), bound);

    // Unpatching lets the channels go; deleting the universe sends nothing more.
    commit([&] {
        auto universe = Archive::editObject<Universe>(universeId, db);
        // The record is identified by its values, so an equal one is built for the removal. The
        // universe still sends a packet, now with zeros in the three channels, so a receiver does
        // not keep the last levels.
        universe->removePatchRecord(changesPatch(elementId, 10, 3));
    });
    driver->runFrames(1);
    sent = lastFrame();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(boundBytes(sent[0]), (std::vector<uint8_t>{0, 0, 0}));
    commit([&] { removeIn(Universe::ARRAY_ID, universeId); });
    driver->runFrames(1);
    EXPECT_TRUE(lastFrame().empty());
}

TEST_F(PlaybackChanges, TheTextSlotTableTakesEffectOnTheCommittingThread)
{
    // The slots are process-wide, so they are emptied before and after the test. They are then
    // given the same values as the project's table, which makes any later difference the work of
    // the commits.
    TextSlots::instance().clear();
    TextSlots::instance().define(QStringLiteral("title"), QStringLiteral("old"));
    TextSlots::instance().define(QStringLiteral("footer"), QStringLiteral("kept"));
    auto *values = new TextSlotValues;
    values->values = {{QStringLiteral("footer"), QStringLiteral("kept")}, {QStringLiteral("title"), QStringLiteral("old")}};
    add(0, values, TextSlotValues::OBJECT_ID);
    loadRecording();

    QString text;
    // The engine has neither been started nor run a frame here. The new text can only have arrived
    // through the commit itself, on this thread.
    commit([&] {
        Archive::ObjectPtr<TextSlotValues> table = Archive::editObject(0, TextSlotValues::OBJECT_ID, db);
        table->values[QStringLiteral("title")] = QStringLiteral("new");
    });
    ASSERT_TRUE(TextSlots::instance().getText(QStringLiteral("title"), text));
    EXPECT_EQ(text, QStringLiteral("new")) << "no frame needed";
    commit([&] {
        Archive::ObjectPtr<TextSlotValues> table = Archive::editObject(0, TextSlotValues::OBJECT_ID, db);
        table->values.erase(QStringLiteral("footer"));
    });
    ASSERT_TRUE(TextSlots::instance().getText(QStringLiteral("footer"), text));
    EXPECT_EQ(text, QString()) << "a name that left the table empties its slot";
    ASSERT_TRUE(TextSlots::instance().getText(QStringLiteral("title"), text));
    EXPECT_EQ(text, QStringLiteral("new"));
    TextSlots::instance().clear();
}

TEST_F(PlaybackChanges, ThreadProjectPropertiesReachScheduleAndLivePlaybackOnTheEngineThread)
{
    // Adds the properties object if the project does not have one yet, so that the commit below
    // edits an object that exists before the load.
    if (!Archive::ObjectPtr<ProjectProperties>(Archive::getObject(0, ProjectProperties::OBJECT_ID, db)))
        add(0, new ProjectProperties, ProjectProperties::OBJECT_ID);
    loadRecording();
    engine->start();
    ASSERT_TRUE(engine->isRunning());

    commit([&] {
        Archive::ObjectPtr<ProjectProperties> properties = Archive::editObject(0, ProjectProperties::OBJECT_ID, db);
        properties->playbackSetting = 5;
    });
    bool reached = false;
    // Waits at most 2000 times 10 ms, which is 20 seconds. The lock is taken after the sleep and
    // released at the end of each round, so the engine thread is free to note its call in between.
    for (int i = 0; i < 2000 && !reached; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard<std::mutex> lock(record->mutex);
        reached = record->propertiesCalls > 0;
    }
    ASSERT_TRUE(reached);
    {
        // The engine is still running, so its playback state is read under the data mutex.
        std::lock_guard<std::mutex> lock(engine->dataMutex());
        EXPECT_EQ(engine->livePlayback(0)->setting(), 5);
    }
    // Stopped before the final look at the record, so that a second call could not arrive between
    // the two checks.
    engine->stop();
    std::lock_guard<std::mutex> lock(record->mutex);
    EXPECT_NE(record->propertiesThread, std::this_thread::get_id()) << "the committing thread leaves the schedule alone";
    EXPECT_EQ(record->propertiesCalls, 1);
}

TEST_F(PlaybackChanges, ThreadCommitsDuringPlaybackAreAllApplied)
{
    add(Controller::ARRAY_ID, new Controller, 0);
    loadRecording();
    engine->start();
    std::atomic<bool> reading{true};
    // A reader on a third thread, as the entry points read.
    std::thread reader([&] {
        while (reading) {
            std::lock_guard<std::mutex> lock(engine->dataMutex());
            (void)engine->activeStaticScenes().size();
        }
    });
    for (Archive::ObjectId id = 0; id < 20; ++id) {
        commit([&] {
            auto *scene = new StaticScene;
            scene->id = UserObjectId(id + 1, QString());
            addIn(StaticScene::ARRAY_ID, scene, id);
            // Each fourth commit also deletes the scene added just before it: id 3 removes 2, id 7
            // removes 6, and so on up to 19 removing 18. Of 20 scenes 5 go and 15 stay.
            if (id % 4 == 3)
                removeIn(StaticScene::ARRAY_ID, id - 1);
        });
        // Pauses of 0, 20 and 40 ms in turn let commits arrive at different moments of a frame,
        // some of them gathering before the next change pass.
        std::this_thread::sleep_for(std::chrono::milliseconds(id % 3 * 20));
    }
    // Gives the engine up to 3 seconds to work off the noted changes; the flags are checked again
    // at the end, so running out of time shows as a failure.
    for (int i = 0; i < 300 && engine->changeFlags() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    PlaybackCommand sync(PlaybackCommand::Sync);
    engine->postCommand(sync, true);
    reading = false;
    reader.join();
    engine->stop();
    EXPECT_EQ(engine->changeFlags(), 0u);
    EXPECT_EQ(engine->activeStaticScenes().size(), 15u);
    for (Archive::ObjectId id = 0; id < 20; ++id)
        EXPECT_EQ(engine->staticScenePlayback(id) == nullptr, id % 4 == 2) << id;
}

namespace {

// Fixtures a (two elements) and b (one), group 1 of a alone, loaded and
// played with the group's master at 50 %.
class PlaybackGroupMasters : public PlaybackChanges
{
protected:
    // Checks the starting point: the master is on fixture a's first element and not on b's.
    // Without this, a later count of 0 could mean that the master had never arrived.
    void SetUp() override
    {
        PlaybackChanges::SetUp();
        aElements = addFixture(1, 2, false, &a);
        bElements = addFixture(2, 1, false, &b);
        addGroup(1, 1, {fixtureMember(a)});
        loadRecording();
        drive();
        setMaster(0x8000);
        ASSERT_EQ(held(aElements[0]), 1u);
        ASSERT_EQ(held(bElements[0]), 0u);
    }
    // Two frames run, so that the level has taken effect before the caller looks at the elements.
    void setMaster(int32_t level)
    {
        engine->setGroupFader(key, engine->clock(), level, 0, 0);
        driver->runFrames(2);
    }
    // The number of masters the element currently holds. The element must exist, so this is not
    // for one that has been removed.
    size_t held(quint32 element) const { return recording(engine->element(element))->masters.size(); }

    const uint32_t key = GroupFaderKey::groupKey(1);
    Archive::ObjectId a = Archive::INVALID_OBJECT, b = Archive::INVALID_OBJECT;
    QVector<quint32> aElements, bElements;
};

} // namespace

// A group's members changed while its master holds them: the master leaves
// the fixture taken out and reaches the one put in, so that its removal at
// full tells every element that holds it.
TEST_F(PlaybackGroupMasters, AGroupMasterFollowsTheGroupsMembers)
{
    // Replaces the whole member list in one commit, so the same pass must take the master off both
    // elements of a and put it on the one of b.
    commit([&] { Archive::editObject<Group>(1, db)->members = {fixtureMember(b)}; });
    driver->runFrames(1);
    for (quint32 element : aElements)
        EXPECT_EQ(held(element), 0u) << "taken out: element " << element;
    EXPECT_EQ(held(bElements[0]), 1u) << "put in";
    EXPECT_EQ(engine->groupFaderStates().at(key).users, 1);

    // At full level, 0x10000, the master has no effect and its state is removed. Elements that
    // still held it would be left with a state the engine no longer keeps.
    setMaster(0x10000);
    EXPECT_EQ(engine->groupFaderStates().count(key), 0u);
    for (quint32 element : aElements)
        EXPECT_EQ(held(element), 0u);
    EXPECT_EQ(held(bElements[0]), 0u) << "the removed master leaves no element holding it";
}

// A member taken out of a group while nothing tells the engine (the
// desktop routes no group edits to it): the master's removal at full still
// leaves no element holding its state.
TEST_F(PlaybackGroupMasters, AGroupMasterRemovedAtFullLeavesNoElementHoldingIt)
{
    // Without the feed the engine does not learn of the edit, so its elements hold a master whose
    // group no longer lists them. The removal cannot go by the project's present members.
    feed.reset();
    commit([&] { Archive::editObject<Group>(1, db)->members.clear(); });
    setMaster(0x10000);
    EXPECT_EQ(engine->groupFaderStates().count(key), 0u);
    for (quint32 element : aElements)
        EXPECT_EQ(held(element), 0u) << "element " << element;
}

// A fixture's element taken away and put back while its group's master
// holds (a deletion undone, the group's own edit not reaching the engine):
// the play element built again takes the master.
TEST_F(PlaybackChanges, AnElementBuiltAgainTakesTheMasterOfItsGroup)
{
    Archive::ObjectId a = Archive::INVALID_OBJECT;
    const QVector<quint32> aElements = addFixture(1, 1, false, &a);
    addGroup(1, 1, {fixtureMember(a)});
    loadRecording();
    drive();
    const uint32_t key = GroupFaderKey::groupKey(1);
    engine->setGroupFader(key, 0, 0x8000, 0, 0);
    driver->runFrames(1);
    const quint32 element = aElements[0];
    ASSERT_EQ(recording(engine->element(element))->masters.size(), 1u);

    // Holds on to the element's object so that it can be cloned after its removal from the array.
    const auto kept = Archive::getObject<FixtureElement>(element, db);
    ASSERT_TRUE(kept);
    commit([&] { removeIn(FixtureElement::ARRAY_ID, element); });
    driver->runFrames(1);
    ASSERT_EQ(engine->element(element), nullptr);
    // The copy goes back under the same id, the one by which the fixture knows its element. The
    // group is not edited, so the rebuilt element has to be given the master when it is made.
    commit([&] { addIn(FixtureElement::ARRAY_ID, static_cast<FixtureElement *>(kept->clone()), element); });
    driver->runFrames(1);
    ASSERT_NE(engine->element(element), nullptr);
    EXPECT_EQ(recording(engine->element(element))->masters.size(), 1u);
}

/*
 * Drives the timeline build queue against a real project database and checks what it leaves
 * behind: cue lists, rendered frame files and the busy and idle events posted to the application.
 * A test adds fixtures, controllers, patches and timelines, hands the resulting change keys to the
 * queue, then pumps the event loop until the queue reports idle. A replaceable renderer acts as a
 * latch, so that a worker can be held inside a job while the test enqueues more work, suspends or
 * shuts down. The queue, the frame array registry and the patch cache are process-wide, which is
 * why they are reset before and after a test. The key's top hex digit selects the job: 2 carries a
 * cue time, 3 a render, 6 a distribution, and 0 and 1 remove and restore a frame array.
 */
#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/look_builder.h"

#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/patch_record_container.h"
#include "lx_engine/programming/presets/frame_array_registry.h"
#include "lx_engine/programming/presets/mapped_file.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/content_records.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/timeline_fragment.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/util/progress_handler.h"

#include "presets_model_element.h"
#include "presets_test_support.h"
#include "usage_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using Archive::ObjectId;

namespace {

// Records the queue's busy and idle events as they reach the application.
class CuebuildQueueEvents : public QObject
{
public:
    // Installed on the application object, so it sees an event when it is delivered and not when
    // it is posted: nothing is recorded until the test thread processes events.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == TimelineBuilder::QueueEvent::eventType())
            busy.push_back(static_cast<TimelineBuilder::QueueEvent *>(event)->busy);
        // Returning false lets the event travel on to its receiver; the filter observes without
        // swallowing anything.
        return false;
    }
    // One entry per delivered event in order of arrival, true for busy and false for idle, so the
    // last entry is the latest known state.
    std::vector<bool> busy;
};

// A renderer that holds until released and gives up when cancelled.
class CuebuildLatch
{
public:
    // Runs on a queue worker. The start is counted and announced before the wait, so waitStarted
    // returns while the render is still held. The hold ends by open(), by the cancel flag or after
    // 20 seconds, which keeps a failed test from hanging the worker for good.
    int operator()(const std::atomic<bool> *cancel)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_started;
        m_changed.notify_all();
        // The flag behind cancel is set without a notification on m_changed, so the loop wakes
        // every 2 ms to look at it instead of sleeping until notified.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_open && !(cancel && cancel->load()) && std::chrono::steady_clock::now() < deadline)
            m_changed.wait_for(lock, std::chrono::milliseconds(2));
        // Cancellation is looked at first: a render that was both released and cancelled counts as
        // cancelled, and one that ran into the deadline counts as finished.
        if (cancel && cancel->load())
            ++m_cancelled;
        else
            ++m_finished;
        return 0;
    }
    // There is no way back to closed. Renders that start after this call pass straight through, so
    // a test opens the latch when it no longer needs a held worker.
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Counts starts since the latch was made, not renders running now: after a cancelled first
    // run, the second run satisfies a count of 2. The answer is false when 20 seconds pass without
    // enough starts.
    bool waitStarted(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_started >= count; });
    }
    // Starts include the renders that were cancelled later, so started equals cancelled plus
    // finished once no render is running.
    int started() { std::lock_guard<std::mutex> l(m_mutex); return m_started; }
    int cancelled() { std::lock_guard<std::mutex> l(m_mutex); return m_cancelled; }
    int finished() { std::lock_guard<std::mutex> l(m_mutex); return m_finished; }

private:
    // Guards the three counters and m_open, which the workers and the test thread share.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_started = 0, m_cancelled = 0, m_finished = 0;
    bool m_open = false;
};

// The content kind whose renderer is replaced by the latch. A timeline element of this kind that
// names a frame array yields a render job the test can hold.
constexpr qint32 CUEBUILD_LATCH_KIND = 207;

// Puts a started queue, an application object and empty caches around each test, with helpers that
// store the objects a build reads.
class CuebuildQueue : public UsageTestSupport::UsageDatabase
{
protected:
    void SetUp() override
    {
        UsageTestSupport::UsageDatabase::SetUp();
        PresetsTest::ensureGuiApplication();
        // Events of an earlier test's queue are not this test's.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), TimelineBuilder::QueueEvent::eventType());
        // The filter goes in after the leftovers are purged and before the queue starts, so
        // events.busy begins with this test's first event.
        QCoreApplication::instance()->installEventFilter(&events);
        ASSERT_TRUE(project.isValid());
        FrameArrayRegistry::instance().clear();
        PatchCache::instance().clear();
        // The callback captures this fixture, so it has to be taken out again before the fixture
        // is destroyed; TearDown does that once the workers have stopped.
        TimelineBuilder::setRenderer(CUEBUILD_LATCH_KIND,
                                     [this](const TimelineFragment &, const std::atomic<bool> *c) { return latch(c); });
        TimelineBuilder::initialise(project.path());
    }
    void TearDown() override
    {
        // Opened first because shutdown waits for the running job. A test that failed with the
        // latch closed would otherwise stall here until the latch's own 20 second limit.
        latch.open();
        TimelineBuilder::shutdown();
        // Follows the shutdown, when no worker can still be inside the callback that refers to
        // this fixture.
        TimelineBuilder::setRenderer(CUEBUILD_LATCH_KIND, {});
        QCoreApplication::instance()->removeEventFilter(&events);
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), TimelineBuilder::QueueEvent::eventType());
        FrameArrayRegistry::instance().clear();
        PatchCache::instance().clear();
        UsageTestSupport::UsageDatabase::TearDown();
    }

    // Processes events until the condition holds (at most 20 s).
    static bool waitFor(const std::function<bool()> &condition)
    {
        // The condition is tested before the clock, so it is evaluated at least once and a
        // condition that already holds returns without processing events.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // The queue reports by posted events, which arrive only while this thread runs its
            // event loop; a plain sleep would leave events.busy unchanged.
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        return true;
    }
    bool idle()
    {
        // A pending count of 0 is not enough, as the idle event may still be on its way. Once a
        // test has been idle before, the false from that time already satisfies the last two terms
        // and the pending count alone decides.
        return waitFor([&] { return TimelineBuilder::pendingCount() == 0 && !events.busy.empty() && !events.busy.back(); });
    }

    // Stores a model with the given number of colour mixing elements and a fixture that uses it.
    // Returns the fixture's element ids in model order; these are the ids that patch records and
    // looks refer to.
    std::vector<quint32> addFixture(int elements, ObjectId *fixtureId = nullptr)
    {
        auto *model = new FixtureModel;
        model->spec.geometry = {{0, 0}, {65536, 0}};
        for (int i = 0; i < elements; ++i) {
            model->elements.append(presetsModelElement(FixtureModelElement::ColourMixing, {0, 1, 2, 3}));
            // The elements get consecutive indices, 0 and 1 for a count of 2.
            model->elements.back().index = quint16(i);
        }
        const ObjectId modelId = add(34, model);
        // Goes into addObject as invalid and comes back as the id of the stored fixture, in
        // contrast to putAt, which asks for a fixed id.
        ObjectId id = Archive::INVALID_OBJECT;
        std::vector<quint32> ids;
        committed([&] {
            auto *fixture = new Fixture;
            Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
            Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
            // The model is assigned after the fixture is in the database and inside the same
            // transaction. The element ids are read after that, as they depend on the model's
            // elements.
            fixture->setFixtureModel(modelId, db);
            ids.assign(fixture->elementIds().begin(), fixture->elementIds().end());
        });
        if (fixtureId)
            *fixtureId = id;
        return ids;
    }

    // Stores an object under an id chosen by the test. Timelines need this because their cue lists
    // are found under the same id in other arrays.
    void putAt(Archive::ArrayId array, ObjectId id, Archive::ObjectBase *object)
    {
        committed([&] {
            Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
            // addObject takes the id by reference, so it gets a local copy.
            ObjectId at = id;
            Archive::addObject(array, at, handle, db);
        });
    }

    // A universe of the controller with one channel per element; the cache
    // is filled again.
    ObjectId patchController(ObjectId controller, const std::vector<quint32> &elements)
    {
        UniverseKey key;
        key.kind = UniverseKey::Dmx;
        // Gives every controller its own universe number: controller 0 gets number 1, controller 3
        // would get number 4.
        key.number = controller + 1;
        auto *universe = new Universe(controller, key);
        for (size_t i = 0; i < elements.size(); ++i) {
            PatchRecord record;
            record.first = elements[i];
            // The channel is the position in the list, so the first element sits on channel 0 and
            // the second on channel 1.
            record.third = quint16(i);
            universe->addPatchRecord(record);
        }
        const ObjectId id = add(Universe::ARRAY_ID, universe);
        // Nothing in this fixture forwards commits to the cache, so without the rebuild a build
        // would still filter by the old patch. The last test connects a transponder for this
        // instead.
        PatchCache::instance().rebuild();
        return id;
    }

    void addController(ObjectId id, quint8 model)
    {
        auto *controller = new Controller;
        controller->setKind(model);
        putAt(Controller::ARRAY_ID, id, controller);
    }

    // A timeline with its (empty) master cue list; answers the change codes of its elements.
    std::set<quint32> addTimeline(ObjectId id, const std::vector<std::pair<TimelineEl, qint32>> &elements,
                                  qint32 start = 0, qint32 end = 4000)
    {
        auto *timeline = new Timeline;
        // Timeline positions are ten times as fine as cue times: this length of 60000 shows up as
        // a cue at 6000.
        timeline->setLength(60000);
        // createElement collects the keys to enqueue. An element from 0 to 4000 without a frame
        // array gives 0x20000000 and 0x20000000 + 4000; one with frame array 9 also gives
        // 0x30000000 + (9 << 16).
        TimelineChangeSet changes;
        for (auto element : elements)
            timeline->createElement(element.first, start, end, 100, 200, -1, element.second, changes);
        putAt(Timeline::ARRAY_ID, id, timeline);
        // The master list shares the timeline's id and starts without cues, so whatever a test
        // finds in it later came from a build.
        putAt(Cuelist::ARRAY_ID, id, new Cuelist);
        return changes.keys;
    }

    static TimelineEl content(qint32 kind, std::initializer_list<FixOrGroupKey> targets)
    {
        TimelineEl c;
        c.setKind(kind);
        c.targets = targets;
        return c;
    }

    // Fetches the list anew on every call, so a waitFor condition that calls it sees the newest
    // build. Array 100 plus the controller id holds a controller's copy, for example 103 for
    // controller 3.
    Archive::ObjectPtr<Cuelist> cuelist(Archive::ArrayId array, ObjectId id)
    {
        return Archive::ObjectPtr<Cuelist>(Archive::getObject(array, id, db));
    }

    // The queue's output folder lies inside this directory, which is deleted together with the
    // fixture.
    QTemporaryDir project;
    CuebuildQueueEvents events;
    CuebuildLatch latch;
};

// Controller 0 patches one of the two elements and controller 3 patches none, so the master list
// and the two copies must end up with three different looks.
TEST_F(CuebuildQueue, TimelineEditBuildsTheCueAndEveryControllerCopy)
{
    ObjectId fixture = 0;
    const auto ids = addFixture(2, &fixture);
    addController(0, 1);
    addController(3, 4);
    patchController(0, {ids[0]});
    std::set<quint32> changes = addTimeline(5, {{content(11, {FixOrGroupKey(1, quint16(fixture))}), -1}});
    // No frame array is named (-1), so the start and the end of the element are the sole changes.
    ASSERT_EQ(changes, (std::set<quint32>{0x20000000u, 0x20000000u + 4000}));

    // The queue takes the keys over and leaves the caller's set empty.
    TimelineBuilder::enqueue(5, changes);
    EXPECT_TRUE(changes.empty());
    ASSERT_TRUE(idle());
    EXPECT_EQ(events.busy, (std::vector<bool>{true, false}));

    const auto master = cuelist(Cuelist::ARRAY_ID, 5);
    ASSERT_TRUE(master.get());
    ASSERT_EQ(master->cues().size(), 2u);
    EXPECT_EQ(master->cues()[0].time, 0);
    // Timeline position 4000 becomes cue time 400.
    EXPECT_EQ(master->cues()[1].time, 400);
    // The master look is not filtered by a patch, so the unpatched second element is expected here
    // too.
    std::set<quint16> fixels;
    for (const Lkel &e : master->cues()[0].look.elements())
        fixels.insert(e.fixelId());
    EXPECT_EQ(fixels, (std::set<quint16>{quint16(ids[0]), quint16(ids[1])}));

    // Each controller got its copy, filtered by its patch; the one whose
    // patch holds nothing still gets the cue, with an empty look.
    const auto first = cuelist(100, 5), other = cuelist(103, 5);
    ASSERT_TRUE(first.get() && other.get());
    ASSERT_EQ(first->cues().size(), 2u);
    ASSERT_EQ(other->cues().size(), 2u);
    EXPECT_FALSE(first->cues()[0].look.elements().isEmpty());
    // This loop would pass on an empty look, which is why the line before asks for at least one
    // element.
    for (const Lkel &e : first->cues()[0].look.elements())
        EXPECT_EQ(e.fixelId(), ids[0]);
    EXPECT_TRUE(other->cues()[0].look.elements().isEmpty());

    // A time without a time point any more removes the cue everywhere.
    std::set<quint32> stale{0x20000000u + 2000, 0x20000000u + 4000};
    committed([&] {
        auto timeline = Archive::editObject<Timeline>(5, db);
        TimelineChangeSet ignored;
        timeline->deleteElement(0, ignored);
    });
    TimelineBuilder::enqueue(5, stale);
    // The idle event of the first build is still the last one recorded, so the wait looks for the
    // result itself and not just for an idle queue.
    ASSERT_TRUE(waitFor([&] { return TimelineBuilder::pendingCount() == 0 && cuelist(103, 5)->cues().size() == 1; }));
    EXPECT_EQ(cuelist(Cuelist::ARRAY_ID, 5)->cues().size(), 1u);
    EXPECT_EQ(cuelist(100, 5)->cues().size(), 1u);
}

// The cue list ends at the timeline's length whatever ends there: the cue
// at the length outlives the element that ended there, empty, and follows
// the length when it moves.
TEST_F(CuebuildQueue, TheCueListEndsAtTheTimelinesLength)
{
    ObjectId fixture = 0;
    addFixture(1, &fixture);
    addController(0, 1);
    // The element covers the whole timeline, so its end and the timeline's length fall on the same
    // position, 60000.
    std::set<quint32> changes = addTimeline(5, {{content(11, {FixOrGroupKey(1, quint16(fixture))}), -1}}, 0, 60000);
    TimelineBuilder::enqueue(5, changes);
    ASSERT_TRUE(idle());
    const auto times = [&](Archive::ArrayId array) {
        std::vector<qint32> t;
        for (const Cue &cue : cuelist(array, 5)->cues())
            t.push_back(cue.time);
        return t;
    };
    ASSERT_EQ(times(Cuelist::ARRAY_ID), (std::vector<qint32>{0, 6000}));
    // Building without any input gives the empty look that the later cues are compared with.
    Look nothing;
    LookBuilder().build(nothing, 0);
    ASSERT_FALSE(cuelist(Cuelist::ARRAY_ID, 5)->cues()[1].look == nothing) << "the element's release";

    committed([&] {
        auto timeline = Archive::editObject<Timeline>(5, db);
        TimelineChangeSet ignored;
        timeline->deleteElement(0, ignored);
    });
    // Both time points of the deleted element are rebuilt: the cue at 0 goes away, while the one
    // at 60000 stays because the timeline still ends there.
    std::set<quint32> deleted{TimelineChangeSet::timeKey(0), TimelineChangeSet::timeKey(60000)};
    TimelineBuilder::enqueue(5, deleted);
    ASSERT_TRUE(waitFor([&] { return TimelineBuilder::pendingCount() == 0 && times(100).size() == 1; }));
    for (Archive::ArrayId array : {Archive::ArrayId(Cuelist::ARRAY_ID), Archive::ArrayId(100)}) {
        EXPECT_EQ(times(array), (std::vector<qint32>{6000})) << array;
        EXPECT_TRUE(cuelist(array, 5)->cues()[0].look == nothing) << array;
        EXPECT_TRUE(cuelist(array, 5)->cues()[0].macros.empty()) << array;
    }

    committed([&] { Archive::editObject<Timeline>(5, db)->setLength(30000); });
    // A moved length touches two positions and both must be handed in: 60000 loses its cue and
    // 30000 gains one, at cue time 3000.
    std::set<quint32> moved{TimelineChangeSet::timeKey(60000), TimelineChangeSet::timeKey(30000)};
    TimelineBuilder::enqueue(5, moved);
    ASSERT_TRUE(waitFor([&] { return TimelineBuilder::pendingCount() == 0 && times(100) == std::vector<qint32>{3000}; }))
        << times(100).size();
    EXPECT_EQ(times(Cuelist::ARRAY_ID), (std::vector<qint32>{3000}));
}

TEST_F(CuebuildQueue, DroppedChangesQueueNothingAndStageTwoOnlyFlashesBusy)
{
    // Three reasons for dropping: no keys at all, keys whose top digit is 7 or F, and an id of
    // 150. The keys of the last case would be acceptable otherwise, and id 149 below is accepted.
    const std::vector<std::pair<quint32, std::set<quint32>>> dropped = {
        {3, {}},
        {3, {0x70000001u, 0xF0000000u}},
        {150, {0x40000001u, 0x20000000u}},
    };
    // The loop copies the case because enqueue empties the set it is given, also when it drops the
    // keys.
    for (auto d : dropped) {
        TimelineBuilder::enqueue(d.first, d.second);
        EXPECT_TRUE(d.second.empty());
        EXPECT_EQ(TimelineBuilder::pendingCount(), 0);
    }
    // An event posted by mistake would still be waiting, so the loop has to run before the empty
    // list proves anything.
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.busy.empty());

    std::map<quint32, std::set<quint32>> pending{{149, {0x40000001u, 0x40000002u}}};
    // The cast picks the overload for a constant map, which copies the keys. The call further down
    // takes them and leaves the map entry with an empty set.
    TimelineBuilder::enqueuePending(static_cast<const std::map<quint32, std::set<quint32>> &>(pending));
    EXPECT_EQ(pending.at(149).size(), 2u) << "the const form leaves the caller's map";
    ASSERT_TRUE(idle());
    EXPECT_EQ(events.busy, (std::vector<bool>{true, false}));
    TimelineBuilder::enqueuePending(pending);
    EXPECT_TRUE(pending.at(149).empty());
    ASSERT_TRUE(idle());

    // The waits return once the queue is empty.
    std::set<quint32> flash{0x40000003u};
    TimelineBuilder::enqueue(7, flash);
    TimelineBuilder::waitUntilIdle(nullptr);
    EXPECT_EQ(TimelineBuilder::pendingCount(), 0);
    std::vector<quint64> positions;
    // The callback appends the position of each progress report to the vector passed as user
    // pointer, which shows whether a stage was reported at all.
    ProgressHandler handler(
        [](uint64_t done, uint64_t, void *user) { static_cast<std::vector<quint64> *>(user)->push_back(done); },
        nullptr, &positions);
    TimelineBuilder::waitWithProgress(handler);
    EXPECT_TRUE(positions.empty()) << "nothing queued: no stage";
    flash = {0x40000004u};
    TimelineBuilder::enqueue(7, flash);
    TimelineBuilder::waitWithProgress(handler);
    EXPECT_EQ(TimelineBuilder::pendingCount(), 0);

    // One thread is left for the rest of the program, but at least one worker exists: 8 ideal
    // threads give 7 workers, and 1 gives 1.
    EXPECT_EQ(TimelineBuilder::workerCount(), std::max(1, QThread::idealThreadCount() - 1));
    EXPECT_EQ(TimelineBuilder::outputFolder(), project.path() + "/framearrays/");
    EXPECT_TRUE(QDir(project.path() + "/framearrays").exists());
}

TEST_F(CuebuildQueue, ARenderHandedInAgainWhileRunningIsCancelledAndRunsAgain)
{
    std::set<quint32> changes = addTimeline(2, {{content(CUEBUILD_LATCH_KIND, {FixOrGroupKey(4, 1)}), 9}});
    // The render key for frame array 9 is 0x30090000. The check below makes sure that it is one
    // the timeline itself produced.
    std::set<quint32> render{0x30000000u + (9u << 16)};
    ASSERT_TRUE(changes.count(*render.begin()));
    // Copied before the first enqueue, which empties its argument.
    std::set<quint32> again = render;
    TimelineBuilder::enqueue(2, render);
    // The second hand-in must meet a render that is already running; while it was still queued
    // there would be nothing to cancel.
    ASSERT_TRUE(latch.waitStarted(1));
    // A distribution waiting behind the running render is left alone by a
    // distribution, and dropped by the render handed in again.
    std::set<quint32> distribute{0x60000000u + (9u << 16)};
    TimelineBuilder::enqueue(2, distribute);
    TimelineBuilder::enqueue(2, again);
    // The latch is still closed here, so a second start shows that the render was queued again and
    // did not depend on the first run finishing normally.
    ASSERT_TRUE(latch.waitStarted(2));
    EXPECT_EQ(latch.cancelled(), 1);
    latch.open();
    ASSERT_TRUE(idle());
    // Two starts with one finish: the cancelled run is not counted as finished, and the
    // distribution does not call the renderer.
    EXPECT_EQ(latch.started(), 2);
    EXPECT_EQ(latch.finished(), 1);
    // How many busy and idle events lie in between depends on timing, so the first is the one
    // compared.
    EXPECT_EQ(events.busy.front(), true);
}

TEST_F(CuebuildQueue, SuspendFinishesTakenWorkAndHoldsTheRestUntilResume)
{
    std::set<quint32> none;
    TimelineBuilder::suspend(nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.busy.empty()) << "nothing queued: nothing posted";

    // Every worker holds a render; three cue jobs wait behind them.
    const int workers = TimelineBuilder::workerCount();
    addTimeline(1, {{content(CUEBUILD_LATCH_KIND, {FixOrGroupKey(4, 1)}), 9}});
    for (int i = 0; i < workers; ++i) {
        // Keys for different frame arrays, 0x300A0000 for number 10 and so on, are separate
        // renders. Repeating one key would cancel the running render instead of occupying another
        // worker.
        std::set<quint32> render{0x30000000u + (quint32(10 + i) << 16)};
        TimelineBuilder::enqueue(1, render);
    }
    ASSERT_TRUE(latch.waitStarted(workers));
    for (ObjectId t : {20u, 21u, 22u}) {
        std::set<quint32> cue = addTimeline(t, {{content(11, {}), -1}});
        TimelineBuilder::enqueue(t, cue);
    }
    // The pending count covers running jobs as well as waiting ones.
    EXPECT_EQ(TimelineBuilder::pendingCount(), workers + 3);

    // suspend blocks this thread until the taken jobs are done, so the latch has to be opened from
    // another one. The delay lets suspend start waiting first.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        latch.open();
    });
    std::vector<std::pair<quint64, quint64>> progress;
    ProgressHandler handler(
        [](uint64_t done, uint64_t total, void *user) {
            static_cast<std::vector<std::pair<quint64, quint64>> *>(user)->push_back({done, total});
        },
        nullptr, &progress);
    TimelineBuilder::suspend(&handler);
    opener.join();
    EXPECT_EQ(TimelineBuilder::pendingCount(), 3);
    QCoreApplication::processEvents();
    ASSERT_FALSE(events.busy.empty());
    // A suspended queue reports idle although three jobs are still held.
    EXPECT_FALSE(events.busy.back());
    EXPECT_TRUE(cuelist(Cuelist::ARRAY_ID, 20)->cues().empty()) << "held back";

    // Resume removes what no frame array names and releases the held jobs.
    const QString folder = TimelineBuilder::outputFolder();
    auto *matrix = new PixelMatrix;
    const ObjectId frameArray = add(FrameArray::ARRAY_ID, new FrameArray(matrix));
    // The matrix is needed just while the frame array is constructed from it.
    delete matrix;
    // Index -1 is the frame array's own UUID; controllers use their ids as index. The file named
    // after it is the one that has to survive the clean-up.
    const QUuid kept = Archive::getObject<FrameArray>(frameArray, db)->uuidAt(-1);
    // Two foreign names, a frame file with an unknown UUID, and the file of the stored frame
    // array. The first three are expected to go.
    for (const QString &name : {QStringLiteral("notes.txt"), QStringLiteral(".hidden"),
                               QUuid::createUuid().toString(QUuid::WithBraces) + ".dfa",
                               kept.toString(QUuid::WithBraces) + ".fa"}) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(folder).mkdir("sub"));
    TimelineBuilder::resume();
    // Hidden files are listed too, or a surviving .hidden would go unnoticed. Directories are left
    // out here and the subfolder is checked by itself.
    QDir::Filters all = QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot;
    EXPECT_EQ(QDir(folder).entryList(all), QStringList{kept.toString(QUuid::WithBraces) + ".fa"});
    EXPECT_TRUE(QDir(folder + "sub").exists());
    ASSERT_TRUE(idle());
    for (ObjectId t : {20u, 21u, 22u})
        EXPECT_EQ(cuelist(Cuelist::ARRAY_ID, t)->cues().size(), 2u) << t;
    (void)none;
}

TEST_F(CuebuildQueue, SuspendWithoutKeepingDropsTheQueuedJobs)
{
    // Every worker runs a held render; three cue jobs wait behind them.
    const int workers = TimelineBuilder::workerCount();
    addTimeline(1, {{content(CUEBUILD_LATCH_KIND, {FixOrGroupKey(4, 1)}), 9}});
    for (int i = 0; i < workers; ++i) {
        std::set<quint32> render{0x30000000u + (quint32(10 + i) << 16)};
        TimelineBuilder::enqueue(1, render);
    }
    ASSERT_TRUE(latch.waitStarted(workers));
    for (ObjectId t : {20u, 21u, 22u}) {
        std::set<quint32> cue = addTimeline(t, {{content(11, {}), -1}});
        TimelineBuilder::enqueue(t, cue);
    }
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        latch.open();
    });
    // The second argument gives up the waiting jobs. The renders already taken are waited for as
    // usual and not cancelled, so the opener thread is needed here as well.
    TimelineBuilder::suspend(nullptr, false);
    opener.join();
    EXPECT_EQ(TimelineBuilder::pendingCount(), 0);
    EXPECT_EQ(latch.cancelled(), 0) << "the running job finished";
    // Resuming finds nothing to release; a later job runs as usual.
    TimelineBuilder::resume();
    ASSERT_TRUE(idle());
    for (ObjectId t : {20u, 21u, 22u})
        EXPECT_TRUE(cuelist(Cuelist::ARRAY_ID, t)->cues().empty()) << t;
    std::set<quint32> cue = addTimeline(30, {{content(11, {}), -1}});
    TimelineBuilder::enqueue(30, cue);
    // The idle event from the suspension is still the last one recorded, so the wait asks for the
    // two cues of the new timeline.
    ASSERT_TRUE(waitFor([&] { return cuelist(Cuelist::ARRAY_ID, 30)->cues().size() == 2; }));
}

TEST_F(CuebuildQueue, ShutdownWaitsForTheRunningJob)
{
    addTimeline(1, {{content(CUEBUILD_LATCH_KIND, {FixOrGroupKey(4, 1)}), 9}});
    std::set<quint32> render{0x30000000u + (9u << 16)};
    TimelineBuilder::enqueue(1, render);
    ASSERT_TRUE(latch.waitStarted(1));
    // Opened from a second thread because shutdown blocks this one until the held render returns.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        latch.open();
    });
    TimelineBuilder::shutdown();
    opener.join();
    EXPECT_EQ(latch.finished(), 1);
    // Shutting down also forgets the output folder. TearDown calls shutdown a second time, on a
    // queue that is already stopped.
    EXPECT_TRUE(TimelineBuilder::outputFolder().isEmpty());
    EXPECT_EQ(TimelineBuilder::pendingCount(), 0);
}

TEST_F(CuebuildQueue, ArchiveErrorsInsideAJobEndItQuietly)
{
    // Replaces the latch for this test with a renderer that throws on the worker thread.
    TimelineBuilder::setRenderer(CUEBUILD_LATCH_KIND, [](const TimelineFragment &, const std::atomic<bool> *) -> int {
        throw Archive::archive_exception(7, 1, 2, 3);
    });
    std::set<quint32> render = addTimeline(1, {{content(CUEBUILD_LATCH_KIND, {FixOrGroupKey(4, 1)}), 9}});
    TimelineBuilder::enqueue(1, render);
    // Becoming idle shows that the failed job was taken off the pending count and that the idle
    // event still followed.
    ASSERT_TRUE(idle());
    // The queue keeps working afterwards.
    std::set<quint32> cue = addTimeline(2, {{content(11, {}), -1}});
    TimelineBuilder::enqueue(2, cue);
    ASSERT_TRUE(waitFor([&] { return cuelist(Cuelist::ARRAY_ID, 2)->cues().size() == 2; }));
    EXPECT_TRUE(idle());
}

TEST_F(CuebuildQueue, RenderedFrameArraysReachOnlyControllersThatPlayThem)
{
    ObjectId fixture = 0;
    const auto ids = addFixture(4, &fixture);
    addController(0, 1);
    addController(1, 4);
    addController(2, 7);
    // The three controllers get the same patch, so any difference in their frame files comes from
    // the controller's kind and not from its patch.
    for (quint32 c : {0u, 1u, 2u})
        patchController(c, ids);
    auto *matrix = new PixelMatrix;
    matrix->setSize(QSize(4, 1));
    PixmatFixtureInfo placement;
    placement.fixtureId = fixture;
    placement.elementId = 0xFFFFFFFF;
    matrix->addPlacement(placement, db);
    const ObjectId matrixId = add(PixelMatrix::ARRAY_ID, matrix);
    const ObjectId frameArray =
        add(FrameArray::ARRAY_ID, new FrameArray(Archive::getObject<PixelMatrix>(matrixId, db).get()));
    // Holds on to the version from before the render, so that its UUIDs can be compared with those
    // read afterwards.
    const auto before = Archive::getObject<FrameArray>(frameArray, db);
    TimelineEl escape = content(203, {FixOrGroupKey(4, quint16(matrixId))});
    EscapeVelocityParameters block;
    block.count = 5;
    escape.parameters.set(block);
    std::set<quint32> changes = addTimeline(1, {{escape, qint32(frameArray)}});
    TimelineBuilder::enqueue(1, changes);
    ASSERT_TRUE(idle());

    const QString folder = TimelineBuilder::outputFolder();
    const auto after = Archive::getObject<FrameArray>(frameArray, db);
    // Index -1 with false names the master file; a controller's id with true names that
    // controller's copy.
    EXPECT_TRUE(QFile::exists(frameFileName(folder, after->uuidAt(-1), false)));
    // New content renews the UUIDs of the controllers that play frame files.
    EXPECT_NE(after->uuidAt(0), before->uuidAt(0));
    EXPECT_EQ(after->uuidAt(1), before->uuidAt(1));
    EXPECT_TRUE(QFile::exists(frameFileName(folder, after->uuidAt(0), true)));
    EXPECT_FALSE(QFile::exists(frameFileName(folder, after->uuidAt(1), true))) << "model 4 plays no frame files";
    EXPECT_TRUE(QFile::exists(frameFileName(folder, after->uuidAt(2), true)));

    // Removing the frame array parks its files; restoring it brings them back.
    std::set<quint32> removed{quint32(frameArray)};
    TimelineBuilder::enqueue(1, removed);
    ASSERT_TRUE(idle());
    EXPECT_FALSE(QFile::exists(frameFileName(folder, after->uuidAt(-1), false)));
    EXPECT_TRUE(QFile::exists(parkedFrameFileName(folder, after->uuidAt(-1), false)));
    std::set<quint32> restored{0x10000000u + quint32(frameArray)};
    TimelineBuilder::enqueue(1, restored);
    ASSERT_TRUE(idle());
    EXPECT_TRUE(QFile::exists(frameFileName(folder, after->uuidAt(-1), false)));
}

} // namespace

TEST_F(CuebuildQueue, BuildsReadThePatchWhileItsUniversesChange)
{
    ObjectId fixture = 0;
    const auto ids = addFixture(4, &fixture);
    addController(0, 1);
    const ObjectId universe = patchController(0, {ids[0]});
    // The engine's universe handler: every commit reaches the cache.
    Archive::ArrayTransponder commits(Universe::ARRAY_ID, db);
    // A signal may come without a change set, in which case the pending changes are flushed and
    // nothing new is added.
    commits.callback = [](const Archive::ArrayChangeSignal &signal) {
        if (signal.changes)
            PatchCache::instance().onUniversesChanged(*signal.changes);
        PatchCache::instance().flushChanges();
    };
    const std::set<quint32> keys = addTimeline(5, {{content(11, {FixOrGroupKey(1, quint16(fixture))}), -1}});
    // Mirrors what the universe should hold; the loop updates it alongside the commits and the
    // final look is compared with it.
    std::set<quint32> patched{ids[0]};
    // The rounds toggle elements 1 to 3 in turn. Element 1 is hit 14 times and ends unpatched,
    // elements 2 and 3 are hit 13 times and end patched, so the final set differs from the
    // starting one.
    for (int round = 0; round < 40; ++round) {
        std::set<quint32> again = keys;
        TimelineBuilder::enqueue(5, again);
        const quint32 element = ids[1 + round % 3];
        PatchRecord record;
        record.first = element;
        record.third = quint16(10 + round % 3);
        committed([&] {
            const auto edited = Archive::editObject<Universe>(universe, db);
            if (patched.count(element))
                edited->removePatchRecord(record);
            else
                edited->addPatchRecord(record);
        });
        // erase returns 0 when the element was absent, and then it is inserted; this repeats the
        // toggle made in the database.
        if (!patched.erase(element))
            patched.insert(element);
        QCoreApplication::processEvents();
    }
    std::set<quint32> last = keys;
    // Handed in after the last commit, so at least one build runs with the final patch whatever
    // the earlier ones saw.
    TimelineBuilder::enqueue(5, last);
    ASSERT_TRUE(idle());

    // Reads the database from scratch, so the comparison shows that the incremental updates lost
    // and duplicated nothing.
    PatchCache fresh;
    fresh.rebuild();
    EXPECT_TRUE(PatchCache::instance().records() == fresh.records());
    const auto copy = cuelist(100, 5);
    ASSERT_TRUE(copy.get());
    ASSERT_FALSE(copy->cues().empty());
    std::set<quint32> fixels;
    for (const Lkel &e : copy->cues()[0].look.elements())
        fixels.insert(e.fixelId());
    EXPECT_EQ(fixels, patched) << "the last build saw the last patch";
}

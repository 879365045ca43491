/*
 * Checks what a commit delivers to object and array transponders: which changes, in which order,
 * on which thread, and what happens when a receiver throws or is slow. The database tests seed
 * arrays, attach receivers and then edit inside a transaction. Callbacks run on the committing
 * thread before the commit call returns, so most tests read their locals straight afterwards; only
 * the queued and multi-threaded ones need atomics, locks or bounded waits. Two tests work without
 * a database, on the change sets the array signals carry: how they are merged and how they stay
 * ordered.
 */
#include "archive_fixture.h"
#include "qt_test_app.h"

#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/util/thread.h"

#include <QThread>

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

using namespace Archive;
using namespace ArchiveFixture;
using ::testing::ElementsAre;

namespace {

using ChangeSignals = ArchiveFixture::Test;

// The ids keep the set's own order, so comparing the result with ElementsAre checks the delivery
// order as well as the contents.
std::vector<ObjectId> idsOf(const ChangeSet &changes)
{
    std::vector<ObjectId> ids;
    for (const auto &change : changes)
        ids.push_back(change.objectId);
    return ids;
}

// Logs Qt signal and callback of one object transponder.
struct ObjectLog
{
    // Both lambdas hold log by reference, so the vector must outlive this object. The name is
    // copied into them because it ends with the constructor.
    ObjectLog(ArrayId arrayId, ObjectId objectId, uint32_t dbId, std::vector<std::string> &log)
        : transponder(arrayId, objectId, dbId)
    {
        const std::string name = std::to_string(arrayId) + "/" + std::to_string(objectId);
        QObject::connect(&transponder, &ObjectTransponder::objectChanged,
                         [&log, name](const ObjectChangeSignal &) { log.push_back("signal " + name); });
        transponder.callback = [&log, name](const ObjectChangeSignal &) { log.push_back("callback " + name); };
    }
    ObjectTransponder transponder;
};

// Keeps the change signals a receiver in its own thread got.
class QueuedReceiver : public QObject
{
public:
    // Guards the three lists, which the receiver's thread fills and the test's thread reads.
    std::mutex mutex;
    std::vector<ObjectId> arrayIds;
    std::vector<ObjectId> objectIds;
    std::vector<Qt::HANDLE> threads;
    // Raised only after a handler has stored its data, so a count of 2 means that both handlers'
    // entries are in the lists. Being atomic, it can be polled without taking the mutex.
    std::atomic<int> received{0};

    void onArray(const ArrayChangeSignal &signal)
    {
        std::lock_guard<std::mutex> guard(mutex);
        // The signal holds its change set through a shared pointer, so the set is still there when
        // a queued call runs after the commit has returned.
        arrayIds = idsOf(*signal.changes);
        threads.push_back(QThread::currentThreadId());
        ++received;
    }
    void onObject(const ObjectChangeSignal &signal)
    {
        std::lock_guard<std::mutex> guard(mutex);
        objectIds.push_back(signal.objectId);
        threads.push_back(QThread::currentThreadId());
        ++received;
    }
};

} // namespace

TEST_F(ChangeSignals, OrderArraysByCreationObjectsByIdQtSignalBeforeCallback)
{
    // Ids are given from 0 upwards: ArrayA holds 0 to 9 and ArrayB 0 to 8, so the next object
    // added to ArrayB gets id 9. That is why b9 can be attached before its object exists.
    seed(ArrayA, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    seed(ArrayB, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<std::string> log;
    ObjectLog a3(ArrayA, 3, dbId, log), a7(ArrayA, 7, dbId, log), b9(ArrayB, 9, dbId, log);
    ArrayTransponder arrayA(ArrayA, dbId), arrayB(ArrayB, dbId);
    std::vector<ObjectId> setA, setB;
    QObject::connect(&arrayA, &ArrayTransponder::arrayChanged, [&](const ArrayChangeSignal &signal) {
        log.push_back("array " + std::to_string(signal.arrayId));
        setA = idsOf(*signal.changes);
    });
    arrayA.callback = [&](const ArrayChangeSignal &) { log.push_back("array callback"); };
    arrayB.callback = [&](const ArrayChangeSignal &signal) {
        log.push_back("array " + std::to_string(signal.arrayId));
        setB = idsOf(*signal.changes);
        EXPECT_EQ(signal.dbId, dbId);
    };

    runInEditTransaction(
        [&] {
            // Edited in the order 7, 3 so that delivery in id order, 3 before 7, cannot come from
            // the order of the edits.
            edit(ArrayA, 7)->value = 70;
            edit(ArrayA, 3)->value = 30;
            ObjectPtr<ObjectBase> added(new Item(90), 0, 0);
            ObjectId id = INVALID_OBJECT;
            db().addObject(ArrayB, id, added);
            ASSERT_EQ(id, 9u);
        },
        {}, {}, dbId);
    // The log shows ArrayA as 3 and ArrayB as 1, and ArrayA still goes first, so the arrays are
    // not ordered by id. Within an array the object signals come before the array's own, and each
    // Qt signal comes before its callback.
    EXPECT_THAT(log, ElementsAre("signal 3/3", "callback 3/3", "signal 3/7", "callback 3/7", "array 3",
                                 "array callback", "signal 1/9", "callback 1/9", "array 1"));
    EXPECT_THAT(setA, ElementsAre(3u, 7u));
    EXPECT_THAT(setB, ElementsAre(9u));
}

TEST_F(ChangeSignals, ElementsOfEditsAdditionsAndRemovals)
{
    seed(ArrayA, {0, 1, 2, 3, 4, 5});
    // Fetched before the edit so that the signal's old object can be compared by address. An edit
    // puts a new version in place and leaves this one as it was.
    const ObjectPtr<ObjectBase> old5 = getObject(ArrayA, 5, dbId);
    ObjectTransponder five(ArrayA, 5, dbId);
    std::vector<ObjectChangeSignal> got;
    five.callback = [&](const ObjectChangeSignal &signal) { got.push_back(signal); };
    ArrayTransponder whole(ArrayA, dbId);
    int arraySignals = 0;
    whole.callback = [&](const ArrayChangeSignal &) { ++arraySignals; };

    runInEditTransaction([&] { edit(ArrayA, 5)->value = 55; edit(ArrayA, 4)->value = 44; }, {}, {}, dbId);
    ASSERT_EQ(got.size(), 1u) << "only signals for object 5";
    EXPECT_EQ(got[0].oldObject.get(), old5.get());
    EXPECT_EQ(valueOf(got[0].newObject), 55);

    // A removal has no new object; the old one is the last committed version, with the 55 from the
    // edit before.
    runInEditTransaction([&] { db().removeObject(ArrayA, getObject(ArrayA, 5, dbId)); }, {}, {}, dbId);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[1].newObject.isValid());
    EXPECT_EQ(valueOf(got[1].oldObject), 55);

    // A restore is the reverse: the object comes back as the new version, and there is no old one
    // because the id was empty when the transaction began.
    runInEditTransaction([&] { db().restoreObject(ArrayA, got[1].oldObject, NoId); }, {}, {}, dbId);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(valueOf(got[2].newObject), 55);
    EXPECT_FALSE(got[2].oldObject.isValid());

    // Added and removed in one transaction: nothing at all goes out.
    const int before = arraySignals;
    runInEditTransaction(
        [&] {
            ObjectPtr<ObjectBase> added(new Item(1), 0, 0);
            ObjectId id = INVALID_OBJECT;
            db().addObject(ArrayA, id, added);
            db().removeObject(ArrayA, added);
        },
        {}, {}, dbId);
    EXPECT_EQ(arraySignals, before);
}

TEST(MergeChanges, LaterChangesFoldIntoEarlierOnes)
{
    // Three versions to chain together. The expected values below are raw pointers, so a merge has
    // to keep the very same objects, not equal ones.
    const ObjectPtr<ObjectBase> x(new Item(1), 1, 0), y(new Item(2), 2, 0), z(new Item(3), 3, 0);
    const ObjectPtr<ObjectBase> none;
    struct Case
    {
        const char *name;
        ChangeSet earlier, later;
        std::vector<std::tuple<ObjectId, ObjectBase *, ObjectBase *>> expected; // id, new, old
    };
    // A merged element takes its new object from the later change and its old one from the
    // earlier: x to y followed by y to z becomes x to z. If both ends are then empty, the element
    // goes away. Removed and then restored leaves x on both sides, and that element is kept.
    const Case cases[] = {
        {"added then removed", {{3, x, none}}, {{3, none, x}}, {}},
        {"edited twice", {{3, y, x}}, {{3, z, y}}, {{3, z.get(), x.get()}}},
        {"removed then restored", {{3, none, x}}, {{3, x, none}}, {{3, x.get(), x.get()}}},
        {"disjoint", {{1, y, x}}, {{2, z, none}}, {{1, y.get(), x.get()}, {2, z.get(), nullptr}}},
        {"empty later element is dropped", {}, {{4, none, none}}, {}},
    };
    for (const Case &c : cases) {
        ChangeSet merged = c.earlier;
        mergeChanges(merged, c.later);
        std::vector<std::tuple<ObjectId, ObjectBase *, ObjectBase *>> got;
        for (const auto &change : merged)
            got.emplace_back(change.objectId, change.newObject.get(), change.oldObject.get());
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(ChangeSetOrder, ElementsStayInIdOrderWithOneForEachId)
{
    const ObjectPtr<ObjectBase> a(new Item(1), 1, 0), b(new Item(2), 2, 0);
    const ObjectPtr<ObjectBase> none;
    struct Case
    {
        const char *name;
        std::vector<std::pair<ObjectId, ObjectBase *>> inserts; // id, new object
        std::vector<std::pair<ObjectId, ObjectBase *>> expected;
    };
    // In the last case the first insert wins: id 3 keeps a and id 1 keeps b, whatever comes later
    // for the same id.
    const Case cases[] = {
        {"in order", {{1, a.get()}, {4, b.get()}}, {{1, a.get()}, {4, b.get()}}},
        {"out of order",
         {{9, a.get()}, {2, b.get()}, {5, a.get()}},
         {{2, b.get()}, {5, a.get()}, {9, a.get()}}},
        {"a second element for an id is refused",
         {{3, a.get()}, {3, b.get()}, {1, b.get()}, {1, a.get()}},
         {{1, b.get()}, {3, a.get()}}},
    };
    for (const Case &c : cases) {
        ChangeSet set;
        // The end position is only a hint. It fits ids that arrive in order; for 9, 2, 5 it is
        // wrong, and the set must still place them as 2, 5, 9.
        for (const auto &insert : c.inserts)
            set.insert(set.end(), ArrayObjectChange{insert.first, insert.second == a.get() ? a : b, none});
        std::vector<std::pair<ObjectId, ObjectBase *>> got;
        for (const ArrayObjectChange &change : set)
            got.emplace_back(change.objectId, change.newObject.get());
        EXPECT_EQ(got, c.expected) << c.name;
        for (const auto &element : c.expected)
            EXPECT_EQ(set.find(element.first)->newObject.get(), element.second) << c.name;
        EXPECT_EQ(set.find(1000), set.end()) << c.name;
    }

    // Past one block of storage, with an erase in the middle.
    ChangeSet many;
    // Fills the even ids 0 to 198. Erasing 50 leaves 99 elements, and the odd id 51 is free, so it
    // goes in between 48 and 52 and brings the count back to 100.
    for (ObjectId id = 0; id < 100; ++id)
        many.insert(ArrayObjectChange{id * 2, a, none});
    many.erase(many.find(50));
    EXPECT_EQ(many.size(), 99u);
    EXPECT_EQ(many.find(50), many.end());
    EXPECT_TRUE(many.insert(ArrayObjectChange{51, b, none}).second);
    std::vector<ObjectId> ids;
    for (const ArrayObjectChange &change : many)
        ids.push_back(change.objectId);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(ids.size(), 100u);
}

TEST_F(ChangeSignals, DeliveredVersionCarriesTheStoredSequenceAndCommitTime)
{
    // The values 1, 2, 3 belong to ids 0, 1, 2, so the watched object 1 starts with the value 2.
    seed(ArrayA, {1, 2, 3});
    ObjectTransponder two(ArrayA, 1, dbId);
    std::vector<ObjectChangeSignal> got;
    two.callback = [&](const ObjectChangeSignal &signal) { got.push_back(signal); };
    ArrayTransponder whole(ArrayA, dbId);
    std::shared_ptr<const ChangeSet> changes;
    whole.callback = [&](const ArrayChangeSignal &signal) { changes = signal.changes; };
    // The second round commits while edits are being recorded, and delivery must be the same with
    // and without that.
    for (const bool recording : {false, true}) {
        got.clear();
        if (recording)
            db().startRecordingEdits();
        runInEditTransaction(
            [&] {
                edit(ArrayA, 0)->value += 10;
                edit(ArrayA, 1)->value += 10;
            },
            {}, {}, dbId);
        if (recording) {
            const EditUndoData undo = db().stopRecordingEdits();
            ASSERT_NE(undo.arrays(), nullptr);
            EXPECT_EQ(undo.arrays()->at(ArrayA).size(), 2u);
            // The first round took object 1 from 2 to 12 and the second from 12 to 22, so the undo
            // data of the second round holds 12.
            EXPECT_EQ(valueOf(undo.arrays()->at(ArrayA).at(1)), 12) << "the version before the edit";
        }
        // Read back after the commit. The delivered pointer must match it in sequence and commit
        // time too, so a signal that carried the values from before the commit would fail here.
        const ObjectPtr<ObjectBase> stored = getObject(ArrayA, 1, dbId);
        ASSERT_EQ(got.size(), 1u) << recording;
        EXPECT_EQ(got[0].newObject.get(), stored.get()) << recording;
        EXPECT_EQ(got[0].newObject.sequence(), stored.sequence()) << recording;
        EXPECT_EQ(got[0].newObject.commitTime(), stored.commitTime()) << recording;
        ASSERT_TRUE(changes) << recording;
        ASSERT_EQ(changes->size(), 2u) << recording;
        // The kept pointer lets the set be read after the callback has ended. Every element, not
        // just the watched object, must match what is stored.
        for (const ArrayObjectChange &change : *changes) {
            const ObjectPtr<ObjectBase> now = getObject(ArrayA, change.objectId, dbId);
            EXPECT_EQ(change.newObject.get(), now.get());
            EXPECT_EQ(change.newObject.sequence(), now.sequence());
            EXPECT_EQ(valueOf(change.newObject), valueOf(change.oldObject) + 10);
        }
    }
}

TEST_F(ChangeSignals, TransponderKeepsItsDatabaseAndUnknownTargetsFail)
{
    seed(ArrayA, {1});
    // Without a database id the transponder takes the current database when it is constructed.
    // Switching to another one afterwards must not move it.
    ArrayTransponder bound(ArrayA);
    EXPECT_EQ(bound.dbId(), dbId);
    const uint32_t other = createDatabase(projectDatabaseSettings(), Table, NoId);
    setCurrentDatabase(other);
    int got = 0;
    // Adds 1 only for a signal from the original database, so a delivery with another id would
    // leave the count at 0.
    bound.callback = [&](const ArrayChangeSignal &signal) { got += signal.dbId == dbId; };
    runInEditTransaction([&] { edit(ArrayA, 0)->value = 2; }, {}, {}, dbId);
    EXPECT_EQ(got, 1);
    deleteDatabase(other);
    // The deleted database was the current one, so the fixture's is made current again.
    setCurrentDatabase(dbId);

    // The constructors themselves fail, with different codes: 3 for an unknown database, 8 for an
    // unknown array.
    EXPECT_EQ(codeOf([&] { ArrayTransponder nowhere(ArrayA, 4242); }), 3);
    EXPECT_EQ(codeOf([&] { ObjectTransponder nowhere(42, 0, dbId); }), 8);
}

TEST_F(ChangeSignals, ReceiversMayReadButNotEdit)
{
    seed(ArrayA, {1, 2});
    ArrayTransponder transponder(ArrayA, dbId);
    std::vector<int32_t> codes;
    int seenValue = 0;
    // Starts as true so that the check below also fails if the callback never runs.
    bool inTransaction = true;
    transponder.callback = [&](const ArrayChangeSignal &) {
        // Starting a transaction, both ways of editing, adding and removing are each tried during
        // delivery, and each must be refused with code 15.
        codes.push_back(codeOf([&] { db().startEditTransaction(); }));
        codes.push_back(codeOf([&] { db().editObject(ArrayA, 0); }));
        codes.push_back(codeOf([&] { db().editObjects(ArrayA); }));
        codes.push_back(codeOf([&] {
            ObjectPtr<ObjectBase> item(new Item(3), 0, 0);
            ObjectId id = INVALID_OBJECT;
            db().addObject(ArrayA, id, item);
        }));
        codes.push_back(codeOf([&] { db().removeObject(ArrayA, getObject(ArrayA, 1, dbId)); }));
        inTransaction = inEditTransaction(dbId);
        // Reading is allowed, and it already sees the committed 10, because delivery starts after
        // the new data is in place.
        seenValue = valueOf(db().array(ArrayA).getLatestObject(0));
    };
    runInEditTransaction([&] { edit(ArrayA, 0)->value = 10; }, {}, {}, dbId);
    EXPECT_THAT(codes, ElementsAre(15, 15, 15, 15, 15));
    EXPECT_FALSE(inTransaction);
    EXPECT_EQ(seenValue, 10);
    EXPECT_FALSE(db().isDelivering());
}

TEST_F(ChangeSignals, AThrowingReceiverDoesNotStopTheOthers)
{
    seed(ArrayA, {1});
    seed(ArrayB, {1});
    int reached = 0;
    auto failing = std::make_unique<ArrayTransponder>(ArrayA, dbId);
    failing->callback = [](const ArrayChangeSignal &) { throw std::runtime_error("receiver failed"); };
    ArrayTransponder peerA(ArrayA, dbId), peerB(ArrayB, dbId);
    ObjectTransponder failingObject(ArrayA, 0, dbId), objectPeer(ArrayA, 0, dbId);
    // Throws another type than the array receiver, so the test can tell which of the two failures
    // comes out of the commit.
    failingObject.callback = [](const ObjectChangeSignal &) { throw std::logic_error("object receiver failed"); };
    peerA.callback = [&](const ArrayChangeSignal &) { ++reached; };
    peerB.callback = [&](const ArrayChangeSignal &) { ++reached; };
    objectPeer.callback = [&](const ObjectChangeSignal &) { ++reached; };

    // The transaction is opened and committed by hand so that the exception is caught right at
    // commitContext().
    db().startEditTransaction();
    edit(ArrayA, 0)->value = 5;
    edit(ArrayB, 0)->value = 6;
    try {
        db().commitContext();
        ADD_FAILURE() << "the receiver's failure was swallowed";
    } catch (const std::logic_error &error) {
        // Object signals precede the array's, so the logic_error comes first and is the one thrown
        // on; the later runtime_error does not replace it.
        EXPECT_STREQ(error.what(), "object receiver failed") << "the first failure in delivery order";
    }
    // The three are objectPeer, peerA and peerB: another receiver of the same object, one of the
    // same array, and one of a different array.
    EXPECT_EQ(reached, 3);
    EXPECT_EQ(valueOf(getObject(ArrayA, 0, dbId)), 5) << "the data stays committed";
    EXPECT_EQ(valueOf(getObject(ArrayB, 0, dbId)), 6);
    EXPECT_FALSE(db().isDelivering());
    // An empty transaction shows that the database accepts new work after the failed delivery.
    EXPECT_TRUE(runInEditTransaction([] {}, {}, {}, dbId));
}

TEST_F(ChangeSignals, SlowDeliveryIsReported)
{
    seed(ArrayA, {1});
    ArrayTransponder slow(ArrayA, dbId);
    // The sleep lasts at least 8 ms, so the reported time must be above the 5000 microseconds
    // checked below.
    slow.callback = [](const ArrayChangeSignal &) { std::this_thread::sleep_for(std::chrono::milliseconds(8)); };
    ::testing::internal::CaptureStderr();
    runInEditTransaction([&] { edit(ArrayA, 0)->value = 2; }, {}, {}, dbId);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // MatchesRegex has to match the whole text, so this also demands that the warning appears once
    // and nothing else is written to stderr.
    EXPECT_THAT(log, ::testing::MatchesRegex("WARNING - Database::commitContext\\(\\) transponders took [0-9]+us\n"));
    // The 5 skips the characters of "took "; stoll then reads the digits and stops at "us".
    const long long micros = std::stoll(log.substr(log.find("took ") + 5));
    EXPECT_GT(micros, 5000);
}

TEST_F(ChangeSignals, QueuedDeliveryToAReceiverInAnotherThread)
{
    TestSupport::application();
    seed(ArrayA, {1, 2, 3});
    QThread thread;
    QueuedReceiver receiver;
    // From here the receiver belongs to the other thread. The default connection type compares
    // threads when a signal is emitted, so both signals below are queued and the slots run in that
    // thread's event loop.
    receiver.moveToThread(&thread);
    thread.start();
    ArrayTransponder arrays(ArrayA, dbId);
    ObjectTransponder object(ArrayA, 2, dbId);
    QObject::connect(&arrays, &ArrayTransponder::arrayChanged, &receiver, &QueuedReceiver::onArray);
    QObject::connect(&object, &ObjectTransponder::objectChanged, &receiver, &QueuedReceiver::onObject);

    runInEditTransaction([&] { edit(ArrayA, 2)->value = 20; edit(ArrayA, 0)->value = 10; }, {}, {}, dbId);
    // The queued slots may run after the commit has returned, so the test polls for them, with a
    // limit so that a lost signal fails the test and does not hang it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (receiver.received < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Once the thread has ended no slot can still be running, so the receiver can be read and
    // later destroyed.
    thread.quit();
    ASSERT_TRUE(thread.wait(10000));
    std::lock_guard<std::mutex> guard(receiver.mutex);
    EXPECT_EQ(receiver.received, 2);
    // Object 2 was edited first, yet the ids arrive in order. The object transponder passes on
    // only its own id.
    EXPECT_THAT(receiver.arrayIds, ElementsAre(0u, 2u));
    EXPECT_THAT(receiver.objectIds, ElementsAre(2u));
    for (Qt::HANDLE handle : receiver.threads)
        EXPECT_NE(handle, QThread::currentThreadId());
    // Queued arguments are looked up by these names; without the registration Qt would not queue
    // the calls.
    EXPECT_NE(QMetaType::type("Archive::ArrayChangeSignal"), QMetaType::UnknownType);
    EXPECT_NE(QMetaType::type("Archive::ObjectChangeSignal"), QMetaType::UnknownType);
}

// The GUI thread delivers; a build worker commits meanwhile; the GUI
// thread's receiver reads the latest view. None of them may wait for another.
TEST_F(ChangeSignals, WorkerCommitsWhileTheGuiThreadDelivers)
{
    seed(ArrayA, {1, 2});
    seed(ArrayB, {100});
    // Holds the worker back until delivery on this thread has begun, so that the two really
    // overlap.
    std::promise<void> go;
    std::atomic<bool> workerDone{false};
    // Zero stands for no delivery yet.
    std::atomic<uint32_t> workerDeliveredOn{0};
    bool sawWorkerCommit = false;
    int readsWhileDelivering = 0;

    ArrayTransponder workerArray(ArrayB, dbId);
    workerArray.callback = [&](const ArrayChangeSignal &) { workerDeliveredOn = Tarnix::currentThreadId(); };
    std::thread worker([&] {
        // The bounded wait lets the worker go on and be joined even if the callback never runs.
        go.get_future().wait_for(std::chrono::seconds(10));
        EXPECT_TRUE(runInEditTransaction([&] { edit(ArrayB, 0)->value = 101; }, {}, {}, dbId));
        workerDone = true;
    });

    ArrayTransponder gui(ArrayA, dbId);
    gui.callback = [&](const ArrayChangeSignal &) {
        // A promise can be set only once. That holds because ArrayA is committed a single time in
        // this test.
        go.set_value();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Reads at least once, even if the worker is done straight away, and then goes on until
        // the worker has committed or the time is up.
        do {
            ArchiveArray &a = db().array(ArrayA);
            EXPECT_EQ(valueOf(a.getLatestObject(0)), 10);
            EXPECT_TRUE(a.nextLatestObject(INVALID_OBJECT).isValid());
            ++readsWhileDelivering;
            std::this_thread::yield();
        } while (!workerDone && std::chrono::steady_clock::now() < deadline);
        // Taken while this delivery is still running. If the worker's commit had to wait for it,
        // the loop would run to its deadline and this would stay false.
        sawWorkerCommit = workerDone;
    };
    runInEditTransaction([&] { edit(ArrayA, 0)->value = 10; }, {}, {}, dbId);
    worker.join();
    EXPECT_TRUE(sawWorkerCommit) << "the worker's commit waited for the GUI thread's delivery";
    EXPECT_GT(readsWhileDelivering, 0);
    EXPECT_NE(workerDeliveredOn.load(), 0u);
    EXPECT_NE(workerDeliveredOn.load(), Tarnix::currentThreadId()) << "each committer delivers its own changes";
    EXPECT_EQ(valueOf(getObject(ArrayB, 0, dbId)), 101);
}

TEST_F(ChangeSignals, ManyThreadsCommitAndEveryChangeIsDeliveredOnce)
{
    constexpr int Threads = 4;
    constexpr int Rounds = 50;
    // Objects 0 to 3 belong to one thread each; object 4 is shared by them all.
    seed(ArrayA, {0, 0, 0, 0, 0});
    std::atomic<int> objectSignals{0}, arraySignals{0};
    ObjectTransponder shared(ArrayA, 4, dbId);
    shared.callback = [&](const ObjectChangeSignal &signal) {
        // Each signal must span exactly one step, old value n and new value n + 1. A lost or
        // merged commit would show here as a larger gap.
        EXPECT_EQ(valueOf(signal.newObject), valueOf(signal.oldObject) + 1);
        ++objectSignals;
    };
    ArrayTransponder arrays(ArrayA, dbId);
    arrays.callback = [&](const ArrayChangeSignal &) { ++arraySignals; };
    std::atomic<int> conflicts{0};
    std::vector<std::thread> threads;
    // t is captured by value because the loop changes it while the threads already run.
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < Rounds; ++round) {
                // No other thread edits this object, so one attempt is enough.
                runInEditTransaction([&] { edit(ArrayA, static_cast<ObjectId>(t))->value++; }, {}, {}, dbId);
                // The shared object: retry on a conflict, within bounds.
                bool done = false;
                for (int attempt = 0; attempt < 1000 && !done; ++attempt) {
                    // A conflict makes the call return false, and the next attempt edits the
                    // version that is the latest by then, so no increment is lost.
                    done = runInEditTransaction([&] { edit(ArrayA, 4)->value++; }, [&] { ++conflicts; }, {}, dbId);
                }
                EXPECT_TRUE(done);
            }
        });
    for (auto &thread : threads)
        thread.join();
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(valueOf(getObject(ArrayA, static_cast<ObjectId>(t), dbId)), Rounds);
    // 4 threads times 50 rounds gives 200, with one object signal for each of those commits.
    EXPECT_EQ(valueOf(getObject(ArrayA, 4, dbId)), Threads * Rounds);
    EXPECT_EQ(objectSignals, Threads * Rounds);
    // Each round commits twice, once for the thread's own object and once for the shared one, and
    // both are in ArrayA: 2 * 4 * 50 = 400.
    EXPECT_EQ(arraySignals, 2 * Threads * Rounds);
    // Each successful commit raises the sequence by one from the seeded 0x01000001, giving
    // 0x010000C9 after 200. Attempts that ended in a conflict must not use up a number.
    EXPECT_EQ(getObject(ArrayA, 4, dbId).sequence(), 0x01000001u + Threads * Rounds);
}

/*
 * Exercises the life of an edit transaction: edits gather as pending entries private to one
 * thread, and a commit checks them against the stored sequence words before it applies them. The
 * fixture's seed() commits starting objects in a transaction of its own, so it must not be called
 * while one is open. Refusals are compared by their exception code through codeOf(). Where two
 * threads have to overlap, promises fix the order, so a conflict arises the same way in each run.
 */
#include "archive_fixture.h"

#include "tarnix_core/archive/scope_lockable.h"
#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/typed_access.h"

#include <QDateTime>

#include <gmock/gmock.h>

#include <algorithm>
#include <future>
#include <thread>

using namespace Archive;
using namespace ArchiveFixture;

// Ties Item to ArrayA, so the typed calls below, such as addNewObject<Item>(dbId), can do without
// an array id. It has to stand before the first use of those templates with Item.
template <> struct Archive::ArrayOf<Item>
{
    static constexpr ArrayId value = ArrayA;
};

namespace {

using EditTransactions = ArchiveFixture::Test;
using Commit = ArchiveFixture::Test;

// Lists the calling thread's pending edits in key order, by array and then by object id, and drops
// the array id from the result. Without a pending set the list is empty.
std::vector<std::pair<ObjectId, EditKind>> kinds(Database &db)
{
    std::vector<std::pair<ObjectId, EditKind>> out;
    if (const PendingEdits *edits = db.pendingEdits())
        for (const auto &entry : *edits)
            out.emplace_back(entry.first.second, entry.second.kind);
    return out;
}

// Waits for the thread before returning, so work may refer to the caller's locals and its effects
// are complete on the next line. It must not throw: an exception that leaves a std::thread ends
// the process.
template <class F> void onOtherThread(F work)
{
    std::thread other(work);
    other.join();
}

} // namespace

TEST_F(EditTransactions, StartAbandonAndScopes)
{
    EXPECT_FALSE(inEditTransaction(dbId));
    // Code 14 means that no transaction is open on this thread, and 13 below that one is open
    // already.
    EXPECT_EQ(codeOf([&] { db().editObject(ArrayA, 0); }), 14);
    EXPECT_EQ(codeOf([&] { db().commitContext(); }), 14);
    {
        EditTransaction scope(dbId);
        EXPECT_TRUE(inEditTransaction(dbId));
        EXPECT_EQ(codeOf([&] { EditTransaction second(dbId); }), 13);
        EXPECT_TRUE(inEditTransaction(dbId)) << "a refused second start leaves the first open";
        // An open transaction belongs to the thread that started it; another thread using the same
        // database does not see it.
        onOtherThread([&] { EXPECT_FALSE(inEditTransaction(dbId)); });
    }
    EXPECT_FALSE(inEditTransaction(dbId)) << "the scope abandons unless committed";

    // runInEditTransaction: success, a failed edit, and a start refused by an open transaction.
    int failures = 0, successes = 0;
    const auto failed = [&] { ++failures; };
    const auto succeeded = [&] { ++successes; };
    EXPECT_TRUE(runInEditTransaction([&] { seed(ArrayB, {}); }, failed, succeeded, dbId) == false);
    EXPECT_EQ(failures, 1) << "seed starts its own transaction inside: code 13";
    EXPECT_TRUE(runInEditTransaction(
        [&] {
            ObjectPtr<ObjectBase> item(new Item(5), 0, 0);
            ObjectId id = INVALID_OBJECT;
            addObject(ArrayB, id, item, dbId);
        },
        failed, succeeded, dbId));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(valueOf(getObject(ArrayB, 0, dbId)), 5);
    // Array 99 does not exist, so the edit throws inside the body. The call turns that into false,
    // closes its transaction and accepts empty callbacks; failures stays at 1.
    EXPECT_FALSE(runInEditTransaction([&] { db().editObject(99, 0); }, {}, {}, dbId));
    EXPECT_FALSE(inEditTransaction(dbId));

    db().startEditTransaction();
    // The start is refused before the body runs, and the failure callback is still called, which
    // brings failures to 2.
    EXPECT_FALSE(runInEditTransaction([] {}, failed, {}, dbId));
    EXPECT_EQ(failures, 2);
    EXPECT_TRUE(inEditTransaction(dbId)) << "an outer transaction is left untouched";
}

TEST_F(EditTransactions, WritableCopiesStayPrivateUntilCommit)
{
    const auto ids = seed(ArrayA, {10, 20});
    db().startEditTransaction();
    ObjectPtr<ObjectBase> copy = db().editObject(ArrayA, ids[0]);
    ASSERT_TRUE(copy.isValid());
    EXPECT_EQ(copy.get(), db().editObject(ArrayA, ids[0]).get()) << "the same copy again";
    EXPECT_NE(copy.get(), getObject(ArrayA, ids[0], dbId).get()) << "never the committed object";
    static_cast<Item *>(copy.get())->value = 11;
    EXPECT_EQ(valueOf(getLatestObject(ArrayA, ids[0], dbId)), 11);
    EXPECT_EQ(valueOf(getObject(ArrayA, ids[0], dbId)), 10);
    // Even the "latest" reading gives another thread the committed 10, because the 11 exists only
    // in this thread's pending copy.
    onOtherThread([&] { EXPECT_EQ(valueOf(getLatestObject(ArrayA, ids[0], dbId)), 10); });

    // Nothing to copy: an empty slot, or an object without clone.
    EXPECT_FALSE(db().editObject(ArrayA, 500).isValid());
    {
        // The object is stored straight into the array, past the transaction, so the test takes
        // the lock itself. This also keeps id 600 out of the pending edits checked below.
        Tarnix::RecursiveLock::Guard guard(db().readLock());
        ObjectId frozenId = 600;
        ASSERT_TRUE(db().array(ArrayA).reserveId(frozenId));
        db().array(ArrayA).storeObject(600, ObjectPtr<ObjectBase>(new Frozen, 1, 1));
    }
    EXPECT_FALSE(db().editObject(ArrayA, 600).isValid());
    // The two refused edits have left no entry, so the pending set holds just the first object.
    EXPECT_THAT(kinds(db()), ::testing::ElementsAre(std::make_pair(ids[0], EditKind::Edit)));

    // The typed and the cursor forms reach the same transaction.
    EXPECT_EQ(editObject<Item>(ids[1], dbId).get(), db().editObject(ArrayA, ids[1]).get());
    EditIterator<Item> cursor = editObjects<Item>(dbId);
    std::vector<int> seen;
    while (cursor.next())
        seen.push_back(cursor->value);
    // The cursor hands out the pending copy where one exists, hence 11 and not 10, and makes a
    // copy of the second object as it passes.
    EXPECT_EQ(seen, (std::vector<int>{11, 20}));
    db().abandonEditTransaction();
    // Making the cursor outside a transaction is allowed; the first step is what needs one and
    // fails with 14.
    EditIterator<ObjectBase> outside = editObjects(ArrayA, dbId);
    EXPECT_EQ(codeOf([&] { outside.next(); }), 14);
}

TEST_F(EditTransactions, AddRemoveRestoreBookkeeping)
{
    const auto ids = seed(ArrayA, {1, 2, 3});
    db().startEditTransaction();
    ObjectPtr<Item> added = addNewObject<Item>(dbId);
    ASSERT_TRUE(added.isValid());
    // The three seeded objects hold ids 0 to 2, so the addition gets 3.
    EXPECT_EQ(added->objectId(), 3u);
    EXPECT_EQ(getLatestObject(ArrayA, 3, dbId).get(), added.get());
    onOtherThread([&] { EXPECT_FALSE(getLatestObject(ArrayA, 3, dbId).isValid()); });

    // Added then removed: one id release.
    db().removeObject(ArrayA, added);
    // Removed twice: harmless; afterwards there is nothing to edit.
    const ObjectPtr<ObjectBase> second = getObject(ArrayA, ids[1], dbId);
    db().removeObject(ArrayA, second);
    db().removeObject(ArrayA, second);
    EXPECT_FALSE(db().editObject(ArrayA, ids[1]).isValid());
    // A stale handle: the thread's copy has moved on from it.
    ObjectPtr<ObjectBase> stale = getObject(ArrayA, ids[2], dbId);
    db().editObject(ArrayA, ids[2]);
    // Moves the handle's sequence word on by 5, so that it no longer matches the thread's copy of
    // the object. The removal is then refused with 20 and the pending edit stays as it was.
    stale.setSequence(stale.sequence() + 5);
    EXPECT_EQ(codeOf([&] { db().removeObject(ArrayA, stale); }), 20);
    EXPECT_THAT(kinds(db()), ::testing::ElementsAre(std::make_pair(ids[1], EditKind::Remove),
                                                    std::make_pair(ids[2], EditKind::Edit),
                                                    std::make_pair(3u, EditKind::ReleaseId)));

    // Refusals, each before anything is recorded.
    const ObjectPtr<ObjectBase> first = getObject(ArrayA, ids[0], dbId);
    struct Case
    {
        const char *name;
        std::function<void()> action;
        int32_t code;
    };
    // The cases depend on the three entries pending at this point: the second object is marked as
    // removed and the third as edited, which is what makes their ids "pending". The first object
    // has no entry, so its cases reach the checks of the stored slot.
    const Case cases[] = {
        {"remove nothing", [&] { db().removeObject(ArrayA, ObjectPtr<ObjectBase>()); }, 19},
        {"restore nothing", [&] { db().restoreObject(ArrayA, ObjectPtr<ObjectBase>(), NoId); }, 23},
        {"restore over an object", [&] { db().restoreObject(ArrayA, first, NoId); }, 22},
        {"restore a pending id", [&] { db().restoreObject(ArrayA, second, NoId); }, 21},
        {"replace a pending id", [&] { db().replaceObject(ArrayA, ids[2], 0, first); }, 25},
        {"replace an empty slot", [&] { db().replaceObject(ArrayA, 700, 0, first); }, 26},
        {"replace with a stale word", [&] { db().replaceObject(ArrayA, ids[0], first.sequence() + 1, first); }, 27},
        {"unknown array", [&] { db().editObject(42, 0); }, 8},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codeOf(c.action), c.code) << c.name;
    EXPECT_EQ(kinds(db()).size(), 3u);
    EXPECT_TRUE(inEditTransaction(dbId)) << "a refused edit never ends the transaction";

    db().commitContext();
    // Three objects were seeded and one was removed; the addition that was taken back never
    // counted. Both unused ids, 3 and that of the removed object, end up in the free list.
    EXPECT_EQ(arrayObjectCount(ArrayA, dbId), 2u);
    EXPECT_THAT(std::vector<ObjectId>(db().array(ArrayA).freeList().begin(), db().array(ArrayA).freeList().end()),
                ::testing::UnorderedElementsAre(3u, ids[1]));
}

TEST_F(EditTransactions, RestoreNeedsItsOwnFreeIdAndAbandonGivesIdsBack)
{
    const auto ids = seed(ArrayA, {1, 2});
    const ObjectPtr<ObjectBase> removed = getObject(ArrayA, ids[1], dbId);
    runInEditTransaction([&] { db().removeObject(ArrayA, removed); }, {}, {}, dbId);

    // Another thread holds the id in its transaction: 24 here.
    std::promise<void> reserved, finish;
    std::thread other([&] {
        db().startEditTransaction();
        ObjectPtr<ObjectBase> object(new Item(9), 0, 0);
        // Asks for this particular id by passing it in, where other additions pass an invalid id
        // and take what they are given.
        ObjectId id = ids[1];
        db().addObject(ArrayA, id, object);
        reserved.set_value();
        // The wait has a limit, so a failure on the other side ends the test instead of hanging
        // it.
        finish.get_future().wait_for(std::chrono::seconds(10));
        db().abandonEditTransaction();
    });
    reserved.get_future().wait_for(std::chrono::seconds(10));
    db().startEditTransaction();
    EXPECT_EQ(codeOf([&] { db().restoreObject(ArrayA, removed, NoId); }), 24);
    finish.set_value();
    // The other thread abandons its transaction before it ends, so after the join the id is free
    // again and the restore below can take it.
    other.join();

    // Restored and then removed again: one id release.
    db().restoreObject(ArrayA, removed, removed.sequence());
    db().removeObject(ArrayA, removed);
    EXPECT_THAT(kinds(db()), ::testing::ElementsAre(std::make_pair(ids[1], EditKind::ReleaseId)));
    db().abandonEditTransaction();

    // Abandoning an addition and a restoration puts both ids back.
    const size_t freeBefore = db().array(ArrayA).freeList().size();
    db().startEditTransaction();
    db().restoreObject(ArrayA, removed, NoId);
    ObjectPtr<ObjectBase> fresh(new Item(3), 0, 0);
    ObjectId freshId = INVALID_OBJECT;
    db().addObject(ArrayA, freshId, fresh);
    db().abandonEditTransaction();
    const auto &freeList = db().array(ArrayA).freeList();
    // The restoration takes the one free id, so the addition has to open a new one. Abandoning
    // returns both, and the list grows from one entry to two.
    EXPECT_EQ(freeList.size(), freeBefore + 1);
    EXPECT_NE(std::find(freeList.begin(), freeList.end(), ids[1]), freeList.end());
    EXPECT_NE(std::find(freeList.begin(), freeList.end(), freshId), freeList.end());
    EXPECT_FALSE(getLatestObject(ArrayA, freshId, dbId).isValid());
}

TEST_F(Commit, SequenceWordsAndCommitTime)
{
    const uint32_t before = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
    const ObjectId id = seed(ArrayA, {1})[0];
    ObjectPtr<ObjectBase> stored = getObject(ArrayA, id, dbId);
    // The word has two parts: the top byte counts how often the slot was filled by an addition,
    // the rest counts changes. Three edits then raise only the lower part, from 1 to 4.
    EXPECT_EQ(stored.sequence(), 0x01000001u);
    EXPECT_GE(stored.commitTime(), before);
    for (int i = 0; i < 3; ++i)
        runInEditTransaction([&] { edit(ArrayA, id)->value++; }, {}, {}, dbId);
    stored = getObject(ArrayA, id, dbId);
    EXPECT_EQ(stored.sequence(), 0x01000004u);
    EXPECT_EQ(valueOf(stored), 4);

    runInEditTransaction([&] { db().removeObject(ArrayA, stored); }, {}, {}, dbId);
    EXPECT_EQ(db().array(ArrayA).slot(id).sequence(), 0x01000005u) << "removal: the whole word + 1";
    ASSERT_TRUE(runInEditTransaction([&] { db().restoreObject(ArrayA, stored, stored.sequence()); }, {}, {}, dbId));
    EXPECT_EQ(getObject(ArrayA, id, dbId).sequence(), 0x01000006u) << "restoration: the object's word + 2";

    runInEditTransaction([&] { db().removeObject(ArrayA, getObject(ArrayA, id, dbId)); }, {}, {}, dbId);
    // A restore that expects the word of a removal nobody made fails at commit.
    db().startEditTransaction();
    // The old handle still carries 0x01000004 and so expects the slot at 0x01000005, the word its
    // own removal left. A restoration and a second removal have since brought it to 0x01000007, so
    // validation refuses the commit with code 1.
    db().restoreObject(ArrayA, stored, stored.sequence());
    EXPECT_EQ(codeOf([&] { db().commitContext(); }), 1);
    EXPECT_FALSE(inEditTransaction(dbId));
    EXPECT_FALSE(getObject(ArrayA, id, dbId).isValid());

    ObjectId again = id;
    ObjectPtr<ObjectBase> fresh(new Item(50), 0, 0);
    runInEditTransaction([&] { db().addObject(ArrayA, again, fresh); }, {}, {}, dbId);
    // The slot stood at 0x01000007 after the second removal. The new top byte keeps handles to the
    // former object from matching the one that now uses its id.
    EXPECT_EQ(getObject(ArrayA, id, dbId).sequence(), 0x02000008u) << "addition: counter and generation + 1";
}

TEST_F(Commit, ConflictsFailWithCode1AndChangeNothing)
{
    const auto ids = seed(ArrayA, {1, 2});
    struct Case
    {
        const char *name;
        std::function<void()> loser;
    };
    const Case cases[] = {
        {"both edit", [&] { edit(ArrayA, ids[0])->value = 100; }},
        {"remove with an old handle", [&] { db().removeObject(ArrayA, getObject(ArrayA, ids[0], dbId)); }},
    };
    // The loser makes its edit first and waits; this thread then edits the same object and
    // commits, which raises the sequence word. The loser's commit finds a word other than the one
    // it started from and must change nothing. The promises work once only, so each case makes its
    // own pair.
    for (const Case &c : cases) {
        std::promise<void> taken, committed;
        int winner = 0;
        std::thread first([&] {
            db().startEditTransaction();
            c.loser();
            taken.set_value();
            committed.get_future().wait_for(std::chrono::seconds(10));
            EXPECT_EQ(codeOf([&] { db().commitContext(); }), 1) << c.name;
            EXPECT_FALSE(inEditTransaction(dbId));
        });
        taken.get_future().wait_for(std::chrono::seconds(10));
        runInEditTransaction([&] { winner = ++edit(ArrayA, ids[0])->value; }, {}, {}, dbId);
        committed.set_value();
        first.join();
        // The winner's value is 2 in the first case and 3 in the second. Neither the loser's 100
        // nor its removal may show.
        EXPECT_EQ(valueOf(getObject(ArrayA, ids[0], dbId)), winner) << c.name;
        EXPECT_EQ(arrayObjectCount(ArrayA, dbId), 2u) << c.name;
    }
    // A failed commit gives back what its additions reserved.
    db().startEditTransaction();
    ObjectPtr<ObjectBase> extra(new Item(7), 0, 0);
    ObjectId extraId = INVALID_OBJECT;
    db().addObject(ArrayA, extraId, extra);
    edit(ArrayA, ids[1]);
    // This edit is committed between the open transaction's own edit of the same object and its
    // commit, which makes the commit fail as a whole, the unrelated addition included.
    onOtherThread([&] { runInEditTransaction([&] { edit(ArrayA, ids[1])->value = 5; }, {}, {}, dbId); });
    EXPECT_EQ(codeOf([&] { db().commitContext(); }), 1);
    const auto &freeList = db().array(ArrayA).freeList();
    EXPECT_NE(std::find(freeList.begin(), freeList.end(), extraId), freeList.end());
}

TEST_F(Commit, ModifiedFlagAutoSaveRequestAndHeldLocks)
{
    int requests = 0;
    QObject::connect(&db(), &Database::requestAutoSaveTimer, [&] { ++requests; });
    const ObjectId id = seed(Scratch, {1})[0];
    EXPECT_FALSE(db().isModified()) << "transient arrays never mark the database";
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(db().array(Scratch).modifiedBits().size(), 0u);

    ArrayTransponder transponder(ArrayA, dbId);
    int delivered = 0;
    transponder.callback = [&](const ArrayChangeSignal &) { ++delivered; };
    // A commit without edits must stay silent: it sets no modified flag and delivers nothing.
    EditTransaction empty(dbId);
    empty.commit();
    EXPECT_FALSE(db().isModified());
    EXPECT_EQ(delivered, 0);

    // Both locks are already held when seed() commits. The commit may release only the levels it
    // took itself, so this thread must still hold both afterwards.
    db().editLock().lock();
    db().commitLock().lock();
    seed(ArrayA, {1, 2});
    EXPECT_TRUE(db().editLock().isHeldByCurrentThread());
    EXPECT_TRUE(db().commitLock().isHeldByCurrentThread());
    db().commitLock().unlock();
    db().editLock().unlock();
    EXPECT_FALSE(db().editLock().isHeldByCurrentThread());
    EXPECT_TRUE(db().isModified());
    // Two objects in one commit lead to one request for a timer and one delivery, not one for each
    // object.
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(delivered, 1);
    EXPECT_TRUE(db().array(ArrayA).modifiedBits().testBit(1));
    (void)id;
}

TEST_F(Commit, AFailedApplyIsReportedAndTheOthersGoOn)
{
    const auto ids = seed(ArrayA, {1, 2});
    runInEditTransaction([&] { db().removeObject(ArrayA, getObject(ArrayA, ids[0], dbId)); }, {}, {}, dbId);
    // Validation passes a restore without an object; only apply can refuse it.
    PendingEdits edits;
    edits[EditKey(ArrayA, ids[0])] = PendingEdit{EditKind::Restore, ObjectPtr<ObjectBase>(), NoId};
    // Carries the current sequence word of the stored object, so this edit passes validation and
    // can show that applying goes on after the refused one.
    ObjectPtr<ObjectBase> copy(new Item(22), getObject(ArrayA, ids[1], dbId).sequence(), 0);
    edits[EditKey(ArrayA, ids[1])] = PendingEdit{EditKind::Edit, copy, 0};
    // The id is taken out of the free list by hand, because this restore entry did not come
    // through restoreObject().
    ObjectId reserved = ids[0];
    db().array(ArrayA).reserveId(reserved);
    ::testing::internal::CaptureStderr();
    {
        Tarnix::RecursiveLock::Guard guard(db().readLock());
        // The commit still counts as successful although one entry was refused; that refusal
        // appears in the log only.
        EXPECT_TRUE(db().commit(edits, 1234));
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    db().array(ArrayA).clearChanges();
    EXPECT_EQ(log, "Archive error 23 (ObjId 0, ArrayId 3, dbId " + std::to_string(dbId) +
                       ") - unable to handle archive exception when applying edits\n");
    EXPECT_EQ(valueOf(getObject(ArrayA, ids[1], dbId)), 22);
    EXPECT_EQ(getObject(ArrayA, ids[1], dbId).commitTime(), 1234u);
}

// Edits out of array and id order, a walk between them, an object edited
// and then removed beside an addition; then the thread's reused storage after
// an abandon and after a failed commit holds nothing of the earlier ones.
TEST_F(Commit, OutOfOrderEditsAndTheNextTransactionsAfterAbandonAndFailure)
{
    const auto a = seed(ArrayA, {1, 2, 3, 4, 5});
    const auto b = seed(ArrayB, {10, 20});
    std::vector<std::pair<ArrayId, std::vector<ObjectId>>> delivered;
    const auto record = [&](const ArrayChangeSignal &signal) {
        std::vector<ObjectId> ids;
        // A signal covers one array and lists all its changes, so one entry in delivered stands
        // for one array in one commit.
        for (const ArrayObjectChange &change : *signal.changes)
            ids.push_back(change.objectId);
        delivered.emplace_back(signal.arrayId, ids);
    };
    ArrayTransponder onA(ArrayA, dbId), onB(ArrayB, dbId);
    onA.callback = record;
    onB.callback = record;
    const auto latestValues = [&](ArrayId arrayId) {
        std::vector<int> values;
        for (ObjectIterator<ObjectBase> cursor = latestObjects(arrayId, dbId); cursor.next();)
            values.push_back(valueOf(cursor.current()));
        return values;
    };

    db().startEditTransaction();
    edit(ArrayA, a[4])->value = 50;
    edit(ArrayB, b[1])->value = 200;
    edit(ArrayA, a[1])->value = 20;
    // The walk follows ids, whatever the order of the edits, and mixes pending copies with
    // untouched stored objects.
    EXPECT_EQ(latestValues(ArrayA), (std::vector<int>{1, 20, 3, 4, 50}));
    // After the walk the same copies are found again, and more edits go in.
    edit(ArrayA, a[1])->value += 1;
    edit(ArrayA, a[0])->value = 11;
    edit(ArrayA, a[2])->value = 30;
    // Removes the object by its pending copy. The entry turns from an edit into a removal, so the
    // 30 written above never reaches a reader.
    db().removeObject(ArrayA, getLatestObject(ArrayA, a[2], dbId));
    ObjectPtr<ObjectBase> added(new Item(6), 0, 0);
    ObjectId addedId = INVALID_OBJECT;
    db().addObject(ArrayA, addedId, added);
    EXPECT_EQ(latestValues(ArrayA), (std::vector<int>{11, 21, 4, 50, 6}));
    // The entry of ArrayB comes first because keys are ordered by array id before object id,
    // although an object of ArrayA was edited first.
    EXPECT_THAT(kinds(db()), ::testing::ElementsAre(std::make_pair(b[1], EditKind::Edit),
                                                    std::make_pair(a[0], EditKind::Edit),
                                                    std::make_pair(a[1], EditKind::Edit),
                                                    std::make_pair(a[2], EditKind::Remove),
                                                    std::make_pair(a[4], EditKind::Edit),
                                                    std::make_pair(addedId, EditKind::Add)));
    db().commitContext();
    // One delivery for each array, with ids in ascending order; the order of the two arrays is
    // left open.
    EXPECT_THAT(delivered, ::testing::UnorderedElementsAre(
                               std::make_pair(ArrayA, std::vector<ObjectId>{a[0], a[1], a[2], a[4], addedId}),
                               std::make_pair(ArrayB, std::vector<ObjectId>{b[1]})));
    EXPECT_EQ(latestValues(ArrayA), (std::vector<int>{11, 21, 4, 50, 6}));
    EXPECT_EQ(valueOf(getObject(ArrayB, b[1], dbId)), 200);

    db().startEditTransaction();
    edit(ArrayA, a[0])->value = 99;
    ObjectPtr<ObjectBase> dropped(new Item(7), 0, 0);
    ObjectId droppedId = INVALID_OBJECT;
    db().addObject(ArrayB, droppedId, dropped);
    db().abandonEditTransaction();
    db().startEditTransaction();
    // A new transaction starts empty: no entry, no pending view on the array, and neither the 99
    // nor the added object can be read.
    EXPECT_TRUE(kinds(db()).empty());
    EXPECT_EQ(db().array(ArrayA).pendingView(), nullptr);
    EXPECT_EQ(valueOf(getLatestObject(ArrayA, a[0], dbId)), 11);
    EXPECT_FALSE(getLatestObject(ArrayB, droppedId, dbId).isValid());

    edit(ArrayA, a[1])->value = 1000;
    onOtherThread([&] { runInEditTransaction([&] { edit(ArrayA, a[1])->value = 5; }, {}, {}, dbId); });
    EXPECT_EQ(codeOf([&] { db().commitContext(); }), 1);
    // The other thread's successful commit was delivered too, so the list is emptied before the
    // next commit is judged.
    delivered.clear();
    runInEditTransaction([&] { edit(ArrayA, a[4])->value = 51; }, {}, {}, dbId);
    EXPECT_THAT(delivered, ::testing::ElementsAre(std::make_pair(ArrayA, std::vector<ObjectId>{a[4]})));
    // The second value is the 5 the other thread committed. The 1000 from the failed commit is
    // gone, and just the last object was delivered.
    EXPECT_EQ(latestValues(ArrayA), (std::vector<int>{11, 5, 4, 51, 6}));
}

// The count of open scopes decides: lock() runs when it leaves 0 and unlock() when it returns
// there, so the inner scope causes neither.
TEST(ScopeLockable, NestedScopesLockAndUnlockOnce)
{
    struct Counter : ScopeLockable
    {
        int locks = 0, unlocks = 0;
        void lock() override { ++locks; }
        void unlock() override { ++unlocks; }
    } counter;
    {
        ScopeLockable::Scope outer(counter);
        {
            ScopeLockable::Scope inner(counter);
            EXPECT_EQ(counter.lockCount(), 2u);
        }
        EXPECT_EQ(counter.unlocks, 0);
    }
    EXPECT_EQ(counter.locks, 1);
    EXPECT_EQ(counter.unlocks, 1);
    // A release with no scope open returns 0 without going below it, and unlock() is not called a
    // second time.
    EXPECT_EQ(counter.release(), 0u);
    EXPECT_EQ(counter.unlocks, 1);
}

/*
 * Edits a seeded array in transactions, collects the before-images as an EditUndoData and applies
 * them back. The data comes either from a recording level that spans several commits or from
 * pendingUndoData while one transaction is still open. applyEditUndoData runs inside a transaction
 * too, so the pending data after it is the inverse step. images() flattens one array of the data
 * to plain ids and values for comparison, and codeOf turns an expected failure into its number.
 */
#include "archive_fixture.h"

#include <gmock/gmock.h>

#include <thread>

using namespace Archive;
using namespace ArchiveFixture;

namespace {

using EditUndo = ArchiveFixture::Test;

// id -> value of the before-image (-1 for "did not exist") of one array.
std::map<ObjectId, int> images(const EditUndoData &data, ArrayId arrayId)
{
    std::map<ObjectId, int> out;
    if (data.isEmpty())
        return out;
    auto found = data.arrays()->find(arrayId);
    if (found == data.arrays()->end())
        return out;
    for (const auto &entry : found->second)
        out[entry.first] = valueOf(entry.second);
    return out;
}

} // namespace

TEST_F(EditUndo, RecordingLevelsNest)
{
    seed(ArrayA, {1, 2, 3});
    EXPECT_EQ(codeOf([&] { db().stopRecordingEdits(); }), 33);
    startRecordingEdits(dbId);
    runInEditTransaction([&] { edit(ArrayA, 0)->value = 10; }, {}, {}, dbId);
    startRecordingEdits(dbId);
    // Object 0 was committed as 10 before this level began, so the inner level keeps 10 for it
    // while the outer level still holds 1. Objects 1 and 2 are first touched here and get the same
    // images, 2 and 3, in both levels.
    runInEditTransaction([&] { edit(ArrayA, 0)->value = 100; edit(ArrayA, 1)->value = 20; }, {}, {}, dbId);
    runInEditTransaction([&] { db().removeObject(ArrayA, getObject(ArrayA, 2, dbId)); }, {}, {}, dbId);
    ObjectPtr<ObjectBase> added(new Item(4), 0, 0);
    ObjectId addedId = INVALID_OBJECT;
    runInEditTransaction([&] { db().addObject(Scratch, addedId, added); }, {}, {}, dbId);

    // Another thread's commits are not this thread's recording.
    std::thread other([&] { runInEditTransaction([&] { edit(ArrayA, 1)->value = 21; }, {}, {}, dbId); });
    // Joined before the levels are closed, so the other commit falls while both are still open.
    other.join();

    EditUndoData inner = stopRecordingEdits(dbId);
    EXPECT_EQ(images(inner, ArrayA), (std::map<ObjectId, int>{{0, 10}, {1, 2}, {2, 3}}));
    EXPECT_EQ(images(inner, Scratch), (std::map<ObjectId, int>{{addedId, -1}})) << "transient arrays too";
    EditUndoData outer = stopRecordingEdits(dbId);
    EXPECT_EQ(images(outer, ArrayA), (std::map<ObjectId, int>{{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_EQ(codeOf([&] { stopRecordingEdits(dbId); }), 33) << "the last close removed the stack";

    EditUndoData moved = takeEditUndoData(outer);
    EXPECT_TRUE(outer.isEmpty());
    EXPECT_FALSE(moved.isEmpty());
    db().startEditTransaction();
    EXPECT_TRUE(pendingUndoData(dbId).isEmpty()) << "a transaction that touched nothing";
}

// The "add 12, remove 4" step: one value undoes and redoes it in turn.
TEST_F(EditUndo, UndoAndRedoWithOneValue)
{
    std::vector<int> values(13);
    for (int i = 0; i < 13; ++i)
        values[i] = i;
    seed(ArrayA, values);
    runInEditTransaction([&] { db().removeObject(ArrayA, getObject(ArrayA, 12, dbId)); }, {}, {}, dbId);
    ASSERT_FALSE(getObject(ArrayA, 12, dbId).isValid());

    EditUndoData step;
    db().startEditTransaction();
    ObjectPtr<ObjectBase> twelve(new Item(1200), 0, 0);
    ObjectId id = 12;
    db().addObject(ArrayA, id, twelve);
    db().removeObject(ArrayA, getObject(ArrayA, 4, dbId));
    // Must be taken before the commit, since it describes the changes of the open transaction.
    step = pendingUndoData(dbId);
    db().commitContext();
    EXPECT_EQ(images(step, ArrayA), (std::map<ObjectId, int>{{4, 4}, {12, -1}}));

    const auto run = [&] {
        // Applying the step makes changes of its own, and their before-images replace the step.
        // The same lambda therefore undoes and redoes in turn: {4: 4, 12: none} becomes {4: none,
        // 12: 1200} and back.
        EditTransaction transaction(dbId);
        applyEditUndoData(step, dbId);
        step = pendingUndoData(dbId);
        transaction.commit();
    };
    run(); // undo
    EXPECT_EQ(valueOf(getObject(ArrayA, 4, dbId)), 4);
    EXPECT_FALSE(getObject(ArrayA, 12, dbId).isValid());
    EXPECT_EQ(images(step, ArrayA), (std::map<ObjectId, int>{{4, -1}, {12, 1200}}));
    run(); // redo
    EXPECT_FALSE(getObject(ArrayA, 4, dbId).isValid());
    EXPECT_EQ(valueOf(getObject(ArrayA, 12, dbId)), 1200);
    run(); // undo again
    EXPECT_EQ(valueOf(getObject(ArrayA, 4, dbId)), 4);

    // An edit undone by replacement, and re-applying in the same transaction fails.
    runInEditTransaction([&] { edit(ArrayA, 3)->value = 33; step = pendingUndoData(dbId); }, {}, {}, dbId);
    db().startEditTransaction();
    // The failed second application leaves the first in force: the commit still brings object 3
    // back from 33 to 3. After that commit the call fails with 14 instead.
    applyEditUndoData(step, dbId);
    EXPECT_EQ(codeOf([&] { applyEditUndoData(step, dbId); }), 25);
    db().commitContext();
    EXPECT_EQ(valueOf(getObject(ArrayA, 3, dbId)), 3);
    EXPECT_EQ(codeOf([&] { applyEditUndoData(step, dbId); }), 14);
}

TEST_F(EditUndo, RestoreFailsOnceTheIdIsHandedOutAgain)
{
    seed(ArrayA, {1, 2});
    EditUndoData step;
    runInEditTransaction(
        [&] {
            db().removeObject(ArrayA, getObject(ArrayA, 1, dbId));
            step = pendingUndoData(dbId);
        },
        {}, {}, dbId);
    ObjectPtr<ObjectBase> squatter(new Item(9), 0, 0);
    ObjectId id = 1;
    runInEditTransaction([&] { db().addObject(ArrayA, id, squatter); }, {}, {}, dbId);
    runInEditTransaction([&] { db().removeObject(ArrayA, getObject(ArrayA, 1, dbId)); }, {}, {}, dbId);
    {
        EditTransaction holder(dbId);
        ObjectPtr<ObjectBase> other(new Item(8), 0, 0);
        ObjectId again = 1;
        db().addObject(ArrayA, again, other);
        EXPECT_EQ(codeOf([&] { applyEditUndoData(step, dbId); }), 21);
    }
    // The outer thread keeps its uncommitted object at id 1 while the inner thread, in a
    // transaction of its own, tries the restore. The inner join must come before the outer
    // abandon, or the id could be free by then and the clash lost.
    std::thread other([&] {
        db().startEditTransaction();
        ObjectPtr<ObjectBase> object(new Item(7), 0, 0);
        ObjectId again = 1;
        db().addObject(ArrayA, again, object);
        std::thread([&] {
            db().startEditTransaction();
            EXPECT_EQ(codeOf([&] { applyEditUndoData(step, dbId); }), 24);
            db().abandonEditTransaction();
        }).join();
        db().abandonEditTransaction();
    });
    other.join();
}

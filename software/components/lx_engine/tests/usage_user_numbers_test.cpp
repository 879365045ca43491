/*
 * Checks how user numbers are allocated, claimed, released and searched, per kind and, for some
 * kinds, per owner. Writes go through helpers that wrap each call in committed(), while queries
 * read db directly. Number 0 is never free and doubles as the "no number" result. Steps within a
 * test build on each other, since taken numbers and the cursor carry over.
 */
#include "usage_test_support.h"

#include "lx_engine/appengine/usage_user_numbers.h"

using namespace UsageTestSupport;

namespace {

class UsageUserNumbers : public UsageDatabase
{
protected:
    quint32 allocate(quint32 kind, ObjectId owner = None)
    {
        quint32 number = 0;
        committed([&] { number = allocateUserNumber(kind, owner, db); });
        return number;
    }
    // Takes owner before moveCursor, the reverse of claimUserNumber.
    void claim(quint32 kind, quint32 number, ObjectId owner = None, bool moveCursor = false)
    {
        committed([&] { claimUserNumber(kind, number, moveCursor, owner, db); });
    }
    void release(quint32 kind, quint32 number, ObjectId owner = None)
    {
        committed([&] { releaseUserNumber(kind, number, owner, db); });
    }
};

} // namespace

TEST_F(UsageUserNumbers, EveryKindSelectsItsOwnSet)
{
    // Kind, owner, the set's size.
    struct Case
    {
        quint32 kind;
        ObjectId owner;
        quint32 size;
    };
    const Case cases[] = {
        {2, 1, 65536},  {5, None, 65536},  {6, None, 65536},  {14, None, 65536}, {16, None, 65536},
        {19, None, 65536}, {21, None, 65536}, {24, 3, 65536},   {25, 3, 65536},    {36, 3, 65536},
        {41, 3, 257},   {43, 3, 65536},    {44, 3, 65536},    {45, None, 65536}, {46, None, 65536},
        {47, 3, 65536}, {48, 1, 65536},    {50, 1, 65536},    {98, 3, 65536},
    };
    // Starts with the untouched state, so a first allocation that writes nothing fails the insert
    // below.
    std::set<std::string> dumps{dump()};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(allocate(c.kind, c.owner), 1u);
        // Each kind changes the records in its own way.
        EXPECT_TRUE(dumps.insert(dump()).second);
        EXPECT_FALSE(isUserNumberFree(c.kind, 1, c.owner, db));
        // The highest number is size - 1: 256 for kind 41, 65535 for the others.
        EXPECT_TRUE(isUserNumberFree(c.kind, c.size - 1, c.owner, db));
        EXPECT_FALSE(isUserNumberFree(c.kind, c.size, c.owner, db));
        EXPECT_FALSE(isUserNumberFree(c.kind, 0, c.owner, db));
    }
    for (quint32 kind : {0u, 1u, 3u, 4u, 7u, 40u, 97u, 99u}) {
        EXPECT_EQ(allocate(kind, 3), 0u) << kind;
        EXPECT_FALSE(isUserNumberFree(kind, 1, 3, db));
        EXPECT_EQ(peekUserNumber(kind, 3, db), 0u);
        EXPECT_EQ(nextFreeUserNumber(kind, 1, true, 3, db), 0u);
    }
    EXPECT_EQ(dumps.count(dump()), 1u);
}

TEST_F(UsageUserNumbers, AllocationMovesUpFromTheCursorAndWraps)
{
    EXPECT_EQ(allocate(16), 1u);
    EXPECT_EQ(allocate(16), 2u);
    EXPECT_EQ(allocate(16), 3u);
    release(16, 2);
    // Releasing 2 does not pull the cursor back, so the search goes on after 3.
    EXPECT_EQ(peekUserNumber(16, None, db), 4u);
    EXPECT_EQ(allocate(16), 4u);
    // Moving the cursor past the last number wraps it to 0. The next search skips 1 and gets the
    // released 2; 3 and 4 are taken, so 5 follows.
    claim(16, 65535, None, true);
    EXPECT_EQ(latestUsageRecord<TriggerUsage>(db)->userNumbers.cursor(), 0u);
    EXPECT_EQ(allocate(16), 2u);
    EXPECT_EQ(allocate(16), 5u);
}

TEST_F(UsageUserNumbers, IoModuleInstanceSetsHoldTwoHundredFiftySixNumbers)
{
    // Until the first allocation for owner 4, none of its numbers counts as free.
    EXPECT_FALSE(isUserNumberFree(41, 1, 4, db));
    EXPECT_EQ(nextFreeUserNumber(41, 0, true, 4, db), 0u);
    for (quint32 n = 1; n <= 256; ++n)
        ASSERT_EQ(allocate(41, 4), n);
    EXPECT_EQ(allocate(41, 4), 0u);
    EXPECT_EQ(peekUserNumber(41, 4, db), 0u);
    EXPECT_EQ(allocate(41, 5), 1u);
}

TEST_F(UsageUserNumbers, NextFreeNumberForwardAndBackward)
{
    claim(14, 11);
    // The starting number is excluded: 10 is free, yet the search steps past it and the claimed
    // 11.
    EXPECT_EQ(nextFreeUserNumber(14, 10, true, None, db), 12u);
    EXPECT_EQ(nextFreeUserNumber(14, 12, false, None, db), 10u);
    EXPECT_EQ(nextFreeUserNumber(14, 1, false, None, db), 65535u);
    claim(14, 65535);
    EXPECT_EQ(nextFreeUserNumber(14, 65534, true, None, db), 1u);
    EXPECT_EQ(nextFreeUserNumber(14, 1, false, None, db), 65534u);
}

TEST_F(UsageUserNumbers, DuplicateAndOutOfRangeNumbersLeaveTheCountTrue)
{
    // Every number but 7 taken, some of them twice, plus 0 and numbers
    // beyond the set: one number is still free and must be found.
    committed([&] {
        for (quint32 n = 1; n < 65536; ++n) {
            if (n != 7)
                claimUserNumber(6, n, false, None, db);
        }
        for (quint32 n : {0u, 3u, 3u, 65535u, 65536u, 70000u})
            claimUserNumber(6, n, false, None, db);
    });
    const auto &pool = latestUsageRecord<StaticSceneUsage>(db)->userNumbers;
    // The 65534 valid claims plus number 0 make 65535. Counting a repeated 3 again would give
    // 65536, the set's size, although 7 is still free.
    EXPECT_EQ(pool.usedCount(), 65535u);
    EXPECT_EQ(nextFreeUserNumber(6, 1, true, None, db), 7u);
    EXPECT_EQ(peekUserNumber(6, None, db), 7u);
    const std::string before = dump();
    release(6, 65536);
    release(6, 7);
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(allocate(6), 7u);
    EXPECT_EQ(allocate(6), 0u);
    EXPECT_EQ(nextFreeUserNumber(6, 1, true, None, db), 0u);
}

TEST_F(UsageUserNumbers, IndexedKindsKeepObjectAndNumberPaired)
{
    for (quint32 kind : {2u, 48u, 50u}) {
        SCOPED_TRACE(kind);
        claim(kind, 7, 20);
        claim(kind, 3, 21);
        claim(kind, 9, 22);
        // By number the order is 21 (3), 20 (7), 22 (9). Stepping past either end wraps round,
        // None enters at the first or last object, and an unindexed object such as 99 yields None.
        EXPECT_EQ(nextByUserNumber(kind, 22, db), 21u);
        EXPECT_EQ(nextByUserNumber(kind, None, db), 21u);
        EXPECT_EQ(previousByUserNumber(kind, None, db), 22u);
        EXPECT_EQ(previousByUserNumber(kind, 21, db), 22u);
        EXPECT_EQ(nextByUserNumber(kind, 21, db), 20u);
        EXPECT_EQ(nextByUserNumber(kind, 99, db), None);
        // A second number for an indexed object leaves the index as it was.
        EXPECT_EQ(allocate(kind, 20), 1u);
        EXPECT_FALSE(isUserNumberFree(kind, 1, 20, db));
        // Object 20 still sorts under 7; under 1 it would come first, and 21 would precede 22.
        EXPECT_EQ(previousByUserNumber(kind, 22, db), 20u);
        // Releasing the indexed number also drops object 20 from the order, so 22 now follows 21.
        release(kind, 7, 20);
        EXPECT_TRUE(isUserNumberFree(kind, 7, 20, db));
        EXPECT_EQ(nextByUserNumber(kind, 21, db), 22u);
        EXPECT_EQ(nextByUserNumber(kind, 20, db), None);
    }
    EXPECT_EQ(nextByUserNumber(16, None, db), None);
    EXPECT_EQ(previousByUserNumber(5, None, db), None);
}

TEST_F(UsageUserNumbers, WritesNeedATransactionAndSpacesReadCommitted)
{
    EXPECT_EQ(errorCodeOf([&] { allocateUserNumber(16, None, db); }), 14);
    EXPECT_EQ(errorCodeOf([&] { claimUserNumber(16, 4, false, None, db); }), 14);
    EXPECT_EQ(errorCodeOf([&] { releaseUserNumber(16, 4, None, db); }), 14);
    EXPECT_TRUE(isUserNumberFree(16, 1, None, db));

    Archive::EditTransaction edit(db);
    claimUserNumber(45, 5, false, None, db);
    claimUserNumber(16, 5, false, None, db);
    // Kind 45 answers from the committed state, so 5 looks free until the commit, while kind 16
    // sees the pending claim at once.
    EXPECT_TRUE(isUserNumberFree(45, 5, None, db));
    EXPECT_FALSE(isUserNumberFree(16, 5, None, db));
    edit.commit();
    EXPECT_FALSE(isUserNumberFree(45, 5, None, db));
}

#include "tarnix_core/util/recursive_lock.h"
#include "tarnix_core/util/transponder_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using Tarnix::RecursiveLock;

TEST(RecursiveLock, OwnerNeedsAsManyUnlocksAsLocks)
{
    RecursiveLock lock;
    lock.lock();
    lock.lock();
    lock.lock();
    std::atomic<bool> taken{false};
    std::thread other([&] {
        lock.lock();
        taken = true;
        lock.unlock();
    });
    lock.unlock();
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(taken.load());
    lock.unlock();
    other.join();
    EXPECT_TRUE(taken.load());
    EXPECT_FALSE(lock.isHeldByCurrentThread());
}

TEST(RecursiveLock, UnlockByANonOwnerDoesNothing)
{
    RecursiveLock lock;
    lock.lock();
    std::thread([&] { lock.unlock(); }).join();
    EXPECT_TRUE(lock.isHeldByCurrentThread());
    std::atomic<bool> taken{false};
    std::thread other([&] {
        RecursiveLock::Guard guard(lock);
        taken = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(taken.load());
    lock.unlock();
    other.join();
    EXPECT_TRUE(taken.load());
}

TEST(RecursiveLock, KeepsCountsUnderContention)
{
    RecursiveLock lock;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                RecursiveLock::Guard outer(lock);
                RecursiveLock::Guard inner(lock);
                ++counter;
            }
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(counter, 20000);
}

// Waits, a bounded time, for a flag another thread sets.
bool becomesTrue(const std::atomic<bool> &flag)
{
    for (int i = 0; i < 2000 && !flag.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag.load();
}

TEST(SharedRecursiveLock, ReadersShareItAndTheOwnerExcludesThem)
{
    Tarnix::SharedRecursiveLock lock;
    lock.lockShared();
    // A second reader gets in while the first holds it.
    std::atomic<bool> secondRead{false};
    std::thread([&] {
        Tarnix::SharedRecursiveLock::SharedGuard guard(lock);
        secondRead = true;
    }).join();
    EXPECT_TRUE(secondRead.load());

    // A writer waits for the reader to leave.
    std::atomic<bool> writing{false}, releaseWriter{false};
    std::thread writer([&] {
        RecursiveLock::Guard guard(lock);
        writing = true;
        while (!releaseWriter.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(writing.load());
    lock.unlockShared();
    ASSERT_TRUE(becomesTrue(writing));

    // A reader waits for the writer.
    std::atomic<bool> laterRead{false};
    std::thread reader([&] {
        Tarnix::SharedRecursiveLock::SharedGuard guard(lock);
        laterRead = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(laterRead.load());
    releaseWriter = true;
    writer.join();
    reader.join();
    EXPECT_TRUE(laterRead.load());
}

TEST(SharedRecursiveLock, NestedReadsAndReadsByTheOwnerPassStraightThrough)
{
    Tarnix::SharedRecursiveLock lock;
    // The exclusive owner reads without waiting for itself.
    {
        RecursiveLock::Guard outer(lock);
        Tarnix::SharedRecursiveLock::SharedGuard read(lock);
        RecursiveLock::Guard inner(lock);
        EXPECT_TRUE(lock.isHeldByCurrentThread());
    }
    EXPECT_FALSE(lock.isHeldByCurrentThread());

    // A reader that reads again while a writer waits is not held up by it.
    lock.lockShared();
    std::atomic<bool> writing{false};
    std::thread writer([&] {
        RecursiveLock::Guard guard(lock);
        writing = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::atomic<bool> nested{false};
    std::thread watchdog([&] {
        // Ends the test instead of hanging it if the nested read blocks.
        if (!becomesTrue(nested))
            std::abort();
    });
    lock.lockShared();
    nested = true;
    watchdog.join();
    EXPECT_FALSE(writing.load());
    lock.unlockShared();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(writing.load()) << "the outer read still holds it";
    lock.unlockShared();
    writer.join();
    EXPECT_TRUE(writing.load());
    // An unlock without a read does nothing.
    lock.unlockShared();
    RecursiveLock::Guard again(lock);
}

TEST(SharedRecursiveLock, ReadersNeverSeeAWriteHalfDone)
{
    Tarnix::SharedRecursiveLock lock;
    int64_t first = 0, second = 0;
    std::atomic<int> torn{0}, reads{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                RecursiveLock::Guard guard(lock);
                ++first;
                std::this_thread::yield();
                ++second;
            }
        });
    for (int r = 0; r < 4; ++r)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                Tarnix::SharedRecursiveLock::SharedGuard guard(lock);
                if (first != second)
                    ++torn;
                ++reads;
            }
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(reads.load(), 80000);
    EXPECT_EQ(first, 4000);
    EXPECT_EQ(second, 4000);
}

namespace {

struct NamedSignal : Transponder::Signal
{
    int value = 0;
};

// Records deliveries into a shared log; may act on the set while delivering.
class Recorder : public Transponder
{
public:
    Recorder(std::vector<Recorder *> &log) : m_log(log) {}
    std::function<void(Recorder *)> onDeliver;
    void deliver(const Signal &) override
    {
        m_log.push_back(this);
        if (onDeliver)
            onDeliver(this);
    }

private:
    std::vector<Recorder *> &m_log;
};

} // namespace

TEST(TransponderSet, AddTwiceRemoveOnce)
{
    std::vector<Recorder *> log;
    TransponderSet set;
    Recorder a(log);
    set.add(&a);
    set.add(&a);
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(a.set(), &set);
    set.remove(&a);
    EXPECT_FALSE(set.contains(&a));
    EXPECT_EQ(a.set(), nullptr);
    set.remove(&a);
    set.broadcast(NamedSignal());
    EXPECT_TRUE(log.empty());
}

TEST(TransponderSet, BroadcastInAddressOrderWithSelfRemovalAndDetach)
{
    std::vector<Recorder *> log;
    std::vector<std::unique_ptr<Recorder>> owned;
    TransponderSet set;
    for (int i = 0; i < 5; ++i) {
        owned.push_back(std::make_unique<Recorder>(log));
        set.add(owned.back().get());
    }
    std::vector<Recorder *> ordered;
    for (auto &r : owned)
        ordered.push_back(r.get());
    std::sort(ordered.begin(), ordered.end());

    // The second member takes itself out while being delivered to.
    ordered[1]->onDeliver = [&](Recorder *self) { self->detach(); };
    set.broadcast(NamedSignal());
    EXPECT_EQ(log, ordered);
    EXPECT_EQ(set.size(), 4u);
    EXPECT_EQ(ordered[1]->set(), nullptr);

    log.clear();
    set.broadcast(NamedSignal());
    std::vector<Recorder *> rest = ordered;
    rest.erase(rest.begin() + 1);
    EXPECT_EQ(log, rest);

    // A destroyed transponder leaves its set.
    auto gone = std::find_if(owned.begin(), owned.end(), [&](auto &r) { return r.get() == ordered[4]; });
    owned.erase(gone);
    EXPECT_EQ(set.size(), 3u);
}

TEST(TransponderSet, MembersAddedDuringBroadcast)
{
    std::vector<Recorder *> log;
    TransponderSet set;
    // Elements of one array lie in ascending address order.
    Recorder r[4] = {log, log, log, log};
    set.add(&r[1]);
    set.add(&r[2]);
    // r[3] sorts after the member still to come: delivered in this broadcast;
    // r[0] sorts before the current one: not.
    r[1].onDeliver = [&](Recorder *) {
        set.add(&r[3]);
        set.add(&r[0]);
    };
    set.broadcast(NamedSignal());
    EXPECT_EQ(log, (std::vector<Recorder *>{&r[1], &r[2], &r[3]}));
    EXPECT_EQ(set.size(), 4u);
    r[1].onDeliver = nullptr;
    log.clear();
    set.broadcast(NamedSignal());
    EXPECT_EQ(log, (std::vector<Recorder *>{&r[0], &r[1], &r[2], &r[3]}));
}

TEST(TransponderSet, KeyedBroadcastReachesOnlyItsKeyEvenWhenOneThrows)
{
    std::vector<Recorder *> log;
    TransponderSet set;
    Recorder r[5] = {log, log, log, log, log};
    auto destroyed = std::make_unique<Recorder>(log);
    set.add(&r[0], 7);
    set.add(&r[1], 3);
    set.add(&r[2], 7);
    set.add(&r[3]);
    set.add(&r[4], 7);
    set.add(&r[4], 3); // already a member: keeps its first key
    set.add(destroyed.get(), 8);

    // The first of key 7 throws, the second takes itself out: all three are
    // reached and the failure comes out afterwards.
    r[0].onDeliver = [](Recorder *) { throw std::runtime_error("receiver failed"); };
    r[2].onDeliver = [](Recorder *self) { self->detach(); };
    EXPECT_THROW(set.broadcast(7, NamedSignal()), std::runtime_error);
    EXPECT_EQ(log, (std::vector<Recorder *>{&r[0], &r[2], &r[4]}));

    log.clear();
    r[0].onDeliver = nullptr;
    set.broadcast(7, NamedSignal());
    EXPECT_EQ(log, (std::vector<Recorder *>{&r[0], &r[4]}));

    log.clear();
    set.broadcast(3, NamedSignal());
    set.broadcast(5, NamedSignal());
    EXPECT_EQ(log, (std::vector<Recorder *>{&r[1]}));

    // Removed and destroyed members leave the key as well; the whole set
    // still reaches every keyed member.
    set.remove(&r[1]);
    destroyed.reset();
    log.clear();
    set.broadcast(3, NamedSignal());
    set.broadcast(8, NamedSignal());
    EXPECT_TRUE(log.empty());
    set.broadcast(NamedSignal());
    EXPECT_EQ(log, (std::vector<Recorder *>{&r[0], &r[3], &r[4]}));
}

TEST(TransponderSet, KeyedReceiversAddingMembersDuringABroadcast)
{
    // A receiver adds members under its own key and under enough other keys
    // to rebuild the index: the broadcast still reaches exactly the members
    // it began with, and later broadcasts reach the new ones.
    std::vector<Recorder *> log;
    TransponderSet set;
    std::vector<std::unique_ptr<Recorder>> added;
    Recorder r[2] = {log, log};
    set.add(&r[0], 5);
    set.add(&r[1], 5);
    std::vector<Recorder *> before{&r[0], &r[1]};
    std::sort(before.begin(), before.end());
    before.front()->onDeliver = [&](Recorder *self) {
        for (uint32_t key = 100; key < 1100; ++key) {
            added.push_back(std::make_unique<Recorder>(log));
            set.add(added.back().get(), key);
        }
        added.push_back(std::make_unique<Recorder>(log));
        set.add(added.back().get(), 5);
        self->onDeliver = nullptr;
    };
    set.broadcast(5, NamedSignal());
    EXPECT_EQ(log, before);

    log.clear();
    set.broadcast(5, NamedSignal());
    EXPECT_EQ(log.size(), 3u);
    log.clear();
    set.broadcast(1099, NamedSignal());
    EXPECT_EQ(log, (std::vector<Recorder *>{added[999].get()}));
}

TEST(TransponderSet, OtherThreadsWaitForABroadcast)
{
    std::vector<Recorder *> log;
    TransponderSet set;
    Recorder member(log);
    Recorder late(log);
    set.add(&member);
    std::atomic<bool> added{false};
    std::thread adder;
    member.onDeliver = [&](Recorder *) {
        adder = std::thread([&] {
            set.add(&late);
            added = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(added.load());
    };
    set.broadcast(NamedSignal());
    adder.join();
    EXPECT_TRUE(added.load());
    EXPECT_TRUE(set.contains(&late));
}

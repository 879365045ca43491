#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/node_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using PooledMap = std::map<int, std::string, std::less<int>, Tarnix::NodeAllocator<std::pair<const int, std::string>>>;

TEST(NodeAllocator, NodesFreedOnOtherThreadsAndAfterTheirThreadsEnded)
{
    // Built on one thread, torn down on another that then ends, refilled on a
    // third: every node is freed exactly once (the sanitizer build checks).
    auto maps = std::make_unique<std::vector<PooledMap>>(4);
    std::thread builder([&] {
        for (auto &map : *maps)
            for (int i = 0; i < 5000; ++i)
                map.emplace(i, std::to_string(i));
    });
    builder.join();
    std::thread breaker([&] {
        (*maps)[0].clear();
        (*maps)[1] = PooledMap();
    });
    breaker.join();
    std::thread reuser([&] {
        PooledMap fresh;
        for (int i = 0; i < 20000; ++i)
            fresh.emplace(i, "x");
        (*maps)[2].swap(fresh);
    });
    reuser.join();
    EXPECT_EQ((*maps)[2].size(), 20000u);
    EXPECT_EQ((*maps)[3].size(), 5000u);
    EXPECT_EQ((*maps)[3].at(4321), "4321");
    maps.reset();

    // Arrays of several elements bypass the cache.
    Tarnix::NodeAllocator<long> allocator;
    long *block = allocator.allocate(64);
    block[63] = 7;
    allocator.deallocate(block, 64);
}

TEST(SmallBlocks, EverySizeRoundTripsAcrossThreads)
{
    // Blocks of each size, cached or not, filled to their last byte, freed on
    // another thread and taken again: each is whole and apart from the rest
    // (the sanitizer build checks the bounds).
    constexpr std::size_t Largest = Tarnix::SmallBlocks::MaxBytes + 40;
    std::vector<std::pair<void *, std::size_t>> blocks;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t size = 1; size <= Largest; ++size) {
            void *block = Tarnix::SmallBlocks::take(size);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u) << size;
            std::memset(block, static_cast<int>(size & 0xFF), size);
            blocks.emplace_back(block, size);
        }
        for (const auto &entry : blocks) {
            const auto *bytes = static_cast<const unsigned char *>(entry.first);
            ASSERT_EQ(bytes[0], entry.second & 0xFF);
            ASSERT_EQ(bytes[entry.second - 1], entry.second & 0xFF);
        }
        std::thread freer([&] {
            for (const auto &entry : blocks)
                Tarnix::SmallBlocks::give(entry.first, entry.second);
        });
        freer.join();
        blocks.clear();
    }
    Tarnix::SmallBlocks::give(nullptr, 8);
}

struct SmallObject : Archive::ObjectBase
{
    int value = 1;
};

struct LargerObject : Archive::ObjectBase
{
    char payload[200] = {};
};

struct alignas(64) AlignedObject : Archive::ObjectBase
{
    char payload[8] = {};
};

TEST(SmallBlocks, ArchiveObjectsFreedThroughTheirBaseReturnToTheirOwnSize)
{
    std::unique_ptr<Archive::ObjectBase> larger(new LargerObject);
    void *const first = larger.get();
    larger.reset(); // deleted through the base: the block's own size comes back
    std::unique_ptr<Archive::ObjectBase> small(new SmallObject);
    std::unique_ptr<Archive::ObjectBase> again(new LargerObject);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(again.get(), first);
    EXPECT_NE(small.get(), first);
#else
    (void)first;
#endif
    std::unique_ptr<Archive::ObjectBase> aligned(new AlignedObject);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned.get()) % 64, 0u);
}

} // namespace

#include "tarnix_core/util/node_pool.h"

#include <gtest/gtest.h>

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

} // namespace

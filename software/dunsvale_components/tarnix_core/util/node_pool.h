#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace Tarnix {

// Freed blocks of one size kept per thread for the next node of that size,
// at most Limit of them.
// The trees of a transaction are built and torn down by thousands on every
// commit; this takes the general allocator out of that loop.
template <std::size_t Size, std::size_t Limit = 16384> class NodeCache
{
public:
    static void *take()
    {
        Cache &cache = data();
        if (Free *block = cache.head) {
            cache.head = block->next;
            --cache.count;
            return block;
        }
        return ::operator new(Size);
    }

    static void give(void *block) noexcept
    {
        Cache &cache = data();
        // A block freed during the thread's own teardown goes straight back.
        if (cache.dead || cache.count >= Limit) {
            ::operator delete(block);
            return;
        }
        static thread_local Cleaner cleaner;
        (void)cleaner;
        auto *free = static_cast<Free *>(block);
        free->next = cache.head;
        cache.head = free;
        ++cache.count;
    }

private:
    struct Free
    {
        Free *next;
    };
    static_assert(Size >= sizeof(Free), "a cached block holds the link to the next");

    // Plain data, so it outlives every other thread-local object of the thread.
    struct Cache
    {
        Free *head;
        std::size_t count;
        bool dead;
    };

    struct Cleaner
    {
        ~Cleaner()
        {
            Cache &cache = data();
            while (Free *block = cache.head) {
                cache.head = block->next;
                ::operator delete(block);
            }
            cache.count = 0;
            cache.dead = true;
        }
    };

    static Cache &data()
    {
        static thread_local Cache cache{nullptr, 0, false};
        return cache;
    }
};

// The allocator of node-based containers that draws single nodes from the
// calling thread's cache; nodes may be freed on any thread.
template <class T> class NodeAllocator
{
public:
    using value_type = T;
    static_assert(alignof(T) <= alignof(std::max_align_t), "blocks come from the plain operator new");

    NodeAllocator() noexcept = default;
    template <class U> NodeAllocator(const NodeAllocator<U> &) noexcept {}

    T *allocate(std::size_t n)
    {
        if (n == 1)
            return static_cast<T *>(NodeCache<sizeof(T)>::take());
        return std::allocator<T>().allocate(n);
    }

    void deallocate(T *p, std::size_t n) noexcept
    {
        if (n == 1)
            NodeCache<sizeof(T)>::give(p);
        else
            std::allocator<T>().deallocate(p, n);
    }

    template <class U> bool operator==(const NodeAllocator<U> &) const noexcept { return true; }
    template <class U> bool operator!=(const NodeAllocator<U> &) const noexcept { return false; }
};

} // namespace Tarnix

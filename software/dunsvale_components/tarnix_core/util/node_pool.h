#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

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
        if (!cache.cleanerSet)
            setCleaner(cache);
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
        bool cleanerSet;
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

    // Once per thread: a thread-local with a destructor costs a check on
    // every use, so the hot path does not touch it.
    [[gnu::noinline]] static void setCleaner(Cache &cache) noexcept
    {
        static thread_local Cleaner cleaner;
        (void)cleaner;
        cache.cleanerSet = true;
    }

    static Cache &data()
    {
        static thread_local Cache cache{nullptr, 0, false, false};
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

// Blocks of any size up to MaxBytes from the calling thread's caches, one per
// multiple of 16 bytes, each holding at most about CacheBytes; larger blocks
// go to the general allocator. A block may be given back on any thread, with
// the size it was taken with. Under AddressSanitizer every block goes to the
// general allocator, so that a use after free is still caught.
class SmallBlocks
{
public:
    static constexpr std::size_t Step = 16;
    static constexpr std::size_t MaxBytes = 512;
    static constexpr std::size_t CacheBytes = 256 * 1024;

    static void *take(std::size_t size)
    {
        if (!cached(size))
            return ::operator new(size);
        return table().take[classOf(size)]();
    }

    static void give(void *block, std::size_t size) noexcept
    {
        if (!block)
            return;
        if (!cached(size)) {
            ::operator delete(block);
            return;
        }
        table().give[classOf(size)](block);
    }

private:
    static constexpr std::size_t Classes = MaxBytes / Step;

    static bool cached(std::size_t size)
    {
#if defined(__SANITIZE_ADDRESS__)
        (void)size;
        return false;
#else
        return size != 0 && size <= MaxBytes;
#endif
    }
    static std::size_t classOf(std::size_t size)
    {
        return (size - 1) / Step;
    }

    struct Table
    {
        void *(*take[Classes])();
        void (*give[Classes])(void *) noexcept;
    };

    template <std::size_t Class>
    using CacheOf = NodeCache<(Class + 1) * Step, CacheBytes / ((Class + 1) * Step)>;

    template <std::size_t... Class> static constexpr Table makeTable(std::index_sequence<Class...>)
    {
        return Table{{&CacheOf<Class>::take...}, {&CacheOf<Class>::give...}};
    }

    static const Table &table()
    {
        static constexpr Table cachesBySize = makeTable(std::make_index_sequence<Classes>());
        return cachesBySize;
    }
};

} // namespace Tarnix

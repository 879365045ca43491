#pragma once

#include "tarnix_core/util/debug.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

// The links of an element of an intrusive list.
template <class T> class list_node
{
public:
    list_node() = default;
    // A copy is a new element: it belongs to no list.
    list_node(const list_node &) {}
    list_node &operator=(const list_node &) { return *this; }

    T *listPrevious() const { return m_prev; }
    T *listNext() const { return m_next; }

private:
    template <class> friend class poly_list;
    T *m_prev = nullptr;
    T *m_next = nullptr;
    const void *m_owner = nullptr;
};

// An intrusive doubly linked list of elements it does not own.
template <class T> class poly_list
{
public:
    class iterator
    {
    public:
        explicit iterator(T *node = nullptr) : m_node(node) {}
        T &operator*() const { return *valid(); }
        T *operator->() const { return valid(); }
        iterator &operator++()
        {
            m_node = valid()->m_next;
            return *this;
        }
        bool operator==(const iterator &o) const { return m_node == o.m_node; }
        bool operator!=(const iterator &o) const { return m_node != o.m_node; }

    private:
        T *valid() const
        {
            if (!m_node)
                throw std::logic_error("poly_list iterator invalid");
            return m_node;
        }
        T *m_node;
    };

    poly_list() = default;
    poly_list(const poly_list &) = delete;
    poly_list &operator=(const poly_list &) = delete;

    iterator begin() const { return iterator(m_head); }
    iterator end() const { return iterator(); }
    T *front() const { return m_head; }
    T *back() const { return m_tail; }
    bool empty() const { return m_head == nullptr; }

    // Links node behind after; a null after puts it first.
    void insertAfter(T *after, T *node)
    {
        node->m_owner = this;
        node->m_prev = after;
        node->m_next = after ? after->m_next : m_head;
        if (node->m_next)
            node->m_next->m_prev = node;
        else
            m_tail = node;
        if (after)
            after->m_next = node;
        else
            m_head = node;
    }

    void unlink(T *node)
    {
        if (!node || node->m_owner != this)
            throw std::logic_error("poly_list unlink failed as object not in list");
        if (node->m_prev)
            node->m_prev->m_next = node->m_next;
        else
            m_head = node->m_next;
        if (node->m_next)
            node->m_next->m_prev = node->m_prev;
        else
            m_tail = node->m_prev;
        node->m_prev = node->m_next = nullptr;
        node->m_owner = nullptr;
    }

private:
    T *m_head = nullptr;
    T *m_tail = nullptr;
};

// The element base of sortvector: a list node with a 16-bit id.
class sortvector_el : public list_node<sortvector_el>
{
public:
    sortvector_el() = default;
    sortvector_el(const sortvector_el &) = default;
    sortvector_el &operator=(const sortvector_el &) = default;
    virtual ~sortvector_el() = default;
    virtual bool operator<(const sortvector_el &o) const { return m_id < o.m_id; }
    virtual sortvector_el *clone() const = 0;

    uint16_t getId() const { return m_id; }
    void setId(uint16_t id) { m_id = id; }

private:
    uint16_t m_id = 0;
};

// Elements addressed by a small id (a direct index into a pointer table) and
// kept at the same time in a list in ascending id order, which is the order
// they are written and iterated in.
template <class T> class sortvector
{
public:
    class iterator
    {
    public:
        explicit iterator(poly_list<sortvector_el>::iterator it) : m_it(it) {}
        T &operator*() const { return static_cast<T &>(*m_it); }
        T *operator->() const { return static_cast<T *>(&*m_it); }
        iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator!=(const iterator &o) const { return m_it != o.m_it; }
        bool operator==(const iterator &o) const { return m_it == o.m_it; }

    private:
        poly_list<sortvector_el>::iterator m_it;
    };

    explicit sortvector(uint32_t maxSlots = 16384, uint32_t growth = 256, uint32_t initialSlots = 256)
        : m_max(maxSlots), m_growth(growth), vector(initialSlots)
    {}
    sortvector(const sortvector &o) : m_max(o.m_max), m_growth(o.m_growth), vector(o.vector.size())
    {
        for (const sortvector_el &el : o.m_list)
            link(std::unique_ptr<T>(static_cast<T *>(el.clone())), el.getId());
        m_highest = o.m_highest;
    }
    sortvector &operator=(const sortvector &o)
    {
        if (this != &o) {
            sortvector copy(o);
            swap(copy);
        }
        return *this;
    }
    ~sortvector() { clear(); }

    void swap(sortvector &o)
    {
        // The list head lives in the container: relink instead of swapping pointers.
        std::vector<std::unique_ptr<T>> mine = takeAll(), theirs = o.takeAll();
        std::swap(m_max, o.m_max);
        std::swap(m_growth, o.m_growth);
        vector = std::move(theirs);
        o.vector = std::move(mine);
        relinkAll();
        o.relinkAll();
    }

    uint32_t size() const { return m_count; }
    uint32_t slotCount() const { return uint32_t(vector.size()); }
    uint32_t maximum() const { return m_max; }
    int highestId() const { return m_highest; }
    bool exists(uint32_t id) const { return id < vector.size() && vector[id] != nullptr; }

    T &at(uint32_t id) const
    {
        TARNIX_ASSERT(vector[id] != nullptr);
        return *vector[id];
    }
    T *find(uint32_t id) const { return exists(id) ? vector[id].get() : nullptr; }

    // Takes the element under id (-1: the lowest free slot); answers the id,
    // or -1 when no slot can be had (the element is then destroyed).
    int insert(std::unique_ptr<T> element, int id = -1)
    {
        if (id < 0) {
            id = lowestFree();
            if (id < 0 && grow(uint32_t(vector.size()) + 1))
                id = lowestFree();
            if (id < 0)
                return -1;
        } else {
            if (uint32_t(id) >= m_max)
                return -1;
            while (uint32_t(id) >= vector.size())
                grow(uint32_t(id) + 1);
            if (vector[size_t(id)])
                return -1;
        }
        link(std::move(element), uint32_t(id));
        if (id > m_highest)
            m_highest = id;
        return id;
    }

    void remove(uint32_t id)
    {
        TARNIX_ASSERT(exists(id));
        m_list.unlink(vector[id].get());
        vector[id].reset();
        --m_count;
        if (int(id) == m_highest) {
            while (m_highest >= 0 && !vector[size_t(m_highest)])
                --m_highest;
        }
    }

    void clear()
    {
        while (!m_list.empty())
            remove(m_list.front()->getId());
    }

    iterator begin() const { return iterator(m_list.begin()); }
    iterator end() const { return iterator(m_list.end()); }

private:
    int lowestFree() const
    {
        for (size_t i = 0; i < vector.size(); ++i)
            if (!vector[i])
                return int(i);
        return -1;
    }
    // Grows in whole steps to cover needed slots, never past the maximum.
    bool grow(uint32_t needed)
    {
        if (vector.size() >= m_max)
            return false;
        size_t wanted = vector.size();
        while (wanted < needed && wanted < m_max)
            wanted += m_growth;
        vector.resize(std::min<size_t>(wanted, m_max));
        return true;
    }
    void link(std::unique_ptr<T> element, uint32_t id)
    {
        element->setId(uint16_t(id));
        // Behind the last element whose id is below the new one, searching from the end.
        sortvector_el *after = m_list.back();
        while (after && !(*after < *element))
            after = after->listPrevious();
        m_list.insertAfter(after, element.get());
        vector[id] = std::move(element);
        ++m_count;
    }
    std::vector<std::unique_ptr<T>> takeAll()
    {
        while (!m_list.empty())
            m_list.unlink(m_list.front());
        m_count = 0;
        m_highest = -1;
        return std::move(vector);
    }
    void relinkAll()
    {
        for (size_t i = 0; i < vector.size(); ++i) {
            if (vector[i]) {
                m_list.insertAfter(m_list.back(), vector[i].get());
                ++m_count;
                m_highest = int(i);
            }
        }
    }

    uint32_t m_max;
    uint32_t m_growth;
    // Named as in the container's assertion texts.
    std::vector<std::unique_ptr<T>> vector;
    poly_list<sortvector_el> m_list;
    uint32_t m_count = 0;
    int m_highest = -1;
};

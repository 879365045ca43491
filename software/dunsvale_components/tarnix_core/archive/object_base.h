#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

class InStream;
class OutStream;

namespace Archive {

using ArrayId = uint32_t;
using ObjectId = uint32_t;
constexpr ObjectId INVALID_OBJECT = 0xFFFFFFFFu;
constexpr uint32_t NoId = 0xFFFFFFFFu;

// The base of every persistent class.
class ObjectBase
{
public:
    static constexpr uint32_t TypeCode = 52;

    ObjectBase() = default;
    ObjectBase(const ObjectBase &) = default;
    ObjectBase &operator=(const ObjectBase &) = default;

    virtual void read(InStream &stream);
    virtual void write(OutStream &stream) const;
    virtual uint32_t typeCode() const;
    virtual ~ObjectBase();
    // A new heap copy; the base has none.
    virtual ObjectBase *clone() const;

    // Every edit clones an object and every commit frees the versions it
    // replaced, by thousands at a time: small objects come from the thread's
    // block caches rather than the general allocator.
    static void *operator new(std::size_t size);
    static void operator delete(void *block, std::size_t size) noexcept;
    static void *operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void *block, std::size_t size, std::align_val_t alignment) noexcept;

    ObjectId objectId() const { return m_objectId; }
    void setObjectId(ObjectId id) { m_objectId = id; }

private:
    ObjectId m_objectId = INVALID_OBJECT;
};

} // namespace Archive

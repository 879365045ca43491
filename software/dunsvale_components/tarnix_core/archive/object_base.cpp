/*
 * Gives stored classes their heap and their do-nothing defaults: ordinary blocks go through
 * SmallBlocks, over-aligned ones through the global allocator.
 */
#include "tarnix_core/archive/object_base.h"

#include "tarnix_core/util/node_pool.h"

namespace Archive {

void *ObjectBase::operator new(std::size_t size)
{
    return Tarnix::SmallBlocks::take(size);
}

// The virtual destructor makes size that of the object's real class, so a block goes back under
// the size it was taken with.
void ObjectBase::operator delete(void *block, std::size_t size) noexcept
{
    Tarnix::SmallBlocks::give(block, size);
}

// Over-aligned objects are rare: they keep the general allocator.
void *ObjectBase::operator new(std::size_t size, std::align_val_t alignment)
{
    return ::operator new(size, alignment);
}

void ObjectBase::operator delete(void *block, std::size_t, std::align_val_t alignment) noexcept
{
    ::operator delete(block, alignment);
}

void ObjectBase::read(InStream &) {}

void ObjectBase::write(OutStream &) const {}

uint32_t ObjectBase::typeCode() const
{
    return TypeCode;
}

ObjectBase::~ObjectBase() = default;

ObjectBase *ObjectBase::clone() const
{
    return nullptr;
}

} // namespace Archive

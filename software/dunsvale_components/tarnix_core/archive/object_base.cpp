#include "tarnix_core/archive/object_base.h"

namespace Archive {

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

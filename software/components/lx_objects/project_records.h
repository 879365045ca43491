#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/space.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

// The parts of the project records that the device model reads; their
// streams belong to the project records themselves.
class DaliInterface : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 134;
    static constexpr quint32 ARRAY_ID = 12;
    quint32 typeCode() const override { return TYPE_CODE; }
    DaliInterface *clone() const override { return cloneWithoutId(*this); }

    UserObjectId userObjectId;
};

template <> struct Archive::ArrayOf<DaliInterface>
{
    static constexpr ArrayId value = DaliInterface::ARRAY_ID;
};

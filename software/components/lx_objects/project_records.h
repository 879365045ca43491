#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

class Space : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 442;
    static constexpr quint32 ARRAY_ID = 45;
    quint32 typeCode() const override { return TYPE_CODE; }
    Space *clone() const override { return cloneWithoutId(*this); }

    // The last 32-bit value of the space's stream form.
    quint32 lastValue = 0;
};

template <> struct Archive::ArrayOf<Space>
{
    static constexpr ArrayId value = Space::ARRAY_ID;
};

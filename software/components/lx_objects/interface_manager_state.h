#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/interface/new_interface_data.h"
#include "lx_objects/view_states.h"

#include <map>

// The touch-interface view's tabs and the new-interface wizard's draft.
class InterfaceManagerState : public AbstractTabBarState
{
public:
    static constexpr quint32 TYPE_CODE = 262;
    static constexpr quint32 OBJECT_ID = 3;

    // Its page list in memory always ends with one default page.
    NewInterfaceData newInterface;
    std::map<quint32, NewInterfacePageData> newPages;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    InterfaceManagerState *clone() const override { return cloneWithoutId(*this); }

    void assignNewInterface(const NewInterfaceData &data);
};

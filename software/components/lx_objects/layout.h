/*
 * Describes a layout as a user id, an embedded canvas and a reference to a space by id. The canvas
 * is held by value, so the setters change this layout's own copy, and each touches a single field
 * without checking the value.
 */
#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/layout_properties.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

// A numbered, named plan view onto one space.
class Layout : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 131;
    static constexpr quint32 ARRAY_ID = 23;

    UserObjectId id;
    LayoutProperties canvas;
    // The default stands for no space; reading a stream before version 300 leaves the same value.
    quint32 spaceId = 0xFFFFFFFF;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Layout *clone() const override { return cloneWithoutId(*this); }

    // The canvas fields one at a time, for the one-property commands.
    void setBackgroundColour(quint32 argb) { canvas.canvasColour = argb; }
    void setGridColour(quint32 argb) { canvas.gridColour = argb; }
    void setGridSpacing(quint32 spacing) { canvas.gridSpacing = spacing; }
    void setGridSubdivisions(quint32 subdivisions) { canvas.gridSubdivisions = subdivisions; }
    void setGridVisible(bool visible) { canvas.showGrid = visible; }
};

template <> struct Archive::ArrayOf<Layout>
{
    // Ties the type to its array, so typed access need not be given the id.
    static constexpr ArrayId value = Layout::ARRAY_ID;
};

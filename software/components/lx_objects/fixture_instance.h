#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/space_location.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QString>

// One placement of a fixture on the plan.
class FixtureInstance : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 122;
    static constexpr quint32 ARRAY_ID = 4;

    enum ElementShape : quint8
    {
        Square = 0,
        Round = 1,
    };

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    FixtureInstance *clone() const override { return cloneWithoutId(*this); }

    // The accessors through which the property commands edit one field.
    double x() const { return location.position.x(); }
    void setX(double value) { location.position.setX(value); }
    double y() const { return location.position.y(); }
    void setY(double value) { location.position.setY(value); }
    void setWidth(quint16 value) { width = value; }
    void setHeight(quint16 value) { height = value; }
    void setAngle(quint16 value) { angle = value; }
    void setShape(quint8 value) { shape = value; }

    // Offsets of either sign wrap into 0 to 359 degrees.
    void rotateBy(int offset) { angle = quint16(((int(angle) + offset) % 360 + 360) % 360); }
    // The layout of the top-level space above the instance's space, -1 for
    // none. The usage index holds the layouts, so lx_engine defines this.
    quint32 layoutId(quint32 dbId = 0) const;

    quint32 fixture = 0xFFFFFFFF;
    SpaceLocation location;
    quint16 angle = 0;
    quint16 width = 10;
    quint16 height = 10;
    quint8 shape = Square;
    // Carried unchanged; nothing here interprets them.
    bool flag = false;
    quint32 reference = 0xFFFFFFFF;
    QString text;
};

template <> struct Archive::ArrayOf<FixtureInstance>
{
    static constexpr ArrayId value = FixtureInstance::ARRAY_ID;
};

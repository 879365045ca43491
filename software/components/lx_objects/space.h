#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/space_location.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QPointF>
#include <QPolygonF>
#include <QVector>

// A nested area of the plan with an outline; spaces hold scenes, fixture
// instances, stations and other spaces.
class Space : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 442;
    static constexpr quint32 ARRAY_ID = 45;

    enum SpaceType : quint8
    {
        Dependent = 0,
        Independent = 1,
        IndependentExceptOff = 2,
    };

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Space *clone() const override { return cloneWithoutId(*this); }

    // Whether the target is the parent or an ancestor of the parent
    // (committed view); a parent cycle of a damaged project ends the walk.
    bool isBelow(quint32 target, quint32 dbId = 0) const;
    void setOutline(const QPolygonF &polygon) { outline = polygon; }

    QString name() const { return id.name(); }
    void setName(const QString &name) { id.setName(name); }

    UserObjectId id;
    quint32 colour = 0;
    SpaceLocation location;
    QVector<QPointF> outline;
    quint8 type = Dependent;
    quint32 pixelMatrixId = 0xFFFFFFFF;
};

template <> struct Archive::ArrayOf<Space>
{
    static constexpr ArrayId value = Space::ARRAY_ID;
};

#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QPointF>
#include <QSizeF>

#include <optional>
#include <utility>

// Where a sampler's grid lies in its space: a size centred on a point,
// turned by a rotation in degrees about that point.
struct FixtureSamplerGeometry
{
    static constexpr quint32 TYPE_CODE = 448;
    QPointF centre;
    QSizeF size;
    double rotation = 0.0;

    bool operator==(const FixtureSamplerGeometry &o) const
    {
        return centre == o.centre && size == o.size && rotation == o.rotation;
    }
};

// The pixel grid of a space; an unset part is computed by the editors.
class FixtureSampler : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 447;
    static constexpr quint32 ARRAY_ID = 49;

    // Columns and rows.
    std::optional<std::pair<quint16, quint16>> resolution;
    std::optional<FixtureSamplerGeometry> geometry;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    FixtureSampler *clone() const override { return cloneWithoutId(*this); }
};

template <> struct Archive::ArrayOf<FixtureSampler>
{
    static constexpr ArrayId value = FixtureSampler::ARRAY_ID;
};

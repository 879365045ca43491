#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QString>

#include <array>

// Maps a fixture's intensity to its output: one output byte per input step.
class DimmerCurve : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 210;
    static constexpr quint32 ARRAY_ID = 31;
    using Table = std::array<quint8, 256>;

    DimmerCurve() { m_table.fill(0); }
    DimmerCurve(const QString &name, const Table &table) : m_name(name), m_table(table) {}

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    DimmerCurve *clone() const override { return cloneWithoutId(*this); }

    const QString &name() const { return m_name; }
    const Table &table() const { return m_table; }
    // A 16-bit level through the curve, interpolated between the steps.
    quint32 apply(qint32 level) const;
    quint8 applyIndex(qint32 position) const;

private:
    QString m_name;
    Table m_table;
};

template <> struct Archive::ArrayOf<DimmerCurve>
{
    static constexpr ArrayId value = DimmerCurve::ARRAY_ID;
};

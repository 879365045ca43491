#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QString>

#include <array>

// A 128-entry curve of 16.16 fractions (65536 is 1.0), sampled at positions 0-65536.
using CurveTable = std::array<qint32, 128>;
qint64 sampleCurve(const CurveTable &table, qint32 position);

// Shapes a crossfade from one value to another over the fade.
class CrossfadePath : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 208;
    static constexpr quint32 ARRAY_ID = 32;

    CrossfadePath() { m_table.fill(0); }
    CrossfadePath(const QString &name, const CurveTable &table) : m_name(name), m_table(table) {}

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    CrossfadePath *clone() const override { return cloneWithoutId(*this); }

    const QString &name() const { return m_name; }
    const CurveTable &table() const { return m_table; }
    qint64 valueAt(qint32 position) const { return sampleCurve(m_table, position); }
    qint64 blend(qint64 from, qint64 to, qint32 position) const;

private:
    QString m_name;
    CurveTable m_table;
};

template <> struct Archive::ArrayOf<CrossfadePath>
{
    static constexpr ArrayId value = CrossfadePath::ARRAY_ID;
};

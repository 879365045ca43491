#pragma once

#include "lx_objects/programming/crossfade_path.h"

// One cycle of a waveform that effects sample.
class FxTable : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 209;
    static constexpr quint32 ARRAY_ID = 33;
    // Old files could end this table early; it then takes the built-in values.
    static constexpr quint32 RANDOM_TABLE_ID = 17;

    FxTable() { m_table.fill(0); }
    FxTable(const QString &name, const CurveTable &table) : m_name(name), m_table(table) {}

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    FxTable *clone() const override { return cloneWithoutId(*this); }

    const QString &name() const { return m_name; }
    const CurveTable &table() const { return m_table; }
    qint64 scale(qint64 amplitude, qint32 position) const;

private:
    QString m_name;
    CurveTable m_table;
};

template <> struct Archive::ArrayOf<FxTable>
{
    static constexpr ArrayId value = FxTable::ARRAY_ID;
};

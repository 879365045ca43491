#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"

#include <QString>
#include <QUuid>

#include <map>
#include <set>

// The texts the project gives to its named text slots.
class TextSlotValues : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 207;
    static constexpr quint32 OBJECT_ID = 11;

    std::map<QString, QString> values;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    TextSlotValues *clone() const override { return cloneWithoutId(*this); }
};

// The order numbers of the preset templates made for media clips.
class PresetTemplateState : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 502;
    static constexpr quint32 OBJECT_ID = 18;

    std::map<QUuid, quint16> orderNumbers;

    // One more than the largest number, wrapping at 16 bits; 0 when empty.
    quint16 nextNumber() const;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    PresetTemplateState *clone() const override { return cloneWithoutId(*this); }
};

// The kinds of plan items (by ArrayId) that the plan hides.
class PlanItemMaskState : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 520;
    static constexpr quint32 OBJECT_ID = 14;

    std::set<quint32> maskedArrays;

    bool isMasked(quint32 arrayId) const { return maskedArrays.count(arrayId) != 0; }

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    PlanItemMaskState *clone() const override { return cloneWithoutId(*this); }
};

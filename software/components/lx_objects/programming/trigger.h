/*
 * Declares the archive records for triggers, their conditions and their scripts, with the two spec
 * classes that hold the data depending on a kind. Links are numbers rather than pointers: a
 * trigger lists condition and action ids, and a condition carries a 32-bit owner. The specs keep
 * their kind private and change it through setType, because the IO-module slot has to follow it.
 * The ArrayOf specializations tie each record class to its archive array.
 */
#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/programming/trigger_values.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QList>
#include <QString>

#include <array>

// Doubles as the starting kind of an event. streamParameters has no case for 37, so a fresh spec
// streams no parameters.
constexpr qint32 TRIGGER_NUM_TYPES = 37;
constexpr qint32 TRIGGER_IO_MODULE = 33;
// The starting kind of a condition; 22 likewise has no parameters to stream.
constexpr qint32 TRIGGER_CONDITION_NONE = 22;
constexpr qint32 TRIGGER_CONDITION_IO_MODULE = 16;

// The event a trigger waits for. The kind's scalar parameters sit in
// `params` in their stored order, one slot each.
class TriggerEventSpec
{
public:
    qint32 scope = -2;
    qint32 scopeDetail = -6;
    DateTimeMask mask;
    SerialString serial;
    QString text;
    QVector<MidiMessage> midi;
    RDKey key;
    IoMTriggerSlot ioModule;
    // What a slot means depends on the kind, so check type() before using one. Bytes and flags
    // take a full slot too.
    std::array<quint32, 8> params{};

    qint32 type() const { return m_type; }
    // Makes or drops the IO-module data as the kind enters or leaves it.
    void setType(qint32 type);

    // The kind's fields after the head.
    void streamParameters(SpecIo &io);

    qint32 daliInterfaceOf() const;
    qint32 ioModuleInstanceOf() const { return ioModule.moduleInstance(); }
    qint32 ioModuleOf() const { return ioModule.module(); }

    bool operator==(const TriggerEventSpec &o) const;

private:
    qint32 m_type = TRIGGER_NUM_TYPES;
};

// One condition of a trigger; its scalar parameters in `params` as above.
class TriggerConditionSpec
{
public:
    DateTimeMask mask;
    SerialString serial;
    RDKey key;
    // Used by kind 14. Kind 13 has its interface in params[0] instead, and daliInterfaceOf covers
    // both.
    DaliAddress address;
    IoMTriggerSlot ioModule;
    // Kind 3 reaches furthest, up to slot 5.
    std::array<quint32, 8> params{};

    qint32 type() const { return m_type; }
    void setType(qint32 type);
    void streamParameters(SpecIo &io);

    qint32 daliInterfaceOf() const;
    qint32 ioModuleInstanceOf() const { return ioModule.moduleInstance(); }
    qint32 ioModuleOf() const { return ioModule.module(); }

    bool operator==(const TriggerConditionSpec &o) const;

private:
    qint32 m_type = TRIGGER_CONDITION_NONE;
};

class Trigger : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 107;
    static constexpr quint32 ARRAY_ID = 16;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Trigger *clone() const override { return cloneWithoutId(*this); }

    // Remove the first entry equal to id; index gets its former position or -1.
    void removeConditionId(quint32 id, int &index);
    void removeActionId(quint32 id, int &index);

    UserObjectId id;
    QString text;
    quint8 extraByte = 0;
    bool exclusive = true;
    // Records below version 150 lack this flag, and read then leaves the value as it is.
    bool extraFlag = true;
    bool enabled = true;
    QList<quint32> conditionIds;
    QList<quint32> actionIds;
    TriggerEventSpec event;
};

class TriggerCondition : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 108;
    static constexpr quint32 ARRAY_ID = 17;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    TriggerCondition *clone() const override { return cloneWithoutId(*this); }

    // All bits are set until a value is read or assigned. It is the first field of the stored
    // record.
    quint32 owner = 0xFFFFFFFF;
    bool negate = false;
    TriggerConditionSpec condition;
};

class TriggerScript : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 187;
    static constexpr quint32 ARRAY_ID = 29;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    TriggerScript *clone() const override { return cloneWithoutId(*this); }

    UserObjectId id;
    QString source;
};

// Lets a template that knows only the record type find its array number at compile time.
template <> struct Archive::ArrayOf<Trigger>
{
    static constexpr ArrayId value = Trigger::ARRAY_ID;
};
template <> struct Archive::ArrayOf<TriggerCondition>
{
    static constexpr ArrayId value = TriggerCondition::ARRAY_ID;
};
template <> struct Archive::ArrayOf<TriggerScript>
{
    static constexpr ArrayId value = TriggerScript::ARRAY_ID;
};

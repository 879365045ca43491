#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/programming/trigger_values.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QString>

#include <array>

constexpr qint32 TRIGGER_ACTION_NONE = 54;
constexpr qint32 TRIGGER_ACTION_IO_MODULE = 46;

// One action of a trigger. The kind's scalar parameters sit in `params` in
// their stored order, one slot each.
class TriggerActionSpec
{
public:
    SerialString serial;
    QString text;
    QVector<MidiMessage> midi;
    RDKey key;
    DaliAddress address;
    IoMTriggerSlot ioModule;
    std::array<quint32, 24> params{};
    // A composition named by its old ObjectId in files below 85; the project
    // upgrade takes its values over. Not stored.
    quint32 legacyObjectId = 0xFFFFFFFF;

    qint32 type() const { return m_type; }
    // Makes or drops the IO-module data as the kind enters or leaves it.
    void setType(qint32 type) { readType(type); }
    qint32 scope() const { return m_scope; }
    void setScope(qint32 value) { m_scope = value; }

    // Reads the kind byte and the scope, then the kind's fields.
    void read(InStream &in);
    void write(OutStream &out) const;

    // Older files and the project upgrade name parameters by their place in
    // the fixed 40-byte parameter area that all kinds once shared: the field
    // of `width` bytes (1, 2 or 4) at byte `position`. A field the kind never
    // had reads as 0 and takes no value (false).
    quint32 legacyAreaField(int position, int width) const;
    bool setLegacyAreaField(int position, int width, quint32 value);

    qint32 daliInterfaceOf() const;
    qint32 ioModuleInstanceOf() const { return ioModule.moduleInstance(); }
    qint32 ioModuleOf() const { return ioModule.module(); }

    bool operator==(const TriggerActionSpec &o) const;

private:
    void readType(qint32 type);
    void streamParameters(SpecIo &io);
    void streamStartRelease(SpecIo &io, quint32 flags);
    void streamLegacyComposition(SpecIo &io, quint16 legacyBelow);
    void streamContentAfterSubkind(SpecIo &io);

    qint32 m_type = TRIGGER_ACTION_NONE;
    qint32 m_scope = -2;
};

class TriggerAction : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 109;
    static constexpr quint32 ARRAY_ID = 18;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    TriggerAction *clone() const override { return cloneWithoutId(*this); }

    quint32 owner = 0xFFFFFFFF;
    TriggerActionSpec action;
};

template <> struct Archive::ArrayOf<TriggerAction>
{
    static constexpr ArrayId value = TriggerAction::ARRAY_ID;
};

#pragma once

#include "lx_objects/programming/dali_address.h"
#include "lx_objects/remote_device.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <QtGlobal>

#include <bitset>
#include <map>
#include <memory>

class InStream;
class OutStream;

// A calendar pattern: one bit set per calendar field; a set with every bit
// set matches any value.
struct DateTimeMask
{
    static constexpr quint32 TYPE_CODE = 161;

    std::bitset<60> seconds;
    std::bitset<60> minutes;
    std::bitset<24> hours;
    std::bitset<7> weekdays; // 0 Sunday ... 6 Saturday
    std::bitset<31> days;    // bit 0 = day 1
    std::bitset<12> months;  // bit 0 = January
    std::bitset<100> years;  // bit 0 = 2000

    // Values outside their range throw std::out_of_range after the set they
    // name has been cleared; the sets handled before keep their new bits.
    void setDate(qint32 year, qint32 month, qint32 day);
    void setWeekday(quint8 weekday, bool on, bool clear);
    void setTime(qint32 hour, qint32 minute, qint32 second);

    // The body without its tag.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const DateTimeMask &o) const;
    bool operator!=(const DateTimeMask &o) const { return !(*this == o); }
};

// One capture place of a byte pattern.
struct TriggerWildcard
{
    static constexpr quint32 TYPE_CODE = 168;
    quint8 kind = 0;
    quint16 position = 0;
    quint16 length = 0;
    quint32 format = 0;
    quint16 variable = 0;

    bool operator==(const TriggerWildcard &o) const
    {
        return kind == o.kind && position == o.position && length == o.length && format == o.format &&
               variable == o.variable;
    }
};

// Literal bytes with capture places, for serial, network and message texts.
struct SerialString
{
    static constexpr quint32 TYPE_CODE = 164;
    QVector<quint8> bytes;
    QVector<TriggerWildcard> wildcards;

    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const SerialString &o) const { return bytes == o.bytes && wildcards == o.wildcards; }
};

struct MidiMessage
{
    static constexpr quint32 TYPE_CODE = 163;
    quint8 status = 255;
    quint8 channel = 0;
    QVector<quint8> data;

    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const MidiMessage &o) const
    {
        return status == o.status && channel == o.channel && data == o.data;
    }
};

// What an IO-module event, condition or action names: the module, the
// instance (-1 any) and property values.
struct IoMTriggerData
{
    quint16 moduleId = 0xFFFF;
    qint32 instanceId = -1;
    std::map<QString, QVariant> properties;

    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const IoMTriggerData &o) const
    {
        return moduleId == o.moduleId && instanceId == o.instanceId && properties == o.properties;
    }
};

// The IO-module data of an event, condition or action, present only while its
// kind is the IO-module kind. Copies are deep, so a cloned trigger never
// shares it.
class IoMTriggerSlot
{
public:
    IoMTriggerSlot() = default;
    IoMTriggerSlot(const IoMTriggerSlot &o) { *this = o; }
    IoMTriggerSlot &operator=(const IoMTriggerSlot &o)
    {
        if (this != &o)
            m_data = o.m_data ? std::make_shared<IoMTriggerData>(*o.m_data) : nullptr;
        return *this;
    }

    const IoMTriggerData *get() const { return m_data.get(); }
    IoMTriggerData *get() { return m_data.get(); }
    void create() { m_data = std::make_shared<IoMTriggerData>(); }
    void reset() { m_data.reset(); }
    // Follows the owner's change of kind from oldType to newType.
    void retype(qint32 oldType, qint32 newType, qint32 ioKind);

    qint32 moduleInstance() const { return m_data ? m_data->instanceId : -1; }
    qint32 module() const { return m_data ? m_data->moduleId : 0xFFFF; }

    bool operator==(const IoMTriggerSlot &o) const
    {
        return m_data && o.m_data ? *m_data == *o.m_data : !m_data && !o.m_data;
    }

private:
    std::shared_ptr<IoMTriggerData> m_data;
};

// One routine reads or writes the fields of an event, condition or action
// kind: a reader takes the stream's version and may fill defaults or drop
// obsolete fields, a writer always produces the current form. Scalar fields
// live in 32-bit slots.
class SpecIo
{
public:
    explicit SpecIo(InStream &in) : m_in(&in) {}
    explicit SpecIo(OutStream &out) : m_out(&out) {}

    bool reading() const { return m_in != nullptr; }
    // The writer stands above every threshold.
    quint16 version() const;

    template <typename T> void num(quint32 &slot)
    {
        if (m_in) {
            T value{};
            *m_in >> value;
            slot = quint32(qint64(value));
        } else {
            *m_out << T(slot);
        }
    }
    void flag(quint32 &slot);
    // Reading only: a field this version lacks.
    void absent(quint32 &slot, quint32 value)
    {
        if (m_in)
            slot = value;
    }
    // Reading only: a stored field that is no longer kept.
    template <typename T> void drop()
    {
        if (m_in) {
            T value{};
            *m_in >> value;
        }
    }
    void text(QString &value);
    void mask(DateTimeMask &value);
    void serial(SerialString &value);
    void key(RDKey &value);
    void midi(QVector<MidiMessage> &value);
    void iom(IoMTriggerSlot &value);
    void dali(DaliAddress &value);

    InStream &in() { return *m_in; }

private:
    InStream *m_in = nullptr;
    OutStream *m_out = nullptr;
};

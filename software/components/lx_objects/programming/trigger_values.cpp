#include "lx_objects/programming/trigger_values.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/io_module_variables.h"
#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <stdexcept>

namespace {

using ModelStreams::VECTOR_TAG;
using ModelStreams::MAP_TAG;
constexpr quint16 WILDCARD_FORMAT_VERSION = 87;

[[noreturn]] void invalidPosition()
{
    throw std::out_of_range("invalid bitset position");
}

template <size_t N> void setOne(std::bitset<N> &set, qint64 bit)
{
    set.reset();
    if (bit < 0 || bit >= qint64(N))
        invalidPosition();
    set.set(size_t(bit));
}

// Bit n of a set is bit n mod 8 of byte n div 8.
template <size_t N> void readBits(InStream &in, std::bitset<N> &set, quint32 byteCount)
{
    quint8 bytes[16] = {};
    if (in.readRaw(bytes, byteCount) != byteCount)
        throw std::runtime_error("Error reading from file");
    set.reset();
    for (size_t n = 0; n < N; ++n)
        if (bytes[n / 8] & (1u << (n % 8)))
            set.set(n);
}

template <size_t N> void writeBits(OutStream &out, const std::bitset<N> &set, quint32 byteCount)
{
    quint8 bytes[16] = {};
    for (size_t n = 0; n < N; ++n)
        if (set.test(n))
            bytes[n / 8] |= quint8(1u << (n % 8));
    out.writeRaw(bytes, byteCount);
}

QVector<quint8> readByteVector(InStream &in, const char *what)
{
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, what);
    QVector<quint8> bytes(int(count), 0);
    for (quint8 &b : bytes)
        in >> b;
    in.endTag(VECTOR_TAG);
    return bytes;
}

void writeByteVector(OutStream &out, const QVector<quint8> &bytes)
{
    out.beginTag(VECTOR_TAG, false);
    out << quint32(bytes.size());
    for (quint8 b : bytes)
        out << b;
    out.endTag(VECTOR_TAG);
}

} // namespace

void DateTimeMask::setDate(qint32 year, qint32 month, qint32 day)
{
    if (year == -1 || year == 1999)
        years.set();
    else
        setOne(years, qint64(year) - 2000);
    if (month == -1 || month == 0)
        months.set();
    else
        setOne(months, qint64(month) - 1);
    if (day == -1 || day == 0)
        days.set();
    else
        setOne(days, qint64(day) - 1);
}

void DateTimeMask::setWeekday(quint8 weekday, bool on, bool clear)
{
    if (weekday == 7) {
        if (on)
            weekdays.set();
        else
            weekdays.reset();
        return;
    }
    if (clear)
        weekdays.reset();
    if (weekday > 7)
        invalidPosition();
    weekdays.set(weekday, on);
}

void DateTimeMask::setTime(qint32 hour, qint32 minute, qint32 second)
{
    if (hour == -1)
        hours.set();
    else
        setOne(hours, hour);
    if (minute == -1)
        minutes.set();
    else
        setOne(minutes, minute);
    if (second == -1)
        seconds.set();
    else
        setOne(seconds, second);
}

void DateTimeMask::read(InStream &in)
{
    readBits(in, seconds, 8);
    readBits(in, minutes, 8);
    readBits(in, hours, 3);
    readBits(in, weekdays, 1);
    readBits(in, days, 4);
    readBits(in, months, 2);
    readBits(in, years, 13);
}

void DateTimeMask::write(OutStream &out) const
{
    writeBits(out, seconds, 8);
    writeBits(out, minutes, 8);
    writeBits(out, hours, 3);
    writeBits(out, weekdays, 1);
    writeBits(out, days, 4);
    writeBits(out, months, 2);
    writeBits(out, years, 13);
}

bool DateTimeMask::operator==(const DateTimeMask &o) const
{
    return seconds == o.seconds && minutes == o.minutes && hours == o.hours && weekdays == o.weekdays &&
           days == o.days && months == o.months && years == o.years;
}

void SerialString::read(InStream &in)
{
    bytes = readByteVector(in, "a byte pattern");
    in.beginTag(VECTOR_TAG);
    // A capture place takes at least its tag and six values.
    const quint32 count = StreamCount::read(in, "the capture places of a byte pattern");
    wildcards.clear();
    wildcards.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        TriggerWildcard w;
        in.beginTag(TriggerWildcard::TYPE_CODE);
        in >> w.kind >> w.position >> w.length;
        if (in.version() >= WILDCARD_FORMAT_VERSION)
            in >> w.format;
        in >> w.variable;
        in.endTag(TriggerWildcard::TYPE_CODE);
        wildcards.push_back(w);
    }
    in.endTag(VECTOR_TAG);
}

void SerialString::write(OutStream &out) const
{
    writeByteVector(out, bytes);
    out.beginTag(VECTOR_TAG, true);
    out << quint32(wildcards.size());
    for (const TriggerWildcard &w : wildcards) {
        out.beginTag(TriggerWildcard::TYPE_CODE, false);
        out << w.kind << w.position << w.length << w.format << w.variable;
        out.endTag(TriggerWildcard::TYPE_CODE);
    }
    out.endTag(VECTOR_TAG);
}

void MidiMessage::read(InStream &in)
{
    in >> status >> channel;
    data = readByteVector(in, "a MIDI message");
}

void MidiMessage::write(OutStream &out) const
{
    out << status << channel;
    writeByteVector(out, data);
}

void IoMTriggerData::read(InStream &in)
{
    // Property values may be IO-module variables, whose stream form must be
    // known before the first one is read.
    registerIoMVariableType();
    quint32 instance = 0;
    in >> moduleId >> instance;
    instanceId = qint32(instance);
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "the properties of an IO-module trigger");
    properties.clear();
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        QVariant value;
        in >> name >> value;
        properties[name] = value;
    }
    in.endTag(MAP_TAG);
}

void IoMTriggerData::write(OutStream &out) const
{
    registerIoMVariableType();
    out << moduleId << quint32(instanceId);
    out.beginTag(MAP_TAG, true);
    out << quint32(properties.size());
    for (const auto &entry : properties)
        out << entry.first << entry.second;
    out.endTag(MAP_TAG);
}

void IoMTriggerSlot::retype(qint32 oldType, qint32 newType, qint32 ioKind)
{
    if (oldType == newType)
        return;
    if (oldType == ioKind)
        reset();
    if (newType == ioKind)
        create();
}

quint16 SpecIo::version() const
{
    return m_in ? m_in->version() : quint16(0xFFFF);
}

void SpecIo::flag(quint32 &slot)
{
    if (m_in) {
        bool value = false;
        *m_in >> value;
        slot = value ? 1 : 0;
    } else {
        *m_out << bool(slot != 0);
    }
}

void SpecIo::text(QString &value)
{
    if (m_in)
        *m_in >> value;
    else
        *m_out << value;
}

void SpecIo::mask(DateTimeMask &value)
{
    if (m_in) {
        m_in->beginTag(DateTimeMask::TYPE_CODE);
        value.read(*m_in);
        m_in->endTag(DateTimeMask::TYPE_CODE);
    } else {
        m_out->beginTag(DateTimeMask::TYPE_CODE, false);
        value.write(*m_out);
        m_out->endTag(DateTimeMask::TYPE_CODE);
    }
}

void SpecIo::serial(SerialString &value)
{
    if (m_in) {
        m_in->beginTag(SerialString::TYPE_CODE);
        value.read(*m_in);
        m_in->endTag(SerialString::TYPE_CODE);
    } else {
        m_out->beginTag(SerialString::TYPE_CODE, true);
        value.write(*m_out);
        m_out->endTag(SerialString::TYPE_CODE);
    }
}

void SpecIo::key(RDKey &value)
{
    if (m_in) {
        m_in->beginTag(RDKey::TYPE_CODE);
        *m_in >> value.type >> value.variant;
        m_in->endTag(RDKey::TYPE_CODE);
    } else {
        m_out->beginTag(RDKey::TYPE_CODE, false);
        *m_out << value.type << value.variant;
        m_out->endTag(RDKey::TYPE_CODE);
    }
}

void SpecIo::midi(QVector<MidiMessage> &value)
{
    if (m_in) {
        m_in->beginTag(VECTOR_TAG);
        const quint32 count = StreamCount::read(*m_in, "a MIDI message list");
        value.clear();
        value.reserve(int(count));
        for (quint32 i = 0; i < count; ++i) {
            MidiMessage message;
            m_in->beginTag(MidiMessage::TYPE_CODE);
            message.read(*m_in);
            m_in->endTag(MidiMessage::TYPE_CODE);
            value.push_back(message);
        }
        m_in->endTag(VECTOR_TAG);
    } else {
        m_out->beginTag(VECTOR_TAG, true);
        *m_out << quint32(value.size());
        for (const MidiMessage &message : value) {
            m_out->beginTag(MidiMessage::TYPE_CODE, false);
            message.write(*m_out);
            m_out->endTag(MidiMessage::TYPE_CODE);
        }
        m_out->endTag(VECTOR_TAG);
    }
}

void SpecIo::iom(IoMTriggerSlot &value)
{
    if (m_in) {
        // Reading the kind made the data already; a missing one is made here.
        if (!value.get())
            value.create();
        value.get()->read(*m_in);
    } else if (value.get()) {
        value.get()->write(*m_out);
    } else {
        IoMTriggerData().write(*m_out);
    }
}

void SpecIo::dali(DaliAddress &value)
{
    if (m_in)
        value = DaliAddressStream::read(*m_in);
    else
        DaliAddressStream::write(*m_out, value);
}

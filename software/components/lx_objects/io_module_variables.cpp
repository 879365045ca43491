/*
 * Gives the variable and resource values a compact binary form and makes it known to Qt's
 * meta-type system. A device's kind and number share one 16-bit key, which the serial and channel
 * operators write and read through the same two helpers. The reading operators must take fields in
 * exactly the order the writing ones put them.
 */
#include "lx_objects/io_module_variables.h"

#include <mutex>

namespace {

void writeDeviceKey(QDataStream &out, quint8 kind, quint8 number)
{
    // Kind takes the high byte: kind 2, number 5 becomes 0x0205, and the default {255, 0} becomes
    // 0xFF00.
    out << quint16(quint16(kind) << 8 | number);
}

void readDeviceKey(QDataStream &in, quint8 &kind, quint8 &number)
{
    quint16 key = 0;
    in >> key;
    kind = quint8(key >> 8);
    number = quint8(key & 0xFF);
}

template <class T> void registerStreamed(const char *name)
{
    qRegisterMetaType<T>(name);
    qRegisterMetaTypeStreamOperators<T>(name);
}

} // namespace

QDataStream &operator<<(QDataStream &out, const IoMVariable &value)
{
    // Only the low eight bits of the type are stored, so values 0 to 255 survive a round trip.
    return out << qint8(value.variableType) << value.variableIndex;
}

QDataStream &operator>>(QDataStream &in, IoMVariable &value)
{
    qint8 type = 0;
    in >> type >> value.variableIndex;
    // The cast undoes the sign: 200 is stored as -56 and comes back as 200.
    value.variableType = quint8(type);
    return in;
}

QDataStream &operator<<(QDataStream &out, const SerialResource &value)
{
    writeDeviceKey(out, value.deviceKind, value.deviceNumber);
    return out;
}

QDataStream &operator>>(QDataStream &in, SerialResource &value)
{
    readDeviceKey(in, value.deviceKind, value.deviceNumber);
    return in;
}

// Also serves the digital and analog types, which convert to their base.
QDataStream &operator<<(QDataStream &out, const ChannelResource &value)
{
    out << value.channel;
    writeDeviceKey(out, value.deviceKind, value.deviceNumber);
    return out;
}

QDataStream &operator>>(QDataStream &in, ChannelResource &value)
{
    in >> value.channel;
    readDeviceKey(in, value.deviceKind, value.deviceNumber);
    return in;
}

void registerIoMVariableType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerStreamed<SerialResource>("SerialResource");
        registerStreamed<DigitalInputResource>("DigitalInputResource");
        registerStreamed<DigitalOutputResource>("DigitalOutputResource");
        registerStreamed<AnalogInputResource>("AnalogInputResource");
        registerStreamed<IoMVariable>("IoMVariable");
    });
}

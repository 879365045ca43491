#pragma once

#include <QDataStream>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

// Values that IO-module property maps hold besides plain numbers and texts.
// They travel inside QVariants, so their stream operators must be registered
// before any IO-module data is read or written.

// A variable captured by a trigger, used where a property takes a variable.
struct IoMVariable
{
    qint16 variableIndex = -1;
    quint32 variableType = 0;

    QString text() const { return QStringLiteral("<variable %1>").arg(variableIndex + 1); }
    bool operator==(const IoMVariable &o) const
    {
        return variableIndex == o.variableIndex && variableType == o.variableType;
    }
    bool operator!=(const IoMVariable &o) const { return !(*this == o); }
};

// Hardware of a controller or remote device, keyed like a remote device:
// {255, 0} names none.
struct SerialResource
{
    quint8 deviceKind = 255;
    quint8 deviceNumber = 0;

    bool operator==(const SerialResource &o) const
    {
        return deviceKind == o.deviceKind && deviceNumber == o.deviceNumber;
    }
    bool operator!=(const SerialResource &o) const { return !(*this == o); }
    bool operator<(const SerialResource &o) const
    {
        return deviceKind != o.deviceKind ? deviceKind < o.deviceKind : deviceNumber < o.deviceNumber;
    }
};

struct ChannelResource
{
    quint8 deviceKind = 255;
    quint8 deviceNumber = 0;
    qint32 channel = 0;

    bool operator==(const ChannelResource &o) const
    {
        return deviceKind == o.deviceKind && deviceNumber == o.deviceNumber && channel == o.channel;
    }
    bool operator!=(const ChannelResource &o) const { return !(*this == o); }
    bool operator<(const ChannelResource &o) const
    {
        if (deviceKind != o.deviceKind)
            return deviceKind < o.deviceKind;
        if (deviceNumber != o.deviceNumber)
            return deviceNumber < o.deviceNumber;
        return channel < o.channel;
    }
};

// Distinct types so that each keeps its own meta-type name.
struct DigitalInputResource : ChannelResource
{
};
struct DigitalOutputResource : ChannelResource
{
};
struct AnalogInputResource : ChannelResource
{
};

QDataStream &operator<<(QDataStream &out, const IoMVariable &value);
QDataStream &operator>>(QDataStream &in, IoMVariable &value);
QDataStream &operator<<(QDataStream &out, const SerialResource &value);
QDataStream &operator>>(QDataStream &in, SerialResource &value);
QDataStream &operator<<(QDataStream &out, const ChannelResource &value);
QDataStream &operator>>(QDataStream &in, ChannelResource &value);

Q_DECLARE_METATYPE(IoMVariable)
Q_DECLARE_METATYPE(SerialResource)
Q_DECLARE_METATYPE(DigitalInputResource)
Q_DECLARE_METATYPE(DigitalOutputResource)
Q_DECLARE_METATYPE(AnalogInputResource)

// Registers the four resource types, then IoMVariable, with their stream
// operators; later calls find them registered.
void registerIoMVariableType();

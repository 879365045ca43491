/*
 * Declares plain data records, each streamed under its own type code and copied through clone. In
 * OverrideProperties the member defaults also serve as the values of fields that an older stream
 * doesn't hold.
 */
#pragma once

#include "tarnix_core/archive/object_base.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

// Records of the second project kind that are kept, copied and saved as read.
namespace Yix {

// A part of MediaResource rather than an archive object: it has a tag but no base class and no
// virtual methods.
struct MediaKey
{
    static constexpr quint32 TYPE_CODE = 376;
    quint32 keyA = 0xFFFFFFFF;
    quint32 keyB = 0xFFFFFFFF;
    quint32 keyC = 0xFFFFFFFF;
};

class MediaResource : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 377;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    MediaResource *clone() const override;

    MediaKey key;
    quint32 reference = 0xFFFFFFFF;
    quint32 setting = 254;
    quint32 value1 = 0;
    QUuid uuid;
    quint32 value2 = 0;
    QString text;
};

class OverrideProperties : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 382;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    OverrideProperties *clone() const override;

    quint8 byte1 = 3;
    quint8 byte2 = 4;
    // Stays 10 after reading a stream older than version 170.
    quint8 byte3 = 10;
    quint32 number1 = 15;
    quint32 number2 = 18;
    bool flag = true;
    quint32 reference = 0xFFFFFFFF;
    QUuid uuid;
    QString text;
    // Keeps this value below stream version 196, as byte4 keeps 0 below 187.
    quint32 colour = 0xFF000000;
    quint8 byte4 = 0;
};

class User : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 405;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    User *clone() const override;

    QString name;
    quint8 setting1 = 255;
    quint8 setting2 = 0;
    // Empty after reading a stream older than version 189, whatever it held before.
    QByteArray accessData;
};

} // namespace Yix

#pragma once

// Plain records that the persistent classes embed, in the default state in
// which the registry hands them out. Their stream forms belong to the
// classes that hold them.

#include "lx_objects/bitmap_font.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/location_data.h"
#include "lx_objects/view_state_records.h"

#include <QDate>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QTime>
#include <QUuid>
#include <QVariant>
#include <QVector>
#include <QList>
#include <QtGlobal>

#include <map>
#include <memory>

#include "lx_objects/integrations/integration_property_key.h"
#include "lx_objects/programming/trigger_values.h"
#include "lx_objects/space_location.h"
#include "lx_objects/station_records.h"

class InStream;
class OutStream;

// Names one skin property of a themed-object kind; themes key data by it.
struct SkinPropertyKey
{
    static constexpr quint32 TYPE_CODE = 150;
    quint32 number = 0;
    QString name;

    // The body inside tag 150; the number orders as a signed value.
    void read(InStream &in);
    void write(OutStream &out) const;
    bool operator<(const SkinPropertyKey &o) const
    {
        return qint32(number) != qint32(o.number) ? qint32(number) < qint32(o.number) : name < o.name;
    }
    bool operator==(const SkinPropertyKey &o) const { return number == o.number && name == o.name; }
};

// An encoded image with the MD5 digest of its bytes.
struct ImageData
{
    static constexpr quint32 TYPE_CODE = 158;
    QByteArray data;
    QByteArray hash;
    qint32 extra = 0;

    void setData(const QByteArray &bytes);
};

// Image records shared by several owners through one counted reference:
// copies of a theme share their images.
struct SharedImageData
{
    static constexpr quint32 TYPE_CODE = 159;
    std::shared_ptr<ImageData> image = std::make_shared<ImageData>();

    // Tags 159 and 158 around the record; an empty stored hash is computed.
    void read(InStream &in);
    void write(OutStream &out) const;
};

// A controller or remote device on the network: its device type and serial
// number, ordered by type, then serial.
struct NodeKey
{
    static constexpr quint32 TYPE_CODE = 380;
    quint8 deviceType = 0;
    QString serial;

    bool isEmpty() const { return deviceType == 0 && serial.isEmpty(); }
    bool operator<(const NodeKey &o) const
    {
        return deviceType != o.deviceType ? deviceType < o.deviceType : serial < o.serial;
    }
    bool operator==(const NodeKey &o) const { return deviceType == o.deviceType && serial == o.serial; }
    bool operator!=(const NodeKey &o) const { return !(*this == o); }
};

class InStream;
class OutStream;

// Names an IO-module trigger, condition or action type by a number that
// survives re-imports which reorder the module's templates.
struct IoMTypeKey
{
    static constexpr quint32 TYPE_CODE = 331;
    quint32 kind = 0xFFFFFFFF;
    quint16 typeNumber = 65535;

    // The fields without tag.
    void serialize(InStream &in);
    void serialize(OutStream &out) const;

    bool operator<(const IoMTypeKey &o) const
    {
        return kind != o.kind ? kind < o.kind : typeNumber < o.typeNumber;
    }
    bool operator==(const IoMTypeKey &o) const { return kind == o.kind && typeNumber == o.typeNumber; }
};

// One opening of an opening-times tag set, from a weekday and time to a
// weekday and time (weekdays 0 Sunday to 6 Saturday).
struct OpenPeriod
{
    static constexpr quint32 TYPE_CODE = 513;
    quint8 openDay = 0;
    QTime openTime;
    quint8 closeDay = 0;
    QTime closeTime;
    quint32 scheduledEventId = 0xFFFFFFFF;

    qint64 lengthSecs() const;
    // Moves the opening and keeps the length.
    void moveStart(quint8 day, const QTime &time);

    bool operator==(const OpenPeriod &o) const
    {
        return openDay == o.openDay && openTime == o.openTime && closeDay == o.closeDay &&
               closeTime == o.closeTime && scheduledEventId == o.scheduledEventId;
    }
    bool operator!=(const OpenPeriod &o) const { return !(*this == o); }
};

// The record of code 400: an id and a patch group.
struct PatchGroupRecord
{
    static constexpr quint32 TYPE_CODE = 400;
    quint32 id = 0xFFFFFFFF;
    quint32 patchGroup = 256;
};

struct DynamicTextPart
{
    static constexpr quint32 TYPE_CODE = 198;
    quint8 kind = 0;
    QString text;
};

// DynamicText (code 197) is the element-content record of programming/content_values.h.

// The records of codes 332 and 333 inside a timeline's waypoint sections.
struct WaypointPoint
{
    static constexpr quint32 TYPE_CODE = 333;
    quint8 kind = 255;
    qint16 offset = 0;
};

struct WaypointSection
{
    static constexpr quint32 TYPE_CODE = 332;
    qint32 start = 2147483647;
    qint32 end = 2147483647;
    std::map<quint16, WaypointPoint> points;
};

// The record of code 408 inside a DALI element.
struct DaliElValue
{
    static constexpr quint32 TYPE_CODE = 408;
    quint16 value = 0;
};

// The record of code 511: two texts.
struct TextPair
{
    static constexpr quint32 TYPE_CODE = 511;
    QString first;
    QString second;
};


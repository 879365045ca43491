#pragma once

// Plain records that the persistent classes embed, in the default state in
// which the registry hands them out. Their stream forms belong to the
// classes that hold them.

#include "lx_objects/dali_interface.h"
#include "lx_objects/location_data.h"
#include "lx_objects/view_state_records.h"

#include <QDate>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVector>
#include <QList>
#include <QtGlobal>

#include <map>
#include <memory>

struct SkinPropertyKey
{
    static constexpr quint32 TYPE_CODE = 150;
    quint32 id = 0;
    QString name;
};

struct ImageData
{
    static constexpr quint32 TYPE_CODE = 158;
    QByteArray data;
    QByteArray format;
    quint32 kind = 0;
};

// Image records shared by several owners through one counted reference.
struct SharedImageData
{
    static constexpr quint32 TYPE_CODE = 159;
    std::shared_ptr<ImageData> image = std::make_shared<ImageData>();
};

struct DateTimeMask
{
    static constexpr quint32 TYPE_CODE = 161;
    quint8 bytes[8] = {};
};

struct SpaceLocation
{
    static constexpr quint32 TYPE_CODE = 445;
    quint32 spaceId = 0xFFFFFFFF;
    QPointF position;
};

struct NodeKey
{
    static constexpr quint32 TYPE_CODE = 380;
    quint8 deviceType = 0;
    QString serial;
};

struct PageIdentifier
{
    static constexpr quint32 TYPE_CODE = 550;
    quint32 pageId = 0xFFFFFFFF;
    quint8 kind = 255;
};

struct IoMTypeKey
{
    static constexpr quint32 TYPE_CODE = 331;
    quint32 typeId = 0xFFFFFFFF;
    quint16 version = 65535;

    bool operator<(const IoMTypeKey &o) const
    {
        return typeId != o.typeId ? typeId < o.typeId : version < o.version;
    }
    bool operator==(const IoMTypeKey &o) const { return typeId == o.typeId && version == o.version; }
};

struct IntegrationPropertyKey
{
    static constexpr quint32 TYPE_CODE = 521;
    QUuid uuid;
    quint32 objectId = 0xFFFFFFFF;
    quint32 propertyId = 0xFFFFFFFF;
    quint32 index = 0;
};

// One factory serves both codes 449 and 452: one byte, filled by the reader.
struct StationModelClass
{
    static constexpr quint32 TYPE_CODE = 449;
    quint8 value = 0;
};

struct StationModel
{
    static constexpr quint32 TYPE_CODE = 450;
    QString name;
    QUuid uuid;
    quint8 kind = 255;
    QSize size;
};

struct OpenPeriod
{
    static constexpr quint32 TYPE_CODE = 513;
    quint8 startDay = 0;
    quint32 startTime = 0xFFFFFFFF;
    quint8 endDay = 0;
    quint32 endTime = 0xFFFFFFFF;
    quint32 tagId = 0xFFFFFFFF;
};

// The record of code 400: an id and a patch group.
struct PatchGroupRecord
{
    static constexpr quint32 TYPE_CODE = 400;
    quint32 id = 0xFFFFFFFF;
    quint32 patchGroup = 256;
};

struct WelcomePageZoneSettings
{
    static constexpr quint32 TYPE_CODE = 555;
    quint8 kind = 0;
    QVariant value;
};

struct WelcomePageSettings
{
    static constexpr quint32 TYPE_CODE = 554;
    quint8 kind = 0;
    QVariant value;
    quint8 secondKind = 0;
    QVariant secondValue;
};

struct BitmapFont
{
    static constexpr quint32 TYPE_CODE = 204;
    static constexpr quint16 REPLACEMENT_CHARACTER = 0xFFFD;
    quint8 metrics[12] = {};
    quint16 replacementCharacter = REPLACEMENT_CHARACTER;
    std::map<quint16, QByteArray> glyphs;
};

struct MidiMessage
{
    static constexpr quint32 TYPE_CODE = 163;
    quint8 status = 255;
    quint8 channel = 0;
    QVector<quint8> data;
};

struct SerialString
{
    static constexpr quint32 TYPE_CODE = 164;
    quint8 bytes[8] = {};
};

struct TriggerWildcard
{
    static constexpr quint32 TYPE_CODE = 168;
    quint64 mask = 0;
    quint32 kind = 0;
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

// The record of code 571 inside a touch station.
struct TouchStationEntry
{
    static constexpr quint32 TYPE_CODE = 571;
    QUuid uuid;
    QString name;
};

#pragma once

#include <QSize>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVector>
#include <QtGlobal>

class InStream;
class OutStream;

// One factory serves both codes 449 and 452: one byte, filled by the reader.
struct StationModelClass
{
    static constexpr quint32 TYPE_CODE = 449;
    quint8 value = 0;
};

// The model a station was made from. Classes below 100 are touch panels,
// 100 to 254 physical stations, 255 no station.
struct StationModel
{
    static constexpr quint32 TYPE_CODE = 450;
    static constexpr quint8 NO_CLASS = 255;
    QString name;
    QUuid modelId;
    quint8 modelClass = NO_CLASS;
    QSize screenSize;

    // The fields inside tag 450.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const StationModel &o) const
    {
        return name == o.name && modelId == o.modelId && modelClass == o.modelClass && screenSize == o.screenSize;
    }
};

// The touch-panel station models the station library offers.
const QVector<StationModel> &builtInStationModels();
// The remote device type that drives a station of this model; 255 for a
// model the program does not know.
quint8 stationKindForModelUuid(const QUuid &modelId);

// The page a touch station shows first: a page type and, for the pages
// shown per space, the space.
struct PageIdentifier
{
    static constexpr quint32 TYPE_CODE = 550;
    quint32 spaceId = 0xFFFFFFFF;
    quint8 pageType = 255;

    // Stores the pair when it names a page, else the no-page value.
    void set(quint8 type, quint32 space);
    bool isStationTemplatePage() const;
    bool isProjectTemplatePage() const;
    bool isNoPage() const { return spaceId == 0xFFFFFFFF && pageType == 255; }

    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const PageIdentifier &o) const { return spaceId == o.spaceId && pageType == o.pageType; }
    bool operator!=(const PageIdentifier &o) const { return !(*this == o); }
};

// One zone of the welcome page: its mode and the text or image path it shows.
struct WelcomePageZoneSettings
{
    static constexpr quint32 TYPE_CODE = 555;
    quint8 mode = 0;
    QVariant data;

    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const WelcomePageZoneSettings &o) const { return mode == o.mode && data == o.data; }
    bool operator!=(const WelcomePageZoneSettings &o) const { return !(*this == o); }
};

struct WelcomePageSettings
{
    static constexpr quint32 TYPE_CODE = 554;
    WelcomePageZoneSettings zoneA;
    WelcomePageZoneSettings zoneB;

    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const WelcomePageSettings &o) const { return zoneA == o.zoneA && zoneB == o.zoneB; }
    bool operator!=(const WelcomePageSettings &o) const { return !(*this == o); }
};

// The image of one welcome zone inside a touch station: the project
// resource and the file it was imported from.
struct TouchStationEntry
{
    static constexpr quint32 TYPE_CODE = 571;
    QUuid imageId;
    QString imagePath;

    bool operator==(const TouchStationEntry &o) const { return imageId == o.imageId && imagePath == o.imagePath; }
};

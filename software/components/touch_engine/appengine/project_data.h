#pragma once

#include "touch_engine/appengine/comms_interfaces.h"

#include "lx_objects/touch_types.h"

#include <QByteArray>
#include <QObject>
#include <QRgb>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <map>
#include <set>
#include <vector>

namespace Touch {

struct TagData
{
    TagId tagId = 0;
    QString name;
};

// An unlisted set is no row of the tag-set list, but its tags still count.
struct TagSetData
{
    TagSetId tagSetId = 0;
    QString name;
    QRgb colour = 0;
    bool unlisted = false;
    std::vector<TagData> tags;
};

struct SceneData
{
    // 0 marks the space's off scene.
    int number = 0;
    QString name;
};

struct SpaceData
{
    int userNumber = 0;
    QString name;
    QRgb colour = 0;
    std::set<SpaceId> childSpaceIds;
    std::map<SceneId, SceneData> scenes;
};

struct PageTemplateEntry
{
    quint8 type = Invalid;
    quint32 options = 0;
};

struct PageSettings
{
    std::map<SpaceId, std::vector<PageTemplateEntry>> spacePages;
    std::vector<PageTemplateEntry> projectPages;
    quint8 welcomePageZoneAMode = Nothing;
    QVariant welcomePageZoneAData;
    quint8 welcomePageZoneBMode = Nothing;
    QVariant welcomePageZoneBData;
    int initialSpaceId = -1;
    quint8 initialPage = Invalid;
};

struct DateTimeFormat
{
    bool twelveHourClock = false;
    // A QDate format; empty for the default.
    QString dateFormat;
};

struct EventDisplayEntry
{
    EventId eventId = -1;
    // 1 scene, 2 tag, 0 none.
    qint32 targetKind = 0;
    qint32 targetId = -1;
    bool repeats = false;
};

// Everything a station knows of a project, built outside the runtime and
// copied into its models once.
struct ProjectData
{
    std::map<SpaceId, SpaceData> spaces;
    std::vector<PageSettings> pageSettings;
    SpaceId rootSpaceId = 0xFFFFFFFF;
    std::vector<TagSetData> tagSets;
    QUuid themeUuid;
    quint8 defaultSkinId = 255;
    std::map<TagId, quint8> taggedSkins;
    std::vector<EventDisplayEntry> eventDisplayEntries;
    bool accessCodeEnabled = false;
    QString accessCode;
    std::map<quint8, QString> pageNames;
    DateTimeFormat dateTimeFormat;
    std::map<QUuid, QByteArray> images;
};

// What the host tells a theme of the application; the desktop host emits
// only the project's coming and going.
class ApplicationNotifier : public QObject
{
    Q_OBJECT
signals:
    void controllerConnected();
    void controllerAuthenticated();
    void controllerAuthenticationFailed();
    void controllerDisconnected();
    void projectLoaded();
    void projectUnloaded();
    void projectLoadProgress(int percent);
    void temperatureReading(const QString &temperature);
};

} // namespace Touch

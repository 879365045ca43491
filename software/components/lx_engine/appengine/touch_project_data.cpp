#include "lx_engine/appengine/touch_project_data.h"

#include "lx_objects/display_names.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/util/scheduling_event.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <QFile>

namespace {

constexpr quint32 touchDataNone = 0xFFFFFFFF;
constexpr quint32 touchDataSpaceBits = 30;
constexpr quint8 touchDataImageKind = 3;
constexpr int touchDataUnknownRecurrence = 5;

Archive::ObjectPtr<TouchStation> touchDataStation(quint32 station, uint32_t dbId)
{
    return Archive::ObjectPtr<TouchStation>(Archive::getObject(Station::ARRAY_ID, station, dbId));
}

bool touchDataVisible(const Space &space, quint32 stationSpace, uint32_t dbId)
{
    return stationSpace == touchDataNone || space.objectId() == stationSpace || space.isBelow(stationSpace, dbId);
}

void touchDataCopyPages(const TouchStation &station, TouchProjectData &data)
{
    for (PageSet entry : station.pageSets) {
        for (WelcomePageZoneSettings *zone : {&entry.welcome.zoneA, &entry.welcome.zoneB}) {
            if (zone->mode != touchDataImageKind)
                continue;
            const QUuid image = station.welcomeZoneImageId(zone == &entry.welcome.zoneA ? 0 : 1);
            if (!image.isNull())
                zone->data = imageUrl(image);
        }
        data.pages.append(entry);
    }
    if (!data.pages.isEmpty())
        return;
    PageSet fallback;
    fallback.spacePages.clear();
    fallback.projectPages.clear();
    PageSet::PageEntry entry;
    entry.type = 0;
    entry.options = 0;
    fallback.spacePages[quint32(data.stationSpace)] = {entry};
    fallback.welcome = WelcomePageSettings();
    fallback.defaultPage = PageIdentifier();
    data.pages.append(fallback);
}

void touchDataLoadImages(const TouchStation &station, TouchProjectData &data, uint32_t dbId)
{
    const Archive::ObjectPtr<VastelProjectResourceManager> resources(
        Archive::getObject(VastelProjectResourceManager::ARRAY_ID, VastelProjectResourceManager::OBJECT_ID, dbId));
    if (!resources)
        return;
    for (quint8 slot : {0, 1}) {
        const QUuid image = station.welcomeZoneImageId(slot);
        if (image.isNull() || data.images.count(image))
            continue;
        const QString path = resources->filePath(image);
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            continue;
        data.images[image] = file.readAll();
    }
}

} // namespace

QString imageUrl(const QUuid &image)
{
    return QStringLiteral("image://") + QStringLiteral("projectImages") + QLatin1Char('/') +
           image.toString(QUuid::WithoutBraces);
}

QList<TouchProjectData::TagSetEntry> tagSetsForStations(uint32_t dbId)
{
    QList<TouchProjectData::TagSetEntry> sets;
    for (auto cursor = Archive::objects<TagSet>(dbId); cursor.next();) {
        const TagSet &set = *cursor.current();
        if (!set.enabled)
            continue;
        TouchProjectData::TagSetEntry entry;
        entry.id = qint32(set.objectId());
        entry.name = DisplayNames::tagSetName(entry.id);
        entry.option = qint32(set.timeout);
        entry.notSecondFlag = !set.allowManualOverrides;
        for (const quint32 tag : set.tagIds)
            entry.tags.append({qint32(tag), DisplayNames::tagName(qint32(tag))});
        sets.append(entry);
    }
    return sets;
}

bitvector spacesVisibleFrom(quint32 station, uint32_t dbId)
{
    bitvector visible(touchDataSpaceBits);
    const auto record = Archive::getObject<Station>(station, dbId);
    const quint32 stationSpace = record ? record->location.spaceId : touchDataNone;
    for (auto cursor = Archive::objects<Space>(dbId); cursor.next();) {
        if (touchDataVisible(*cursor.current(), stationSpace, dbId))
            visible.setBit(cursor.current()->objectId(), false);
    }
    return visible;
}

std::unique_ptr<TouchProjectData> buildTouchProjectData(quint32 stationId, uint32_t dbId)
{
    auto data = std::make_unique<TouchProjectData>();
    const auto station = touchDataStation(stationId, dbId);
    if (!station)
        return data;
    const quint32 stationSpace = station->location.spaceId;
    data->stationSpace = qint32(stationSpace);
    touchDataCopyPages(*station, *data);

    std::set<qint32> visible;
    for (auto cursor = Archive::objects<Space>(dbId); cursor.next();) {
        const Space &space = *cursor.current();
        if (!touchDataVisible(space, stationSpace, dbId))
            continue;
        const qint32 id = qint32(space.objectId());
        visible.insert(id);
        TouchProjectData::SpaceEntry &entry = data->spaces[id];
        entry.name = DisplayNames::spaceName(id);
        entry.number = qint32(space.id.number());
        entry.value = qint32(space.colour);
        if (space.location.spaceId != touchDataNone)
            data->spaces[qint32(space.location.spaceId)].children.insert(id);
    }
    for (auto cursor = Archive::objects<Scene>(dbId); cursor.next();) {
        const Scene &scene = *cursor.current();
        const qint32 space = qint32(scene.location.spaceId);
        if (!visible.count(space))
            continue;
        const qint32 id = qint32(scene.objectId());
        data->spaces[space].scenes[id] = {qint32(scene.id.number()), DisplayNames::sceneName(id)};
    }
    data->tagSets = tagSetsForStations(dbId);
    for (auto cursor = Archive::objects<Lumek::SchedulingEvent>(dbId); cursor.next();) {
        const Lumek::SchedulingEvent &event = *cursor.current();
        TouchProjectData::EventEntry entry;
        entry.id = qint32(event.objectId());
        entry.targetKind = event.targetArray == Lumek::SchedulingEvent::SCENE_ARRAY ? 1 : 2;
        entry.targetId = qint32(event.targetId);
        entry.knownRecurrence = event.getRecurrence().getTypeIndex() != touchDataUnknownRecurrence;
        data->events.append(entry);
    }
    data->theme = station->theme;
    data->stationByte = station->defaultSkin;
    data->stationMap = station->taggedSkins;
    data->stationFlag = quint8(station->landscape);
    data->stationNumber = QString::number(station->accessCode).rightJustified(station->accessCodeDigits, QLatin1Char('0'));
    data->stationTexts = station->pageNames();
    if (const auto properties = Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, dbId)) {
        data->dateFlag = properties->locale.twelveHourClock;
        data->dateFormat = properties->locale.dateFormat;
    }
    touchDataLoadImages(*station, *data, dbId);
    return data;
}

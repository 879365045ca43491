/*
 * Builds the record a touch station shows from the current project. makeStationProjectData() takes
 * a snapshot from buildTouchProjectData() and copies it field by field into the touch engine's own
 * types, with the helpers converting pages and tag sets. makeStationTagData() runs the same tag
 * conversion on its own, so that tags can be renewed without building the whole record.
 */
#include "orbisk/appengine/simulation/station_project_data.h"

#include "lx_engine/appengine/touch_project_data.h"

#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/typed_access.h"

namespace {

// Keeps the order of the pages and carries over only their type and options.
std::vector<Touch::PageTemplateEntry> pageEntries(const PageSet::PageList &pages)
{
    std::vector<Touch::PageTemplateEntry> entries;
    entries.reserve(size_t(pages.size()));
    for (const PageSet::PageEntry &page : pages)
        entries.push_back({page.type, page.options});
    return entries;
}

Touch::PageSettings pageSettings(const PageSet &set)
{
    Touch::PageSettings settings;
    for (const auto &[space, pages] : set.spacePages)
        settings.spacePages[space] = pageEntries(pages);
    settings.projectPages = pageEntries(set.projectPages);
    settings.welcomePageZoneAMode = set.welcome.zoneA.mode;
    settings.welcomePageZoneAData = set.welcome.zoneA.data;
    settings.welcomePageZoneBMode = set.welcome.zoneB.mode;
    settings.welcomePageZoneBData = set.welcome.zoneB.data;
    // Without a default page both initial fields keep the values PageSettings gives them.
    if (!set.defaultPage.isNoPage()) {
        // The unsigned marker 0xFFFFFFFF for no space becomes -1; space 7 stays 7.
        settings.initialSpaceId = set.defaultPage.spaceId == 0xFFFFFFFF ? -1 : int(set.defaultPage.spaceId);
        settings.initialPage = set.defaultPage.pageType;
    }
    return settings;
}

std::vector<Touch::TagSetData> tagData(const QList<TouchProjectData::TagSetEntry> &entries)
{
    std::vector<Touch::TagSetData> sets;
    sets.reserve(size_t(entries.size()));
    for (const TouchProjectData::TagSetEntry &entry : entries) {
        Touch::TagSetData data;
        data.tagSetId = Touch::TagSetId(entry.id);
        data.name = entry.name;
        // The colour comes from the archive object, not from the entry. If the set is not found,
        // the entry is still listed, with the colour TagSetData starts with.
        if (const Archive::ObjectPtr<TagSet> set = Archive::findObject<TagSet>(Archive::ObjectId(entry.id), 0))
            data.colour = set->colour;
        // A set the station may not override still drives the active tags.
        data.unlisted = entry.notSecondFlag;
        for (const TouchProjectData::TagEntry &tag : entry.tags)
            data.tags.push_back({Touch::TagId(tag.id), tag.name});
        sets.push_back(std::move(data));
    }
    return sets;
}

} // namespace

std::vector<Touch::TagSetData> makeStationTagData() { return tagData(tagSetsForStations(0)); }

std::unique_ptr<Touch::ProjectData> makeStationProjectData(quint32 station)
{
    auto data = std::make_unique<Touch::ProjectData>();
    const Archive::ObjectPtr<TouchStation> touch = Archive::findObject<TouchStation>(station, 0);
    // The caller gets an empty record here, not a null pointer. The check comes before the
    // snapshot is built, and the object is needed again below for the access code.
    if (!touch)
        return data;
    const std::unique_ptr<TouchProjectData> snapshot = buildTouchProjectData(station, 0);

    for (const auto &[id, space] : snapshot->spaces) {
        // The index operator creates the space's entry on first use, so the fields below fill it
        // in place.
        Touch::SpaceData &entry = data->spaces[Touch::SpaceId(id)];
        entry.userNumber = space.number;
        entry.name = space.name;
        entry.colour = QRgb(space.value);
        for (const qint32 child : space.children)
            entry.childSpaceIds.insert(Touch::SpaceId(child));
        for (const auto &[scene, record] : space.scenes)
            entry.scenes[Touch::SceneId(scene)] = {record.number, record.name};
    }
    data->rootSpaceId = Touch::SpaceId(snapshot->stationSpace);
    for (const PageSet &set : snapshot->pages)
        data->pageSettings.push_back(pageSettings(set));
    data->tagSets = tagData(snapshot->tagSets);
    data->themeUuid = snapshot->theme.first;
    // The snapshot's stationByte is the skin used by default, and stationMap holds the skins by
    // tag.
    data->defaultSkinId = snapshot->stationByte;
    for (const auto &[tag, skin] : snapshot->stationMap)
        data->taggedSkins[tag] = skin;
    for (const TouchProjectData::EventEntry &event : snapshot->events)
        data->eventDisplayEntries.push_back({event.id, event.targetKind, event.targetId, event.knownRecurrence});
    // The access code is read from the station object itself; the fields around it come from the
    // snapshot.
    data->accessCodeEnabled = touch->accessCodeRequired;
    data->accessCode = touch->accessCodeText();
    data->pageNames = snapshot->stationTexts;
    data->dateTimeFormat = {snapshot->dateFlag, snapshot->dateFormat};
    data->images = snapshot->images;
    return data;
}

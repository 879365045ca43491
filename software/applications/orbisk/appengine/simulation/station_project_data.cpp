#include "orbisk/appengine/simulation/station_project_data.h"

#include "lx_objects/display_names.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/object_iterator.h"
#include "tarnix_core/archive/typed_access.h"

namespace {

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
    if (!set.defaultPage.isNoPage()) {
        settings.initialSpaceId = set.defaultPage.spaceId == 0xFFFFFFFF ? -1 : int(set.defaultPage.spaceId);
        settings.initialPage = set.defaultPage.pageType;
    }
    return settings;
}

} // namespace

std::vector<Touch::TagSetData> makeStationTagData()
{
    std::vector<Touch::TagSetData> sets;
    for (auto it = Archive::objects<TagSet>(0); it.next();) {
        const TagSet &set = *it.current();
        Touch::TagSetData data;
        data.tagSetId = set.objectId();
        data.name = DisplayNames::tagSetName(qint32(set.objectId()));
        data.colour = set.colour;
        for (quint32 tag : set.tagIds)
            data.tags.push_back({tag, DisplayNames::tagName(qint32(tag))});
        sets.push_back(std::move(data));
    }
    return sets;
}

std::unique_ptr<Touch::ProjectData> makeStationProjectData(quint32 station)
{
    auto data = std::make_unique<Touch::ProjectData>();
    const Archive::ObjectPtr<TouchStation> touch = Archive::findObject<TouchStation>(station, 0);
    if (!touch)
        return data;

    // The station's own space and every space below it; a station outside
    // any space sees them all.
    const quint32 root = touch->location.spaceId;
    const bool everySpace = root == 0xFFFFFFFF || !Archive::findObject<Space>(root, 0);
    auto shown = [&](const Space &space) {
        return everySpace || space.objectId() == root || space.isBelow(root, 0);
    };
    for (auto it = Archive::objects<Space>(0); it.next();) {
        const Space &space = *it.current();
        if (!shown(space))
            continue;
        Touch::SpaceData &entry = data->spaces[space.objectId()];
        entry.userNumber = int(space.id.number());
        entry.name = DisplayNames::spaceName(qint32(space.objectId()));
        entry.colour = space.colour;
    }
    for (auto &[id, entry] : data->spaces) {
        const Archive::ObjectPtr<Space> space = Archive::findObject<Space>(id, 0);
        const quint32 parent = space ? space->location.spaceId : 0xFFFFFFFF;
        const auto found = data->spaces.find(parent);
        if (found != data->spaces.end() && found->first != id)
            found->second.childSpaceIds.insert(id);
    }
    for (auto it = Archive::objects<Scene>(0); it.next();) {
        const Scene &scene = *it.current();
        const auto space = data->spaces.find(scene.location.spaceId);
        if (space != data->spaces.end())
            space->second.scenes[scene.objectId()] = {int(scene.id.number()),
                                                      DisplayNames::sceneName(qint32(scene.objectId()))};
    }
    data->rootSpaceId = everySpace ? 0xFFFFFFFF : root;

    for (const PageSet &set : touch->pageSets)
        data->pageSettings.push_back(pageSettings(set));
    if (data->pageSettings.empty())
        data->pageSettings.emplace_back();
    data->tagSets = makeStationTagData();
    data->themeUuid = touch->theme.first;
    data->defaultSkinId = touch->defaultSkin;
    for (const auto &[tag, skin] : touch->taggedSkins)
        data->taggedSkins[tag] = skin;
    data->accessCodeEnabled = touch->accessCodeRequired;
    data->accessCode = touch->accessCodeText();
    data->pageNames = touch->pageNames();
    return data;
}

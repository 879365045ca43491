#include "orbisk/appengine/simulation/station_project_data.h"

#include "lx_objects/display_names.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/object_iterator.h"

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

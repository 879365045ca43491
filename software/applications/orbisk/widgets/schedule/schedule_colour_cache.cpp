/*
 * Finds the colour for an event by following its target: a tag leads to its tag set, a scene to
 * its space. Tag set colours are remembered in a map, whereas space colours are asked for anew
 * each time. Failed lookups end in defaultColour, an invalid QColor that callers test with
 * isValid.
 */
#include "orbisk/widgets/schedule/schedule_colour_cache.h"

#include "orbisk/appengine/space_meta_data.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/scene.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"

// The order is the order of assignment.
const quint32 ScheduleColourCache::palette[PaletteSize] = {0xFFEE1C25, 0xFFF58225, 0xFFFEF102, 0xFF70BE44,
                                                           0xFF03A45E, 0xFF00ACAC, 0xFF0465B2, 0xFF21409A,
                                                           0xFF592F93, 0xFFA3218E};

ScheduleColourCache::ScheduleColourCache(SpaceMetaData *spaceMetaData, uint32_t dbId)
    : spaceMetaData(spaceMetaData), dbId(dbId)
{
}

// The reference is meant for immediate use: the result for a scene is overwritten by the next
// scene event.
const QColor &ScheduleColourCache::colourForEvent(Archive::ObjectId eventId)
{
    Archive::ObjectPtr<Lumek::SchedulingEvent> event;
    try {
        event = Archive::getLatestObject<Lumek::SchedulingEvent>(eventId, dbId);
    } catch (const Archive::archive_exception &) {
        return defaultColour;
    }
    if (!event)
        return defaultColour;
    if (event->targetArray == Lumek::SchedulingEvent::TAG_ARRAY)
        return colourForTagSet(UsageTracker::tagSetOfTag(event->targetId, dbId));
    if (event->targetArray == Lumek::SchedulingEvent::SCENE_ARRAY) {
        Archive::ObjectPtr<Scene> scene;
        try {
            scene = Archive::getLatestObject<Scene>(event->targetId, dbId);
        } catch (const Archive::archive_exception &) {
            return defaultColour;
        }
        if (!scene || !spaceMetaData)
            return defaultColour;
        spaceColour = spaceMetaData->colour(scene->location.spaceId);
        return spaceColour;
    }
    return defaultColour;
}

// A failed lookup isn't stored, so the next call tries again.
const QColor &ScheduleColourCache::colourForTagSet(Archive::ObjectId tagSetId)
{
    const auto known = tagSetColours.find(tagSetId);
    if (known != tagSetColours.end())
        return known->second;
    Archive::ObjectPtr<TagSet> tagSet;
    try {
        tagSet = Archive::getLatestObject<TagSet>(tagSetId, dbId);
    } catch (const Archive::archive_exception &) {
        return defaultColour;
    }
    if (!tagSet)
        return defaultColour;
    quint32 value = tagSet->colour;
    // Zero stands for no colour of its own. The index wraps from 9 to 0, so an eleventh such tag
    // set shares the first one's colour. Clearing the cache doesn't reset the index.
    if (value == 0) {
        value = palette[nextPaletteIndex];
        nextPaletteIndex = (nextPaletteIndex + 1) % PaletteSize;
    }
    const QColor colour = QColor::fromRgb(value | 0xFF000000u);
    if (!colour.isValid())
        return defaultColour;
    // Map entries stay in place when others are added, so this reference holds until clear.
    return tagSetColours[tagSetId] = colour;
}

#pragma once

// A new project with what touch stations are configured over: spaces,
// touch stations of a model class, and a tag set of two tags, each added
// inside the caller's commit and counted as the program counts them.

#include "orbisk/property_models/tests/shell_project_fixture.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/space.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/util/bitvector.h"

#include <functional>
#include <initializer_list>

class TouchStationProject : public ShellProject
{
protected:
    // Named "Space <number>" without a name.
    Archive::ObjectId addSpace(Archive::ObjectId parent, quint32 number, const QString &name = QString())
    {
        auto *space = new Space;
        space->location.spaceId = parent;
        space->id = UserObjectId(number, name.isEmpty() ? QStringLiteral("Space %1").arg(number) : name);
        const Archive::ObjectId id = add(Space::ARRAY_ID, space);
        UsageTracker::addSpace(*Archive::getLatestObject<Space>(id, db), db);
        return id;
    }
    Archive::ObjectId addStation(Archive::ObjectId space, quint8 modelClass = 0)
    {
        auto *station = new TouchStation;
        station->model.modelClass = modelClass;
        station->location.spaceId = space;
        const Archive::ObjectId id = add(Station::ARRAY_ID, station);
        UsageTracker::addStation(*Archive::getLatestObject<Station>(id, db), db);
        return id;
    }
    // The custom tag set 90 "Moods" with the tags 91 "Calm" and 92 "Lively".
    void addMoods()
    {
        auto *set = new CustomTagSet;
        set->id = UserObjectId(90, QStringLiteral("Moods"));
        tagSet = add(TagSet::ARRAY_ID, set);
        UsageTracker::addTagSet(*set, db);
        for (Archive::ObjectId *tag : {&calm, &lively}) {
            auto *made = new Tag;
            made->id = UserObjectId(91 + quint32(tag == &lively),
                                    tag == &calm ? QStringLiteral("Calm") : QStringLiteral("Lively"));
            *tag = add(Tag::ARRAY_ID, made);
            Archive::editObject<TagSet>(tagSet, db)->insertTag(qint32(*tag), -1);
            UsageTracker::addTag(*made, tagSet, db);
        }
    }
    static bitvector ids(std::initializer_list<Archive::ObjectId> list)
    {
        bitvector bits(200);
        for (Archive::ObjectId id : list)
            bits.setBit(id, true);
        return bits;
    }
    Archive::ObjectPtr<TouchStation> stored(Archive::ObjectId id) const
    {
        return Archive::getObject<TouchStation>(id, db);
    }
    void editStation(Archive::ObjectId id, const std::function<void(TouchStation &)> &edit)
    {
        commit([&] { edit(*Archive::editObject<TouchStation>(id, db)); });
    }

    Archive::ObjectId tagSet = 0, calm = 0, lively = 0;
};

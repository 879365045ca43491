#pragma once

// Names, colours and owners of the project's objects by id, for the parts of
// the runtime that show schedule data without holding the models. An absent
// id answers -1 for an owner, an empty name and an invalid colour.

#include "touch_engine/appengine/comms_interfaces.h"

#include <QColor>
#include <QObject>
#include <QString>

namespace Touch {

class ScenePropertyLookup
{
public:
    virtual ~ScenePropertyLookup() = default;
    virtual int spaceIdOf(SceneId scene) const = 0;
    virtual QString name(SceneId scene) const = 0;
};

class SpacePropertyLookup
{
public:
    virtual ~SpacePropertyLookup() = default;
    virtual QString name(SpaceId space) const = 0;
    virtual QColor colour(SpaceId space) const = 0;
    // The largest id, compared unsigned; -1 when there is none.
    virtual int highestId() const = 0;
};

class TagPropertyLookup
{
public:
    virtual ~TagPropertyLookup() = default;
    virtual int tagSetIdOf(TagId tag) const = 0;
    virtual QString name(TagId tag) const = 0;
};

class TagSetPropertyLookup
{
public:
    virtual ~TagSetPropertyLookup() = default;
    virtual QString name(TagSetId tagSet) const = 0;
    virtual QColor colour(TagSetId tagSet) const = 0;
    virtual int highestId() const = 0;
};

} // namespace Touch

Q_DECLARE_INTERFACE(Touch::ScenePropertyLookup, "ScenePropertyLookup")
Q_DECLARE_INTERFACE(Touch::SpacePropertyLookup, "SpacePropertyLookup")
Q_DECLARE_INTERFACE(Touch::TagPropertyLookup, "TagPropertyLookup")
Q_DECLARE_INTERFACE(Touch::TagSetPropertyLookup, "TagSetPropertyLookup")

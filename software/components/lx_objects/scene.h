/*
 * Describes a scene as a record without a look of its own: contentId refers to what plays, while
 * type, location, tags and visibility describe the entry itself.
 */
#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/space_location.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/bitvector.h"

// A named, placeable entry that the user starts; it points at the static
// scene or timeline that plays.
class Scene : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 446;
    static constexpr quint32 ARRAY_ID = 48;

    enum Type : quint8
    {
        Static = 0,
        Dynamic = 1,
        TimelineScene = 2,
        Off = 3,
        None = 255,
    };

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Scene *clone() const override { return cloneWithoutId(*this); }

    void toggleTag(qint32 tagId);
    void setTag(qint32 tagId, bool on);
    // The sign test runs first, so -1 answers false instead of being cast to a huge bit index.
    bool hasTag(qint32 tagId) const { return tagId >= 0 && tags.testBit(quint32(tagId)); }

    QString name() const { return id.name(); }
    void setName(const QString &name) { id.setName(name); }
    void setVisible(bool on) { visible = on; }

    UserObjectId id;
    // Held as a plain quint8 rather than as Type, so a stored number outside the enum is kept and
    // written back.
    quint8 type = None;
    SpaceLocation location;
    bitvector tags;
    // All ones until a content object is assigned.
    quint32 contentId = 0xFFFFFFFF;
    bool visible = true;
};

template <> struct Archive::ArrayOf<Scene>
{
    static constexpr ArrayId value = Scene::ARRAY_ID;
};

#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QMap>
#include <QString>
#include <QUuid>

// One media file (video or image sequence) of the project.
class MediaClip : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 180;
    static constexpr quint32 ARRAY_ID = 7;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    MediaClip *clone() const override { return cloneWithoutId(*this); }

    QString name() const { return id.name(); }
    void setName(const QString &name) { id.setName(name); }

    UserObjectId id;
    QUuid resourceId;
    QString filePath;
};

// Media numbers of older streams, parked by the clip's ObjectId until the
// collection of project resources builds the clip's resource.
namespace LegacyMediaNumbers {
void store(quint32 clipId, quint32 number);
QMap<quint32, quint32> takeAll();
} // namespace LegacyMediaNumbers

template <> struct Archive::ArrayOf<MediaClip>
{
    static constexpr ArrayId value = MediaClip::ARRAY_ID;
};

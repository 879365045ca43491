#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/programming/dali_el.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QMap>

// A fixed look that a scene plays.
class StaticScene : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 191;
    static constexpr quint32 ARRAY_ID = 6;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    StaticScene *clone() const override { return cloneWithoutId(*this); }

    UserObjectId id;
    // The playback group (0-7 for A to H, all ones for none) and the
    // priority of the scene's playback; the model carries both unchanged.
    quint32 value32 = 0xFFFFFFFF;
    qint16 value16 = 0;
    Look look;
    bool recordable = true;
    void setRecordable(bool on) { recordable = on; }

    // -1 for none; read as a timeline's group is, so groups past H are groups too.
    qint32 playbackGroup() const { return qint32(value32); }
};

// DALI elements that static scenes of older streams kept beside their look,
// parked by the scene's ObjectId until the project upgrade takes them.
namespace LegacyStaticSceneDali {
void store(quint32 sceneId, const QMap<quint32, DaliEl> &elements);
QMap<quint32, QMap<quint32, DaliEl>> takeAll();
} // namespace LegacyStaticSceneDali

template <> struct Archive::ArrayOf<StaticScene>
{
    static constexpr ArrayId value = StaticScene::ARRAY_ID;
};

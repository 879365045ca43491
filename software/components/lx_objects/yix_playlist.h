#pragma once

#include "lx_objects/user_object_id.h"
#include "lx_objects/yix_play_action.h"

#include "tarnix_core/archive/object_base.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

namespace Yix {

// A list of play actions run in order. It owns its actions: copies clone them.
class Playlist : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 355;
    // The tag of an empty entry in the action list.
    static constexpr quint32 EMPTY_ENTRY_TAG = 18;

    Playlist() = default;
    Playlist(const Playlist &other);
    Playlist &operator=(const Playlist &other);

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Playlist *clone() const override;

    UserObjectId id;
    qint8 setting1 = 0;
    quint32 reference1 = 0xFFFFFFFF;
    quint8 setting2 = 0;
    quint32 setting3 = 0;
    qint32 setting4 = 2000;
    std::vector<std::unique_ptr<PlayAction>> actions;
    std::vector<quint32> idList;
    quint32 setting5 = 0;
    quint32 setting6 = 0;
    quint32 reference2 = 0xFFFFFFFF;
    QUuid uuid;
    QString text;
    quint32 colour = 0xFF000000;
};

} // namespace Yix

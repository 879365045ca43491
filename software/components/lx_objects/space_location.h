#pragma once

#include <QPointF>
#include <QtGlobal>

class InStream;
class OutStream;

// Where a space, scene, fixture instance or station sits: the containing
// space (-1 none) and the position inside it.
struct SpaceLocation
{
    static constexpr quint32 TYPE_CODE = 445;
    quint32 spaceId = 0xFFFFFFFF;
    QPointF position;

    // The fields without the tag, which the owner writes.
    void stream(InStream &in);
    void stream(OutStream &out) const;
    // The fields inside their own tag.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const SpaceLocation &o) const { return spaceId == o.spaceId && position == o.position; }
    bool operator!=(const SpaceLocation &o) const { return !(*this == o); }
};

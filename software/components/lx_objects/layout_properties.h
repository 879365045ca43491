#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QSize>
#include <QtGlobal>

class InStream;
class OutStream;

// The plan canvas of a layout or of the project: size, colours and grid.
struct LayoutProperties
{
    static constexpr quint32 TYPE_CODE = 169;

    QSize size{8000, 6000};
    quint32 canvasColour = 0xFFFFFFFF;
    QList<quint32> backgroundElements;
    bool showGrid = true;
    quint32 gridColour = 0xFFA0A0A4;
    quint32 gridSpacing = 240;
    quint32 gridSubdivisions = 4;

    // The fields inside tag 169.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const LayoutProperties &o) const;
};

// Background images of streams before version 62, parked by (ArrayId,
// ObjectId) of the object read until the project's conversion turns them
// into background elements.
namespace LegacyBackgrounds {
struct Image
{
    quint32 resourceId = 0xFFFFFFFF;
    quint8 option = 0;
};
using Key = QPair<quint32, quint32>;
void record(const Key &key, const Image &image);
QMap<Key, Image> takeAll();
} // namespace LegacyBackgrounds

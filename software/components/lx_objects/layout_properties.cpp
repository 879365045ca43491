/*
 * Streams the plan canvas and bridges four generations of background data. Current streams hold a
 * list of element ids, while images from versions 13 to 61 go to a locked, process-wide table for
 * later conversion. Size and colour precede the background part and the grid follows it, so each
 * branch must consume exactly its own fields.
 */
#include "lx_objects/layout_properties.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QMutex>
#include <QUuid>

namespace {

using ModelStreams::VECTOR_TAG;

// Answers 0xFFFFFFFF when the context has no value under the key or one that is no number.
quint32 contextId(const InStream &in, int key)
{
    bool ok = false;
    const uint id = in.contextValue(key).toUInt(&ok);
    return ok ? id : 0xFFFFFFFFu;
}

QMutex &backgroundsMutex()
{
    static QMutex mutex;
    return mutex;
}

QMap<LegacyBackgrounds::Key, LegacyBackgrounds::Image> &backgrounds()
{
    static QMap<LegacyBackgrounds::Key, LegacyBackgrounds::Image> table;
    return table;
}

} // namespace

void LegacyBackgrounds::record(const Key &key, const Image &image)
{
    QMutexLocker lock(&backgroundsMutex());
    // A second image under the same key replaces the first.
    backgrounds().insert(key, image);
}

QMap<LegacyBackgrounds::Key, LegacyBackgrounds::Image> LegacyBackgrounds::takeAll()
{
    QMutexLocker lock(&backgroundsMutex());
    QMap<Key, Image> all;
    all.swap(backgrounds());
    return all;
}

void LayoutProperties::read(InStream &in)
{
    const quint16 v = in.version();
    in >> size >> canvasColour;
    // The older branches add no elements, so without this a reused object would keep its old list.
    backgroundElements.clear();
    if (v < 13) {
        QString droppedName;
        quint8 droppedOption = 0;
        in >> droppedName >> droppedOption;
    } else if (v < 62) {
        LegacyBackgrounds::Image image;
        in >> image.resourceId >> image.option;
        // The id 0xFFFFFFFF means no image, and nothing is parked for it. Context key 1 supplies
        // the array id and key 0 the object id, the order LegacyBackgrounds::Key expects.
        if (image.resourceId != 0xFFFFFFFFu)
            LegacyBackgrounds::record({contextId(in, 1), contextId(in, 0)}, image);
    } else if (v < 303) {
        // Versions 62 to 302 are read past only to reach the grid fields.
        QUuid droppedUuid;
        QString droppedName;
        quint8 droppedOption = 0;
        in >> droppedUuid >> droppedName >> droppedOption;
    } else {
        in.beginTag(VECTOR_TAG);
        const quint32 count = StreamCount::read(in, "background elements");
        for (quint32 i = 0; i < count; ++i) {
            quint32 id = 0;
            in >> id;
            backgroundElements.append(id);
        }
        in.endTag(VECTOR_TAG);
    }
    in >> showGrid >> gridColour >> gridSpacing >> gridSubdivisions;
    // A stored spacing of 0 is raised to 1, so a canvas just read never has a zero grid step.
    if (gridSpacing == 0)
        gridSpacing = 1;
}

void LayoutProperties::write(OutStream &out) const
{
    out << size << canvasColour;
    out.beginTag(VECTOR_TAG, true);
    out << quint32(backgroundElements.size());
    for (quint32 id : backgroundElements)
        out << id;
    out.endTag(VECTOR_TAG);
    out << showGrid << gridColour << gridSpacing << gridSubdivisions;
}

bool LayoutProperties::operator==(const LayoutProperties &o) const
{
    return size == o.size && canvasColour == o.canvasColour && backgroundElements == o.backgroundElements &&
           showGrid == o.showGrid && gridColour == o.gridColour && gridSpacing == o.gridSpacing &&
           gridSubdivisions == o.gridSubdivisions;
}

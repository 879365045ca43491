/*
 * Streams a panorama and the content instances placed on it, bringing older records to the current
 * form while reading. Fields missing from an old version get a fixed value, and the writers emit
 * the newest layout without a version test.
 */
#include "lx_objects/yix_panorama.h"

#include "lx_objects/clone.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace Yix {

void Panorama::read(InStream &in)
{
    if (in.version() >= 300) {
        id.readTagged(in);
    } else {
        // The name is stored before the number, but the constructor takes the number first.
        // Reading the name in its own statement fixes the order, as C++ does not specify the order
        // in which arguments are evaluated.
        const QString name = readStreamValue<QString>(in);
        id = UserObjectId(readStreamValue<quint32>(in), name);
    }
    in >> canvasSize >> backgroundColour >> backgroundImageId >> backgroundImagePath >> backgroundImageMode >>
        gridVisible >> gridColour >> gridSpacing >> gridSubdivisions;
    // A grid needs a spacing.
    if (gridSpacing == 0)
        gridSpacing = 1;
}

void Panorama::write(OutStream &out) const
{
    id.writeTagged(out);
    out << canvasSize << backgroundColour << backgroundImageId << backgroundImagePath << backgroundImageMode
        << gridVisible << gridColour << gridSpacing << gridSubdivisions;
}

Panorama *Panorama::clone() const
{
    return cloneWithoutId(*this);
}

void PanoramaContentInstance::read(InStream &in)
{
    const quint16 v = in.version();
    in >> reference1 >> reference2 >> reference3 >> reference4;
    // Reset before the version test, so reading a version 151 record into a used object leaves a
    // null uuid, not the previous one.
    uuid = QUuid();
    if (v >= 152)
        in >> uuid;
    in >> setting >> position >> extent1 >> extent2 >> extent3 >> extent4 >> value;
    // Set to false for the same reason: records below version 300 end with value.
    flag = false;
    if (v >= 300)
        in >> flag;
}

void PanoramaContentInstance::write(OutStream &out) const
{
    out << reference1 << reference2 << reference3 << reference4 << uuid << setting << position << extent1
        << extent2 << extent3 << extent4 << value << flag;
}

PanoramaContentInstance *PanoramaContentInstance::clone() const
{
    return cloneWithoutId(*this);
}

} // namespace Yix

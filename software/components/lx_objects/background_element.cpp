/*
 * Streams and compares a placed image, and swaps its image while keeping the resource usage in
 * step. Both stream overloads must list the fields in the same order, because no field is tagged.
 */
#include "lx_objects/background_element.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/io/resource_manager.h"

#include <algorithm>
#include <cmath>

namespace {

// Qt's fuzzy rule for one coordinate: absolute near zero, relative elsewhere.
bool fuzzyEqual(double a, double b)
{
    // The relative test would accept nothing but an exact 0 here, since the smaller magnitude is
    // 0.
    if (a == 0.0 || b == 0.0)
        return std::fabs(a - b) <= 1e-12;
    // For 1000 and 1000 + 1e-10 the left side is about 100, which is below 1000, so they count as
    // equal.
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

} // namespace

void BackgroundElement::stream(InStream &in)
{
    in >> imageId >> name >> scale >> position >> clipRect >> flag;
}

void BackgroundElement::stream(OutStream &out) const
{
    out << imageId << name << scale << position << clipRect << flag;
}

bool BackgroundElement::operator==(const BackgroundElement &o) const
{
    return imageId == o.imageId && name == o.name && fuzzyEqual(position.x(), o.position.x()) &&
           fuzzyEqual(position.y(), o.position.y()) && scale == o.scale && fuzzyEqual(clipRect.x(), o.clipRect.x()) &&
           fuzzyEqual(clipRect.y(), o.clipRect.y()) && fuzzyEqual(clipRect.width(), o.clipRect.width()) &&
           fuzzyEqual(clipRect.height(), o.clipRect.height()) && flag == o.flag;
}

void BackgroundElement::setImage(QUuid &uuid, QString &fileName, ResourceManager &resources)
{
    // The old use is released before the new one is claimed, so passing the current uuid again
    // still ends with the image in use.
    if (!imageId.isNull())
        resources.setUsage(imageId, ImageUsage, false);
    QUuid previousId = imageId;
    QString previousName = name;
    if (fileName.isEmpty()) {
        imageId = QUuid();
        name.clear();
    } else {
        imageId = uuid.isNull() ? resources.addFile(fileName) : uuid;
        resources.setUsage(imageId, ImageUsage, true);
        name = fileName;
    }
    // Handing back the old pair lets a second call with the same variables put the previous image
    // back.
    uuid = previousId;
    fileName = previousName;
}

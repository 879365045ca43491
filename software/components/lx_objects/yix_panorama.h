/*
 * Declares the panorama canvas and its content instances as archive objects with defaults for new
 * ones. Their streams list the fields in declaration order, so reordering or inserting a member
 * calls for care in read and write.
 */
#pragma once

#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QUuid>

namespace Yix {

// A canvas laid out like a plan: size, background and grid.
class Panorama : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 351;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    // Defined in the source file, which keeps the clone helper's header out of this one.
    Panorama *clone() const override;

    UserObjectId id;
    QSize canvasSize{1920, 1080};
    quint32 backgroundColour = 0xFFFFFFFF;
    QUuid backgroundImageId;
    QString backgroundImagePath;
    quint8 backgroundImageMode = 0;
    bool gridVisible = true;
    quint32 gridColour = 0xFFA0A0A4;
    // Never 0 after reading: a stored 0 becomes 1. Direct assignment is not checked.
    quint32 gridSpacing = 24;
    quint32 gridSubdivisions = 4;
};

class PanoramaContentInstance : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 363;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    PanoramaContentInstance *clone() const override;

    // The four references start at the largest quint32 value, so 0 remains distinct from the
    // default.
    quint32 reference1 = 0xFFFFFFFF;
    quint32 reference2 = 0xFFFFFFFF;
    quint32 reference3 = 0xFFFFFFFF;
    quint32 reference4 = 0xFFFFFFFF;
    // Stored from version 152 on; null for older records.
    QUuid uuid;
    quint8 setting = 254;
    QPoint position;
    quint16 extent1 = 0;
    quint16 extent2 = 0;
    quint16 extent3 = 0;
    quint16 extent4 = 0;
    qint32 value = 0;
    // Last in the stream, present from version 300 on.
    bool flag = false;
};

} // namespace Yix

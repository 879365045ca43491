#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>

class ResourceManager;

// One image placed on a layout's plan canvas, behind the fixtures.
class BackgroundElement : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 460;
    static constexpr quint32 ARRAY_ID = 51;

    void read(InStream &in) override { stream(in); }
    void write(OutStream &out) const override { stream(out); }
    quint32 typeCode() const override { return TYPE_CODE; }
    BackgroundElement *clone() const override { return cloneWithoutId(*this); }

    // Positions and the clip rectangle compare fuzzily, the rest exactly.
    bool operator==(const BackgroundElement &o) const;
    bool operator!=(const BackgroundElement &o) const { return !(*this == o); }

    // The resource usage kind that background images count.
    static constexpr quint32 ImageUsage = 2;
    // Moves one use from the current image to the named file (the given
    // uuid, or the file's own when it is null); an empty name clears the
    // image. The arguments come back holding the image the element had.
    void setImage(QUuid &uuid, QString &fileName, ResourceManager &resources);

    QUuid imageId;
    QString name;
    double scale = 1.0;
    QPointF position;
    QRectF clipRect;
    // Carried and compared; nothing here interprets it.
    quint8 flag = 0;

private:
    void stream(InStream &in);
    void stream(OutStream &out) const;
};

template <> struct Archive::ArrayOf<BackgroundElement>
{
    static constexpr ArrayId value = BackgroundElement::ARRAY_ID;
};

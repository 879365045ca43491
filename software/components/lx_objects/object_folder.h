#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/object_tag.h"

#include <QList>
#include <QString>

// A named folder of project objects in display order, each at most once.
class ObjectFolder : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 179;
    static constexpr quint32 ARRAY_ID = 28;

    QString name;
    QList<Archive::ObjectTag> items;
    quint32 linkId = 0xFFFFFFFF;
    QList<quint32> idList;

    // A negative start counts from the end.
    int indexOf(const Archive::ObjectTag &item, int start = 0) const;
    int insertItem(const Archive::ObjectTag &item, int position);
    int removeItem(const Archive::ObjectTag &item);

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    ObjectFolder *clone() const override { return cloneWithoutId(*this); }
};

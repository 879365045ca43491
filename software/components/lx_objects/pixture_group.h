/*
 * Declares an archived group made up of an id, an owner number and a list of member ids.
 */
#pragma once

#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"

#include <QVector>
#include <QtGlobal>

class InStream;
class OutStream;

// A numbered, named group of pixture members, grouped in turn by an owner number.
class PixtureGroup : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 406;
    static constexpr quint32 ARRAY_ID = 44;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    PixtureGroup *clone() const override;

    // Member order counts, as QVector compares element by element: {1, 2} differs from {2, 1}.
    // State of the base class is not compared.
    bool operator==(const PixtureGroup &o) const
    {
        return id == o.id && ownerNumber == o.ownerNumber && memberIds == o.memberIds;
    }

    UserObjectId id;
    quint32 ownerNumber = 0xFFFFFFFF;
    QVector<quint32> memberIds;
};

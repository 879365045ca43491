#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/fixture_model_key.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/bitvector.h"

#include <QVector>

// An ordered set of programming targets; members are 64-bit target keys
// (byte 0 the kind, then the identifying bytes).
class Group : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 126;
    static constexpr quint32 ARRAY_ID = 5;

    enum MemberKind : quint8
    {
        FixtureMember = 1,
        InstanceMember = 2,
        GroupMember = 3,
        ElementMember = 7,
    };

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Group *clone() const override { return cloneWithoutId(*this); }

    bool insertMember(quint64 key, qint32 index);
    qint32 removeMember(quint64 key);
    qint32 indexOfMember(quint64 key) const { return members.indexOf(key); }
    bool containsMember(quint64 key) const { return members.contains(key); }

    // Sets the bits of the fixture instances the members stand for, reading
    // the committed view of the database.
    void collectInstanceBits(bitvector &instances, quint32 dbId = 0) const;

    static bool isWithoutModel(quint32 groupId, quint32 dbId = 0);
    // The same test on a group already at hand (null: no group at the id).
    static bool withoutModel(quint32 groupId, const Group *group);

    UserObjectId id;
    FixtureModelKey modelKey;
    QVector<quint64> members;

private:
    void collectInto(bitvector &instances, bitvector &visitedGroups, quint32 dbId) const;
};

template <> struct Archive::ArrayOf<Group>
{
    static constexpr ArrayId value = Group::ARRAY_ID;
};

/*
 * Streams ordered lists of packed 64-bit member keys and resolves them to fixture instances.
 * Reading converts older forms of the id, the model key and element keys, so the rest of the code
 * meets one form. Resolving branches on byte 0 of a key: a fixture expands through a scan of the
 * instances, and a nested group recurses with the same result and visited sets.
 */
#include "lx_objects/group.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {

using ModelStreams::VECTOR_TAG;
using ModelStreams::KEY_TAG;

// Byte 0 is the least significant one.
quint8 keyByte(quint64 key, int i)
{
    return quint8(key >> (8 * i));
}

quint16 keyId(quint64 key)
{
    // The id is stored high byte first: key 0x341201 has kind 1, bytes 0x12 and 0x34, and so id
    // 0x1234.
    return quint16(keyByte(key, 1) << 8 | keyByte(key, 2));
}

// Element keys of early streams kept the element number in bytes 3 and 4.
quint64 movedElementKey(quint64 key)
{
    // Clears bytes 1 to 4 and keeps the kind and bytes 5 to 7. For example, 0x3412000007 becomes
    // 0x341207.
    const quint64 kept = key & ~quint64(0xFFFFFFFF00ull);
    return kept | quint64(keyByte(key, 3)) << 8 | quint64(keyByte(key, 4)) << 16;
}

} // namespace

void Group::read(InStream &in)
{
    const quint16 v = in.version();
    if (v >= 300) {
        id.readTagged(in);
    } else {
        // The number is read in its own statement because the evaluation order of constructor
        // arguments is not fixed, and the stream holds it before the name.
        const quint32 number = readStreamValue<quint32>(in);
        id = UserObjectId(number, readStreamValue<QString>(in));
    }
    if (v <= 263) {
        modelKey.readLegacy(in);
    } else {
        in.beginTag(FixtureModelKey::TYPE_CODE);
        modelKey.read(in);
        in.endTag(FixtureModelKey::TYPE_CODE);
    }
    // Reading into a group already in use replaces its members instead of appending to them.
    members.clear();
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "group members");
    members.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        in.beginTag(KEY_TAG);
        quint64 key = readStreamValue<uint64_t>(in);
        in.endTag(KEY_TAG);
        // The version alone does not decide: keys of other kinds keep their bytes even in early
        // streams.
        if (v < 37 && keyByte(key, 0) == ElementMember)
            key = movedElementKey(key);
        members.append(key);
    }
    in.endTag(VECTOR_TAG);
}

void Group::write(OutStream &out) const
{
    id.writeTagged(out);
    out.beginTag(FixtureModelKey::TYPE_CODE, false);
    modelKey.write(out);
    out.endTag(FixtureModelKey::TYPE_CODE);
    out.beginTag(VECTOR_TAG, true);
    out << quint32(members.size());
    for (quint64 key : members) {
        out.beginTag(KEY_TAG, false);
        out << uint64_t(key);
        out.endTag(KEY_TAG);
    }
    out.endTag(VECTOR_TAG);
}

// Duplicates are not checked for. An index that is negative or at least the current size appends;
// with three members, index 1 inserts before the second and index 3 appends.
bool Group::insertMember(quint64 key, qint32 index)
{
    if (index < 0 || index >= members.size())
        members.append(key);
    else
        members.insert(index, key);
    return true;
}

// Removes the first match only. The answer is its former index, which insertMember() accepts to
// put it back in the same place, or -1 when the key is absent.
qint32 Group::removeMember(quint64 key)
{
    const qint32 index = members.indexOf(key);
    if (index >= 0)
        members.remove(index);
    return index;
}

void Group::collectInstanceBits(bitvector &instances, quint32 dbId) const
{
    bitvector visited;
    // Marking this group first stops a nested group that names it from walking it again; a group
    // without an id cannot be marked.
    if (objectId() != Archive::INVALID_OBJECT)
        visited.setBit(objectId(), true);
    collectInto(instances, visited, dbId);
}

// Stored groups can reach themselves through nested members; each group is
// walked once.
void Group::collectInto(bitvector &instances, bitvector &visitedGroups, quint32 dbId) const
{
    for (quint64 key : members) {
        switch (keyByte(key, 0)) {
        case FixtureMember: {
            const quint32 fixtureId = keyId(key);
            // Without a committed fixture at this id the instance scan is skipped.
            if (!Archive::getObject<Fixture>(fixtureId, dbId))
                break;
            auto it = Archive::objects<FixtureInstance>(dbId);
            // One fixture can have several instances, so the scan runs to its end.
            while (it.next())
                if (it->fixture == fixtureId)
                    instances.setBit(it->objectId(), true);
            break;
        }
        case InstanceMember:
            // High byte first: bytes 3 and 4 holding 1 and 2 give instance 258. The instance
            // itself is not looked up.
            instances.setBit(quint32(keyByte(key, 3)) * 256 + keyByte(key, 4), true);
            break;
        case GroupMember: {
            const quint32 groupId = keyId(key);
            if (visitedGroups.testBit(groupId))
                break;
            // Marked before descending, so a cycle finds the bit set and ends.
            visitedGroups.setBit(groupId, true);
            if (const auto nested = Archive::getObject<Group>(groupId, dbId))
                nested->collectInto(instances, visitedGroups, dbId);
            break;
        }
        // Element members and unknown kinds add no instances.
        default:
            break;
        }
    }
}

bool Group::isWithoutModel(quint32 groupId, quint32 dbId)
{
    // The object returned by getObject() lives until the call ends, so the raw pointer stays valid
    // inside it.
    return withoutModel(groupId, Archive::getObject<Group>(groupId, dbId).get());
}

bool Group::withoutModel(quint32 groupId, const Group *group)
{
    // These ids answer false whatever group is passed, even null.
    switch (groupId) {
    case 0:
    case 1:
    case 2:
    case 0xFFFD:
    case 0xFFFE:
    case 0xFFFF:
        return false;
    default:
        // A missing group counts as having no model. The top bit of the word is masked out, so
        // 0x7FFF and 0xFFFF both match.
        return !group || (group->modelKey.word() & 0x7FFF) == 0x7FFF;
    }
}

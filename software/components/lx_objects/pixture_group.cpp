/*
 * Streams a pixture group as id, owner number and member ids, in that order.
 */
#include "lx_objects/pixture_group.h"

#include "lx_objects/clone.h"
#include "lx_objects/model_streams.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

void PixtureGroup::read(InStream &in)
{
    if (in.version() >= 300) {
        id = ModelStreams::readTaggedUserId(in);
    } else {
        // Streams below version 300 hold the number and name as two plain fields; both must be
        // taken before ownerNumber, which follows in either form.
        quint32 number = 0;
        QString name;
        in >> number >> name;
        id = UserObjectId(number, name);
    }
    in >> ownerNumber;
    ModelStreams::readIdList(in, memberIds, "pixture group members");
}

void PixtureGroup::write(OutStream &out) const
{
    ModelStreams::writeUserId(out, id);
    out << ownerNumber;
    ModelStreams::writeIdList(out, memberIds);
}

PixtureGroup *PixtureGroup::clone() const
{
    return cloneWithoutId(*this);
}

/*
 * Shared reading and writing of tagged user ids and counted id lists. Each form opens its tag,
 * handles its content and closes the same tag, so a caller must not add the tag itself.
 */
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <set>

UserObjectId ModelStreams::readTaggedUserId(InStream &in)
{
    UserObjectId id;
    id.readTagged(in);
    return id;
}

void ModelStreams::writeUserId(OutStream &out, const UserObjectId &id)
{
    out.beginTag(UserObjectId::TYPE_CODE, true);
    id.stream(out);
    out.endTag(UserObjectId::TYPE_CODE);
}

void ModelStreams::readIdList(InStream &in, QVector<quint32> &ids, const char *what)
{
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, what);
    // Collected apart and handed over after the closing tag, so the caller's list is not left half
    // filled.
    QVector<quint32> read;
    read.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        quint32 id = 0;
        in >> id;
        read.push_back(id);
    }
    in.endTag(VECTOR_TAG);
    ids = std::move(read);
}

void ModelStreams::writeIdList(OutStream &out, const QVector<quint32> &ids)
{
    out.beginTag(VECTOR_TAG, false);
    out << quint32(ids.size());
    for (quint32 id : ids)
        out << id;
    out.endTag(VECTOR_TAG);
}

QVector<quint32> ModelStreams::readIdSet(InStream &in, const char *what)
{
    in.beginTag(SET_TAG);
    const quint32 count = StreamCount::read(in, what);
    // The set sorts and removes repeats: 5, 2, 5 in the stream is answered as 2, 5. The count
    // covers stored values, so it can exceed the result's size.
    std::set<quint32> set;
    for (quint32 i = 0; i < count; ++i) {
        quint32 id = 0;
        in >> id;
        set.insert(id);
    }
    in.endTag(SET_TAG);
    return QVector<quint32>(set.begin(), set.end());
}

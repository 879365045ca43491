/*
 * Streams three independent records. Each write puts out one fixed layout, while two of the read
 * methods also accept older streams by testing the version. Fields an older stream lacks end up at
 * their default or empty, and a field no longer kept is read and dropped.
 */
#include "lx_objects/yix_records.h"

#include "lx_objects/clone.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace Yix {

void MediaResource::read(InStream &in)
{
    // MediaKey has no streaming of its own, so its three keys are handled here, inside its tag.
    in.beginTag(MediaKey::TYPE_CODE);
    in >> key.keyA >> key.keyB >> key.keyC;
    in.endTag(MediaKey::TYPE_CODE);
    in >> reference >> setting >> value1 >> uuid >> value2 >> text;
}

void MediaResource::write(OutStream &out) const
{
    out.beginTag(MediaKey::TYPE_CODE, false);
    out << key.keyA << key.keyB << key.keyC;
    out.endTag(MediaKey::TYPE_CODE);
    out << reference << setting << value1 << uuid << value2 << text;
}

MediaResource *MediaResource::clone() const
{
    return cloneWithoutId(*this);
}

void OverrideProperties::read(InStream &in)
{
    const quint16 v = in.version();
    // Fields an older file lacks keep their defaults.
    const Archive::ObjectId ownId = objectId();
    *this = OverrideProperties();
    // The assignment above covers the base part too, so the id saved beforehand is put back.
    setObjectId(ownId);
    in >> byte1 >> byte2;
    // The tests follow field order, not version order. A version 190 stream has byte3, the
    // reference group and byte4 but no colour, so byte4 comes straight after text.
    if (v >= 170)
        in >> byte3;
    in >> number1 >> number2 >> flag;
    if (v >= 171)
        in >> reference >> uuid >> text;
    if (v >= 196)
        in >> colour;
    if (v >= 187)
        in >> byte4;
}

void OverrideProperties::write(OutStream &out) const
{
    out << byte1 << byte2 << byte3 << number1 << number2 << flag << reference << uuid << text << colour << byte4;
}

OverrideProperties *OverrideProperties::clone() const
{
    return cloneWithoutId(*this);
}

void User::read(InStream &in)
{
    in >> name >> setting1 >> setting2;
    accessData.clear();
    // Older files held a text here that no longer means anything.
    if (in.version() < 189)
        readStreamValue<QString>(in);
    else
        in >> accessData;
}

void User::write(OutStream &out) const
{
    out << name << setting1 << setting2 << accessData;
}

User *User::clone() const
{
    return cloneWithoutId(*this);
}

} // namespace Yix

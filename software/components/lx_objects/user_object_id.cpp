/*
 * Stores the number and then the name, bare or inside the record's tag; reading and writing must
 * keep the same order and tag code.
 */
#include "lx_objects/user_object_id.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

void UserObjectId::stream(InStream &in)
{
    in >> m_number >> m_name;
}

void UserObjectId::stream(OutStream &out) const
{
    out << m_number << m_name;
}

void UserObjectId::readTagged(InStream &in)
{
    in.beginTag(TYPE_CODE);
    stream(in);
    in.endTag(TYPE_CODE);
}

void UserObjectId::writeTagged(OutStream &out) const
{
    out.beginTag(TYPE_CODE, false);
    stream(out);
    out.endTag(TYPE_CODE);
}

QString UserObjectId::withoutLineFeeds(QString name)
{
    // One space replaces each line feed, so the length stays the same.
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return name;
}

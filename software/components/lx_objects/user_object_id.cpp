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

QString UserObjectId::withoutLineFeeds(QString name)
{
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return name;
}

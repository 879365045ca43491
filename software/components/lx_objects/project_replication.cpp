/*
 * Works out the text shown for a replication and streams its name and uuid in a fixed order.
 */
#include "lx_objects/project_replication.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QCoreApplication>

QString ProjectReplication::displayName(quint32 replicationId, quint32 dbId, bool *generated)
{
    // Cleared first so that each early return, including the one for an id without an object,
    // reports false.
    if (generated)
        *generated = false;
    if (replicationId == 0xFFFFFFFFu)
        return QString();
    const auto replication = Archive::getObject<ProjectReplication>(replicationId, dbId);
    if (!replication)
        return QString();
    if (!replication->name.isEmpty())
        return replication->name;
    if (generated)
        *generated = true;
    // With an empty name, id 0 shows as "Default" and id 3 as "Replication 3", both subject to
    // translation.
    if (replicationId == 0)
        return QCoreApplication::translate("ProjectReplication", "Default");
    return QCoreApplication::translate("ProjectReplication", "Replication") + QLatin1Char(' ') +
           QString::number(replicationId);
}

void ProjectReplication::read(InStream &in)
{
    in >> name >> uuid;
}

void ProjectReplication::write(OutStream &out) const
{
    out << name << uuid;
}

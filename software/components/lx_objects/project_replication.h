#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QString>
#include <QUuid>

// One of several identical installations programmed from the project.
class ProjectReplication : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 336;
    static constexpr quint32 ARRAY_ID = 42;

    QString name;
    QUuid uuid;

    // The text shown for a replication; generated is set when the name was empty.
    static QString displayName(quint32 replicationId, quint32 dbId, bool *generated = nullptr);

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    ProjectReplication *clone() const override { return cloneWithoutId(*this); }
};

template <> struct Archive::ArrayOf<ProjectReplication>
{
    static constexpr ArrayId value = ProjectReplication::ARRAY_ID;
};

#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"

#include <QString>

#include <map>
#include <set>

// Numeric resource keys of projects saved before resources were named; the
// upgrade on load uses them to find the resource files, then removes the object.
class ResourceKeys : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 211;
    static constexpr quint32 OBJECT_ID = 12;

    std::map<quint32, QString> names;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    ResourceKeys *clone() const override { return cloneWithoutId(*this); }

    QString nameOf(quint32 key) const;
    std::set<quint32> keysFor(const QString &name) const;
};

// Before file version 62 the working folder kept resources in "layouts" and
// "media_clips" under keys; this moves every keyed file into "resources"
// under a new UUID and turns the legacy background and media-clip
// references into UUID references. Runs inside the upgrade's edit.
void upgradeResourceKeys(const QString &workingFolder, quint32 dbId, quint16 version);

#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/software_version.h"

#include <QString>

#include <map>

// One save of the project that differed from the one before.
struct ProvenanceRecord
{
    static constexpr quint32 TYPE_CODE = 366;

    SoftwareVersion softwareVersion;
    QString buildRevision;
    quint16 archiveVersion = 0;
    QString operatingSystem;

    bool operator==(const ProvenanceRecord &o) const
    {
        return softwareVersion == o.softwareVersion && buildRevision == o.buildRevision &&
               archiveVersion == o.archiveVersion && operatingSystem == o.operatingSystem;
    }
};

// The save history of the project.
class ProjectProvenance : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 365;
    static constexpr quint32 OBJECT_ID = 15;

    std::map<quint32, ProvenanceRecord> records;

    // Repeated saves by the same program leave one entry, under the newest key.
    void addRecord(const ProvenanceRecord &record);
    quint32 latestKey() const { return records.empty() ? 0 : records.rbegin()->first; }

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    ProjectProvenance *clone() const override { return cloneWithoutId(*this); }
};

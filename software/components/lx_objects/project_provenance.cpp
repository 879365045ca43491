/*
 * Keeps the save history in a map ordered by key and streams it as a count followed by pairs of
 * key and tagged record.
 */
#include "lx_objects/project_provenance.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <iterator>

namespace {
using ModelStreams::MAP_TAG;
} // namespace

void ProjectProvenance::addRecord(const ProvenanceRecord &record)
{
    // The key is taken before the erase below, so numbers keep rising: with keys 1 and 2 and a
    // repeat of record 2, the map ends with 1 and 3. An empty history starts at 1.
    const quint32 key = latestKey() + 1;
    // Only the newest record is compared, so saves by A, B and A again leave three entries.
    if (!records.empty() && records.rbegin()->second == record)
        records.erase(std::prev(records.end()));
    records[key] = record;
}

void ProjectProvenance::read(InStream &in)
{
    records.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "provenance records");
    for (quint32 i = 0; i < count; ++i) {
        quint32 key = 0;
        ProvenanceRecord record;
        QByteArray version;
        in >> key;
        in.beginTag(ProvenanceRecord::TYPE_CODE);
        in >> version >> record.buildRevision >> record.archiveVersion >> record.operatingSystem;
        in.endTag(ProvenanceRecord::TYPE_CODE);
        record.softwareVersion = SoftwareVersion::fromByteArray(version);
        // Should a key occur twice in the stream, the later record wins.
        records[key] = record;
    }
    in.endTag(MAP_TAG);
}

void ProjectProvenance::write(OutStream &out) const
{
    out.beginTag(MAP_TAG, true);
    out << quint32(records.size());
    for (const auto &entry : records) {
        out << entry.first;
        out.beginTag(ProvenanceRecord::TYPE_CODE, true);
        out << entry.second.softwareVersion.toByteArray() << entry.second.buildRevision
            << entry.second.archiveVersion << entry.second.operatingSystem;
        out.endTag(ProvenanceRecord::TYPE_CODE);
    }
    out.endTag(MAP_TAG);
}

#include "lx_objects/project_level_records.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include "tarnix_core/util/debug.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace {

constexpr quint32 VECTOR_TAG = 6;
constexpr quint32 MAP_TAG = 8;
constexpr quint32 SET_TAG = 9;

void readUuids(InStream &in, QList<QUuid> &list)
{
    list.clear();
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "suggestions");
    for (quint32 i = 0; i < count; ++i) {
        QUuid id;
        in >> id;
        list.append(id);
    }
    in.endTag(VECTOR_TAG);
}

void writeUuids(OutStream &out, const QList<QUuid> &list)
{
    out.beginTag(VECTOR_TAG, true);
    out << quint32(list.size());
    for (const QUuid &id : list)
        out << id;
    out.endTag(VECTOR_TAG);
}

void readSetMap(InStream &in, HadrelConfigData::SetMap &map)
{
    map.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "configuration map");
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        in >> key;
        std::set<quint32> values;
        in.beginTag(SET_TAG);
        const quint32 size = StreamCount::read(in, "configuration set");
        for (quint32 k = 0; k < size; ++k) {
            quint32 value = 0;
            in >> value;
            values.insert(value);
        }
        in.endTag(SET_TAG);
        map[key] = std::move(values);
    }
    in.endTag(MAP_TAG);
}

void writeSetMap(OutStream &out, const HadrelConfigData::SetMap &map)
{
    out.beginTag(MAP_TAG, true);
    out << quint32(map.size());
    for (const auto &entry : map) {
        out << entry.first;
        out.beginTag(SET_TAG, false);
        out << quint32(entry.second.size());
        for (quint32 value : entry.second)
            out << value;
        out.endTag(SET_TAG);
    }
    out.endTag(MAP_TAG);
}

} // namespace

void ProjectProvenance::addRecord(const ProvenanceRecord &record)
{
    const quint32 key = latestKey() + 1;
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

QString ProjectReplication::displayName(quint32 replicationId, quint32 dbId, bool *generated)
{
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

void OnboardingState::setMember(QList<QUuid> &list, const QUuid &id, bool member)
{
    if (!member)
        list.removeOne(id);
    else if (!list.contains(id))
        list.append(id);
}

void OnboardingState::read(InStream &in)
{
    readUuids(in, ignoredSuggestions);
    readUuids(in, doneSuggestions);
}

void OnboardingState::write(OutStream &out) const
{
    writeUuids(out, ignoredSuggestions);
    writeUuids(out, doneSuggestions);
}

QMap<QString, QString> CustomProperties::propertiesOf(quint32 kind, quint32 objectId) const
{
    QMap<QString, QString> result;
    const auto names = kinds.find(kind);
    if (names == kinds.end())
        return result;
    for (const auto &property : names->second) {
        const auto value = property.second.find(objectId);
        if (value != property.second.end())
            result.insert(property.first, value->second);
    }
    return result;
}

void CustomProperties::addProperties(quint32 kind, quint32 objectId, const QMap<QString, QString> &properties)
{
    const auto names = kinds.find(kind);
    if (names == kinds.end())
        return;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        names->second[it.key()].emplace(objectId, it.value());
    }
}

void CustomProperties::read(InStream &in)
{
    // Counts are one or two bytes wide, so they bound themselves.
    quint8 kindCount = 0;
    in >> kindCount;
    for (quint8 k = 0; k < kindCount; ++k) {
        quint32 kind = 0;
        quint8 nameCount = 0;
        in >> kind >> nameCount;
        Names &names = kinds[kind];
        for (quint8 n = 0; n < nameCount; ++n) {
            QString name;
            quint16 valueCount = 0;
            in >> name;
            if (in.version() >= 23) {
                in >> valueCount;
            } else {
                quint8 narrow = 0;
                in >> narrow;
                valueCount = narrow;
            }
            Values &values = names[name];
            for (quint16 i = 0; i < valueCount; ++i) {
                quint32 objectId = 0;
                QString value;
                in >> objectId >> value;
                values[objectId] = value;
            }
        }
    }
}

namespace {

// The counts are one and two bytes wide; entries past what a count can say
// are left out, so that the entries written always match their counts.
template <typename Count, typename Map, typename Write> void writeCounted(OutStream &out, const Map &map, Write write)
{
    const size_t count = std::min<size_t>(map.size(), std::numeric_limits<Count>::max());
    if (count < map.size())
        Tarnix::debugPrintf("Custom properties: %zu entries not stored\n", map.size() - count);
    out << Count(count);
    auto it = map.begin();
    for (size_t i = 0; i < count; ++i, ++it)
        write(*it);
}

} // namespace

void CustomProperties::write(OutStream &out) const
{
    writeCounted<quint8>(out, kinds, [&](const auto &kind) {
        out << kind.first;
        writeCounted<quint8>(out, kind.second, [&](const auto &name) {
            out << name.first;
            writeCounted<quint16>(out, name.second, [&](const auto &value) { out << value.first << value.second; });
        });
    });
}

void WebInterfaceProperties::read(InStream &in)
{
    const quint16 v = in.version();
    if (v >= 300 && v < 369) {
        in.beginTag(MAP_TAG);
        const quint32 count = StreamCount::read(in, "web interface entries");
        for (quint32 i = 0; i < count; ++i) {
            QString key;
            WebInterfaceLegacyEntry entry;
            in >> key;
            in.beginTag(WebInterfaceLegacyEntry::TYPE_CODE);
            in >> entry.data >> entry.option;
            in.endTag(WebInterfaceLegacyEntry::TYPE_CODE);
        }
        in.endTag(MAP_TAG);
        quint8 dropped = 0;
        in >> dropped;
    } else if (v >= 8 && v < 300) {
        quint8 count = 0;
        in >> count;
        for (quint8 i = 0; i < count; ++i) {
            QString key;
            in >> key;
            if (v >= 17) {
                QByteArray data;
                in >> data;
            } else {
                QString data;
                in >> data;
            }
            quint8 option = 0;
            in >> option;
        }
    }
    if (v >= 21)
        in >> flag;
    in >> text;
    if (v < 70) {
        QByteArray dropped;
        in >> dropped;
    }
}

void WebInterfaceProperties::write(OutStream &out) const
{
    out << flag << text;
}

void HadrelConfigData::read(InStream &in)
{
    in >> dataA >> dataB;
    if (in.version() >= 354)
        in >> label;
    readSetMap(in, mapA);
    readSetMap(in, mapB);
    readSetMap(in, mapC);
}

void HadrelConfigData::write(OutStream &out) const
{
    out << dataA << dataB << label;
    writeSetMap(out, mapA);
    writeSetMap(out, mapB);
    writeSetMap(out, mapC);
}

/*
 * Reads the old per-output records and holds them in a mutex-guarded table keyed by controller and
 * output. Storing under an existing key replaces the record, and taking empties the table.
 */
#include "lx_objects/legacy_output_settings.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QMutex>

namespace {

QMutex &tableMutex()
{
    static QMutex mutex;
    return mutex;
}

QMap<LegacyOutputTable::Key, LegacyOutputSettings> &table()
{
    static QMap<LegacyOutputTable::Key, LegacyOutputSettings> entries;
    return entries;
}

} // namespace

void LegacyOutputSettings::read(InStream &in)
{
    const quint16 v = in.version();
    // Up to version 76 the stream has no name, and the field stays as it was.
    if (v > 76)
        in >> name;
    in >> position >> size >> angle;
    // Older angles are scaled by 360: 2 becomes 720. Multiplying unsigned makes large values wrap
    // instead of overflowing a signed integer; -1 still gives -360.
    if (v < 150)
        angle = qint32(quint32(angle) * 360u);
    in >> secondPoint >> valueA >> valueB;
    for (float &value : values)
        in >> value;
}

void LegacyOutputTable::store(const Key &key, const LegacyOutputSettings &settings)
{
    QMutexLocker lock(&tableMutex());
    table().insert(key, settings);
}

QMap<LegacyOutputTable::Key, LegacyOutputSettings> LegacyOutputTable::takeAll()
{
    QMutexLocker lock(&tableMutex());
    QMap<Key, LegacyOutputSettings> all;
    all.swap(table());
    return all;
}

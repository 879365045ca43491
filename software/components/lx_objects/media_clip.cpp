/*
 * Reads media clips of all stream generations and writes the newest form, which is user id,
 * resource id and path. Numbers from versions 15 to 61 are parked in a locked table by clip id.
 */
#include "lx_objects/media_clip.h"

#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &clipLegacyMutex()
{
    static QMutex mutex;
    return mutex;
}

QMap<quint32, quint32> &clipLegacyNumbers()
{
    static QMap<quint32, quint32> table;
    return table;
}

} // namespace

void MediaClip::read(InStream &in)
{
    const quint16 v = in.version();
    if (v >= 300) {
        id.readTagged(in);
    } else {
        // The name comes before the number here, and a separate statement keeps that order, as C++
        // does not fix the order in which arguments are evaluated.
        const QString name = readStreamValue<QString>(in);
        id = UserObjectId(readStreamValue<quint32>(in), name);
    }
    if (v < 15) {
        readStreamValue<QString>(in);
    } else if (v <= 61) {
        const quint32 number = readStreamValue<quint32>(in);
        // 0xFFFFFFFF means the clip has no media, so nothing is parked.
        if (number != 0xFFFFFFFF) {
            const QVariant contextId = in.contextValue(0);
            LegacyMediaNumbers::store(contextId.isValid() ? contextId.toUInt() : objectId(), number);
        }
    } else {
        in >> resourceId >> filePath;
    }
    // These values are dropped, but must be consumed to leave the stream at the clip's end.
    if (v <= 107) {
        readStreamValue<double>(in);
        readStreamValue<double>(in);
        if (v >= 12) {
            readStreamValue<quint32>(in);
            readStreamValue<quint32>(in);
        }
        if (v >= 100)
            readStreamValue<QString>(in);
    }
}

void MediaClip::write(OutStream &out) const
{
    id.writeTagged(out);
    out << resourceId << filePath;
}

void LegacyMediaNumbers::store(quint32 clipId, quint32 number)
{
    QMutexLocker lock(&clipLegacyMutex());
    clipLegacyNumbers()[clipId] = number;
}

QMap<quint32, quint32> LegacyMediaNumbers::takeAll()
{
    QMutexLocker lock(&clipLegacyMutex());
    QMap<quint32, quint32> all;
    all.swap(clipLegacyNumbers());
    return all;
}

/*
 * Reads static scenes of old and new streams into one model and writes only the newest layout.
 * DALI elements from versions 92 to 501 have no member here, so reading parks them in a table
 * shared by the process and guarded by a mutex, until the upgrade takes them all at once.
 */
#include "lx_objects/static_scene.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

using ModelStreams::MAP_TAG;

QMutex &sceneLegacyMutex()
{
    static QMutex mutex;
    return mutex;
}

QMap<quint32, QMap<quint32, DaliEl>> &legacyDali()
{
    static QMap<quint32, QMap<quint32, DaliEl>> table;
    return table;
}

} // namespace

void StaticScene::read(InStream &in)
{
    const quint16 v = in.version();
    if (v >= 300) {
        id.readTagged(in);
    } else {
        // Older streams hold the name before the number, so the name is read in a statement of its
        // own.
        const QString name = readStreamValue<QString>(in);
        id = UserObjectId(readStreamValue<quint16>(in), name);
    }
    if (v >= 11)
        in >> value32;
    if (v >= 377)
        in >> value16;
    // Read only to move past a word that these streams carry ahead of the look.
    if (v < 19)
        readStreamValue<quint32>(in);

    in.beginTag(Look::TYPE_CODE);
    look.read(in);
    in.endTag(Look::TYPE_CODE);

    if (v >= 92 && v < 502) {
        QMap<quint32, DaliEl> elements;
        in.beginTag(MAP_TAG);
        const quint32 count = StreamCount::read(in, "static scene DALI elements");
        for (quint32 i = 0; i < count; ++i) {
            const quint32 key = readStreamValue<quint32>(in);
            DaliEl element;
            in.beginTag(DaliEl::TYPE_CODE);
            element.read(in);
            in.endTag(DaliEl::TYPE_CODE);
            elements.insert(key, element);
        }
        in.endTag(MAP_TAG);
        // The stream's context may supply the scene's id; the object's own id is used when it does
        // not.
        const QVariant contextId = in.contextValue(0);
        if (!elements.isEmpty())
            LegacyStaticSceneDali::store(contextId.isValid() ? contextId.toUInt() : objectId(), elements);
    }
    if (v < 184) {
        const quint16 groupCount = readStreamValue<quint16>(in);
        const quint16 groupSize = readStreamValue<quint16>(in);
        // Type and direction are handed back as the look already has them, so this must follow
        // look.read.
        look.setSkew(look.skewType(), look.skewDirection(), groupCount, groupSize);
    }
    if (v >= 300)
        in >> recordable;
}

void StaticScene::write(OutStream &out) const
{
    id.writeTagged(out);
    out << value32 << value16;
    out.beginTag(Look::TYPE_CODE, true);
    look.write(out);
    out.endTag(Look::TYPE_CODE);
    out << recordable;
}

void LegacyStaticSceneDali::store(quint32 sceneId, const QMap<quint32, DaliEl> &elements)
{
    QMutexLocker lock(&sceneLegacyMutex());
    legacyDali()[sceneId] = elements;
}

QMap<quint32, QMap<quint32, DaliEl>> LegacyStaticSceneDali::takeAll()
{
    QMutexLocker lock(&sceneLegacyMutex());
    QMap<quint32, QMap<quint32, DaliEl>> all;
    // The swap empties the shared table under the lock, so the same elements are not handed out
    // twice.
    all.swap(legacyDali());
    return all;
}

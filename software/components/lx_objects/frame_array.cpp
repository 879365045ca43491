/*
 * Holds the uuids that name a pixel matrix's frame files together with the matrix's object id, and
 * moves both through versioned streams. Callers use an index that starts at -1, which the
 * accessors check and then shift by one into the array. Reading accepts several layouts chosen by
 * the stream's version, while writing produces the tagged list alone.
 */
#include "lx_objects/frame_array.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/pixel_matrix.h"
#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/out_stream.h"

namespace {
using ModelStreams::MAP_TAG;
using ModelStreams::ARRAY_TAG;

// With 41 slots the upper bound is 40, exclusive: index 39 reaches slot 40, the last one, and
// index 40 is refused.
bool validIndex(int index)
{
    return index >= -1 && index < FrameArray::SLOT_COUNT - 1;
}
} // namespace

FrameArray::FrameArray()
{
    m_uuids[0] = QUuid::createUuid();
}

FrameArray::FrameArray(const PixelMatrix *matrix) : FrameArray()
{
    if (matrix)
        m_pixelMatrixId = matrix->objectId();
}

void FrameArray::read(InStream &in)
{
    const quint16 v = in.version();
    // These versions carry an extra number in front; it is read and dropped so that the next read
    // starts at the right place.
    if (v >= 33 && v <= 149)
        readStreamValue<quint32>(in);
    // Versions 120 to 124 lie between the two ranges and so take the old map layout below, like
    // those under 112.
    if ((v >= 112 && v <= 119) || v >= 125) {
        if (v >= 150) {
            in.beginTag(ARRAY_TAG);
            // The array holds 41 slots; a longer list would write past it.
            const quint32 count = StreamCount::read(in, "frame array uuids", SLOT_COUNT);
            // A list shorter than 41 leaves the remaining slots as they were.
            for (quint32 i = 0; i < count; ++i)
                in >> m_uuids[i];
            in.endTag(ARRAY_TAG);
        } else {
            in >> m_uuids[0];
        }
        in >> m_pixelMatrixId;
    } else {
        in.beginTag(MAP_TAG);
        const quint32 count = StreamCount::read(in, "old frame entries");
        // The old entries have no place in this class, but their number pairs must be consumed to
        // reach the end tag.
        for (quint32 i = 0; i < count; ++i) {
            readStreamValue<quint32>(in);
            readStreamValue<quint32>(in);
        }
        in.endTag(MAP_TAG);
        m_pixelMatrixId = 0xFFFFFFFF;
        m_uuids[0] = QUuid::createUuid();
    }
}

void FrameArray::write(OutStream &out) const
{
    out.beginTag(ARRAY_TAG, false);
    // Null slots are written too, so the position in the list alone tells the slot.
    out << quint32(SLOT_COUNT);
    for (const QUuid &uuid : m_uuids)
        out << uuid;
    out.endTag(ARRAY_TAG);
    out << m_pixelMatrixId;
}

QUuid FrameArray::uuidAt(int index) const
{
    return validIndex(index) ? m_uuids[size_t(index + 1)] : QUuid();
}

void FrameArray::renewUuid(int index)
{
    if (validIndex(index))
        m_uuids[size_t(index + 1)] = QUuid::createUuid();
}

void FrameArray::clearUuid(int index)
{
    if (validIndex(index))
        m_uuids[size_t(index + 1)] = QUuid();
}

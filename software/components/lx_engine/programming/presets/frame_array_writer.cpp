/*
 * Renders the loop of an effect into the master file of a frame array, storing component values
 * fitted to each pixel's fixture ranges rather than plain colours. renderFrameArray looks up the
 * frame array and the pixel matrix, then takes the writer through open, setPixel, commit and close
 * in that order. open loads the ranges, and convert maps a colour fraction onto them. Pixels
 * without ranges are left unwritten. close tells the registry of a new master only after a commit.
 */
#include "lx_engine/programming/presets/frame_array_writer.h"

#include "lx_engine/programming/colour_spans.h"
#include "lx_engine/programming/fixture_element_resolver.h"
#include "lx_engine/programming/preset_elements.h"
#include "lx_engine/programming/presets/frame_array_renderer.h"
#include "lx_engine/programming/presets/pixel_map.h"

#include "lx_objects/fixture_element.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/archive/typed_access.h"

int FrameArrayWriter::open(quint32 frameArrayId, const QString &folder, const QUuid &uuid, const PixelMatrix &matrix,
                           quint32 frameCount, quint32 dbId)
{
    // A writer holds one file at a time, so close() has to come before another open().
    if (m_file)
        return -1;
    const std::vector<PixelMapEntry> pixels = pixelMapOf(matrix);
    const int result =
        m_registry.createMaster(frameArrayId, folder, uuid, quint32(pixels.size()), frameCount, m_file);
    // On 0 or -1 no ranges are loaded; after a 1 there is one entry for each pixel of the map.
    if (result != 1)
        return result;
    m_ranges.assign(pixels.size(), PixelRanges());
    FixtureElementResolver resolver(dbId);
    for (size_t i = 0; i < pixels.size(); ++i) {
        for (quint32 elementId : pixels[i].elementIds) {
            // The first element that mixes colour supplies the ranges for the whole pixel, and
            // later ones are not looked up.
            if (m_ranges[i].loaded())
                break;
            const bool found = resolver.setElement(elementId);
            loadPixelRanges(quint32(i), elementId, found ? resolver.elementDefinition() : nullptr);
        }
    }
    return 1;
}

void FrameArrayWriter::loadPixelRanges(quint32 pixel, quint32, const FixtureModelElement *model)
{
    if (pixel >= m_ranges.size() || m_ranges[pixel].loaded() || !model || !PresetElements::mixesColour(*model))
        return;
    PixelRanges &r = m_ranges[pixel];
    for (int k = 0; k < 3; ++k) {
        const ParamRange *range = model->defaultRange(quint32(k + 1));
        if (!range)
            continue;
        r.low[k] = range->low;
        r.high[k] = range->high;
        // Inversion of components 0, 1 and 2 is kept as the bits 2, 4 and 8. Bit 0, set after the
        // loop, marks the pixel as loaded even if a component had no default range.
        if (range->isInverted())
            r.flags |= quint16(2 << k);
    }
    r.flags |= 1;
}

// Maps a fraction of 65536 onto low..high, rounded to the nearest step. For a range of 0..255,
// 16384 gives 64, or 191 when inverted, and 32768 gives 128.
quint16 FrameArrayWriter::convert(const PixelRanges &ranges, int k, quint32 fraction)
{
    const bool inverted = ranges.flags & (2 << k);
    const qint64 f = inverted ? 65536 - qint64(fraction) : qint64(fraction);
    const qint64 span = qint64(ranges.high[k]) - qint64(ranges.low[k]);
    return quint16(qint64(ranges.low[k]) + ((f * span + 0x8000) >> 16));
}

void FrameArrayWriter::writeColour(quint32 pixel, quint32 frame, quint8 v0, quint8 v1, quint8 v2)
{
    if (!m_file || pixel >= m_ranges.size() || !m_ranges[pixel].loaded())
        return;
    const PixelRanges &r = m_ranges[pixel];
    // renderFrameArray does not come through here: it converts with subtractiveFraction instead of
    // componentFraction and calls setPixel directly.
    setPixel(pixel, frame, quint8(convert(r, 0, componentFraction(v0))), quint8(convert(r, 1, componentFraction(v1))),
             quint8(convert(r, 2, componentFraction(v2))));
}

void FrameArrayWriter::setPixel(quint32 pixel, quint32 frame, quint8 c0, quint8 c1, quint8 c2)
{
    if (m_file && m_file->file())
        m_file->file()->setPixel(pixel, frame, c0, c1, c2);
}

void FrameArrayWriter::commit()
{
    if (m_file && m_file->file()) {
        m_file->file()->markComplete();
        m_committed = true;
    }
}

void FrameArrayWriter::close()
{
    m_ranges.clear();
    m_ranges.shrink_to_fit();
    // Dropping the writer's hold gives the file its name; only then may
    // readers be sent to it.
    const bool written = m_file && m_committed;
    m_file.reset();
    m_committed = false;
    if (written)
        m_registry.noteMasterWritten();
}

int renderFrameArray(const TimelineFragment &element, const QString &folder, const std::atomic<bool> *cancel,
                     const FrameArrayRenderer &renderer, quint32 dbId, FrameArrayRegistry &registry)
{
    const auto frameArray = Archive::getObject<FrameArray>(Archive::ObjectId(element.frameArrayId), dbId);
    if (!frameArray.get())
        return -1;
    const qint32 matrixId = element.getTimelineEl().singleTargetId(dbId);
    const auto matrix = Archive::getObject<PixelMatrix>(Archive::ObjectId(matrixId), dbId);
    if (!matrix.get())
        return -1;
    // A count of 0 is accepted: the frame loop is skipped, so t is never divided by 0, and the
    // empty master is committed.
    const int frames = renderer.frameCount(element.end - element.start);
    if (frames < 0)
        return -1;
    FrameArrayWriter writer(registry);
    const int result =
        writer.open(quint32(element.frameArrayId), folder, frameArray->uuidAt(-1), *matrix, quint32(frames), dbId);
    // A null flag means the render cannot be cancelled.
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    if (result == 1 && !cancelled()) {
        // The same matrix gives the same map as in open(), so index j fits both the ranges and the
        // file's pixels.
        const std::vector<PixelMapEntry> pixels = pixelMapOf(*matrix);
        const auto &ranges = writer.ranges();
        QRect bounds;
        for (const PixelMapEntry &p : pixels)
            bounds |= QRect(p.column, p.row, 1, 1);
        bool complete = true;
        for (int i = 0; i < frames; ++i) {
            // t stops short of 1, so the last frame does not repeat the first: 4 frames are taken
            // at 0, 0.25, 0.5 and 0.75.
            const double t = double(i) / double(frames);
            const auto phase = renderer.phase(t, bounds);
            for (size_t j = 0; j < pixels.size(); ++j) {
                const RGBData c = phase->colourAt(pixels[j].column, pixels[j].row);
                if (!ranges[j].loaded())
                    continue;
                const auto &r = ranges[j];
                writer.setPixel(quint32(j), quint32(i), quint8(FrameArrayWriter::convert(r, 0, subtractiveFraction(c.red))),
                                quint8(FrameArrayWriter::convert(r, 1, subtractiveFraction(c.green))),
                                quint8(FrameArrayWriter::convert(r, 2, subtractiveFraction(c.blue))));
            }
            if (cancelled()) {
                // A cancel noticed after the last frame changes nothing, since every frame is
                // written by then and the file is still committed.
                complete = i + 1 == frames;
                break;
            }
        }
        if (complete)
            writer.commit();
    }
    writer.close();
    // 1 means that a master was created, not that it was finished. A cancelled render returns it
    // too, closed without a commit and without notice to readers.
    return result;
}

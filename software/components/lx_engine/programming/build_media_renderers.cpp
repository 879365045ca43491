/*
 * Renders a media clip or a computed particle burst into the master frame file of an element's
 * frame array. Both renderers look up matrix and frame array, open a FrameArrayWriter, and write a
 * colour per pixel and frame only if the open returns 1. Colours are stored inverted, so black is
 * written as 255. A cancelled render closes the writer without a commit but still returns 1, so
 * the caller has to check the cancel flag itself.
 */
#include "lx_engine/programming/build_media_renderers.h"

#include "lx_engine/programming/presets/min_std_random.h"

#include "lx_objects/frame_array.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/vastel_project_resource_manager.h"
#include "lx_objects/programming/content_records.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/media/media_decoder.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

bool mediaRendererCancelled(const std::atomic<bool> *cancel)
{
    // Relaxed order is enough, because the flag guards no other data and noticing it late only
    // costs some extra work.
    return cancel && cancel->load(std::memory_order_relaxed);
}

struct MediaRendererColour
{
    quint8 red = 0, green = 0, blue = 0;
};

} // namespace

quint32 MediaClipRenderer::frameCountFor(double frameRate, qint64 startMs, qint64 lastMs)
{
    // At 25 frames a second, 1000 to 3000 ms gives 50 frames; 29.97 over one second gives 29.
    const double frames = std::trunc(frameRate * double(lastMs - startMs) / 1000.0);
    // A clip that ends before the start, or a rate that is no number, still
    // gets one frame rather than a count that wraps.
    if (!(frames >= 1.0))
        return 1;
    // Capped first, because converting a double that does not fit the integer type is undefined.
    return frames >= double(0x7FFFFFFF) ? 0x7FFFFFFFu : quint32(frames);
}

// The decoder hands its pictures to onFrame, which works from the members set here, so they must
// be set before decodeRange. One object can therefore not run two renders at once.
int MediaClipRenderer::render(const TimelineFragment &element, const std::atomic<bool> *cancel)
{
    const auto block = element.getTimelineEl().parameters.get<MediaParameters>();
    const auto clip = Archive::getObject<MediaClip>(Archive::ObjectId(block.mediaClipId), m_dbId);
    if (!clip.get() || clip->resourceId.isNull())
        return 0;
    const qint64 start = block.rangeStart, end = block.rangeEnd;
    if (!(end >= start && start >= 0))
        return 0;
    const auto matrix =
        Archive::getObject<PixelMatrix>(Archive::ObjectId(element.getTimelineEl().singleTargetId(m_dbId)), m_dbId);
    const auto frameArray = Archive::getObject<FrameArray>(Archive::ObjectId(element.frameArrayId), m_dbId);
    if (!matrix.get() || !frameArray.get())
        return -1;
    QString path;
    if (const auto resources =
            Archive::getObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, m_dbId))
        path = resources->filePath(clip->resourceId);

    // A clip that cannot be opened writes no master: a blank one would be
    // distributed and, existing under the current UUID, never rendered again.
    MediaDecoder decoder;
    if (path.isEmpty() || !decoder.open(path))
        return -1;
    // A range end of 8000 ms on a clip of 5000 ms gives 5000. If the start lies beyond that,
    // nothing is decoded and the single frame stays black.
    const qint64 last = std::min<qint64>(decoder.durationMs(), end);
    m_frames = frameCountFor(decoder.frameRate(), start, last);
    m_written = 0;
    m_reflectHorizontally = block.reflectHorizontally != 0;
    m_reflectVertically = block.reflectVertically != 0;
    m_threshold = quint8(block.valueF & 0xFF);

    // Index -1 is the UUID of the master file; indices from 0 belong to the controllers.
    const int result =
        m_writer.open(quint32(element.frameArrayId), m_folder, frameArray->uuidAt(-1), *matrix, m_frames, m_dbId);
    if (result == 1) {
        m_pixels = pixelMapOf(*matrix);
        const QSize size = matrix->size();
        if (size.width() > 0 && size.height() > 0 && last >= start)
            decoder.decodeRange(start, last, size, [this](int64_t, const Image &image) { onFrame(image); }, cancel);
        // Frames the clip could not give stay black; a cancelled render
        // leaves no file behind.
        if (!mediaRendererCancelled(cancel))
            m_writer.commit();
    }
    m_writer.close();
    decoder.close();
    m_pixels.clear();
    return result;
}

// Samples one picture at the matrix's pixels. Pictures beyond the frame count given to the writer
// are ignored. One that cannot be read is still written, as black, so that later pictures keep
// their place in time.
quint32 MediaClipRenderer::onFrame(const Image &image)
{
    if (m_written >= m_frames)
        return m_written;
    const int format = image.isNull() ? -1 : image.format();
    const uint8_t *bits = image.isNull() ? nullptr : image.bits(0);
    const bool readable = bits && (format == 4 || format == 5);
    const int width = readable ? image.width() : 0, height = readable ? image.height() : 0;
    const int stride = readable ? image.bytesPerLine(0) : 0;
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        int x = m_pixels[i].column, y = m_pixels[i].row;
        // With a width of 10, column 0 reads column 9. For an unreadable picture the width is 0
        // and x turns negative, which the bounds test catches.
        if (m_reflectHorizontally)
            x = width - x - 1;
        if (m_reflectVertically)
            y = height - y - 1;
        quint32 red = 0, green = 0, blue = 0;
        // The stride must hold a full row of four-byte pixels, or reads near the right edge could
        // leave the row. The offset is computed in 64 bits so that y * stride cannot overflow an
        // int.
        if (readable && x >= 0 && y >= 0 && x < width && y < height && stride >= width * 4) {
            const uint8_t *p = bits + qint64(y) * stride + qint64(x) * 4;
            const quint32 pixel = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
            blue = pixel & 0xFF;
            green = (pixel >> 8) & 0xFF;
            red = (pixel >> 16) & 0xFF;
            // With a threshold of 20, (5, 19, 10) turns black and (5, 20, 10) stays; 0 switches
            // this off.
            if (m_threshold != 0 && std::max({red, green, blue}) < m_threshold)
                red = green = blue = 0;
        }
        m_writer.writeColour(quint32(i), m_written, quint8(255 - red), quint8(255 - green), quint8(255 - blue));
    }
    return ++m_written;
}

int EscapeVelocityRenderer::render(const TimelineFragment &element, const std::atomic<bool> *cancel)
{
    const auto matrix =
        Archive::getObject<PixelMatrix>(Archive::ObjectId(element.getTimelineEl().singleTargetId(m_dbId)), m_dbId);
    const auto frameArray = Archive::getObject<FrameArray>(Archive::ObjectId(element.frameArrayId), m_dbId);
    if (!matrix.get() || !frameArray.get())
        return -1;
    FrameArrayWriter writer(m_registry);
    const int result =
        writer.open(quint32(element.frameArrayId), m_folder, frameArray->uuidAt(-1), *matrix, FRAMES, m_dbId);
    if (result != 1) {
        writer.close();
        return result;
    }
    const auto block = element.getTimelineEl().parameters.get<EscapeVelocityParameters>();
    // A multiplicative generator started at 0 would stay at 0, so 1 is used instead.
    MinStdRandom random(block.seed == 0 ? 1 : block.seed);
    const auto draw = [&random] {
        double d;
        do
            d = double(random.step() - 1) / 2147483646.0;
        while (d >= 1.0);
        return d;
    };
    struct Particle
    {
        double sine, cosine, offset;
    };
    std::vector<Particle> particles(block.count);
    // The order of the draws, angle before offset, fixes the pattern for a seed. The offsets
    // spread the particles along their paths, so the burst is already under way in frame 0.
    for (Particle &p : particles) {
        const double angle = draw() * 2.0 * M_PI;
        p.sine = std::sin(angle);
        p.cosine = std::cos(angle);
        p.offset = draw() * 4.0;
    }
    const int W = matrix->size().width(), H = matrix->size().height();
    const double w = W / 2.0, h = H / 2.0, r = std::min(w, h);
    const RGBData background = block.colourA, colour = block.colourB;
    const auto mix = [](quint8 from, quint8 to, double k) {
        const double v = double(from) + (double(to) - double(from)) * k;
        return quint8(std::min(255.0, std::max(0.0, v)));
    };
    const std::vector<PixelMapEntry> pixels = pixelMapOf(*matrix);
    std::vector<std::optional<MediaRendererColour>> stored(size_t(std::max(0, W)) * size_t(std::max(0, H)));
    bool complete = true;
    for (int f = 0; f < FRAMES; ++f) {
        if (mediaRendererCancelled(cancel)) {
            complete = false;
            break;
        }
        // Without this, particles would leave trails. An empty cell shows the background.
        std::fill(stored.begin(), stored.end(), std::nullopt);
        for (const Particle &p : particles) {
            // A path lasts 4 units, or 300 frames, and then wraps: offset 3 at frame 150 gives 2 +
            // 3 = 5, hence 1. Frame 300 would match frame 0, so the loop closes without a jump.
            double t = double(f) / FRAMES * 4.0 + p.offset;
            if (t > 4.0)
                t -= 4.0;
            const double x = r * p.cosine * t, y = r * p.sine * t;
            if (!(x >= -w && x < w && y >= -h && y < h))
                continue;
            // The colour fades in over the first quarter of the path: from 0 to 200, t = 0.5 gives
            // 100.
            const double k = std::min(t, 1.0);
            // Moves the origin from the centre to the corner. In a 10 by 6 matrix, x = 3 and y = 0
            // give column 8, row 3, index 38. The range test above keeps both sums from being
            // negative. Where particles meet, the later one wins.
            const size_t index = size_t(W) * size_t(std::trunc(y + h)) + size_t(std::trunc(x + w));
            if (index < stored.size())
                stored[index] = MediaRendererColour{mix(background.red, colour.red, k),
                                                    mix(background.green, colour.green, k),
                                                    mix(background.blue, colour.blue, k)};
        }
        for (size_t j = 0; j < pixels.size(); ++j) {
            const size_t index = size_t(pixels[j].column) + size_t(pixels[j].row) * size_t(W);
            MediaRendererColour c{background.red, background.green, background.blue};
            if (index < stored.size() && stored[index])
                c = *stored[index];
            writer.writeColour(quint32(j), quint32(f), quint8(255 - c.red), quint8(255 - c.green),
                               quint8(255 - c.blue));
        }
    }
    if (complete)
        writer.commit();
    writer.close();
    return 1;
}

/*
 * Turns particle parameters into pictures: stored frames for a pixel matrix and small preview
 * images. Both ways fill a ParticleSettings from a parameter block and hand it to a ParticleField.
 * The frame path steps the field through one loop at 30 frames a second, writes every mapped pixel
 * and commits only a complete set. The preview path samples a single moment, the same one that
 * frame 0 shows.
 */
#include "lx_engine/programming/presets/particle_presets.h"

#include "lx_engine/programming/preset_previews.h"
#include "lx_engine/programming/presets/frame_array_writer.h"
#include "lx_engine/programming/presets/pixel_map.h"

#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>

namespace {

// Loop length in ms; 0 for a repeat count of 0, which has no loop.
quint32 particleLoop(bool loopIsTime, quint32 loopValue, qint64 durationMs)
{
    if (loopIsTime)
        return std::max<quint32>(loopValue, 1);
    if (loopValue == 0)
        return 0;
    // A repeat count divides the element's duration: 10000 ms and 4 repeats give 2500 ms. A
    // negative duration counts as 0, and the result is at least 1 so that 0 keeps its meaning of
    // no loop.
    return std::max<quint32>(quint32(std::max<qint64>(durationMs, 0) / loopValue), 1);
}

// The one place that assigns the block's fields to simulation parameters, shared by frames and
// preview so that the two agree.
void particleOutbreakSettings(const OutbreakParameters &b, QSize size, quint32 loop, ParticleSettings &settings)
{
    configureOutbreakParticles(size.width(), size.height(), b.valueD, loop, b.densityPermille, b.valueC, b.valueB,
                               b.valueA, b.option != 0, b.colourC, b.colourA, b.colourB, settings);
}

QImage particleBlank(QSize size)
{
    QImage image(std::max(size.width(), 0), std::max(size.height(), 0), QImage::Format_ARGB32);
    image.fill(Qt::black);
    return image;
}

} // namespace

int renderParticleFrames(const TimelineFragment &element, const std::atomic<bool> *cancel, const QString &folder,
                         quint32 dbId, FrameArrayRegistry &registry)
{
    if (element.kind() != 211 && element.kind() != 212)
        return -1;
    const qint32 matrixId = element.getTimelineEl().singleTargetId(dbId);
    const auto matrix = Archive::getObject<PixelMatrix>(Archive::ObjectId(matrixId), dbId);
    if (!matrix.get())
        return -1;
    const auto block = element.getTimelineEl().parameters.get<OutbreakParameters>();
    // Widened to 64 bits before the subtraction, so that distant times cannot overflow.
    const quint32 loop = particleLoop(block.timeFlag, block.loopTimeMs, qint64(element.end) - element.start);
    if (loop == 0)
        return -1;
    ParticleSettings settings;
    particleOutbreakSettings(block, matrix->size(), loop, settings);
    return writeParticleFrames(settings, quint32(element.frameArrayId), *matrix, matrix->size(), cancel, folder, dbId,
                               registry);
}

int writeParticleFrames(const ParticleSettings &settings, quint32 frameArrayId, const PixelMatrix &matrix, QSize size,
                        const std::atomic<bool> *cancel, const QString &folder, quint32 dbId,
                        FrameArrayRegistry &registry)
{
    // Refused before the writer is opened. These are the limits the ParticleField constructor
    // applies, so the field built below is valid.
    if (ParticleField::slotCount(settings) > ParticleField::MAX_SLOTS ||
        ParticleField::stepCount(settings) > ParticleField::MAX_STEPS)
        return -1;
    const auto frameArray = Archive::getObject<FrameArray>(Archive::ObjectId(frameArrayId), dbId);
    if (!frameArray.get())
        return -1;
    // 2500 ms give 75 frames. The product is formed in 64 bits, and a cycle under 34 ms yields no
    // frames at all.
    const quint32 frames = quint32(quint64(settings.cycleTime) * 30 / 1000);
    FrameArrayWriter writer(registry);
    const int opened = writer.open(frameArrayId, folder, frameArray->uuidAt(-1), matrix, frames, dbId);
    // Any other result, such as frames already present, goes to the caller unchanged.
    if (opened != 1)
        return opened;
    ParticleField field(size.width(), size.height(), settings);
    // A null flag means the run cannot be cancelled. Relaxed order is enough because no other data
    // is read on the strength of the flag.
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    bool complete = true;
    if (!cancelled()) {
        const std::vector<PixelMapEntry> pixels = pixelMapOf(matrix);
        for (quint32 i = 0; i < frames; ++i) {
            // Computed from the frame number rather than by adding 33 ms, so rounding does not
            // build up: frames 1, 2 and 3 lie 33, 66 and 100 ms after frame 0. setTime() wraps the
            // time into the cycle.
            field.setTime(quint32(settings.lifetime + quint64(1000) * i / 30));
            for (size_t j = 0; j < pixels.size(); ++j) {
                const RGBData c = field.colourAt(pixels[j].column, pixels[j].row);
                // Channels are stored inverted, white as 0 and black as 255. The index j is the
                // pixel's place in the pixelMapOf() order.
                writer.writeColour(quint32(j), i, quint8(255 - c.red), quint8(255 - c.green), quint8(255 - c.blue));
            }
            if (cancelled()) {
                // A cancel noticed after the last frame still counts as complete, since everything
                // has been written.
                complete = i + 1 == frames;
                break;
            }
        }
    } else {
        complete = frames == 0;
    }
    // Without the commit, a cancelled run closes the writer with its frames uncommitted.
    if (complete)
        writer.commit();
    writer.close();
    return 1;
}

QImage renderParticlePreview(const ParticleSettings &settings, QSize size)
{
    const int w = std::max(size.width(), 0), h = std::max(size.height(), 0);
    // A side under 4 pixels makes a quarter size of 0 and so a null image, which the next test
    // replaces by black.
    QImage small(w / 4, h / 4, QImage::Format_ARGB32);
    if (small.isNull())
        return particleBlank(size);
    ParticleField field(small.width(), small.height(), settings);
    // Unlike the frame path, no limits were checked beforehand, so the field is asked itself.
    if (!field.valid())
        return particleBlank(size);
    field.setTime(settings.lifetime);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            small.setPixelColor(x, y, previewColour(field.colourAt(x, y)));
    return small.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage outbreakPreview(const OutbreakParameters &block, QSize size)
{
    // The preview has no element to take a duration from and uses 10000 ms: 4 repeats give a 2500
    // ms loop, and more than 10000 repeats are held at 1 ms.
    const quint32 loop = block.timeFlag ? std::max<quint32>(block.loopTimeMs, 1)
                                        : (block.loopTimeMs == 0 ? 0 : std::max<quint32>(10000 / block.loopTimeMs, 1));
    if (loop == 0)
        return particleBlank(size);
    ParticleSettings settings;
    particleOutbreakSettings(block, size, loop, settings);
    return renderParticlePreview(settings, size);
}

QImage escapeVelocityPreview(const EscapeVelocityParameters &block, QSize size)
{
    // A time setting of 0 gives no speed to divide by.
    if (block.cycleMs == 0)
        return particleBlank(size);
    ParticleSettings settings;
    // A longer time setting means a slower effect: 1000 ms gives speed 200. Above 200000 ms the
    // speed is 0, which leaves just the background.
    const quint32 v = (200000u / block.cycleMs) & 0xFFFF;
    configureEscapeVelocityParticles(size.width(), size.height(), block.cycleMs, block.count, v, block.fraction,
                                     block.colourB, block.option != 0, block.colourA, settings);
    return renderParticlePreview(settings, size);
}

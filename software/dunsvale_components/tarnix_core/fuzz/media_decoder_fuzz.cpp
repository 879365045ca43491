// Media files come from projects and imports: whatever a clip holds, opening
// and decoding it ends cleanly.
#include "tarnix_core/media/media_decoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

extern "C" {
#include <libavutil/log.h>
}

#include <cstddef>
#include <cstdint>

namespace {

// 256 MB of output at four bytes a pixel.
constexpr qint64 FullSizePixelLimit = 8192 * 8192;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Warnings about damaged input are the expected case here.
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QDir::temp().filePath(QStringLiteral("media_decoder_fuzz_%1.bin").arg(QCoreApplication::applicationPid()));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    {
        // As the media information reads a clip: its values, then the
        // thumbnail from the middle, which may seek; a still's thumbnail is
        // the image reader's.
        MediaDecoder decoder;
        if (decoder.open(path)) {
            (void)decoder.codecName();
            (void)decoder.frameRate();
            (void)decoder.bitRateKbps();
            if (decoder.stillFormat().isEmpty())
                decoder.decodeAt(decoder.durationMs() / 2, QSize(100, 100), {});
        }
        // Afresh, as the programming build reads a range into a matrix, with
        // single frames before and after it. The range is read at the
        // picture's own size too while that fits beside the decoder's frame:
        // a header may claim any size, and the picture at it is what was asked.
        if (decoder.open(path)) {
            const QSize own = decoder.frameSize();
            const bool fits = qint64(own.width()) * own.height() <= FullSizePixelLimit;
            decoder.decodeAt(0, QSize(16, 16), {});
            decoder.decodeRange(0, 400, fits ? QSize() : QSize(64, 32), {});
            decoder.decodeAt(100, QSize(8, 8), {});
        }
        AudioDecoder audio;
        if (audio.open(path)) {
            (void)audio.codecName();
            (void)audio.durationMs();
        }
    }
    QFile::remove(path);
    return 0;
}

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

// A header may claim any size up to the decoder's own limit, and the frame
// of one that large passes the fuzzer's memory limits by itself (16000 x
// 16000 at eight bytes a pixel is 2 GB): frames are decoded up to 256 MB of
// output at four bytes a pixel, and larger pictures are read for their values.
constexpr qint64 DecodedPixelLimit = 8192 * 8192;

bool decodable(const MediaDecoder &decoder)
{
    return qint64(decoder.frameSize().width()) * decoder.frameSize().height() <= DecodedPixelLimit;
}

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
            if (decoder.stillFormat().isEmpty() && decodable(decoder))
                decoder.decodeAt(decoder.durationMs() / 2, QSize(100, 100), {});
        }
        // Afresh, as the programming build reads a range, with single
        // frames before and after it.
        if (decoder.open(path) && decodable(decoder)) {
            decoder.decodeAt(0, QSize(16, 16), {});
            decoder.decodeRange(0, 400, QSize(), {});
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

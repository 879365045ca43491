/*
 * Decodes a clip's video into BGRA pictures through FFmpeg, and reads the codec and duration of a
 * clip's sound. MediaDecoder::open builds the demuxer, codec context, frame and packet; decodeAt
 * and decodeRange both run decode, which positions the input, feeds packets and hands chosen
 * frames to convert for scaling and the callback. m_state steers this from Opened through Reading
 * and Draining to Exhausted, with Broken after a failed seek. Requests come in milliseconds and
 * are compared in stream ticks. AudioDecoder shares the open, fail and close pattern but decodes
 * no samples for its caller.
 */
#include "tarnix_core/media/media_decoder.h"

#include "tarnix_core/media/ffmpeg_compat.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Tarnix {

namespace {

using TarnixMedia::ff;

const char mediaDecoderDroppedLine[] = "deprecated pixel format used, make sure you did set range correctly\n";

// Compares the unexpanded format string, so exactly one message is dropped and the rest reach
// FFmpeg's default logger. buildScaler installs it only while a scaler is created.
void mediaDecoderLogFilter(void *context, int level, const char *format, va_list args)
{
    if (format && std::strcmp(format, mediaDecoderDroppedLine) == 0)
        return;
    ff().av_log_default_callback(context, level, format, args);
}

// Opens one named local file: no other protocol, and no demuxer that would
// follow names found inside it.
int mediaOpenLocalInput(AVFormatContext **format, const QString &path, const AVInputFormat *forced,
                        bool literalName)
{
    if (!TarnixMedia::ffmpeg())
        return AVERROR(ENOSYS);
    // The explicit prefix makes FFmpeg take the rest as a file name, so a colon in the path cannot
    // select another protocol.
    const QByteArray url = QByteArrayLiteral("file:") + path.toUtf8();
    AVDictionary *options = nullptr;
    ff().av_dict_set(&options, "protocol_whitelist", "file", 0);
    ff().av_dict_set(&options, "format_whitelist", TarnixMedia::permittedDemuxers(), 0);
    // Makes the image sequence demuxer take "%d" and the like literally. A demuxer without this
    // option leaves it in the dictionary, which is freed below in either case.
    if (literalName)
        ff().av_dict_set(&options, "pattern_type", "none", 0);
    const int result = ff().avformat_open_input(format, url.constData(), forced, &options);
    ff().av_dict_free(&options);
    // The demuxer that was really chosen is known only after opening. Closing also nulls *format,
    // so a refused file leaves the caller no half-open context.
    if (result >= 0 && (*format)->iformat && TarnixMedia::isRefusedDemuxer((*format)->iformat->name)) {
        ff().avformat_close_input(format);
        return AVERROR(EPERM);
    }
    return result;
}

int mediaOpenCodec(AVCodecContext *context, const AVCodec *codec)
{
    AVDictionary *options = nullptr;
    ff().av_dict_set(&options, "threads", "auto", 0);
    const int result = ff().avcodec_open2(context, codec, &options);
    ff().av_dict_free(&options);
    return result;
}

} // namespace

// Height is tested before width, so 1280x480 gives SMPTE 170M although its width alone would give
// BT.709. 1920x1080 gives BT.709, and 640x360 falls through to BT.470BG.
int MediaDecoder::guessColourSpace(int width, int height)
{
    if (height == 480 || height == 486)
        return AVCOL_SPC_SMPTE170M;
    if (height == 576)
        return AVCOL_SPC_BT470BG;
    if (width >= 1280 || height > 576)
        return AVCOL_SPC_BT709;
    return AVCOL_SPC_BT470BG;
}

namespace {

// The container's duration counts whole microseconds, so one or more passes, while zero and the
// negative AV_NOPTS_VALUE do not.
bool mediaHasDuration(const AVFormatContext *format)
{
    return double(format->duration) >= 0.000025;
}

// Pictures above this many pixels are described from their header.
constexpr qint64 MediaHeaderStillPixels = 4096 * 4096;

quint32 mediaBigEndian32(const QByteArray &bytes, int at)
{
    // The uchar cast stops bytes of 0x80 and above from being sign-extended into the higher bits.
    // The caller must make sure that at + 3 lies inside the array.
    const auto b = [&](int i) { return quint32(uchar(bytes.at(at + i))); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

qint32 mediaLittleEndian32(const QByteArray &bytes, int at)
{
    const auto b = [&](int i) { return quint32(uchar(bytes.at(at + i))); };
    return qint32(b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0));
}

// A large PNG or BMP's size and the picture format its decoder gives, from
// the header alone; false where the header does not say them plainly.
bool mediaStillHeader(const QString &path, AVCodecID codec, int *width, int *height, AVPixelFormat *format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(32);
    // 64 bits hold an unsigned PNG size, the magnitude of any BMP height and the product of both
    // sides without overflow.
    qint64 w = 0, h = 0;
    *format = AV_PIX_FMT_NONE;
    // The last byte read is the colour type at offset 25, hence at least 26 bytes. The chunk name
    // is checked because the size fields are only meaningful inside IHDR.
    if (codec == AV_CODEC_ID_PNG && head.size() >= 26 && head.mid(12, 4) == "IHDR") {
        w = mediaBigEndian32(head, 16);
        h = mediaBigEndian32(head, 20);
        const int depth = uchar(head.at(24)), colour = uchar(head.at(25));
        static const struct
        {
            int depth, colour;
            AVPixelFormat format;
        } formats[] = {{8, 0, AV_PIX_FMT_GRAY8},      {8, 2, AV_PIX_FMT_RGB24},     {8, 3, AV_PIX_FMT_PAL8},
                       {8, 4, AV_PIX_FMT_YA8},        {8, 6, AV_PIX_FMT_RGBA},      {16, 0, AV_PIX_FMT_GRAY16BE},
                       {16, 2, AV_PIX_FMT_RGB48BE},   {16, 4, AV_PIX_FMT_YA16BE},   {16, 6, AV_PIX_FMT_RGBA64BE},
                       {1, 0, AV_PIX_FMT_MONOBLACK},  {1, 3, AV_PIX_FMT_PAL8},      {2, 3, AV_PIX_FMT_PAL8},
                       {4, 3, AV_PIX_FMT_PAL8}};
        // A pair missing from the table, such as depth 2 with colour 0, leaves the format at NONE
        // and the function returns false.
        for (const auto &f : formats) {
            if (f.depth == depth && f.colour == colour)
                *format = f.format;
        }
    } else if (codec == AV_CODEC_ID_BMP && head.size() >= 30 && head.startsWith("BM") &&
               mediaLittleEndian32(head, 14) >= 40) {
        w = mediaLittleEndian32(head, 18);
        // A BMP stores a negative height for rows running top down. Widening before abs keeps the
        // smallest 32-bit value from overflowing.
        h = std::abs(qint64(mediaLittleEndian32(head, 22)));
        const int bits = uchar(head.at(28)) | uchar(head.at(29)) << 8;
        // The decoder may settle on another of the kind (bit fields, a grey
        // palette); each frame's own format is converted.
        switch (bits) {
        case 32:
            *format = AV_PIX_FMT_BGRA;
            break;
        case 24:
            *format = AV_PIX_FMT_BGR24;
            break;
        case 16:
            *format = AV_PIX_FMT_RGB555;
            break;
        case 8:
        case 4:
            *format = AV_PIX_FMT_PAL8;
            break;
        case 1:
            *format = AV_PIX_FMT_MONOBLACK;
            break;
        default:
            break;
        }
    }
    if (*format == AV_PIX_FMT_NONE || w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX)
        return false;
    *width = int(w);
    *height = int(h);
    // Only pictures above 16,777,216 pixels qualify: 5000x4000 does, 4096x4096 does not. The
    // outputs are already written when this is false, so a caller must go by the result.
    return w * h > MediaHeaderStillPixels;
}

} // namespace

MediaDecoder::MediaDecoder() = default;

MediaDecoder::~MediaDecoder()
{
    close();
}

// Lets open leave from any step with "return fail()": close copes with members that are still
// null, so a partly built decoder is released whole.
bool MediaDecoder::fail()
{
    close();
    return false;
}

bool MediaDecoder::openInput(const QString &path, bool asImage)
{
    if (!TarnixMedia::ffmpeg())
        return false;
    // Forcing the demuxer skips probing by content, which would choose the single-picture demuxer
    // again.
    const AVInputFormat *forced = asImage ? ff().av_find_input_format("image2") : nullptr;
    if (asImage && !forced)
        return false;
    // A file that exists is meant by its own name, even when the name reads
    // as a sequence pattern ("100%done.png"); only a name that is no file
    // stands for an image sequence.
    return mediaOpenLocalInput(&m_format, path, forced, asImage || QFileInfo(path).isFile()) >= 0;
}

bool MediaDecoder::open(const QString &path)
{
    // Must come before the path is stored, because close clears m_path along with the previous
    // clip.
    close();
    m_path = path;
    if (!openInput(path, false))
        return fail();
    const char *name = m_format->iformat->name;
    if (std::strcmp(name, "gif") == 0)
        return fail();
    // A single picture has a length only as a one-frame image sequence; JPEG
    // is the still format the import offers.
    if (std::strcmp(name, "png_pipe") == 0 || std::strcmp(name, "bmp_pipe") == 0 ||
        std::strcmp(name, "jpeg_pipe") == 0) {
        const AVCodecID codec = m_format->nb_streams == 1 ? m_format->streams[0]->codecpar->codec_id : AV_CODEC_ID_NONE;
        // Closing nulls m_format, so the second open allocates a new context instead of being
        // handed the old one.
        ff().avformat_close_input(&m_format);
        if (!openInput(path, true))
            return fail();
        m_path = path;
        // The sequence demuxer knows the codec by the name's extension only;
        // the content has told it already.
        if (m_format->nb_streams == 1 && m_format->streams[0]->codecpar->codec_id == AV_CODEC_ID_NONE)
            m_format->streams[0]->codecpar->codec_id = codec;
    }
    // One file through the image sequence demuxer, whether its name or its
    // content chose it, is a still.
    if (std::strcmp(m_format->iformat->name, "image2") == 0 && m_format->nb_streams == 1 &&
        QFileInfo(path).isFile()) {
        static const struct
        {
            AVCodecID codec;
            const char *still;
        } stills[] = {{AV_CODEC_ID_PNG, "png"}, {AV_CODEC_ID_BMP, "bmp"}, {AV_CODEC_ID_MJPEG, "jpeg"}};
        for (const auto &still : stills) {
            if (m_format->streams[0]->codecpar->codec_id == still.codec)
                m_stillFormat = still.still;
        }
    }
    // Learning a PNG or BMP's picture format decodes the whole picture; a
    // large one is described by its header, so that opening it takes memory
    // by its file, not by the size it claims. Its frames are decoded as read.
    if (!m_stillFormat.isEmpty()) {
        AVCodecParameters *parameters = m_format->streams[0]->codecpar;
        int width = 0, height = 0;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        // The parameters have to be filled in before avformat_find_stream_info runs, since that
        // call is what would decode the picture to learn them.
        if (mediaStillHeader(path, parameters->codec_id, &width, &height, &format)) {
            parameters->width = width;
            parameters->height = height;
            parameters->format = format;
        }
    }
    if (ff().avformat_find_stream_info(m_format, nullptr) < 0 || m_format->duration == AV_NOPTS_VALUE)
        return fail();

    // Takes the first stream of each kind. Cover art is marked as an attached picture and skipped,
    // so a sound file with only cover art fails below for want of video.
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVStream *stream = m_format->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && m_videoStream < 0 && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            m_videoStream = int32_t(i);
        else if (type == AVMEDIA_TYPE_AUDIO && m_audioStream < 0)
            m_audioStream = int32_t(i);
        if (m_videoStream >= 0 && m_audioStream >= 0)
            break;
    }
    if (m_videoStream < 0)
        return fail();

    AVStream *stream = m_format->streams[m_videoStream];
    m_codec = ff().avcodec_find_decoder(stream->codecpar->codec_id);
    if (!m_codec)
        return fail();
    m_codecContext = ff().avcodec_alloc_context3(m_codec);
    // Without a known pixel format there is no source format to build a scaler from, so such a
    // clip is refused here.
    if (!m_codecContext || ff().avcodec_parameters_to_context(m_codecContext, stream->codecpar) < 0 ||
        m_codecContext->pix_fmt == AV_PIX_FMT_NONE)
        return fail();
    // Tells the decoder the unit of the packet times; it needs this to work out frame timestamps.
    m_codecContext->pkt_timebase = stream->time_base;
    if (mediaOpenCodec(m_codecContext, m_codec) < 0)
        return fail();

    m_frame = ff().av_frame_alloc();
    m_packet = ff().av_packet_alloc();
    if (!m_frame || !m_packet)
        return fail();
    m_state = Opened;
    m_seekCount = 0;
    const AVRational rate = stream->avg_frame_rate;
    const AVRational base = stream->time_base;
    // Ticks per frame, rounded down: 25 frames a second with a time base of 1/12800 gives (1 *
    // 12800) / (25 * 1) = 512.
    if (rate.num != 0 && base.num != 0)
        m_frameDuration = (int64_t(rate.den) * base.den) / (int64_t(rate.num) * base.num);
    // At least one tick, so that a frame's last tick, dts + duration - 1, never falls before its
    // first.
    if (m_frameDuration < 1)
        m_frameDuration = 1;
    return true;
}

void MediaDecoder::freeScaler()
{
    // A scaler exists only once media has opened, FFmpeg loaded.
    if (m_scaler)
        ff().sws_freeContext(m_scaler);
    m_scaler = nullptr;
    m_sourceWidth = 0;
    m_sourceHeight = 0;
    // The cleared size and format match no usable frame, so convert builds a new scaler before it
    // scales again.
    m_sourceFormat = -1;
}

void MediaDecoder::close()
{
    freeScaler();
    // Before FFmpeg's first use there is nothing of it to free.
    if (TarnixMedia::loadedFfmpeg()) {
        // This frees only the frame structure. Its planes point into m_outputBuffer, which was
        // allocated separately and needs its own free.
        ff().av_frame_free(&m_outputFrame);
        ff().av_freep(&m_outputBuffer);
        if (m_format) {
            for (unsigned i = 0; i < m_format->nb_streams; ++i)
                m_format->streams[i]->discard = AVDISCARD_ALL;
        }
        // The free functions used here null the pointers they are given, so close can run again,
        // as it does when fail is followed by the destructor.
        ff().avcodec_free_context(&m_codecContext);
        ff().avformat_close_input(&m_format);
        ff().av_packet_free(&m_packet);
        ff().av_frame_free(&m_frame);
    }
    m_scaledSize = QSize();
    // The image shares the output buffer freed above, so it must not be kept.
    m_image = Image();
    m_codec = nullptr;
    m_videoStream = -1;
    m_audioStream = -1;
    // NoTime stands for "nothing delivered yet"; decode compares the next start with it.
    m_lastDelivered = NoTime;
    m_frameDuration = 1;
    m_path.clear();
    m_stillFormat.clear();
}

QString MediaDecoder::codecName() const
{
    return m_codec ? QString::fromUtf8(m_codec->name) : QString();
}

double MediaDecoder::frameRate() const
{
    if (!m_format || m_videoStream < 0)
        return 0;
    const AVRational rate = m_format->streams[m_videoStream]->avg_frame_rate;
    if (rate.num == 0 || rate.den == 0)
        return 0;
    return double(rate.num) / double(rate.den);
}

int64_t MediaDecoder::durationMs() const
{
    if (!m_format || m_videoStream < 0)
        return 0;
    const AVStream *stream = m_format->streams[m_videoStream];
    // The stream's own length comes first: 128000 ticks at 1/12800 are 128000 * 1000 / 12800 =
    // 10000 ms. The container's length, in microseconds, is the fallback.
    if (stream->duration != AV_NOPTS_VALUE)
        return ff().av_rescale(stream->duration * 1000, stream->time_base.num, stream->time_base.den);
    return mediaHasDuration(m_format) ? m_format->duration / 1000 : 0;
}

double MediaDecoder::bitRateKbps() const
{
    return m_codecContext ? double(m_codecContext->bit_rate) / 1000.0 : 0.0;
}

QSize MediaDecoder::frameSize() const
{
    return m_codecContext ? QSize(m_codecContext->width, m_codecContext->height) : QSize(0, 0);
}

// m_scaledSize must already hold the target size. On failure no scaler is left, and the recorded
// source stays cleared so that the next frame tries again.
bool MediaDecoder::buildScaler(int width, int height, int pixelFormat)
{
    freeScaler();
    if (width <= 0 || height <= 0 || pixelFormat < 0 || !m_scaledSize.isValid())
        return false;
    // FFmpeg has one log callback for the whole process, so the filter is set just around the call
    // that prints the message.
    ff().av_log_set_callback(mediaDecoderLogFilter);
    m_scaler = ff().sws_getContext(width, height, AVPixelFormat(pixelFormat), m_scaledSize.width(), m_scaledSize.height(),
                              AV_PIX_FMT_BGRA, SWS_BICUBIC | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND, nullptr, nullptr,
                              nullptr);
    ff().av_log_set_callback(ff().av_log_default_callback);
    if (!m_scaler)
        return false;
    AVColorSpace space = m_codecContext->colorspace;
    if (space == AVCOL_SPC_UNSPECIFIED)
        space = AVColorSpace(guessColourSpace(width, height));
    // Only a stream marked as JPEG range is read as full range; an unmarked one counts as limited.
    const int sourceFull = m_codecContext->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    // The output is full range. The last three values are neutral settings: brightness 0, and
    // contrast and saturation at 1.0 in 16.16 fixed point.
    ff().sws_setColorspaceDetails(m_scaler, ff().sws_getCoefficients(space), sourceFull, ff().sws_getCoefficients(SWS_CS_ITU601), 1,
                             0, 1 << 16, 1 << 16);
    m_sourceWidth = width;
    m_sourceHeight = height;
    m_sourceFormat = pixelFormat;
    return true;
}

// Drops the old buffer, scaler and image before anything can fail. m_scaledSize stays invalid on
// failure, so the next decode call sees a mismatch and builds again.
bool MediaDecoder::buildOutput(const QSize &size)
{
    freeScaler();
    ff().av_frame_free(&m_outputFrame);
    ff().av_freep(&m_outputBuffer);
    m_image = Image();
    m_scaledSize = QSize();
    if (!m_codecContext || size.width() <= 0 || size.height() <= 0)
        return false;
    // Alignment 1 packs the rows without padding, four bytes a pixel: 640x480 takes 1,228,800
    // bytes.
    const int bytes = ff().av_image_get_buffer_size(AV_PIX_FMT_BGRA, size.width(), size.height(), 1);
    if (bytes <= 0)
        return false;
    m_outputFrame = ff().av_frame_alloc();
    m_outputBuffer = static_cast<uint8_t *>(ff().av_malloc(size_t(bytes)));
    if (!m_outputFrame || !m_outputBuffer)
        return false;
    ff().av_image_fill_arrays(m_outputFrame->data, m_outputFrame->linesize, m_outputBuffer, AV_PIX_FMT_BGRA, size.width(),
                         size.height(), 1);
    // Set before buildScaler, which reads it as the target size, and withdrawn if that fails.
    m_scaledSize = size;
    if (!buildScaler(m_codecContext->width, m_codecContext->height, m_codecContext->pix_fmt)) {
        m_scaledSize = QSize();
        return false;
    }
    return true;
}

// Overwrites the one output buffer for each frame, so a callback that wants to keep a picture must
// copy its pixels.
bool MediaDecoder::convert(AVFrame *frame, const FrameCallback &callback)
{
    if (frame->width != m_sourceWidth || frame->height != m_sourceHeight || frame->format != m_sourceFormat) {
        if (!buildScaler(frame->width, frame->height, frame->format))
            return false;
    }
    ff().sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, m_outputFrame->data, m_outputFrame->linesize);
    m_image = Image(m_outputFrame->data[0], m_scaledSize.width(), m_scaledSize.height(), OutputFormat);
    if (callback) {
        const AVRational base = m_format->streams[m_videoStream]->time_base;
        // A frame without a timestamp is reported at 0 ms. Otherwise 512 ticks at 1/12800 become
        // 512 * 1000 / 12800 = 40 ms.
        const int64_t stamp = frame->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : frame->best_effort_timestamp;
        callback(ff().av_rescale(stamp, int64_t(base.num) * 1000, base.den), m_image);
    }
    return true;
}

// Multiplies before dividing by 1000 to keep precision: 40 ms at 1/12800 is 512000 / 1000 = 512
// ticks. The stream's start time is then added, as its timestamps need not begin at zero.
int64_t MediaDecoder::msToTicks(int64_t ms) const
{
    const AVStream *stream = m_format->streams[m_videoStream];
    int64_t ticks = ff().av_rescale(ms, stream->time_base.den, stream->time_base.num);
    // av_rescale returns INT64_MIN when the result does not fit; NoTime then acts as a time later
    // than all frames.
    if (ticks == INT64_MIN)
        return NoTime;
    ticks /= 1000;
    if (stream->start_time != AV_NOPTS_VALUE)
        ticks += stream->start_time;
    return ticks;
}

bool MediaDecoder::seek(int64_t ticks)
{
    ++m_seekCount;
    // The open bounds let the demuxer land on either side of the target, as near as it can get.
    if (ff().avformat_seek_file(m_format, m_videoStream, INT64_MIN, ticks, INT64_MAX, 0) < 0) {
        m_state = Broken;
        return false;
    }
    m_state = Reading;
    // Discards frames and references from the old position. It also lets a decoder that was
    // drained to its end accept packets again.
    ff().avcodec_flush_buffers(m_codecContext);
    return true;
}

// Start and end are the same instant, and frames ending before it are decoded but not delivered.
// True does not prove that the callback ran: the stream may end before timeMs.
bool MediaDecoder::decodeAt(int64_t timeMs, const QSize &size, const FrameCallback &callback)
{
    return decode(timeMs, timeMs, true, size, callback, nullptr);
}

// Frames before startMs are not filtered out, so after a seek the callback also gets those from
// the landing point onwards. endMs may be NoTime to read to the end.
bool MediaDecoder::decodeRange(int64_t startMs, int64_t endMs, const QSize &size, const FrameCallback &callback,
                               const std::atomic<bool> *abortFlag)
{
    return decode(startMs, endMs, false, size, callback, abortFlag);
}

bool MediaDecoder::decode(int64_t startMs, int64_t endMs, bool single, const QSize &size,
                          const FrameCallback &callback, const std::atomic<bool> *abortFlag)
{
    if (!m_format || !m_codecContext || startMs < 0 || endMs < startMs)
        return false;
    // An invalid size asks for the codec's own size. A size of 0x0 counts as valid in Qt and is
    // refused by buildOutput.
    const QSize wanted = size.isValid() ? size : QSize(m_codecContext->width, m_codecContext->height);
    if (!m_outputBuffer || m_scaledSize != wanted) {
        if (!buildOutput(wanted))
            return false;
    }
    const AVStream *stream = m_format->streams[m_videoStream];
    const int64_t startTicks = msToTicks(startMs);
    const int64_t endTicks = endMs == NoTime ? NoTime : msToTicks(endMs);
    // Three seconds in ticks, 38400 at 1/12800. Decoding forward over a shorter gap replaces a
    // seek.
    const int64_t jump = ff().av_rescale(3, stream->time_base.den, stream->time_base.num);

    switch (m_state) {
    case Opened:
        // A start within the first second is reached by decoding from the beginning, without a
        // seek.
        if (startMs > 1000 && !seek(startTicks))
            return false;
        m_state = Reading;
        break;
    case Exhausted:
        // At the end of the stream only an earlier start can be served. If nothing was delivered
        // yet, NoTime is greater than any ordinary start and the seek is tried.
        if (startTicks < m_lastDelivered && seek(startTicks))
            break;
        return false;
    case Reading:
    case Draining:
        // With the last frame at 4 s, a request for 5 s decodes onwards, while one for 3 s or 8 s
        // seeks.
        if (startTicks < m_lastDelivered || (m_lastDelivered != NoTime && startTicks - m_lastDelivered > jump)) {
            if (!seek(startTicks))
                return false;
        } else if (m_frame->pkt_dts != AV_NOPTS_VALUE) {
            // The frame still held from the last call may cover the start. With dts 512 and
            // duration 512 its last tick is 1023, so a start of 600 reuses it and 1024 reads on.
            const int64_t end = m_frame->pkt_dts + m_frameDuration - 1;
            if (end >= startTicks) {
                if (!convert(m_frame, callback))
                    return false;
                if (end >= endTicks)
                    return true;
            }
        }
        break;
    // Broken ends up here: after a failed seek only a new open makes the decoder usable.
    default:
        return false;
    }

    for (;;) {
        // An abort also returns true, so the caller has to look at its own flag to tell it from a
        // finished range.
        if (abortFlag && abortFlag->load(std::memory_order_relaxed))
            return true;
        ff().av_frame_unref(m_frame);
        const int received = ff().avcodec_receive_frame(m_codecContext, m_frame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            // After the null packet no more input can follow, so either code means that the last
            // delayed frame is out.
            if (m_state == Draining) {
                m_state = Exhausted;
                return true;
            }
            if (m_state == Reading) {
                for (;;) {
                    // Any read error counts as the end of input, not just end of file. The null
                    // packet then makes the decoder release the frames it still holds.
                    if (ff().av_read_frame(m_format, m_packet) < 0) {
                        ff().av_packet_unref(m_packet);
                        m_state = Draining;
                        if (ff().avcodec_send_packet(m_codecContext, nullptr) < 0)
                            return false;
                        break;
                    }
                    if (m_packet->stream_index != m_videoStream) {
                        ff().av_packet_unref(m_packet);
                        continue;
                    }
                    const int sent = ff().avcodec_send_packet(m_codecContext, m_packet);
                    // The decoder keeps its own reference to the data, so the packet is released
                    // whether or not sending worked.
                    ff().av_packet_unref(m_packet);
                    if (sent < 0)
                        return false;
                    break;
                }
            } else if (ff().avcodec_send_packet(m_codecContext, nullptr) < 0) {
                return false;
            }
            continue;
        }
        if (received < 0)
            return false;
        // A frame flushed out at the end may lack a dts. It is given the last slot of the stream:
        // 128000 - 512 = 127488.
        if (m_state == Draining && m_frame->pkt_dts == AV_NOPTS_VALUE && stream->duration != AV_NOPTS_VALUE)
            m_frame->pkt_dts = stream->duration - m_frameDuration;
        const int64_t end = m_frame->pkt_dts + m_frameDuration - 1;
        // Frames ending before the target are skipped ahead of convert, which saves scaling them.
        if (single && end < endTicks)
            continue;
        if (!convert(m_frame, callback))
            return false;
        // For an end at tick 12800, the frame covering 12288 to 12799 does not finish the range;
        // the one starting at 12800 does. Its dts becomes the mark from which the next call
        // chooses between seeking and reading on.
        if (end >= endTicks) {
            m_lastDelivered = m_frame->pkt_dts;
            return true;
        }
    }
}

AudioDecoder::~AudioDecoder()
{
    close();
}

bool AudioDecoder::fail()
{
    close();
    return false;
}

bool AudioDecoder::open(const QString &path)
{
    close();
    if (mediaOpenLocalInput(&m_format, path, nullptr, false) < 0)
        return fail();
    // The sound needs no picture: a video stream's decoder gets no frame
    // buffer at all, however large a size its header claims.
    std::vector<AVDictionary *> options(m_format->nb_streams, nullptr);
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        if (m_format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            ff().av_dict_set(&options[i], "max_pixels", "1", 0);
    }
    // Expects one dictionary per stream, in stream order. Entries may be left in them, so all are
    // freed before the result is tested.
    const int found = ff().avformat_find_stream_info(m_format, options.empty() ? nullptr : options.data());
    for (AVDictionary *&streamOptions : options)
        ff().av_dict_free(&streamOptions);
    if (found < 0)
        return fail();
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        if (m_format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            m_audioStream = int32_t(i);
            break;
        }
    }
    if (m_audioStream < 0)
        return fail();
    const AVStream *stream = m_format->streams[m_audioStream];
    m_codec = ff().avcodec_find_decoder(stream->codecpar->codec_id);
    if (!m_codec)
        return fail();
    m_codecContext = ff().avcodec_alloc_context3(m_codec);
    if (!m_codecContext || ff().avcodec_parameters_to_context(m_codecContext, stream->codecpar) < 0)
        return fail();
    m_codecContext->pkt_timebase = stream->time_base;
    // Some streams give a channel count without an order. The default layout for that count is
    // used then, stereo for 2; the count is saved first because uninit clears it.
    if (m_codecContext->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC && m_codecContext->ch_layout.nb_channels > 0) {
        const int channels = m_codecContext->ch_layout.nb_channels;
        ff().av_channel_layout_uninit(&m_codecContext->ch_layout);
        ff().av_channel_layout_default(&m_codecContext->ch_layout, channels);
    }
    if (mediaOpenCodec(m_codecContext, m_codec) < 0)
        return fail();
    m_frame = ff().av_frame_alloc();
    if (!m_frame)
        return fail();
    return true;
}

void AudioDecoder::close()
{
    if (TarnixMedia::loadedFfmpeg()) {
        if (m_format) {
            for (unsigned i = 0; i < m_format->nb_streams; ++i)
                m_format->streams[i]->discard = AVDISCARD_ALL;
        }
        ff().avcodec_free_context(&m_codecContext);
        ff().avformat_close_input(&m_format);
        ff().av_frame_free(&m_frame);
    }
    m_codec = nullptr;
    m_audioStream = -1;
}

// Prefers the container's duration and falls back to the audio stream's, the reverse of
// MediaDecoder::durationMs. Zero means not open or unknown.
int64_t AudioDecoder::durationMs() const
{
    if (!m_format)
        return 0;
    if (mediaHasDuration(m_format))
        return m_format->duration / 1000;
    if (m_audioStream < 0)
        return 0;
    const AVStream *stream = m_format->streams[m_audioStream];
    if (stream->time_base.den == 0 || stream->duration == AV_NOPTS_VALUE)
        return 0;
    return ff().av_rescale(stream->duration * 1000, stream->time_base.num, stream->time_base.den);
}

QString AudioDecoder::codecName() const
{
    return m_codec ? QString::fromUtf8(m_codec->name) : QString();
}

} // namespace Tarnix

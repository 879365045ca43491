#pragma once

#include "tarnix_core/util/image.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace Tarnix {

// Decodes the video of one media clip (or one still image) into 32-bit
// pictures. An instance belongs to one thread at a time.
class MediaDecoder
{
public:
    static constexpr int64_t NoTime = std::numeric_limits<int64_t>::max();
    static constexpr int32_t OutputFormat = 4;

    // Receives each frame's presentation time in ms and its picture; the
    // picture shares the decoder's buffer until the next conversion.
    using FrameCallback = std::function<void(int64_t timeMs, const Image &image)>;

    enum State : uint8_t {
        Opened = 0,
        Reading = 1,
        Draining = 2,
        Exhausted = 3,
        Broken = 255,
    };

    MediaDecoder();
    ~MediaDecoder();

    MediaDecoder(const MediaDecoder &) = delete;
    MediaDecoder &operator=(const MediaDecoder &) = delete;

    bool open(const QString &path);
    void close();

    QString codecName() const;
    double frameRate() const;
    int64_t durationMs() const;
    double bitRateKbps() const;
    QSize frameSize() const;
    // Whether the open clip has a sound stream beside its picture.
    bool hasAudio() const { return m_audioStream >= 0; }
    // For a single picture, its format as image readers name it ("png",
    // "jpeg", "bmp"); empty for moving media.
    const QByteArray &stillFormat() const { return m_stillFormat; }

    bool decodeAt(int64_t timeMs, const QSize &size, const FrameCallback &callback);
    bool decodeRange(int64_t startMs, int64_t endMs, const QSize &size, const FrameCallback &callback,
                     const std::atomic<bool> *abortFlag = nullptr);

    // The colour space assumed for a picture that names none, by its size.
    static int guessColourSpace(int width, int height);

    const QString &path() const { return m_path; }
    uint8_t state() const { return m_state; }
    const Image &image() const { return m_image; }
    int64_t frameDuration() const { return m_frameDuration; }
    // How often the input was repositioned since it was opened.
    int seekCount() const { return m_seekCount; }

private:
    bool openInput(const QString &path, bool asImage);
    bool fail();
    bool buildOutput(const QSize &size);
    bool buildScaler(int width, int height, int pixelFormat);
    void freeScaler();
    bool convert(AVFrame *frame, const FrameCallback &callback);
    bool seek(int64_t ticks);
    bool decode(int64_t startMs, int64_t endMs, bool single, const QSize &size, const FrameCallback &callback,
                const std::atomic<bool> *abortFlag);
    int64_t msToTicks(int64_t ms) const;

    QString m_path;
    QByteArray m_stillFormat;
    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codecContext = nullptr;
    const AVCodec *m_codec = nullptr;
    int32_t m_videoStream = -1;
    int32_t m_audioStream = -1;
    AVFrame *m_frame = nullptr;
    AVFrame *m_outputFrame = nullptr;
    SwsContext *m_scaler = nullptr;
    QSize m_scaledSize;
    uint8_t *m_outputBuffer = nullptr;
    int64_t m_frameDuration = 1;
    AVPacket *m_packet = nullptr;
    int64_t m_lastDelivered = NoTime;
    uint8_t m_state = Broken;
    Image m_image;

    // What the scaler reads: a stream may change its picture size or format
    // part way, and the scaler must follow the frame, not the codec.
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    int m_sourceFormat = -1;
    int m_seekCount = 0;
};

// Reads the codec and duration of the first audio stream of a clip.
class AudioDecoder
{
public:
    AudioDecoder() = default;
    ~AudioDecoder();

    AudioDecoder(const AudioDecoder &) = delete;
    AudioDecoder &operator=(const AudioDecoder &) = delete;

    bool open(const QString &path);
    void close();
    int64_t durationMs() const;
    QString codecName() const;

private:
    bool fail();

    int32_t m_audioStream = -1;
    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codecContext = nullptr;
    const AVCodec *m_codec = nullptr;
    AVFrame *m_frame = nullptr;
};

} // namespace Tarnix

using Tarnix::AudioDecoder;
using Tarnix::MediaDecoder;

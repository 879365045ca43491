/*
 * Times MediaDecoder on one generated clip, in two pairs of benchmarks. The first pair decodes the
 * whole clip, scaled through decodeRange and then plainly through libavcodec, and reports frames
 * per second. The second pair asks for 100 frames one at a time through decodeAt, then for the
 * same span in one decodeRange call. They share the clip, which the first caller makes ahead of
 * its timed loop, and every iteration opens the file afresh, so opening counts in all the times.
 */
#include "tarnix_core/media/media_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// A 10 s, 1280 by 720, 25 fps H.264 clip made once by the ffmpeg command line.
const QString &mediaBenchClip()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("bench.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=size=1280x720:rate=25"),
                      QStringLiteral("-t"), QStringLiteral("10"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), file});
        // Waits up to five minutes. A failure is only printed and the path still returned, so it
        // shows up when a benchmark opens the clip.
        if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0)
            std::fprintf(stderr, "ffmpeg failed to make the clip\n");
        return file;
    }();
    return path;
}

void BM_DecodeRangeScaled(benchmark::State &state)
{
    const QString &clip = mediaBenchClip();
    int64_t frames = 0;
    for (auto _ : state) {
        MediaDecoder decoder;
        if (!decoder.open(clip)) {
            state.SkipWithError("open failed");
            return;
        }
        decoder.decodeRange(0, 10000, QSize(320, 180), [&](int64_t, const Image &) { ++frames; });
    }
    // kIsRate divides the total over all iterations by the elapsed time: 750 frames in 1.5 s show
    // as 500.
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

// Reference: the same frames decoded with plain avcodec_receive_frame and no
// scaling.
void BM_DecodePlainReference(benchmark::State &state)
{
    const QByteArray path = mediaBenchClip().toUtf8();
    int64_t frames = 0;
    for (auto _ : state) {
        AVFormatContext *format = nullptr;
        if (avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0) {
            state.SkipWithError("open failed");
            return;
        }
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec *codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        AVCodecContext *context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
        AVDictionary *options = nullptr;
        // Lets libavcodec pick the thread count; it has to be in the dictionary before
        // avcodec_open2.
        av_dict_set(&options, "threads", "auto", 0);
        avcodec_open2(context, codec, &options);
        av_dict_free(&options);
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        bool draining = false;
        // Takes out frames until the decoder answers EAGAIN, then feeds it one more packet and
        // tries again.
        for (;;) {
            const int received = avcodec_receive_frame(context, frame);
            if (received == 0) {
                ++frames;
                continue;
            }
            if (received == AVERROR_EOF || (received != AVERROR(EAGAIN)))
                break;
            if (draining)
                break;
            if (av_read_frame(format, packet) < 0) {
                draining = true;
                // A null packet starts draining: the decoder hands out the frames it still holds
                // and then answers AVERROR_EOF, which ends the loop.
                avcodec_send_packet(context, nullptr);
                continue;
            }
            if (packet->stream_index == stream)
                avcodec_send_packet(context, packet);
            // av_read_frame gives a new reference each time, so packets of other streams are
            // released here too.
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void BM_DecodeAtForwardSteps(benchmark::State &state)
{
    const QString &clip = mediaBenchClip();
    int seeks = 0;
    for (auto _ : state) {
        MediaDecoder decoder;
        decoder.open(clip);
        // Requests run from 2000 to 5960 ms, 40 ms or one frame apart at 25 fps.
        for (int step = 0; step < 100; ++step)
            decoder.decodeAt(2000 + step * 40, QSize(320, 180), {});
        // The decoder is new in each iteration, so this is the count of the last one, not a sum.
        seeks = decoder.seekCount();
    }
    // Only the first request, 2 s in, seeks.
    state.counters["seeks"] = seeks;
}

void BM_DecodeRangeSameSpanReference(benchmark::State &state)
{
    const QString &clip = mediaBenchClip();
    for (auto _ : state) {
        MediaDecoder decoder;
        decoder.open(clip);
        // 2000 + 99 * 40 = 5960 ms, the time of the last step above.
        decoder.decodeRange(2000, 2000 + 99 * 40, QSize(320, 180), {});
    }
}

// Wall time, since decoding may run on worker threads that the main thread's CPU time leaves out.
BENCHMARK(BM_DecodeRangeScaled)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DecodePlainReference)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DecodeAtForwardSteps)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_DecodeRangeSameSpanReference)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

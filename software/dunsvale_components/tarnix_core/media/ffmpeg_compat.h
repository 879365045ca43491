#pragma once

// The decoder is written against FFmpeg's 5.x interfaces: decoders are const,
// channel layouts are AVChannelLayout values, and frames are always
// reference-counted (the old "refcounted_frames" option no longer exists).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#if LIBAVCODEC_VERSION_MAJOR < 59
#error "FFmpeg 5 or later is needed"
#endif

// Every FFmpeg call the decoders make, by library. The libraries are loaded
// when media is first opened, not when a program starts: with theirs, they
// are most of what a start of the desktop program would load otherwise.
#define TIRNEL_FFMPEG_UTIL_CALLS(X)                                                                                    \
    X(av_channel_layout_default)                                                                                       \
    X(av_channel_layout_uninit)                                                                                        \
    X(av_dict_free)                                                                                                    \
    X(av_dict_set)                                                                                                     \
    X(av_frame_alloc)                                                                                                  \
    X(av_frame_free)                                                                                                   \
    X(av_frame_unref)                                                                                                  \
    X(av_freep)                                                                                                        \
    X(av_image_fill_arrays)                                                                                            \
    X(av_image_get_buffer_size)                                                                                        \
    X(av_log_default_callback)                                                                                         \
    X(av_log_set_callback)                                                                                             \
    X(av_malloc)                                                                                                       \
    X(av_rescale)
#define TIRNEL_FFMPEG_CODEC_CALLS(X)                                                                                   \
    X(av_packet_alloc)                                                                                                 \
    X(av_packet_free)                                                                                                  \
    X(av_packet_unref)                                                                                                 \
    X(avcodec_alloc_context3)                                                                                          \
    X(avcodec_find_decoder)                                                                                            \
    X(avcodec_flush_buffers)                                                                                           \
    X(avcodec_free_context)                                                                                            \
    X(avcodec_open2)                                                                                                   \
    X(avcodec_parameters_to_context)                                                                                   \
    X(avcodec_receive_frame)                                                                                           \
    X(avcodec_send_packet)
#define TIRNEL_FFMPEG_FORMAT_CALLS(X)                                                                                  \
    X(av_demuxer_iterate)                                                                                              \
    X(av_find_input_format)                                                                                            \
    X(av_read_frame)                                                                                                   \
    X(avformat_close_input)                                                                                            \
    X(avformat_find_stream_info)                                                                                       \
    X(avformat_open_input)                                                                                             \
    X(avformat_seek_file)
#define TIRNEL_FFMPEG_SCALE_CALLS(X)                                                                                   \
    X(sws_freeContext)                                                                                                 \
    X(sws_getCoefficients)                                                                                             \
    X(sws_getContext)                                                                                                  \
    X(sws_scale)                                                                                                       \
    X(sws_setColorspaceDetails)

namespace TarnixMedia {

using Codec = const AVCodec;

struct Ffmpeg
{
#define TIRNEL_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    TIRNEL_FFMPEG_UTIL_CALLS(TIRNEL_FFMPEG_MEMBER)
    TIRNEL_FFMPEG_CODEC_CALLS(TIRNEL_FFMPEG_MEMBER)
    TIRNEL_FFMPEG_FORMAT_CALLS(TIRNEL_FFMPEG_MEMBER)
    TIRNEL_FFMPEG_SCALE_CALLS(TIRNEL_FFMPEG_MEMBER)
#undef TIRNEL_FFMPEG_MEMBER
};

// The calls, the libraries loaded on the first use; null when a library or
// one of its calls is missing, and media then does not open.
const Ffmpeg *ffmpeg();
// The calls when a first use has loaded them, without loading: what a
// decoder that never opened has to free.
const Ffmpeg *loadedFfmpeg();
// The loaded calls, for code that runs only after media has opened.
inline const Ffmpeg &ff() { return *loadedFfmpeg(); }

// The demuxers that open further files or addresses named inside the input
// (playlists, concatenation lists, session descriptions, scripts): a clip
// path must read that one file only.
bool isRefusedDemuxer(const char *name);

// Every registered demuxer except the refused ones, comma-separated, for the
// "format_whitelist" option.
const char *permittedDemuxers();

} // namespace TarnixMedia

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

namespace TarnixMedia {

using Codec = const AVCodec;

// The demuxers that open further files or addresses named inside the input
// (playlists, concatenation lists, session descriptions, scripts): a clip
// path must read that one file only.
bool isRefusedDemuxer(const char *name);

// Every registered demuxer except the refused ones, comma-separated, for the
// "format_whitelist" option.
const char *permittedDemuxers();

} // namespace TarnixMedia

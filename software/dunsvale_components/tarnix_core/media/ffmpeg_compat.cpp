/*
 * Binds the FFmpeg functions at run time: one pass loads four libraries and fills a table of
 * function pointers, and the table is published only when complete. Later calls reach it through
 * an atomic pointer that stays null until then. The demuxer list is built from that table, so it
 * needs a successful ffmpeg() first.
 */
#include "tarnix_core/media/ffmpeg_compat.h"

#include <QLibrary>

#include <atomic>
#include <cstring>
#include <string>

namespace TarnixMedia {

namespace {

std::atomic<const Ffmpeg *> g_loaded{nullptr};

// One library by its name and major version, as the headers built against
// name it; kept loaded for the life of the process.
bool ffmpegLibrary(QLibrary &library, const char *name, int major)
{
    // The major version must match the headers, since the pointer types in the table are taken
    // from their declarations.
    library.setFileNameAndVersion(QString::fromLatin1(name), major);
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    return library.load();
}

template <class Call> bool ffmpegCall(QLibrary &library, Call &call, const char *name)
{
    call = reinterpret_cast<Call>(library.resolve(name));
    return call != nullptr;
}

} // namespace

const Ffmpeg *ffmpeg()
{
    // A static initialiser runs once even with several threads calling, and a failure is kept too:
    // later calls return null without trying again.
    static const Ffmpeg *const calls = [] () -> const Ffmpeg * {
        static QLibrary util, scale, codec, format;
        static Ffmpeg table;
        if (!ffmpegLibrary(util, "avutil", LIBAVUTIL_VERSION_MAJOR) ||
            !ffmpegLibrary(scale, "swscale", LIBSWSCALE_VERSION_MAJOR) ||
            !ffmpegLibrary(codec, "avcodec", LIBAVCODEC_VERSION_MAJOR) ||
            !ffmpegLibrary(format, "avformat", LIBAVFORMAT_VERSION_MAJOR))
            return nullptr;
        bool all = true;
// The call stands left of && so that a missing name doesn't stop the remaining ones from being
// resolved.
#define TIRNEL_FFMPEG_RESOLVE(library, name) all = ffmpegCall(library, table.name, #name) && all;
#define TIRNEL_FFMPEG_UTIL(name) TIRNEL_FFMPEG_RESOLVE(util, name)
#define TIRNEL_FFMPEG_CODEC(name) TIRNEL_FFMPEG_RESOLVE(codec, name)
#define TIRNEL_FFMPEG_FORMAT(name) TIRNEL_FFMPEG_RESOLVE(format, name)
#define TIRNEL_FFMPEG_SCALE(name) TIRNEL_FFMPEG_RESOLVE(scale, name)
        TIRNEL_FFMPEG_UTIL_CALLS(TIRNEL_FFMPEG_UTIL)
        TIRNEL_FFMPEG_CODEC_CALLS(TIRNEL_FFMPEG_CODEC)
        TIRNEL_FFMPEG_FORMAT_CALLS(TIRNEL_FFMPEG_FORMAT)
        TIRNEL_FFMPEG_SCALE_CALLS(TIRNEL_FFMPEG_SCALE)
#undef TIRNEL_FFMPEG_SCALE
#undef TIRNEL_FFMPEG_FORMAT
#undef TIRNEL_FFMPEG_CODEC
#undef TIRNEL_FFMPEG_UTIL
#undef TIRNEL_FFMPEG_RESOLVE
        return all ? &table : nullptr;
    }();
    // The release store pairs with the acquire load in loadedFfmpeg(), so a thread that sees the
    // pointer also sees the filled table.
    if (calls)
        g_loaded.store(calls, std::memory_order_release);
    return calls;
}

const Ffmpeg *loadedFfmpeg() { return g_loaded.load(std::memory_order_acquire); }

// Compares one whole name, case-sensitively, so a comma-separated list must be split first; null
// counts as refused.
bool isRefusedDemuxer(const char *name)
{
    static const char *const refused[] = {"hls", "applehttp", "concat", "dash", "imf", "sdp", "rtsp", "rtp",
                                          "avisynth", "vapoursynth", "lavfi", "webm_dash_manifest"};
    if (!name)
        return true;
    for (const char *r : refused) {
        if (std::strcmp(name, r) == 0)
            return true;
    }
    return false;
}

const char *permittedDemuxers()
{
    // Static, so the returned pointer stays valid between calls.
    static const std::string list = [] {
        std::string names;
        void *state = nullptr;
        while (const AVInputFormat *format = ff().av_demuxer_iterate(&state)) {
            // A demuxer may carry several comma-separated names.
            std::string all = format->name;
            size_t start = 0;
            // For "mov,mp4" the comma at 3 yields "mov", then start 4 finds none and takes "mp4".
            // After a trailing comma start equals the size, and the empty piece is skipped.
            while (start <= all.size()) {
                const size_t comma = all.find(',', start);
                const std::string one = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (!one.empty() && !isRefusedDemuxer(one.c_str())) {
                    if (!names.empty())
                        names += ',';
                    names += one;
                }
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        }
        return names;
    }();
    return list.c_str();
}

} // namespace TarnixMedia

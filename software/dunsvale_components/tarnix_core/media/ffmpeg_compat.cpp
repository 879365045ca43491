#include "tarnix_core/media/ffmpeg_compat.h"

#include <cstring>
#include <string>

namespace TarnixMedia {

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
    static const std::string list = [] {
        std::string names;
        void *state = nullptr;
        while (const AVInputFormat *format = av_demuxer_iterate(&state)) {
            // A demuxer may carry several comma-separated names.
            std::string all = format->name;
            size_t start = 0;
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

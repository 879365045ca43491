// A media clip's information file from the cache folder, as the metadata
// provider reads it: any text gives a defined result, and what it keeps
// survives being written and read again.

#include "lx_engine/appengine/media_metadata_provider.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Qt's JSON parser has no frame pointers: only the slow unwinder reaches the
// frame that scripts/fuzz-leaks.supp names for the parser's own leak.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MediaClipInfo info;
    if (!info.fromJson(QByteArray(reinterpret_cast<const char *>(data), int(size))))
        return 0;
    MediaClipInfo again;
    if (!again.fromJson(info.toJson()))
        std::abort();
    if (again.format != info.format || again.duration != info.duration || again.width != info.width ||
        again.height != info.height || again.content != info.content)
        std::abort();
    return 0;
}

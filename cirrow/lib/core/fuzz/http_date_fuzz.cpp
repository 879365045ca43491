// The Date header of a cloud response.

#include "core/http_date.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    std::vector<char> text(data, data + size);
    struct tm out;
    parse_http_date(&out, text.data(), text.size());
    return 0;
}

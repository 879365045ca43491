// An HTTP response as a cloud endpoint sends it, read by the client's
// response handler into a fixed buffer. The first byte picks the request the
// response answers (bit 0: HEAD, else GET) and, in its upper bits, how many
// bytes each network read hands over, so short reads are covered too.

#include "core/fuzz/replay_network.h"
#include "core/http_response.h"
#include "core/response_code.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using FuzzReplay::Replay;

void ignore(int32_t, int32_t, size_t, Cirrow_StringKV *, uint32_t, const char *, size_t, void *) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1u << 16)
        return 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    Replay replay;
    replay.start(bytes.data(), bytes.size(), data[0] >> 1);
    const int32_t method = (data[0] & 1) ? 2 /* HEAD */ : 1 /* GET */;
    std::vector<char> buffer(2048);
    Cirrow_StringKV headers[16];
    Cirrow_HTTP_ResponseHandler handler;
    if (cirrow_http_response_handler_init(&handler, ignore, nullptr, &replay.network, method, buffer.data(),
                                          buffer.size(), headers, 16)
        != CIRROW_SUCCESS)
        return 0;
    cirrow_http_response_handler_yield(&handler, 1000);
    return 0;
}

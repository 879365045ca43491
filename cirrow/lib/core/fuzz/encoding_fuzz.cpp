// Text from the cloud through every decoder, and through every encoder into
// both an allocated buffer and one of the exact size the first answered.

#include "core/encoding.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using Coder = int (*)(const char *, size_t, char **, size_t *);

void both(Coder coder, const char *text, size_t length)
{
    char *allocated = nullptr;
    size_t allocatedLength = 0;
    if (coder(text, length, &allocated, &allocatedLength) == 0) {
        std::vector<char> exact(allocatedLength + 1);
        char *buffer = exact.data();
        size_t room = allocatedLength;
        coder(text, length, &buffer, &room);
        // One byte short must fail cleanly, never write past the buffer.
        if (allocatedLength > 0) {
            std::vector<char> shorter(allocatedLength);
            buffer = shorter.data();
            room = allocatedLength - 1;
            coder(text, length, &buffer, &room);
        }
    }
    std::free(allocated);
}

int urlPath(const char *text, size_t length, char **buffer, size_t *bufferLength)
{
    return cirrow_url_encode(text, length, 0, buffer, bufferLength);
}

int urlAll(const char *text, size_t length, char **buffer, size_t *bufferLength)
{
    return cirrow_url_encode(text, length, 1, buffer, bufferLength);
}

int base64Encode(const char *text, size_t length, char **buffer, size_t *bufferLength)
{
    return cirrow_base64_encode(text, length, buffer, bufferLength);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    std::vector<char> text(data, data + size);
    const char *p = text.empty() ? "" : text.data();
    both(cirrow_base64_decode, p, size);
    both(cirrow_xml_decode, p, size);
    both(cirrow_xml_encode, p, size);
    both(urlPath, p, size);
    both(urlAll, p, size);
    both(base64Encode, p, size);
    return 0;
}

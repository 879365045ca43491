// A session's byte stream, cut into pieces whose sizes the input's first bytes
// choose: every message handed out is whole, of a length a message may have.

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/stream_assembler.h"

#include "../tests/feed_device.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int piece = 1 + data[0] % 64;
    FeedDevice device;
    int position = 0;
    QByteArray buffer;
    QByteArray message;
    for (size_t at = 1; at < size; at += size_t(piece)) {
        device.feed(reinterpret_cast<const char *>(data + at), int(std::min<size_t>(size_t(piece), size - at)));
        while (device.bytesAvailable() > 0) {
            if (!StreamAssembler::next(device, position, buffer, message))
                continue;
            const int length = NetMessage::messageLength(message);
            if (message.size() != length || length < NetMessage::HEADER_SIZE ||
                length > NetMessage::MAX_STREAM_LENGTH || std::memcmp(message.constData(), NetMessage::MAGIC, 4) != 0)
                std::abort();
        }
    }
    return 0;
}

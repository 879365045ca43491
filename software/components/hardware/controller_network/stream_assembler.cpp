#include "hardware/controller_network/stream_assembler.h"

#include "hardware/controller_network/net_message.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

void restart(int &position, QByteArray &buffer)
{
    position = 0;
    buffer.clear();
}

// Reads up to `wanted` bytes into the buffer at `position`.
void readInto(QIODevice &socket, int &position, QByteArray &buffer, int wanted)
{
    const qint64 got = socket.read(buffer.data() + position, std::min<qint64>(wanted, socket.bytesAvailable()));
    if (got > 0)
        position += int(got);
}

} // namespace

bool StreamAssembler::next(QIODevice &socket, int &position, QByteArray &buffer, QByteArray &message)
{
    using namespace NetMessage;
    if (position < 4) {
        // The usual case: a whole magic at the start of a message, read with its header.
        char head[4];
        if (position == 0 && socket.peek(head, 4) == 4 && std::memcmp(head, MAGIC, 4) == 0) {
            buffer.resize(HEADER_SIZE);
            readInto(socket, position, buffer, HEADER_SIZE);
        } else {
            // A mismatching byte is dropped, not tried again as the first magic byte.
            while (position < 4) {
                char c;
                if (!socket.getChar(&c))
                    return false;
                if (uint8_t(c) == MAGIC[position])
                    ++position;
                else
                    restart(position, buffer);
            }
            buffer.resize(HEADER_SIZE);
            std::memcpy(buffer.data(), MAGIC, 4);
        }
    }
    if (position < HEADER_SIZE) {
        readInto(socket, position, buffer, HEADER_SIZE - position);
        if (position < HEADER_SIZE)
            return false;
    }
    const int length = messageLength(buffer);
    if (length > MAX_STREAM_LENGTH || length < HEADER_SIZE) {
        restart(position, buffer);
        return false;
    }
    if (position < length) {
        buffer.resize(length);
        readInto(socket, position, buffer, length - position);
    }
    if (position != length)
        return false;
    // The caller's last message lends its storage to the next one.
    message.swap(buffer);
    position = 0;
    return true;
}

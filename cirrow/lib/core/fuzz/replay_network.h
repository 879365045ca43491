#pragma once

// A network whose reads hand over a fuzz input in steps of a chosen size, so
// the readers meet short reads as they do on a real connection.

#include "core/network.h"
#include "core/response_code.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace FuzzReplay {

int32_t readSome(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count);

// Reads point back at the replay: it stays where it was started.
struct Replay
{
    Cirrow_Network network{};
    const uint8_t *data = nullptr;
    size_t size = 0;
    size_t offset = 0;
    size_t step = 0;

    // A step of 0 hands everything over in one read.
    void start(const uint8_t *bytes, size_t length, size_t readStep)
    {
        network.state = this;
        network.read = readSome;
        network.fast_read = readSome;
        data = bytes;
        size = length;
        offset = 0;
        step = readStep == 0 ? SIZE_MAX : readStep;
    }
};

inline int32_t readSome(Cirrow_Network *network, uint8_t *buffer, size_t length, size_t *count)
{
    auto *self = static_cast<Replay *>(network->state);
    const size_t take = std::min({length, self->size - self->offset, self->step});
    if (take > 0)
        std::memcpy(buffer, self->data + self->offset, take);
    self->offset += take;
    *count = take;
    return take > 0 ? int32_t(CIRROW_SUCCESS) : int32_t(CIRROW_SSL_CONNECTION_CLOSED);
}

} // namespace FuzzReplay

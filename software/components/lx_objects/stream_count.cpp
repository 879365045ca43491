#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"

#include <stdexcept>
#include <string>

quint32 StreamCount::read(InStream &in, const char *what, quint32 limit)
{
    quint32 count = 0;
    in >> count;
    // Every entry takes at least one byte of what is left.
    if (count > limit || count > in.bytesRemaining())
        throw std::runtime_error(std::string("Too many entries in ") + what + ": " + std::to_string(count) +
                                 " (at most " + std::to_string(limit) + ")");
    return count;
}

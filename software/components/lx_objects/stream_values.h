#pragma once

#include "tarnix_core/io/in_stream.h"

// One typed value read from a stream, for readers that keep or drop it inline.
template <typename T> T readStreamValue(InStream &in)
{
    T value{};
    in >> value;
    return value;
}

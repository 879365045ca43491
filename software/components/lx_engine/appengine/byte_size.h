#pragma once

// Storage and transfer sizes as the engine's pages show them.

#include "lx_objects/display_names.h"

inline QString formatByteSize(quint64 bytes)
{
    return DisplayNames::byteSize(bytes);
}

#pragma once

#include "tarnix_core/util/rgb_data.h"

#include <QColor>

namespace Tarnix {

// The colour widgets' QColor of a colour: invalid unless red, green, blue
// and alpha are all known.
inline QColor rgbDataColour(const RGBData &colour)
{
    return (colour.mask & 0x0F) == 0x0F ? QColor(colour.red, colour.green, colour.blue, colour.alpha) : QColor();
}

// Done once per process before colours travel through queued signals or spies.
void registerRgbDataMetaType();

} // namespace Tarnix

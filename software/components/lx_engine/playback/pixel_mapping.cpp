/*
 * Stores 16-bit component values in two byte buffers; the function id selects the buffer, through
 * its stride, and the offset within the pixel.
 */
#include "lx_engine/playback/pixel_mapping.h"

#include <algorithm>

// The buffers are sized from the clamped m_pixelCount, so it must stay declared before them; a
// negative count gives empty buffers.
PixelMapping::PixelMapping(std::vector<FixtureModelElement> elements, int pixelCount)
    : m_elements(std::move(elements)), m_pixelCount(std::max(0, pixelCount)),
      m_wide(size_t(m_pixelCount) * WIDE_STRIDE, 0), m_narrow(size_t(m_pixelCount) * NARROW_STRIDE, 0)
{
}

bool PixelMapping::componentOf(uint32_t functionId, int &stride, int &offset)
{
    switch (functionId) {
    // Both ids share the same two bytes, so the later write wins.
    case 0: // intensity
    case 1: // cyan
        stride = WIDE_STRIDE;
        offset = 0;
        return true;
    case 2: // magenta
        stride = WIDE_STRIDE;
        offset = 2;
        return true;
    case 3: // yellow
        stride = WIDE_STRIDE;
        offset = 4;
        return true;
    case 5: // amber
        stride = NARROW_STRIDE;
        offset = 0;
        return true;
    case 6: // white
        stride = NARROW_STRIDE;
        offset = 2;
        return true;
    default:
        return false;
    }
}

bool PixelMapping::setComponent(int pixel, uint32_t functionId, uint16_t value)
{
    int stride = 0;
    int offset = 0;
    if (pixel < 0 || pixel >= m_pixelCount || !componentOf(functionId, stride, offset))
        return false;
    std::vector<uint8_t> &buffer = stride == WIDE_STRIDE ? m_wide : m_narrow;
    // Magenta of pixel 3 lies at 3 * 8 + 2 = 26, filling wide bytes 26 and 27.
    const size_t at = size_t(pixel) * size_t(stride) + size_t(offset);
    buffer[at] = uint8_t(value);
    buffer[at + 1] = uint8_t(value >> 8);
    return true;
}

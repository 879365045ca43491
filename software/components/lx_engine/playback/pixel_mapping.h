#pragma once

// The pixels of one pixel mapping: its fixture-model elements in pixel
// order and the two buffers whose bytes the output drivers send for the
// channels bound to them. A wide pixel (8 bytes) holds three 16-bit
// little-endian components, intensity or cyan at 0, magenta at 2, yellow at
// 4; a narrow pixel (4 bytes) holds amber at 0 and white at 2. Whatever
// renders the mapping writes the buffers on the engine thread.

#include "lx_objects/fixture_model.h"

#include <cstdint>
#include <vector>

class PixelMapping
{
public:
    static constexpr int WIDE_STRIDE = 8;
    static constexpr int NARROW_STRIDE = 4;

    PixelMapping(std::vector<FixtureModelElement> elements, int pixelCount);

    const std::vector<FixtureModelElement> &elements() const { return m_elements; }
    int pixelCount() const { return m_pixelCount; }

    // Where a function's component lies in a pixel; false for a function
    // that no pixel carries.
    static bool componentOf(uint32_t functionId, int &stride, int &offset);

    // A byte of either buffer by its index; 0 outside the buffer.
    uint8_t wideByte(uint64_t index) const { return index < m_wide.size() ? m_wide[size_t(index)] : 0; }
    uint8_t narrowByte(uint64_t index) const { return index < m_narrow.size() ? m_narrow[size_t(index)] : 0; }
    // Sets the component that feeds the function; false for a function no
    // pixel carries or a pixel outside the mapping.
    bool setComponent(int pixel, uint32_t functionId, uint16_t value);

private:
    std::vector<FixtureModelElement> m_elements;
    int m_pixelCount;
    std::vector<uint8_t> m_wide;
    std::vector<uint8_t> m_narrow;
};

/*
 * Runs component triples through rgbToHsb and compares the results exactly, on a scale where
 * 0x10000 is a full component or a full turn, so pure green comes out at hue 0x10000 / 3.
 */
#include "tarnix_core/util/colour.h"

#include <gtest/gtest.h>

#include <tuple>

TEST(ColourHsb, BrightnessIsTheLargestClampedComponent)
{
    struct Case
    {
        uint32_t r, g, b;
        uint32_t h, s, v;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},                         // black: no hue, no saturation
        {0x20000, 0x20000, 0x20000, 0, 0, 0x10000}, // over-range white is clamped
        {0, 0x10000, 0, 0x10000 / 3, 0x10000, 0x10000},
        {0, 0, 0x8000, 0x20000 / 3, 0x10000, 0x8000},
        {0x8000, 0x8000, 0x4000, 0x10000 / 6, 0x8000, 0x8000},
    };
    for (const Case &c : cases) {
        // Starting from 1 shows that a zero result was really written.
        uint32_t h = 1, s = 1, v = 1;
        Tarnix::rgbToHsb(c.r, c.g, c.b, h, s, v);
        EXPECT_EQ(std::make_tuple(h, s, v), std::make_tuple(c.h, c.s, c.v)) << c.r << " " << c.g << " " << c.b;
    }
}

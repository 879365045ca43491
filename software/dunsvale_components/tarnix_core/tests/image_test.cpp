#include "tarnix_core/util/image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ImageTest, StridesAndByteCounts)
{
    struct Case
    {
        int width, height, format, bytesPerLine, byteCount;
    };
    const Case cases[] = {
        {5, 1, 24, 8, 8},
        {3, 2, 4, 12, 24},
        {1, 3, 5, 4, 12},
        {4, 2, 24, 4, 8},
    };
    for (const Case &c : cases) {
        const Image image(c.width, c.height, c.format);
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(image.bytesPerLine(), c.bytesPerLine) << c.width << " " << c.format;
        EXPECT_EQ(image.byteCount(), c.byteCount);
        ASSERT_NE(image.bits(), nullptr);
        EXPECT_EQ(image.bits(1), nullptr);
        EXPECT_EQ(image.bits()[c.byteCount - 1], 0);
    }
}

TEST(ImageTest, InvalidArgumentsLeaveANullImage)
{
    EXPECT_TRUE(Image().isNull());
    EXPECT_TRUE(Image(0, 4, 4).isNull());
    EXPECT_TRUE(Image(4, 4, 7).isNull());
    EXPECT_TRUE(Image(4, 0x10000000, 24).isNull());
    EXPECT_TRUE(Image(0x7FFFFFFF, 1, 4).isNull());
    EXPECT_EQ(Image(4, 4, 7).byteCount(), 0);
}

TEST(ImageTest, WrapUsesCallerDataAndChecksRowLength)
{
    std::vector<uint8_t> pixels(40, 7);
    Image image;
    image.wrap(pixels.data(), 5, 2, 3, 24);
    EXPECT_TRUE(image.isNull());
    image.wrap(pixels.data(), 5, 2, 0, 24);
    EXPECT_EQ(image.bytesPerLine(), 8);
    EXPECT_EQ(image.bits(), pixels.data());
    image.wrap(pixels.data(), 5, 2, 5, 24);
    EXPECT_EQ(image.bytesPerLine(), 5);
    image.wrap(nullptr, 5, 2, 5, 24);
    EXPECT_EQ(image.bits(), pixels.data());

    const Image constructed(pixels.data(), 3, 2, 4);
    EXPECT_EQ(constructed.byteCount(), 24);
    EXPECT_EQ(constructed.bits()[0], 7);
}

TEST(ImageTest, WrapPlanesOnlyForPlanarFormats)
{
    std::vector<uint8_t> y(16), u(4), v(4);
    const std::vector<uint8_t *> planes{y.data(), u.data(), v.data()};
    const Image planar(planes, 4, 4, {4, 2, 2}, 25);
    EXPECT_EQ(planar.planeCount(), 3);
    EXPECT_EQ(planar.bits(2), v.data());
    EXPECT_EQ(planar.bytesPerLine(1), 2);
    // Planar formats have no known bits per pixel, so no byte count.
    EXPECT_EQ(planar.byteCount(), 0);
    EXPECT_TRUE(Image(planes, 4, 4, {4, 2}, 25).isNull());
    EXPECT_TRUE(Image(planes, 4, 4, {4, 2, 2}, 4).isNull());
}

TEST(ImageTest, CopiesShareTheBody)
{
    Image a(2, 2, 24);
    Image b = a;
    EXPECT_TRUE(a.sharesWith(b));
    b.bits()[0] = 9;
    EXPECT_EQ(a.bits()[0], 9);
    b.allocate(4, 4, 4);
    EXPECT_EQ(a.width(), 4);
}

} // namespace

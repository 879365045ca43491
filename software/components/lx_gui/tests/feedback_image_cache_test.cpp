/*
 * Pins how a feedback image name picks its picture: a plain name gives the stored base, and a base
 * name followed by a space and a two-character suffix gives a variant. The first test goes through
 * a cache, storing a base and a badge before it asks for variants. The second calls the static
 * blending function directly, so sizes and pixels are checked without a cache.
 */
#include "lx_gui/plan/feedback_image_cache.h"

#include "templates_test_support.h"

#include <QDir>

#include <gtest/gtest.h>

using Gui::FeedbackImageCache;

namespace {

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(FeedbackImageCache, BadgedVariantsAreMadeOnceFromACachedBase)
{
    TemplatesTest::ensureGuiApplication();
    FeedbackImageCache cache;
    cache.addImage(QStringLiteral("gobo"), QPixmap::fromImage(filled(QSize(8, 8), QColor(0, 0, 255, 100))));
    // The badge is clear but for two pixels whose alphas lie on either side of the base's 100: 50
    // has to come out as 100, while 200 stays 200.
    QImage badge = filled(QSize(8, 8), Qt::transparent);
    badge.setPixelColor(1, 1, QColor(255, 0, 0, 50));
    badge.setPixelColor(2, 2, QColor(0, 255, 0, 200));
    cache.setBadge(0, badge);

    const QPixmap &variant = cache.image(QStringLiteral("gobo >>"));
    ASSERT_FALSE(variant.isNull());
    const QImage pixels = variant.toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(pixels.pixelColor(0, 0), QColor(0, 0, 255, 100)) << "untouched where the badge is clear";
    EXPECT_EQ(pixels.pixelColor(1, 1), QColor(255, 0, 0, 100)) << "the badge's colour, the larger alpha";
    EXPECT_EQ(pixels.pixelColor(2, 2), QColor(0, 255, 0, 200));
    pixels.save(QDir::tempPath() + QStringLiteral("/feedback_badge.png"));
    EXPECT_EQ(&cache.image(QStringLiteral("gobo >>")), &variant) << "cached under the full name";
    EXPECT_TRUE(cache.contains(QStringLiteral("gobo >>")));

    struct Case
    {
        const char *name;
        bool empty;
    };
    // The space before the suffix is part of the format, so "gobo>>" is unknown. A known base
    // gives a picture even for suffixes whose badge was not set here.
    const Case cases[] = {{"unknown", true}, {"unknown >>", true}, {"gobo>>", true},
                          {"gobo <<", false}, {"gobo <>", false}, {"gobo", false}};
    for (const Case &c : cases)
        EXPECT_EQ(cache.image(QString::fromLatin1(c.name)).isNull(), c.empty) << c.name;
}

TEST(FeedbackImageCache, ABadgeLargerThanItsBaseIsClippedToTheBase)
{
    TemplatesTest::ensureGuiApplication();
    const QImage base = filled(QSize(4, 3), QColor(10, 20, 30, 255));
    const QImage badge = filled(QSize(64, 64), QColor(200, 100, 0, 255));
    const QImage result = FeedbackImageCache::badged(base, badge);
    EXPECT_EQ(result.size(), QSize(4, 3));
    // (3, 2) is the last pixel of the 4 by 3 base.
    EXPECT_EQ(result.pixelColor(3, 2), QColor(200, 100, 0, 255));
    const QImage small = FeedbackImageCache::badged(filled(QSize(64, 64), QColor(1, 2, 3, 4)),
                                                    filled(QSize(2, 2), QColor(9, 9, 9, 9)));
    EXPECT_EQ(small.pixelColor(1, 1), QColor(9, 9, 9, 9));
    EXPECT_EQ(small.pixelColor(2, 2), QColor(1, 2, 3, 4));
    EXPECT_TRUE(FeedbackImageCache::badged(QImage(), badge).isNull()) << "no base, nothing to badge";
}

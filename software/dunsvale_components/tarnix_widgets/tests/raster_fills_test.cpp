/*
 * Compares two fast fill routines, pixel for pixel, with what QPainter draws using a brush and
 * cosmetic pens. Random trials paint the same shapes in both ways onto equal white images and
 * demand identical results. Each routine returns true when it has drawn, or false with the image
 * untouched, so that the caller can stroke instead. The last test covers painter states and shapes
 * that must be refused.
 */
#include "tarnix_widgets/raster_fills.h"

#include "widget_test_app.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>

#include <random>

namespace {

constexpr int Side = 240;

QPen cosmeticPen(const QColor &colour, double width)
{
    // A cosmetic pen keeps its width in device pixels whatever the painter's scale, and a width of
    // 0 still draws a one-pixel line.
    QPen pen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    return pen;
}

QImage blank()
{
    QImage image(Side, Side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without the fill, two blanks need not compare equal.
    image.fill(Qt::white);
    return image;
}

// The first pixel where the two differ, for the failure message.
std::string firstDifference(const QImage &a, const QImage &b)
{
    // Scans row by row from the top and reads b at a's coordinates, so both images must have the
    // same size.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return std::to_string(x) + "," + std::to_string(y);
    return "none";
}

struct RasterFillsTest : ::testing::Test
{
    void SetUp() override { WidgetTestSupport::application(); }
};

// Random rectangles under random scales, whole pixels and fractions, with and
// without a clip: the fills land on exactly the pixels the brush and the
// stroker cover, down to one-pixel outlines.
TEST_F(RasterFillsTest, OutlinedRectMatchesBrushAndCosmeticPen)
{
    // The fixed seed makes a trial number from a failure message repeatable.
    std::mt19937 random(149);
    std::uniform_real_distribution<double> unit(0, 1);
    int filled = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        // Odd trials stay between 0.02 and 0.32, even ones reach 3.02. At 0.02 even a side of 41
        // covers only 0.82 pixels, so some rectangles are too small to be filled.
        const double scale = 0.02 + unit(random) * (trial % 2 ? 0.3 : 3);
        const QTransform transform(scale, 0, 0, scale, unit(random) * 40 - 20, unit(random) * 40);
        QRectF rect(unit(random) * 1600 - 100, unit(random) * 1600 - 100, 1 + 40 * unit(random),
                    1 + 40 * unit(random));
        if (trial % 5 == 0)
            rect = QRectF(-20, -20, 40, 40)
                       .translated(std::round(unit(random) * 300), std::round(unit(random) * 300));
        const QColor fill(250, 240, 230);
        const QColor line = trial % 3 ? QColor(Qt::black) : QColor(0, 170, 0);
        // Every fourth trial strokes with width 0. The fast routine is not told the width, so both
        // widths have to give the same pixels.
        const double width = trial % 4 ? 1 : 0;
        QImage stroked = blank();
        QImage fast = blank();
        bool drawn = false;
        {
            QPainter painter(&stroked);
            // Set before the transform, so the clip is in device pixels: columns 30 to 179 and
            // rows 40 to 159.
            if (trial % 3 == 0)
                painter.setClipRect(QRect(30, 40, 150, 120));
            painter.setTransform(transform);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRect(rect);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(cosmeticPen(line, width));
            painter.drawRect(rect);
        }
        {
            QPainter painter(&fast);
            if (trial % 3 == 0)
                painter.setClipRect(QRect(30, 40, 150, 120));
            painter.setTransform(transform);
            drawn = Tarnix::fillOutlinedRect(&painter, rect, fill, line);
        }
        if (!drawn) {
            // A refusal has to leave the image alone, because the caller strokes afterwards over
            // whatever is there.
            EXPECT_EQ(fast, blank()) << "trial " << trial << " refused but drew";
            continue;
        }
        // Counted so that a routine refusing nearly everything cannot pass.
        ++filled;
        ASSERT_EQ(stroked, fast) << "trial " << trial << " first difference at "
                                 << firstDifference(stroked, fast);
    }
    // Most of them lie wholly inside the image and are a pixel or more.
    EXPECT_GT(filled, 1000);
}

TEST_F(RasterFillsTest, AxisLinesMatchCosmeticLinesTranslucentCrossingsIncluded)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 600; ++trial) {
        const double scale = 0.02 + unit(random) * 2;
        const QTransform transform(scale, 0, 0, scale, unit(random) * 60 - 30, unit(random) * 60 - 30);
        QVector<QLineF> lines;
        // Odd entries are vertical and even ones horizontal, so each list can cross itself. Lines
        // may run past the image on any side and must still be drawn, unlike outlined rectangles,
        // which are refused over an edge.
        for (int i = 0; i < 12; ++i) {
            const double at = unit(random) * 400 - 50;
            const double from = unit(random) * 600 - 200;
            // The added 1 keeps every line longer than a point, which fillAxisLines refuses.
            const double to = from + 1 + unit(random) * 600;
            lines.append(i % 2 ? QLineF(at, from, at, to) : QLineF(from, at, to, at));
        }
        // Odd trials use alpha 128, where a pixel blended twice differs from one blended once, so
        // crossings must be painted as often as the stroker paints them.
        const QColor colour(90, 100, 110, trial % 2 ? 128 : 255);
        QImage stroked = blank();
        QImage fast = blank();
        {
            QPainter painter(&stroked);
            painter.setTransform(transform);
            painter.setPen(cosmeticPen(colour, 0));
            painter.drawLines(lines);
        }
        {
            QPainter painter(&fast);
            painter.setTransform(transform);
            ASSERT_TRUE(Tarnix::fillAxisLines(&painter, lines, colour));
        }
        ASSERT_EQ(stroked, fast) << "trial " << trial << " first difference at "
                                 << firstDifference(stroked, fast);
    }
}

// Where the stroker's pixels would differ, nothing is drawn and the caller
// strokes as before.
TEST_F(RasterFillsTest, RefusesWhereStrokesWouldDiffer)
{
    const QRectF inside(40, 40, 30, 20);
    // Each row aims at one reason for refusal. The mirrored rectangle is first moved to x -80 to
    // -50, so it lands at 50 to 80, inside the image. The scale of 0.01 shrinks 30 by 20 to 0.3 by
    // 0.2 pixels, and the bottom-edge case spans y 230 to 250 on an image 240 high.
    const struct
    {
        const char *name;
        std::function<void(QPainter &)> setUp;
        QRectF rect;
        QColor fill;
    } cases[] = {
        {"antialiased", [](QPainter &p) { p.setRenderHint(QPainter::Antialiasing); }, inside, Qt::white},
        {"rotated", [](QPainter &p) { p.rotate(30); }, inside, Qt::white},
        {"quarter turn", [](QPainter &p) { p.rotate(90); }, inside, Qt::white},
        {"mirrored", [](QPainter &p) { p.scale(-1, 1); }, inside.translated(-120, 0), Qt::white},
        {"translucent item", [](QPainter &p) { p.setOpacity(0.25); }, inside, Qt::white},
        {"other composition", [](QPainter &p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); },
         inside, Qt::white},
        {"translucent fill", [](QPainter &) {}, inside, QColor(255, 255, 255, 100)},
        {"under a pixel", [](QPainter &p) { p.scale(0.01, 0.01); }, inside, Qt::white},
        {"over the left edge", [](QPainter &) {}, inside.translated(-45, 0), Qt::white},
        {"over the bottom edge", [](QPainter &) {}, inside.translated(0, Side - 50), Qt::white},
    };
    for (const auto &c : cases) {
        QImage image = blank();
        QPainter painter(&image);
        c.setUp(painter);
        EXPECT_FALSE(Tarnix::fillOutlinedRect(&painter, c.rect, c.fill, Qt::black)) << c.name;
        painter.end();
        EXPECT_EQ(image, blank()) << c.name;
    }
    QImage image = blank();
    QPainter painter(&image);
    // One diagonal line is enough to refuse the whole list; the horizontal line before it must not
    // be drawn either, which the final comparison with a blank image confirms.
    EXPECT_FALSE(Tarnix::fillAxisLines(&painter, {QLineF(0, 0, 10, 0), QLineF(0, 0, 10, 10)}, Qt::black));
    EXPECT_FALSE(Tarnix::fillAxisLines(&painter, {QLineF(5, 5, 5, 5)}, Qt::black));
    painter.rotate(45);
    EXPECT_FALSE(Tarnix::fillAxisLines(&painter, {QLineF(0, 0, 10, 0)}, Qt::black));
    painter.end();
    EXPECT_EQ(image, blank());
}

} // namespace

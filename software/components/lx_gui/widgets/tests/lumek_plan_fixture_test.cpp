// The application's fixture brush: feedback fills, space tints, and what one
// element looks like on screen at both screen densities.

#include "lx_gui/widgets/lumek_plan_fixture.h"

#include "lx_gui/plan/plan_feedback.h"
#include "lx_gui/widgets/tests/widgets_test_support.h"

#include "tarnix_widgets/dpi_override.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Checks the colour rules without drawing: first the fill worked out from a record, then the fill
// of a mover, then the tint a space colour gives.
TEST(LumekPlanFixtureTest, FeedbackFillsAndTints)
{
    struct Case
    {
        const char *what;
        uint8_t intensity;
        bool hasTemperature;
        uint8_t position;
        QColor colour;
        QColor fill;
    };
    // Scaling cuts to whole numbers: half of 255 is 127.5 and gives 127, and (200, 100, 50) at
    // intensity 50 gives (100, 50, 25). The first case has a colour but intensity 0, so the result
    // is black.
    const Case cases[] = {
        {"dark", 0, false, 0, QColor(255, 0, 0), QColor(0, 0, 0)},
        {"full without colour", 100, false, 0, QColor(), QColor(255, 255, 255)},
        {"half without colour", 50, false, 0, QColor(), QColor(127, 127, 127)},
        {"warm", 100, true, 0, QColor(), QColor(255, 128, 0)},
        {"cool", 100, true, 100, QColor(), QColor(0, 128, 255)},
        {"colour wins over temperature", 100, true, 0, QColor(10, 20, 30), QColor(10, 20, 30)},
        {"colour scaled by intensity", 50, false, 0, QColor(200, 100, 50), QColor(100, 50, 25)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlanFixtureColour record;
        record.intensity = c.intensity;
        record.hasColourTemperature = c.hasTemperature;
        record.temperaturePosition = c.position;
        // A default QColor is invalid and stands for "no colour" in the table.
        record.hasColour = c.colour.isValid();
        record.colour = c.colour;
        EXPECT_EQ(LumekPlanFixture::fillOf(record).rgba(), c.fill.rgba());
    }

    // A mover reads no colour: white scaled by its intensity.
    Gui::FeedbackValueReader reader = [](uint32_t, uint32_t kind) {
        // Answers kind 0 with 100 in the upper sixteen bits, and other kinds with no value.
        return Gui::FeedbackValue{kind == 0 ? 100 << 16 : Gui::FeedbackValue::NoValue, QString()};
    };
    // The mover is given the reader's address, so the reader is declared first and outlives it.
    Gui::FeedbackMoverElement mover(4, 1, &reader, nullptr);
    mover.refresh();
    PlanFixtureColour record;
    LumekPlanFixture::feedbackFill(record, mover);
    EXPECT_FALSE(record.hasColour);
    EXPECT_EQ(record.fill, QColor(Qt::white));

    LumekPlanFixture brush;
    EXPECT_EQ(brush.tint(), QColor(Qt::white));
    brush.setColour(QColor::fromRgba(0xFF0000FF));
    // The tint is a quarter of the colour over white: red and green come to three quarters of 255,
    // cut to 191, and blue stays at 255.
    EXPECT_EQ(brush.tint().rgb(), qRgb(191, 191, 255));
    // An invalid colour takes the tint back to white, so a brush can be reused for a space without
    // a colour.
    brush.setColour(QColor());
    EXPECT_EQ(brush.tint(), QColor(Qt::white));
}

// The pixels of one 20 x 20 element drawn at the origin of a 40 x 40 image.
QImage drawElement(LumekPlanFixture &brush, uint32_t flags, const QSizeF &size, double scale)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    PlanFixturePaintOptions options;
    options.flags = flags;
    // Divided by the scale so that the element starts at device pixel 10 whatever the zoom: at
    // 0.25 the position is 40, and 40 x 0.25 is 10. A size of 80 then covers pixels 10 to 30.
    options.position = QPointF(10 / scale, 10 / scale);
    options.size = size;
    options.rect = QRectF(options.position, size);
    // Has to agree with the painter's scale, as this is how the brush is told the zoom.
    options.levelOfDetail = scale;
    PlanFixtureColour lit;
    lit.intensity = 100;
    lit.fill = QColor(Qt::white);
    brush.paintElement(&painter, options, lit);
    return image;
}

// Counts exact matches along one row of pixels; blended edge pixels do not count.
int countOf(const QImage &image, int row, const QColor &colour)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += QColor(image.pixel(x, row)) == colour;
    return count;
}

TEST(LumekPlanFixtureTest, OutlinesAndRingsKeepTheirScreenWidth)
{
    WidgetsTestSupport::application();
    using Options = PlanFixturePaintOptions;
    const QColor highlight(0, 0, 255);
    for (const int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        Tarnix::setDpiOverride(dpi);
        // One pixel at 96 dpi and two at 192, the unit for the widths expected below.
        const int pixels = dpi / 96;
        LumekPlanFixture brush;
        brush.setColour(QColor(255, 0, 0));
        // Zoomed out four times: the outline is still one device pixel a
        // side, the ring three.
        QImage image = drawElement(brush, Options::Always, QSizeF(80, 80), 0.25);
        // Row 20 runs through the middle of the element and crosses its left and right sides,
        // hence twice the outline's width.
        EXPECT_EQ(countOf(image, 20, Qt::black), 2 * pixels);
        // With the Always flag alone the body shows the red tint, not the white fill of the
        // record.
        EXPECT_EQ(image.pixel(20, 20), brush.tint().rgba());

        LumekPlanFixture ringed;
        PlanFixturePaintOptions options;
        QImage ring(40, 40, QImage::Format_ARGB32);
        ring.fill(Qt::white);
        {
            // The inner block ends the painter before the image's pixels are read.
            QPainter painter(&ring);
            options.flags = Options::Always | Options::Selected | Options::Highlighted;
            options.palette.setColor(QPalette::Highlight, highlight);
            options.position = QPointF(10, 10);
            options.size = QSizeF(20, 20);
            options.levelOfDetail = 1;
            PlanFixtureColour lit;
            lit.fill = QColor(Qt::white);
            ringed.paintElement(&painter, options, lit);
        }
        // Three pixels a side, less what the outline covers.
        EXPECT_GE(countOf(ring, 20, highlight), 2 * (3 * pixels - pixels));
        EXPECT_LE(countOf(ring, 20, highlight), 2 * 3 * pixels);
    }
    // The override is global and would otherwise carry over into the drawings below and into later
    // tests.
    Tarnix::setDpiOverride(0);

    // An element of a composite fixture 2 pixels wide on screen has no
    // outline; 3 pixels wide it has one.
    LumekPlanFixture brush;
    const uint32_t element = Options::Always | Options::CompositeElement;
    // Row 10 is the top row of the element, where its outline would run.
    EXPECT_EQ(countOf(drawElement(brush, element, QSizeF(2, 2), 1), 10, Qt::black), 0);
    EXPECT_GT(countOf(drawElement(brush, element, QSizeF(3, 3), 1), 10, Qt::black), 0);
}

} // namespace

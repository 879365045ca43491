/*
 * Drives a horizontal slider with synthetic mouse events and checks the value it ends at: snapping
 * to the default, resetting on a double-click, paging from the groove, the drawn mark and extreme
 * ranges. Each test builds its own fixture, which sizes and shows the slider and asks the style
 * for the handle and groove rectangles, so the pixels aimed at follow the style in use. Drags are
 * given by the handle's leading edge, the same measure as defaultPosition().
 */
#include "tarnix_widgets/tarnix_slider.h"

#include "widget_test_app.h"

#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>

namespace {

struct SliderFixture
{
    SliderFixture(int min = 0, int max = 100, int defaultValue = 50)
    {
        slider.setOrientation(Qt::Horizontal);
        slider.setRange(min, max);
        slider.resize(220, 30);
        slider.setDefaultValue(defaultValue);
        slider.show();
    }
    QRect handle() { return subRect(QStyle::SC_SliderHandle); }
    QRect subRect(QStyle::SubControl control)
    {
        // The style works from these fields; without sliderPosition, for one, it would place the
        // handle for position 0 and not where it is.
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = slider.orientation();
        option.minimum = slider.minimum();
        option.maximum = slider.maximum();
        option.sliderPosition = slider.sliderPosition();
        option.sliderValue = slider.value();
        option.upsideDown = slider.invertedAppearance();
        option.rect = slider.rect();
        return slider.style()->subControlRect(QStyle::CC_Slider, &option, control, &slider);
    }
    // Drags the handle by its centre so that its leading edge lands at the pixel position.
    void dragHandleTo(int leading, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect h = handle();
        const QPoint grip = h.center();
        QTest::mousePress(&slider, Qt::LeftButton, modifiers, grip);
        // The pointer aims at the wanted leading edge plus the grip's offset in the handle:
        // gripped at 55 on a handle spanning 50 to 60, a leading edge of 104 puts the pointer at
        // 109.
        QTest::mouseMove(&slider, QPoint(leading + grip.x() - h.left(), grip.y()));
        // QTest::mouseMove() takes no modifiers, so this second move carries the held button and
        // the modifiers itself; the Alt drag depends on it.
        QMouseEvent move(QEvent::MouseMove, QPointF(leading + grip.x() - h.left(), grip.y()), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QApplication::sendEvent(&slider, &move);
        QTest::mouseRelease(&slider, Qt::LeftButton, modifiers, QPoint(leading + grip.x() - h.left(), grip.y()));
    }

    TarnixSlider slider;
};

TEST(TarnixSliderTest, SnapsToTheDefaultUnlessAltIsHeld)
{
    WidgetTestSupport::application();
    SliderFixture f;
    const int position = f.slider.defaultPosition();
    ASSERT_GT(position, 0);
    for (int delta : {-4, -1, 0, 3, 4}) {
        SCOPED_TRACE(delta);
        // Starting from 10 in each pass makes a final 50 the work of the drag, not a leftover of
        // the pass before.
        f.slider.setValue(10);
        f.dragHandleTo(position + delta);
        EXPECT_EQ(f.slider.value(), 50);
    }
    f.slider.setValue(10);
    f.dragHandleTo(position + 4, Qt::AltModifier);
    EXPECT_EQ(f.slider.value(), f.slider.valueFromPosition(position + 4, false));
    // Guards the check above: if four pixels from the default still mapped to 50, an Alt drag
    // could not be told from a snapped one.
    EXPECT_NE(f.slider.value(), 50);
    f.slider.setValue(10);
    // Twelve pixels lie beyond the snapping distance, so the value stays above the default even
    // without Alt.
    f.dragHandleTo(position + 12);
    EXPECT_GT(f.slider.value(), 50);
    EXPECT_EQ(f.slider.statusTip(),
              QStringLiteral("Double-click handle for default value. Hold Alt to disable snapping to default value."));
}

TEST(TarnixSliderTest, DoubleClickOnTheHandleOnlyResets)
{
    SliderFixture f;
    f.slider.setValue(90);
    const QRect h = f.handle();
    // At 90 the handle is near the right end, so x = 5 hits the groove. That press may still move
    // the value, hence only the default is ruled out and 90 is set again below.
    QTest::mouseDClick(&f.slider, Qt::LeftButton, {}, QPoint(5, h.center().y()));
    EXPECT_NE(f.slider.value(), 50);
    f.slider.setValue(90);
    QTest::mouseDClick(&f.slider, Qt::LeftButton, {}, f.handle().center());
    EXPECT_EQ(f.slider.value(), 50);
}

TEST(TarnixSliderTest, GrooveClickPagesTowardsThePress)
{
    SliderFixture f;
    f.slider.setPageStep(10);
    f.slider.setValue(50);
    QStyleOptionSlider option;
    // Which buttons page and which jump is up to the style, so each half of the test runs only
    // where the style assigns its button.
    const int pageButtons = f.slider.style()->styleHint(QStyle::SH_Slider_PageSetButtons, &option, &f.slider);
    const int absoluteButtons = f.slider.style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons, &option, &f.slider);
    const QPoint nearEnd(f.slider.width() - 3, f.handle().center().y());
    if (pageButtons & Qt::LeftButton) {
        QTest::mouseClick(&f.slider, Qt::LeftButton, {}, nearEnd);
        EXPECT_EQ(f.slider.value(), 60);
    }
    if (absoluteButtons & Qt::MiddleButton) {
        QTest::mouseClick(&f.slider, Qt::MiddleButton, {}, nearEnd);
        // A jump goes to the pressed place whether the click above left 60 or 50; three pixels
        // from the end that is the maximum.
        EXPECT_EQ(f.slider.value(), 100);
    }
}

TEST(TarnixSliderTest, MarkIsDrawnAtTheDefault)
{
    SliderFixture f(0, 100, 0);
    // Value and default are both 0 here, so a visible handle would sit over the mark's column.
    f.slider.setHandleHidden(true);
    QPalette palette = f.slider.palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 255));
    f.slider.setPalette(palette);
    const QImage image = f.slider.grab().toImage();
    // defaultPosition() is a leading edge; half a handle width further is the centre, where the
    // mark is drawn.
    const int x = f.slider.defaultPosition() + f.handle().width() / 2;
    EXPECT_EQ(image.pixelColor(x, 0), QColor(255, 0, 255));
    EXPECT_EQ(image.pixelColor(x, f.slider.height() - 1), QColor(255, 0, 255));
    f.slider.setValue(40);
    EXPECT_FALSE(f.slider.isHandleHidden());
    EXPECT_TRUE(f.slider.hasTracking());
}

TEST(TarnixSliderTest, DegenerateRanges)
{
    struct Case
    {
        int min, max, defaultValue;
    };
    // INT_MIN + 1 to INT_MAX spans 4294967294 steps, more than an int holds, so a position worked
    // out from an int difference would overflow.
    for (const Case& c : {Case{7, 7, 7}, Case{INT_MIN + 1, INT_MAX, INT_MAX}, Case{INT_MIN + 1, INT_MAX, 0},
                          Case{0, 100, 500}}) {
        SCOPED_TRACE(c.max);
        SliderFixture f(c.min, c.max, c.defaultValue);
        const int position = f.slider.defaultPosition();
        const QRect h = f.handle();
        if (c.defaultValue > c.max) {
            // A default outside the range has no position: 500 in 0 to 100 gives -1.
            EXPECT_EQ(position, -1);
        } else {
            EXPECT_GE(position, 0);
            EXPECT_LE(position, f.slider.width());
        }
        if (c.min == c.max) {
            EXPECT_EQ(position, f.subRect(QStyle::SC_SliderGroove).left());
            QTest::mouseClick(&f.slider, Qt::LeftButton, {}, QPoint(100, h.center().y()));
            EXPECT_EQ(f.slider.value(), 7);
        }
        // No value is checked after this; painting and dragging just have to get through each
        // range.
        f.slider.grab();
        f.dragHandleTo(150);
    }
}

} // namespace

/*
 * Tests the widget that edits a colour temperature with a gradient slider and a spin box over one
 * shared value from 0 to 255. Slider levels from 0 to 1 and typed numbers both end in the widget's
 * value, which is passed on to the other control and announced by valueChanged. A value above 255
 * stands for no single value: the box is empty and the slider's level is negative. Setting a value
 * from code announces nothing, whereas input through the controls does.
 */
#include "lx_gui/widgets/temperature_edit_widget.h"

#include "lx_gui/tests/command_round_trip.h"

#include "tarnix_widgets/colour_slider.h"

#include <QImage>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Members are built in the order of their declaration: the application must exist before the
// widget, and the widget before the spies that listen to it.
class TemperatureEdit : public ::testing::Test
{
protected:
    TemperatureEdit()
        : changed(&widget, &TemperatureEditWidget::valueChanged),
          pressed(&widget, &TemperatureEditWidget::sliderPressed),
          released(&widget, &TemperatureEditWidget::sliderReleased),
          finished(&widget, &TemperatureEditWidget::editingFinished)
    {}
    QApplication &app = OperationsTestSupport::widgetApplication();
    TemperatureEditWidget widget;
    QSignalSpy changed, pressed, released, finished;
};

TEST_F(TemperatureEdit, GradientRunsFromOrangeThroughWhiteToBlue)
{
    const QGradientStops stops = widget.slider()->stops();
    ASSERT_EQ(stops.size(), 3);
    EXPECT_EQ(stops[0], (QGradientStop{0.0, QColor(255, 128, 0)}));
    EXPECT_EQ(stops[1], (QGradientStop{0.5, QColor(255, 255, 255)}));
    EXPECT_EQ(stops[2], (QGradientStop{1.0, QColor(0, 128, 255)}));
    EXPECT_EQ(widget.slider()->component(), ColourSlider::Temperature);

    // What is painted: orange at the warm end, white in the middle, blue at
    // the cool end.
    widget.slider()->resize(257, 20);
    const QImage band = widget.slider()->grab().toImage();
    const int y = band.height() / 2;
    // The end samples lie 4 pixels inside the slider. Blue climbs from 0 to 255 over about 128
    // pixels, roughly 2 a pixel, so it is already off by about 8 there; a tolerance of 12 for each
    // channel covers that.
    const auto near = [](const QColor &seen, const QColor &wanted) {
        return std::abs(seen.red() - wanted.red()) <= 12 && std::abs(seen.green() - wanted.green()) <= 12 &&
               std::abs(seen.blue() - wanted.blue()) <= 12;
    };
    const QColor warm = band.pixelColor(4, y), middle = band.pixelColor(band.width() / 2, y),
                 cool = band.pixelColor(band.width() - 5, y);
    EXPECT_TRUE(near(warm, QColor(255, 128, 0))) << warm.name().toStdString();
    EXPECT_TRUE(near(middle, QColor(255, 255, 255))) << middle.name().toStdString();
    EXPECT_TRUE(near(cool, QColor(0, 128, 255))) << cool.name().toStdString();
    EXPECT_EQ(widget.spinBox()->maximum(), 255);
    EXPECT_EQ(widget.focusProxy(), widget.spinBox());
}

TEST_F(TemperatureEdit, SliderAndSpinBoxFeedEachOtherWithoutEcho)
{
    struct Case
    {
        float level;
        int value;
    };
    // Levels are scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and so 127. Each step
    // differs from the value before it, which makes three announcements.
    for (const Case &c : std::vector<Case>{{0.5f, 127}, {1.0f, 255}, {0.0f, 0}}) {
        emit widget.slider()->levelChanged(c.level);
        EXPECT_EQ(widget.value(), c.value);
        EXPECT_EQ(widget.spinBox()->value(), c.value);
    }
    EXPECT_EQ(changed.count(), 3);
    // 0.001 * 255 = 0.255 is cut to 0, the value already held, so nothing is announced.
    emit widget.slider()->levelChanged(0.001f);
    EXPECT_EQ(changed.count(), 3) << "the same value again";

    widget.spinBox()->setFocus();
    // With the old text selected, the first digit replaces it. Otherwise the digits would be added
    // to the 0 already there and the intermediate values would not be 2, 20 and 200.
    widget.spinBox()->selectAll();
    QTest::keyClicks(widget.spinBox(), QStringLiteral("200"));
    ASSERT_EQ(changed.count(), 6) << "2, 20 and 200";
    EXPECT_EQ(changed.last().at(0).value<quint16>(), 200);
    EXPECT_FLOAT_EQ(widget.slider()->level(), 200.0f / 255.0f);
    QTest::keyClick(widget.spinBox(), Qt::Key_Return);
    EXPECT_EQ(finished.count(), 1);

    // The slider's own signals are emitted directly in place of a mouse drag; the widget passes
    // each on once.
    emit widget.slider()->pressed();
    emit widget.slider()->released();
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);
}

TEST_F(TemperatureEdit, NoValueEmptiesTheBoxAndHidesTheMarkerSilently)
{
    widget.setValue(127);
    EXPECT_EQ(widget.spinBox()->value(), 127);
    EXPECT_FLOAT_EQ(widget.slider()->level(), 127.0f / 255.0f);
    // Anything past 255 means no value, shown by an empty box and a level below 0. Going there,
    // repeating it and moving to 256 all leave the changed spy at 0.
    widget.setValue(300);
    EXPECT_TRUE(widget.spinBox()->text().isEmpty());
    EXPECT_LT(widget.slider()->level(), 0.0f);
    widget.setValue(300);
    widget.setValue(256);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(widget.value(), 256);

    // The look at 0, 127 and no value, for the developer's eye.
    const QString folder = qEnvironmentVariable("TIRNEL_SCREENSHOT_DIR");
    // The checks are complete by here; what follows only saves pictures, and only if the variable
    // names a folder.
    if (folder.isEmpty())
        return;
    widget.resize(260, widget.sizeHint().height());
    for (const quint16 value : {quint16(0), quint16(127), quint16(256)}) {
        widget.setValue(value);
        widget.grab().save(QStringLiteral("%1/temperature_%2.png").arg(folder).arg(value));
    }
}

// From no single value, whatever level the user types is taken, the warm
// end 0 too.
TEST_F(TemperatureEdit, ALevelTypedIntoTheEmptyBoxIsTaken)
{
    widget.show();
    // 0 is the hard case: a widget that took the empty box for 0 would see no change and announce
    // nothing.
    for (const int typed : {0, 5, 255}) {
        // Each round starts again from no value, and the spy is cleared after that so it holds
        // only what the typing announces.
        widget.setValue(300);
        changed.clear();
        widget.spinBox()->setFocus();
        widget.spinBox()->selectAll();
        QTest::keyClicks(widget.spinBox(), QString::number(typed));
        QTest::keyClick(widget.spinBox(), Qt::Key_Return);
        // Each keystroke is a level of its own.
        ASSERT_GE(changed.count(), 1) << typed;
        EXPECT_EQ(changed.last().at(0).value<quint16>(), typed);
        EXPECT_EQ(widget.value(), typed);
        EXPECT_FLOAT_EQ(widget.slider()->level(), float(typed) / 255.0f) << typed;
    }
}

} // namespace

/*
 * Checks the slider and the hue-saturation wheel against values worked out independently in the
 * tests. Gradient stops, wheel pixels and marker positions are compared with formulas, and mouse
 * and wheel events are sent to the widgets to follow levels and signals. Both widgets have a grey
 * variant for the disabled state, using the same channel weights. Cursor warping needs a real
 * screen, so that test runs as a child process on a private X server: the parent test starts it,
 * and an environment variable and a printed marker link the two.
 */
#include "tarnix_widgets/colour_slider.h"
#include "tarnix_widgets/hs_picker.h"

#include "test_x_server.h"
#include "widget_test_app.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

// Compares each colour channel on its own and ignores alpha. The tolerance absorbs rounding
// differences between the painter and the formulas here.
bool colourNear(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Linear blend per channel, rounded to nearest; the result is always opaque. From red 0 to 255 at
// t = 0.25125, the centre of pixel 100 in a 400 pixel band, it gives 64.
QColor colourLerp(const QColor& a, const QColor& b, double t)
{
    return QColor(int(std::lround(a.red() + (b.red() - a.red()) * t)), int(std::lround(a.green() + (b.green() - a.green()) * t)),
                  int(std::lround(a.blue() + (b.blue() - a.blue()) * t)));
}

TEST(ColourSliderTest, StopsPerComponent)
{
    WidgetTestSupport::application();
    const QColor base(200, 100, 40);
    struct Case
    {
        ColourSlider::Component component;
        QColor first, last;
    };
    // The ends a slider should show for the base colour. Cyan, Magenta and Yellow run backwards,
    // from 255 to 0 in the channel they absorb. Saturation and Intensity vary one HSV part and
    // keep the base's other two, and Alpha runs from transparent to opaque.
    const Case cases[] = {
        {ColourSlider::Red, {0, 100, 40}, {255, 100, 40}},      {ColourSlider::Green, {200, 0, 40}, {200, 255, 40}},
        {ColourSlider::Blue, {200, 100, 0}, {200, 100, 255}},   {ColourSlider::Cyan, {255, 100, 40}, {0, 100, 40}},
        {ColourSlider::Magenta, {200, 255, 40}, {200, 0, 40}},  {ColourSlider::Yellow, {200, 100, 255}, {200, 100, 0}},
        {ColourSlider::Saturation, QColor::fromHsv(base.hsvHue(), 0, base.value()), QColor::fromHsv(base.hsvHue(), 255, base.value())},
        {ColourSlider::Intensity, QColor::fromHsv(base.hsvHue(), base.hsvSaturation(), 0), QColor::fromHsv(base.hsvHue(), base.hsvSaturation(), 255)},
        {ColourSlider::Alpha, QColor(200, 100, 40, 0), base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.component));
        ColourSlider slider(c.component, Qt::Horizontal);
        slider.setColour(base);
        ASSERT_EQ(slider.stops().size(), 2);
        EXPECT_EQ(slider.stops().first().second, c.first);
        EXPECT_EQ(slider.stops().last().second, c.last);
        // The weights add up to 32, so the shift by 5 divides them out and white stays 255. For
        // the red slider's end (255, 100, 40) the sum is 4605, giving 143. Alpha is carried over
        // unchanged.
        const QColor g = slider.greyStops().last().second;
        EXPECT_EQ(g.red(), (c.last.red() * 11 + c.last.green() * 16 + c.last.blue() * 5) >> 5);
        EXPECT_EQ(g.alpha(), c.last.alpha());
    }
    ColourSlider hue(ColourSlider::Hue, Qt::Horizontal);
    hue.setColour(base);
    // Both ends of the hue range are red, so two stops could not show the hues between them. With
    // seven stops the steps are 60 degrees, and index 3 lands on 3 / 6 = 0.5, or 180 degrees.
    ASSERT_EQ(hue.stops().size(), 7);
    EXPECT_DOUBLE_EQ(hue.stops()[3].first, 0.5);
    EXPECT_EQ(hue.stops()[3].second, QColor::fromHsv(180, base.hsvSaturation(), base.value()));

    ColourSlider temperature(ColourSlider::Temperature, Qt::Horizontal);
    const QGradientStops given{{0.0, QColor(255, 140, 40)}, {1.0, QColor(200, 220, 255)}};
    // A temperature slider keeps the gradient it is given, even when a colour is set afterwards.
    // The hue slider below works out its own stops and does not take a foreign gradient.
    temperature.setGradient(given);
    temperature.setColour(Qt::green);
    EXPECT_EQ(temperature.stops(), given);
    hue.setGradient(given);
    EXPECT_NE(hue.stops(), given);
}

TEST(ColourSliderTest, PaintedBandAndMarkers)
{
    ColourSlider slider(ColourSlider::Red, Qt::Horizontal);
    slider.resize(400, 20);
    slider.setColour(QColor(0, 100, 40));
    slider.setLevel(0.5f);
    const QImage image = slider.grab().toImage();
    // The sample columns stay clear of the marker near x = 199. Adding 0.5 takes the colour at the
    // pixel's centre, so x = 20 means 20.5 / 400 of the way along.
    for (int x : {20, 100, 300, 380}) {
        SCOPED_TRACE(x);
        const QColor expected = colourLerp(QColor(0, 100, 40), QColor(255, 100, 40), (x + 0.5) / 400.0);
        EXPECT_TRUE(colourNear(image.pixelColor(x, 10), expected)) << image.pixelColor(x, 10).name().toStdString();
    }
    // Levels map onto pixel indices 0 to 399, hence width minus one: 199.5 is cut to 199.
    const int p = int(399 * 0.5f);
    EXPECT_EQ(image.pixelColor(p, 2), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(p, 17), QColor(Qt::white));
    EXPECT_FALSE(colourNear(image.pixelColor(100, 0), image.pixelColor(100, 10), 10)) << "inset by one pixel";

    slider.setEnabled(false);
    const QImage grey = slider.grab().toImage();
    const QColor c = grey.pixelColor(380, 10);
    EXPECT_EQ(c.red(), c.green());
    EXPECT_EQ(c.green(), c.blue());
    EXPECT_EQ(slider.sizeHint().width(), 200);
    EXPECT_EQ(slider.minimumSizeHint().width(), 50);
}

TEST(ColourSliderTest, MouseAndWheelInput)
{
    // QSignalSpy can only record the enum argument of the second overload if its type is
    // registered.
    qRegisterMetaType<ColourSlider::Component>();
    ColourSlider slider(ColourSlider::Saturation, Qt::Vertical);
    // A height of 101 puts level 1 at y = 0 and level 0 at y = 100 exactly. Vertical sliders grow
    // upwards.
    slider.resize(20, 101);
    slider.show();
    QSignalSpy one(&slider, qOverload<float>(&ColourSlider::levelChanged));
    QSignalSpy two(&slider, qOverload<ColourSlider::Component, float>(&ColourSlider::levelChanged));
    QSignalSpy pressed(&slider, &ColourSlider::pressed);
    QSignalSpy released(&slider, &ColourSlider::released);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(10, 0));
    EXPECT_FLOAT_EQ(slider.level(), 1.0f);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(10, 0));
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(10, 100));
    EXPECT_FLOAT_EQ(slider.level(), 0.0f);
    // This click leaves the level at 0 and is still reported. The counts of three also show that a
    // release without movement adds no level signal.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(10, 100));
    EXPECT_EQ(one.count(), 3) << "every tracked event reports";
    EXPECT_EQ(two.count(), 3);
    EXPECT_EQ(pressed.count(), 3);
    EXPECT_EQ(released.count(), 3);

    // A delta of 120 is one step of a standard mouse wheel. One step moves the level by one unit
    // of the component: 1/255 for saturation, 1/360 for hue.
    auto notch = [](ColourSlider& s, int delta) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&s, &wheel);
    };
    notch(slider, 120);
    EXPECT_FLOAT_EQ(slider.level(), 1.0f / 255.0f);
    ColourSlider hue(ColourSlider::Hue, Qt::Horizontal);
    hue.setLevel(0.5f);
    notch(hue, 120);
    EXPECT_FLOAT_EQ(hue.level(), 0.5f + 1.0f / 360.0f);
    ColourSlider none(ColourSlider::Red, Qt::Horizontal);
    notch(none, -120);
    EXPECT_FLOAT_EQ(none.level(), 0.0f) << "a slider without marker lands on the start";
}

TEST(HSPickerTest, WheelImageMatchesTheDirectComputation)
{
    const int side = 120, r = 60;
    const auto images = HSPicker::buildWheelImages(side);
    int checked = 0;
    for (int y = 0; y < side; y += 7) {
        for (int x = 0; x < side; x += 5) {
            // With an even side the centre falls between two pixels, so columns 59 and 60 both
            // count as 0 and the offsets run evenly from -59 to 59.
            const int h = x < r ? x - r + 1 : x - r;
            const int v = y < r ? y - r + 1 : y - r;
            const QColor got = images.first.pixelColor(x, y);
            if (h * h + v * v > r * r) {
                EXPECT_EQ(got.alpha(), 0);
                continue;
            }
            // Passing the horizontal offset first and the negated vertical one second puts angle 0
            // at the top and lets it grow clockwise, so the right-hand side is hue 0.25. This has
            // to agree with positionFor.
            double angle = std::atan2(double(h), double(-v));
            if (angle < 0)
                angle += 2 * M_PI;
            const QColor expected = QColor::fromHsvF(std::fmod(angle / (2 * M_PI), 1.0), std::sqrt(double(h * h + v * v)) / r, 1.0);
            EXPECT_TRUE(colourNear(got, expected, 2)) << x << "," << y;
            const int grey = (expected.red() * 11 + expected.green() * 16 + expected.blue() * 5) >> 5;
            EXPECT_LE(std::abs(images.second.pixelColor(x, y).red() - grey), 2);
            ++checked;
        }
    }
    // Guards against a loop that skips nearly everything: of the 432 grid points, over 200 must
    // lie inside the disc.
    EXPECT_GT(checked, 200);
}

TEST(HSPickerTest, PositionsInputAndSignals)
{
    HSPicker picker;
    // The smaller side sets the radius, 200 / 2 = 100, around the centre (100, 100).
    picker.resize(201, 200);
    picker.show();
    picker.grab();
    EXPECT_EQ(picker.radius(), 100);
    EXPECT_EQ(picker.positionFor(0.0f, 1.0f), QPoint(100, 0));
    EXPECT_EQ(picker.positionFor(0.25f, 1.0f), QPoint(200, 100));
    EXPECT_EQ(picker.positionFor(0.5f, 0.5f), QPoint(100, 150));

    QSignalSpy progress(&picker, &HSPicker::colourSelectInProgress);
    QSignalSpy finished(&picker, &HSPicker::colourSelectFinished);
    // The centre has no direction of its own; the expected hue there is fixed at 90, with
    // saturation 0.
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress.last().at(0).toInt(), 90);
    EXPECT_EQ(progress.last().at(1).toInt(), 0);
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(finished.count(), 1);

    // Halfway up to the rim, 255 * 0.5 = 127.5 is cut to 127, not rounded.
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(progress.last().at(0).toInt(), 0);
    EXPECT_EQ(progress.last().at(1).toInt(), 127);
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(100, 50));
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(progress.count(), 2) << "a press outside the disc is ignored";

    // Values beyond the range are clamped, not wrapped: 400 becomes 360 and not 40, so hue() is
    // 1.0.
    picker.setHueSaturation(400, 300);
    EXPECT_FLOAT_EQ(picker.hue(), 1.0f);
    EXPECT_FLOAT_EQ(picker.saturation(), 1.0f);
    const QImage image = picker.grab().toImage();
    const QPoint marker = picker.positionFor(1.0f, 1.0f);
    int blackBelow = 0;
    for (int y = marker.y() + 3; y <= marker.y() + 5; ++y)
        blackBelow += image.pixelColor(marker.x(), y) == QColor(Qt::black);
    EXPECT_EQ(blackBelow, 1) << "the marker's outline crosses below its centre once";

    picker.setEnabled(false);
    const QColor grey = picker.grab().toImage().pixelColor(150, 100);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
}

} // namespace

namespace {

// Runs only as the child of CursorStaysOnTheRimUnderX.
TEST(HSPickerChild, DragOutsideWarpsTheCursorToTheRim)
{
    // In an ordinary run the variable is unset and the test passes without checking anything.
    if (!qEnvironmentVariableIsSet("TARNIX_HSPICKER_CHILD"))
        return;
    WidgetTestSupport::application();
    HSPicker picker;
    picker.setGeometry(100, 100, 200, 200);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    picker.repaint();
    QSignalSpy progress(&picker, &HSPicker::colourSelectInProgress);
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(100, 100));
    // The press at the centre started a drag, so this point, 300 pixels below the centre, is not
    // ignored as a press out there would be. It is pulled back to the rim: hue 180, saturation
    // 255, cursor at (100, 200).
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 400), picker.mapToGlobal(QPoint(100, 400)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&picker, &move);
    ASSERT_EQ(progress.count(), 2);
    EXPECT_EQ(progress.last().at(0).toInt(), 180);
    EXPECT_EQ(progress.last().at(1).toInt(), 255);
    const QPoint cursor = picker.mapFromGlobal(QCursor::pos());
    EXPECT_EQ(cursor, QPoint(100, 200));
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, cursor);
    // A failed ASSERT returns before this line, but a failed EXPECT does not, so the parent also
    // checks for output that starts with FAILED.
    printf("hspicker-child-done\n");
    fflush(stdout);
}

TEST(HSPickerXTest, CursorStaysOnTheRimUnderX)
{
    WidgetTestSupport::application();
    WidgetTestSupport::TestXServer server({"-screen", "0", "800x600x24"});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb is in install-deps.sh";
    // Both strings must match the child test's full name and the variable it reads. If the child
    // returned early, the marker would be absent and the last check would fail.
    const QString output = server.runChild("HSPickerChild.DragOutsideWarpsTheCursorToTheRim", "TARNIX_HSPICKER_CHILD");
    EXPECT_FALSE(output.startsWith("FAILED")) << output.toStdString();
    EXPECT_TRUE(output.contains("hspicker-child-done")) << output.toStdString();
}

} // namespace

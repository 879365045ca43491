// The switch and the segmented control at 96 DPI: their sizes, the knob,
// grip and pill geometry read back from pixels painted into an image, enabled
// and disabled, and the segments' layout and hit testing.

#include "orbisk/shell/tests/shell_test_support.h"

#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/switch_control.h"

#include "lumek_style/lumek_style.h"
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/dpi_override.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fixture for geometry tests whose figures are plain pixel counts. They only hold at one scale, so
// the DPI is pinned before each test body builds its widgets.
class Controls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShellTest::app();
        Tarnix::setDpiOverride(96);
        // A fatal failure here keeps the test body from running, so a wrong scale shows up once
        // and not as many pixel mismatches.
        ASSERT_EQ(dpiScaled(60), 60.0) << "these figures hold at 96 DPI";
    }
    // gtest calls this even when the assertion in SetUp failed, so the forced 96 does not carry
    // over into later tests.
    void TearDown() override { Tarnix::setDpiOverride(0); }
};

// Renders the widget alone into an image of its own size, so image coordinates equal widget
// coordinates. DrawWindowBackground is left out of the flags: what the control does not paint
// itself stays transparent.
QImage paintedImage(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so unpainted pixels would otherwise be random.
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Compares channel by channel, bounds included: an expected red of 100 accepts 94 to 106 by
// default. Alpha is ignored, so an unpainted transparent pixel counts as black.
bool near(QRgb pixel, const QColor &expected, int tolerance = 6)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// The expected track colour comes from the installed palette and not from a literal, so it follows
// the style. The tests also derive the outline and focus ring colours from it.
QColor trackColour(bool checked, bool enabled)
{
    const QColor c = LumekStyle::installedPalette().groupColour(enabled ? QPalette::Active : QPalette::Disabled,
                                                                checked ? LumekStyle::Positive : LumekStyle::Negative);
    return c.isValid() ? c : QColor(checked ? Qt::darkGreen : Qt::darkRed);
}

// Alpha is dropped here as well: an unpainted pixel is printed as #000000.
std::string describe(QRgb p) { return QColor(p).name().toStdString(); }

} // namespace

TEST_F(Controls, SwitchAsksForItsFixedSizeInALayout)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *control = new SwitchControl(&window);
    layout->addWidget(control);
    // Far larger than the switch in both directions, so a stretching layout would show in size().
    window.resize(400, 200);
    window.show();
    // The layout gives the control its final geometry as the window is shown, so size() is read
    // only after this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(control->sizeHint(), QSize(60, 30));
    EXPECT_EQ(control->minimumSizeHint(), QSize(60, 30));
    EXPECT_EQ(control->size(), QSize(60, 30)) << "neither grows nor shrinks";
    EXPECT_FALSE(control->isChecked());
    control->setFocus();
    // The click is a press and a release, which must toggle the initially unchecked switch exactly
    // once.
    QTest::keyClick(control, Qt::Key_Space);
    EXPECT_TRUE(control->isChecked());
}

// Knob 33 x 24 at (3, 3) or (24, 3); grip lines 16, 20, 24 when off.
TEST_F(Controls, SwitchKnobGripAndTrackPixels)
{
    struct Case
    {
        bool checked;
        bool enabled;
        // Both edges are inclusive columns: 3 + 33 - 1 = 35 when off and 24 + 33 - 1 = 56 when on.
        int knobLeft;
        int knobRight;
        // The grip travels with the knob, 21 pixels from off to on: 16 + 21 = 37, 20 + 21 = 41, 24
        // + 21 = 45.
        QList<int> grip;
        const char *shot;
    };
    const Case cases[] = {
        {false, true, 3, 35, {16, 20, 24}, "switch_off.png"},
        {true, true, 24, 56, {37, 41, 45}, "switch_on.png"},
        {false, false, 3, 35, {16, 20, 24}, "switch_off_disabled.png"},
        {true, false, 24, 56, {37, 41, 45}, "switch_on_disabled.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shot);
        // A new control for each case, never shown, so no state or focus carries over. Without a
        // layout it has to be given its size by hand.
        SwitchControl control;
        control.resize(60, 30);
        control.setChecked(c.checked);
        control.setEnabled(c.enabled);
        const QImage image = paintedImage(control);
        image.save(ShellTest::shotPath(c.shot));
        const QPalette palette = control.palette();
        // Base is read from the Active group even for a disabled switch, because the knob's fill
        // must not change. Only the grip and the track follow the enabled state.
        const QColor base = palette.color(QPalette::Active, QPalette::Base);
        const QColor grip = palette.color(c.enabled ? QPalette::Active : QPalette::Disabled, QPalette::AlternateBase);
        const QColor track = trackColour(c.checked, c.enabled);
        // Knob fill inside its rectangle, away from the grip lines.
        const int inside = c.checked ? c.knobLeft + 6 : c.knobLeft + 9;
        // Probes column 12 when off and 30 when on. The first grip line covers columns 15 and 16,
        // or 36 and 37, so both probes stay clear of it.
        EXPECT_TRUE(near(image.pixel(inside, 15), base)) << describe(image.pixel(inside, 15));
        // Grip lines (a pen two wide covers the pixel left of the line too).
        for (int x : c.grip) {
            EXPECT_TRUE(near(image.pixel(x - 1, 15), grip)) << x << " " << describe(image.pixel(x - 1, 15));
            EXPECT_TRUE(near(image.pixel(x, 9), grip)) << x;
            EXPECT_FALSE(near(image.pixel(x, 5), grip)) << "the grip starts at y = 8";
        }
        // The track shows beside the knob.
        const int trackX = c.checked ? 12 : 48;
        // Column 12 is free when the knob covers 24 to 56, and column 48 when it covers 3 to 35.
        EXPECT_TRUE(near(image.pixel(trackX, 15), track)) << describe(image.pixel(trackX, 15));
        // Knob ends: the track shows just beyond them.
        const int beyond = c.checked ? c.knobLeft - 2 : c.knobRight + 2;
        // Probes column 22 when on and 37 when off. The wide tolerance leaves room for pixels
        // blended along the knob's edge.
        EXPECT_TRUE(near(image.pixel(beyond, 15), track, 40)) << "knob ends at " << c.knobLeft << ".." << c.knobRight;
        // The outline is the darker track only while enabled.
        const QColor outline = c.enabled ? track.darker(114) : track;
        // Row 1 lies above the knob, which starts at row 3, so column 30 shows the outline in both
        // positions.
        EXPECT_TRUE(near(image.pixel(30, 1), outline, 24)) << describe(image.pixel(30, 1));
    }
}

TEST_F(Controls, SwitchFocusRingIsDrawnOnlyWithFocus)
{
    QWidget window;
    auto *control = new SwitchControl(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Showing the window may already have focused its only control, and the first image must be
    // taken without focus.
    control->clearFocus();
    ASSERT_FALSE(control->hasFocus());
    const QImage unfocused = paintedImage(*control);
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasFocus());
    const QImage focused = paintedImage(*control);
    focused.save(ShellTest::shotPath("switch_focused.png"));
    // The ring runs four pixels inside the edge, across the track's right
    // end, in the darker track colour.
    const QColor ring = trackColour(false, true).darker(133);
    int changed = 0;
    // Counts differing pixels in a short column around the expected row, so the exact row and
    // blending of the ring do not matter.
    for (int y = 2; y <= 6; ++y)
        changed += focused.pixel(45, y) != unfocused.pixel(45, y);
    EXPECT_GT(changed, 0) << "the ring crosses x = 45 near y = 4";
    // Either of two neighbouring columns may carry the ring, again because its edge can be
    // blended.
    EXPECT_TRUE(near(focused.pixel(56, 15), ring, 60) || near(focused.pixel(55, 15), ring, 60))
        << describe(focused.pixel(56, 15));
    // This point lies inside the ring and to the right of the knob, which ends at 35, so it must
    // be exactly equal in both images.
    EXPECT_EQ(focused.pixel(45, 15), unfocused.pixel(45, 15)) << "the ring is not filled";
}

TEST_F(Controls, SegmentsGapSizeHintSpreadAndHitTest)
{
    EXPECT_EQ(LumekSegmentedControl::Delegate::barHeight(), 30);
    EXPECT_EQ(LumekSegmentedControl::Delegate::penWidth(), 2);
    EXPECT_EQ(LumekSegmentedControl::Delegate::segmentGap(), 19);
    // Every caller must get the same delegate object.
    EXPECT_EQ(LumekSegmentedControl::Delegate::instance(), LumekSegmentedControl::Delegate::instance());

    QWidget window;
    auto *shown = new LumekSegmentedControl(&window);
    LumekSegmentedControl &control = *shown;
    EXPECT_EQ(control.iconSize(), QSize(16, 16));
    control.addSegment(QStringLiteral("Day"));
    control.addSegment(QStringLiteral("Week"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QFontMetricsF metrics(control.font());
    const int day = int(metrics.horizontalAdvance(QStringLiteral("Day")));
    const int week = int(metrics.horizontalAdvance(QStringLiteral("Week")));
    // 15 pixels of margin at each end, one gap and the two text widths. Each width is cut to an
    // integer before adding, so summing the fractions first could give one pixel more.
    EXPECT_EQ(control.sizeHint(), QSize(30 + 19 + day + week, 30));

    // Three pixels more than the hint: the first segment takes the odd one.
    control.resize(control.sizeHint().width() + 3, 30);
    const auto &segments = control.segments();
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[0].x, 15.0);
    // Three spare pixels over two segments give one each, and the remaining one goes to the first:
    // day + 2 and week + 1. With margins and gap that is 30 + 19 + day + week + 3, the full width.
    EXPECT_EQ(segments[0].width, day + 2.0);
    EXPECT_EQ(segments[1].x, double(int(15 + day + 2 + 19)));
    EXPECT_EQ(segments[1].width, week + 1.0);

    const auto *delegate = LumekSegmentedControl::Delegate::instance().get();
    const double gapStart = segments[0].x + segments[0].width;
    // The end margins belong to the nearest segment: x = 0 hits the first although its text starts
    // at 15.
    EXPECT_EQ(delegate->segmentAt(0, &control, segments), 0);
    EXPECT_EQ(delegate->segmentAt(gapStart + 9, &control, segments), 0) << "left half of the gap";
    // The gap is 19 wide, so its middle is at 9.5: offset 9 still belongs to the left segment and
    // 10 to the right one.
    EXPECT_EQ(delegate->segmentAt(gapStart + 10, &control, segments), 1);
    EXPECT_EQ(delegate->segmentAt(control.width() - 1, &control, segments), 1);
    // The width itself is one past the last pixel, hence no segment.
    EXPECT_EQ(delegate->segmentAt(control.width(), &control, segments), -1);

    LumekSegmentedControl icons;
    QPixmap square(16, 16);
    square.fill(Qt::red);
    icons.insertSegment(0, QIcon(square), QStringLiteral("Day"));
    icons.addIconSegment(QIcon(square));
    // The first segment has icon, text and 4 pixels between them. The icon-only segment is just 16
    // wide, without that spacing.
    EXPECT_EQ(icons.sizeHint().width(), 30 + 19 + (16 + day + 4) + 16);
}

TEST_F(Controls, SegmentPillsAndOutlineEnabledAndDisabled)
{
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        QWidget window;
        auto *shown = new LumekSegmentedControl(&window);
        LumekSegmentedControl &control = *shown;
        control.addSegment(QStringLiteral("Day"));
        control.addSegment(QStringLiteral("Week"));
        control.resize(control.sizeHint());
        // Focus would outline the bar in the Button colour.
        control.setFocusPolicy(Qt::NoFocus);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_GT(control.segments()[1].width, 0.0);
        control.setEnabled(enabled);
        // Taken before a segment is made current, as the baseline that shows the bar without a
        // pill.
        const QImage none = paintedImage(control);
        control.setCurrentIndex(1);
        const QImage image = paintedImage(control);
        image.save(ShellTest::shotPath(enabled ? "segments.png" : "segments_disabled.png"));
        const QPalette p = control.palette();
        const auto &s = control.segments()[1];
        const QColor base = p.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Base);
        // The pill changes its palette role as well as its group: Button when enabled, ButtonText
        // of the Disabled group otherwise.
        const QColor pill = enabled ? p.color(QPalette::Active, QPalette::Button)
                                    : p.color(QPalette::Disabled, QPalette::ButtonText);
        // The raised pill spans (x - 12, 3) to (x + width + 12, 27); probe
        // just inside its left end, clear of the text.
        const int left = int(s.x - 12);
        // left + 4 is 8 pixels before the text starts, so no glyph can cover the probe.
        EXPECT_TRUE(near(image.pixel(left + 4, 15), pill)) << describe(image.pixel(left + 4, 15));
        // Row 5 is near the pill's top, where its rounded end may blend, hence the wider
        // tolerance.
        EXPECT_TRUE(near(image.pixel(left + 4, 15 - 10), pill, 40));
        EXPECT_FALSE(near(image.pixel(left + 4, 1), pill)) << "the pill starts below the bar's outline";
        EXPECT_TRUE(near(none.pixel(left + 4, 15), base)) << "no segment checked: no pill";
        // The bar's outline is darker Base only while enabled.
        const QColor outline = enabled ? base.darker(114) : base;
        EXPECT_TRUE(near(image.pixel(control.width() / 2, 1), outline, 24))
            << describe(image.pixel(control.width() / 2, 1));
    }
}

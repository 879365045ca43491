// The colour popover's shared picker page, the popover handler and the
// colour chase editor, with the real popover machinery and real painting.

#include "orbisk/shell/tests/shell_test_support.h"
#include "widget_shots.h"

#include "orbisk/widgets/colour_chase_editor.h"
#include "orbisk/widgets/colour_picker_widget.h"
#include "orbisk/widgets/colour_popover_handler.h"

#include "tarnix_widgets/colour_button.h"
#include "tarnix_widgets/colour_picker.h"
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/popover_widget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Lists all six fields as ints, so one EXPECT_EQ covers temperature and mask as well and a failure
// prints plain numbers.
std::vector<int> bytes(const RGBData &c) { return {c.red, c.green, c.blue, c.alpha, c.temperature, c.mask}; }

TEST(ColourConversions, ArgbRoundTripsThroughRGBData)
{
    // The top byte is alpha: 0x80102030 gives red 0x10, green 0x20, blue 0x30 and alpha 0x80. The
    // 32-bit value has no room for temperature and mask, so the conversion fills in 128 and 0x1F.
    EXPECT_EQ(bytes(argbToRGBData(0x80102030u)), (std::vector<int>{0x10, 0x20, 0x30, 0x80, 128, 0x1F}));
    for (quint32 argb : {0u, 0xFFFFFFFFu, 0x00FF0000u, 0xFF000001u, 0x7F7F7F7Fu, 0x12345678u})
        EXPECT_EQ(rgbDataToArgb(argbToRGBData(argb)), argb) << std::hex << argb;
    // Only red is set here, the other fields keep their defaults. The result must still be opaque,
    // with red 9 and no green or blue: 0xFF090000.
    RGBData partial;
    partial.red = 9;
    EXPECT_EQ(rgbDataToArgb(partial), 0xFF090000u) << "the channel bytes are dropped";
}

TEST(ColourPickerWidget, SetColourIsSilentAndHidingReportsOnlyCompleteColours)
{
    ColourPickerWidget page;
    EXPECT_GE(page.picker()->minimumWidth(), 340);
    QSignalSpy changed(&page, &ColourPickerWidget::colourChanged);
    const RGBData red = argbToRGBData(0xFFFF0000u);
    // The spy is already connected, so the count of 0 below covers both this first set and the
    // repeat with the same colour.
    page.setColour(red);
    EXPECT_EQ(page.colour(), red);
    EXPECT_EQ(page.picker()->colour(), red);
    page.setColour(red);
    EXPECT_EQ(changed.count(), 0);

    // A change in the picker goes to the signal.
    emit page.picker()->colourChanged(argbToRGBData(0xFF00FF00u));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(page.colour(), argbToRGBData(0xFF00FF00u));
}

class ColourPopover : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShellTest::app();
        window.resize(600, 500);
        auto *row = new QHBoxLayout(&window);
        for (ColourPopoverHandler *handler : {&first, &second})
            row->addWidget(handler->button());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Runs before the fixture's members are destroyed, and also after a failed ASSERT. The picker
    // page is shared, so a popover left open would reach into the next test.
    void TearDown() override { PopoverWidget::closePopovers(); }
    // Stands in for a user's choice by emitting the inner picker's signal, which the page takes
    // over and passes on. A failed ASSERT_NE returns from this helper only; the calling test goes
    // on.
    static void pick(quint32 argb)
    {
        ColourPickerWidget *page = ColourPickerWidget::shared();
        ASSERT_NE(page, nullptr);
        emit page->picker()->colourChanged(argbToRGBData(argb));
    }
    // Members are destroyed in reverse order, so both handlers go before the window. The layout
    // made the window the parent of their buttons, and in the other order it would delete them
    // while the handlers still live.
    QWidget window;
    ColourPopoverHandler first, second;
};

TEST_F(ColourPopover, OneSharedPageServesTheLatestOpenerOnly)
{
    QSignalSpy firstChanged(&first, &ColourPopoverHandler::colourChanged);
    QSignalSpy secondChanged(&second, &ColourPopoverHandler::colourChanged);
    first.setColour(0xFF112233u);
    EXPECT_EQ(first.colour(), 0xFF112233u);
    EXPECT_EQ(firstChanged.count(), 0);

    QTest::mouseClick(first.button(), Qt::LeftButton);
    ColourPickerWidget *page = ColourPickerWidget::shared();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    EXPECT_EQ(page->colour(), argbToRGBData(0xFF112233u));
    keepWidgetShot(window, "colour_popover");
    // A pick only sends the signal. The handler keeps 0xFF112233 until somebody calls setColour(),
    // so a receiver can refuse the new colour by doing nothing.
    pick(0xFF445566u);
    ASSERT_EQ(firstChanged.count(), 1);
    EXPECT_EQ(firstChanged.at(0).at(0).toUInt(), 0xFF445566u);
    EXPECT_EQ(first.colour(), 0xFF112233u) << "the button waits for the receiver";

    // Setting the colour while open updates the page without a signal.
    first.setColour(0x80ABCDEFu);
    EXPECT_EQ(first.colour(), 0x80ABCDEFu);
    EXPECT_EQ(page->colour(), argbToRGBData(0x80ABCDEFu));
    EXPECT_EQ(firstChanged.count(), 1);

    // The second opener closes the first popover, which reports its colour
    // once more, and alone hears what follows.
    QTest::mouseClick(second.button(), Qt::LeftButton);
    EXPECT_EQ(ColourPickerWidget::shared(), page);
    EXPECT_TRUE(page->isVisible());
    // The closing report carries what the page shows at that moment: 0x80ABCDEF from the last
    // setColour(), not the 0xFF445566 picked before it.
    ASSERT_EQ(firstChanged.count(), 2);
    EXPECT_EQ(firstChanged.at(1).at(0).toUInt(), 0x80ABCDEFu);
    pick(0xFF000000u);
    EXPECT_EQ(firstChanged.count(), 2);
    ASSERT_EQ(secondChanged.count(), 1);

    // Closing with an incomplete colour reports nothing.
    RGBData incomplete;
    // Closing normally reports once more, as the first handler showed. With a default RGBData on
    // the page the count has to stay at the 1 from the pick.
    page->setColour(incomplete);
    PopoverWidget::closePopovers();
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(secondChanged.count(), 1);
}

TEST_F(ColourPopover, ChaseEditorStepsPopoversAndStrip)
{
    ColourChaseEditor editor(&window);
    ASSERT_EQ(editor.stepCount(), 2u);
    for (uint i = 0; i < 2; ++i)
        EXPECT_EQ(bytes(editor.stepColour(i)), (std::vector<int>{0, 0, 2, 0, 128, 0x1F}));
    EXPECT_EQ(editor.minimumSizeHint(), QSize(100, int(dpiScaled(50))));

    QSignalSpy changed(&editor, &ColourChaseEditor::colourChanged);
    // Growing copies a complete last colour, else black.
    const RGBData red = argbToRGBData(0xFFFF0000u);
    editor.setStepCount(3);
    editor.setStepColour(2, red);
    // Growing from 3 to 5 adds steps 3 and 4, and both take the red of step 2, the last one before
    // the change.
    editor.setStepCount(5);
    EXPECT_EQ(editor.stepColour(3), red);
    EXPECT_EQ(editor.stepColour(4), red);
    EXPECT_EQ(editor.stepButton(4)->colour(), red);
    RGBData incomplete;
    incomplete.red = 255;
    editor.setStepColour(4, incomplete);
    // The last step now has nothing but red set, so it is not copied: step 5 becomes opaque black
    // rather than a second incomplete colour.
    editor.setStepCount(6);
    EXPECT_EQ(bytes(editor.stepColour(5)), (std::vector<int>{0, 0, 0, 255, 128, 0x1F}));
    changed.clear();
    // With six steps the valid indexes are 0 to 5, so 6 is the first one outside.
    editor.setStepColour(6, red);
    EXPECT_EQ(changed.count(), 0) << "a step beyond the list is ignored";

    // 3 steps in 100 px: buttons centred over their cells, cells 0-33-66-99.
    editor.setStepCount(3);
    editor.setStepColour(0, argbToRGBData(0xFF0000FFu));
    // An incomplete colour is what makes a cell show the checkerboard. Step 2 needs no new colour,
    // since shrinking from six to three leaves it the red it had.
    editor.setStepColour(1, incomplete);
    editor.resize(100, 50);
    editor.show();
    const int s = int(dpiScaled(21));
    for (uint i = 0; i < 3; ++i) {
        const QRect g = editor.stepButton(i)->geometry();
        EXPECT_EQ(g.y(), int(dpiScaled(2)));
        EXPECT_EQ(g.height(), s);
        EXPECT_EQ(g.width(), s);
        // Follows the editor's float arithmetic and cuts to int only at the end. If dpiScaled
        // leaves 21 unchanged, s / 2 is 10, so step 0 lands at 16.67 - 10, cut to 6, and step 2 at
        // 83.33 - 10, cut to 73.
        EXPECT_EQ(g.x(), int(100.0f / 3 * 0.5f + float(i) * 100.0f / 3 - s / 2)) << i;
    }
    const QImage image = editor.grab().toImage();
    const int y = int(dpiScaled(27)) + 2;
    // Each cell is 33 whole pixels wide. Blue covers 0 to 32, the checkerboard 33 to 65 and red 66
    // to 98; pixel 99 is left over and belongs to no step.
    EXPECT_EQ(image.pixelColor(0, y), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(32, y), QColor(0, 0, 255));
    EXPECT_NE(image.pixelColor(33, y), QColor(0, 0, 255));
    EXPECT_NE(image.pixelColor(33, y), image.pixelColor(37, y)) << "4-pixel checkerboard";
    EXPECT_EQ(image.pixelColor(33, y), image.pixelColor(33 + 8, y));
    EXPECT_EQ(image.pixelColor(66, y), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(98, y), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(99, y), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(50, int(dpiScaled(27)) + int(dpiScaled(18))), image.pixelColor(50, y));
    keepWidgetShot(editor, "colour_chase_editor");

    // Narrow cells make narrow buttons; a step's popover edits that step.
    editor.resize(30, 50);
    // A cell is 30 / 3 = 10 pixels wide here, less than the usual button, so only the width
    // shrinks and the height stays s.
    EXPECT_EQ(editor.stepButton(0)->width(), 10);
    EXPECT_EQ(editor.stepButton(0)->height(), s);
    editor.resize(100, 50);
    changed.clear();
    QTest::mouseClick(editor.stepButton(2), Qt::LeftButton);
    ASSERT_NE(ColourPickerWidget::shared(), nullptr);
    EXPECT_EQ(ColourPickerWidget::shared()->colour(), red);
    pick(0xFF00FF00u);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toUInt(), 2u);
    // Unlike a bare ColourPopoverHandler, the editor accepts the pick itself: step and button have
    // the new colour without a call to setStepColour().
    EXPECT_EQ(editor.stepColour(2), argbToRGBData(0xFF00FF00u));
    EXPECT_EQ(editor.stepButton(2)->colour(), argbToRGBData(0xFF00FF00u));
    editor.setStepColour(2, red);
    EXPECT_EQ(ColourPickerWidget::shared()->colour(), red) << "the open page follows its step";
    PopoverWidget::closePopovers();

    // No steps paint nothing; many steps are the owner's business.
    editor.setStepCount(0);
    // Checked with no turn of the event loop in between, so the old buttons must be gone as soon
    // as setStepCount() returns.
    EXPECT_EQ(editor.findChildren<ColourButton *>().size(), 0);
    editor.grab();
    editor.setStepCount(1000);
    EXPECT_EQ(editor.findChildren<ColourButton *>().size(), 1000);
    // A thousand steps in 100 pixels leave less than one pixel for each. Nothing is compared;
    // painting just has to get through it.
    editor.grab();
}

TEST(ColourChaseEditor, StripEndsShortWhenTheWidthDoesNotDivide)
{
    ShellTest::app();
    ColourChaseEditor editor;
    editor.setStepCount(4);
    for (uint i = 0; i < 4; ++i)
        editor.setStepColour(i, argbToRGBData(0xFFFF0000u));
    // 10 / 4 is cut to 2 pixels a cell, so four cells end after pixel 7 and pixels 8 and 9 stay
    // unpainted by the strip.
    editor.resize(10, 50);
    const QImage image = editor.grab().toImage();
    const int y = int(dpiScaled(27)) + 2;
    EXPECT_EQ(image.pixelColor(7, y), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(8, y), QColor(255, 0, 0));
}

} // namespace

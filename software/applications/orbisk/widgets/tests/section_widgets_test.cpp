/*
 * Checks two small widgets by what they show and report: the disclosure button by counting pixels
 * of the colours given to its palette, and the section spacer by its size hint and policies.
 */
#include "orbisk/widgets/lumek_progressive_disclosure_button.h"
#include "orbisk/widgets/scaled_spacer.h"

#include "tarnix_widgets/dpi.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSpacerItem>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Only exact matches count, so the blended pixels at the edges of smoothed text are left out.
int pixelsOf(const QImage &image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

} // namespace

TEST(SectionWidgets, DisclosureLabelTakesTheLinkColourOnlyWithFocus)
{
    LumekProgressiveDisclosureButton button;
    button.setText(QStringLiteral("Properties"));
    QPalette palette = button.palette();
    palette.setColor(QPalette::Link, QColor(255, 0, 0));
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 255));
    button.setPalette(palette);
    button.resize(160, 24);
    button.show();
    const struct
    {
        bool focus, enabled;
        bool red;
    } cases[] = {{false, true, false}, {true, true, true}, {false, false, false}};
    for (const auto &c : cases) {
        // Folds both flags into one number for failure messages: the three cases print as 1, 3 and
        // 0.
        SCOPED_TRACE(c.focus * 2 + c.enabled);
        button.setEnabled(c.enabled);
        if (c.focus) {
            QApplication::setActiveWindow(&button);
            button.setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            // Skipping ends the whole test here, so the disabled case is not run either.
            if (!button.hasFocus())
                GTEST_SKIP() << "the platform gives no focus";
        } else {
            button.clearFocus();
        }
        const QImage image = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(pixelsOf(image, QColor(255, 0, 0)) > 0, c.red);
        if (c.enabled && !c.focus) {
            EXPECT_GT(pixelsOf(image, QColor(0, 0, 255)), 0);
        }
    }
}

TEST(SectionWidgets, SectionSpacerIsFixedHeightOnly)
{
    const std::unique_ptr<QSpacerItem> spacer(createScaledSpacer());
    // The width hint is 0, and the height is ten scaled units rounded to whole pixels.
    EXPECT_EQ(spacer->sizeHint(), QSize(0, qRound(dpiScaled(10))));
    EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

/*
 * Checks card buttons, card labels and separator lines by what they paint and by the sizes they
 * ask for. Most card checks grab a picture, change one thing and grab again, so they compare two
 * states of the same widget and need no stored images. The separator is checked through its size
 * hint, size policy and frame alone. Expected sizes go through dpiScaled(), so they hold at any
 * scaling.
 */
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/line_widget.h"

#include "tarnix_widgets/dpi.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// One format without alpha, so that comparing two images compares the painted colours.
QImage shot(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Stands in for the pointer: the attribute is what a paint can ask for, and the event is what a
// real move would send. The caller has to switch it off again.
void hover(QWidget &widget, bool inside)
{
    widget.setAttribute(Qt::WA_UnderMouse, inside);
    QEvent event(inside ? QEvent::HoverEnter : QEvent::HoverLeave);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

TEST(CardWidgets, ButtonDescriptionNeedsItsFlagAndTextFollowsTheAction)
{
    QAction action(QStringLiteral("New Project..."));
    CardButton button;
    button.setDefaultAction(&action);
    button.cardStyle.subtitle = QStringLiteral("Start from an empty plan");
    button.resize(320, button.sizeHint().height());
    button.show();

    // The subtitle is already set here, so this picture also proves that the text alone shows
    // nothing.
    const QImage titleOnly = shot(button);
    button.cardStyle.flags = CardStyle::ShowSubtitle;
    button.update();
    EXPECT_NE(shot(button), titleOnly) << "flag 2 shows the description";
    button.cardStyle.flags = 0;
    EXPECT_EQ(shot(button), titleOnly) << "without flag 2 only the title shows";

    const int shortWidth = button.sizeHint().width();
    action.setText(QStringLiteral("Open a project that was saved before..."));
    EXPECT_GT(button.sizeHint().width(), shortWidth) << "the size follows the title";
    EXPECT_NE(shot(button), titleOnly) << "a new text shows at the next paint";
    EXPECT_EQ(button.sizeHint(), button.minimumSizeHint());
    // The height comes from the layout, 70 or 44 before scaling, while the width follows the
    // title.
    EXPECT_EQ(button.sizeHint().height(), int(dpiScaled(70)));
    button.cardStyle.layout = CardStyle::CompactRow;
    EXPECT_EQ(button.sizeHint().height(), int(dpiScaled(44)));

    action.setVisible(false);
    EXPECT_TRUE(button.isHidden()) << "the card follows its action's visibility";
}

TEST(CardWidgets, ButtonShowsHoverAndLabelDoesNot)
{
    CardButton button;
    button.setText(QStringLiteral("Network"));
    CardLabel label;
    label.setText(QStringLiteral("Network"));
    const struct
    {
        QWidget *widget;
        bool changes;
    } cases[] = {{&button, true}, {&label, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.widget->metaObject()->className());
        c.widget->resize(240, 60);
        c.widget->show();
        // Starts from a known state, so a real pointer over the window cannot spoil the first
        // picture.
        hover(*c.widget, false);
        const QImage away = shot(*c.widget);
        hover(*c.widget, true);
        EXPECT_EQ(shot(*c.widget) != away, c.changes);
        hover(*c.widget, false);
    }
}

TEST(CardWidgets, LineKeepsItsThicknessAndStretchesAlong)
{
    // A horizontal line fixes its height and a vertical one its width; the other minimum is 0, so
    // the line can shrink and stretch along its run.
    const int thickness = qRound(dpiScaled(2));
    const struct
    {
        Qt::Orientation orientation;
        QSize minimum;
        QSizePolicy::Policy horizontal, vertical;
        QFrame::Shape shape;
    } cases[] = {
        {Qt::Horizontal, QSize(0, thickness), QSizePolicy::MinimumExpanding, QSizePolicy::Fixed, QFrame::HLine},
        {Qt::Vertical, QSize(thickness, 0), QSizePolicy::Fixed, QSizePolicy::MinimumExpanding, QFrame::VLine},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.orientation));
        LineWidget line(c.orientation);
        EXPECT_EQ(line.minimumSizeHint(), c.minimum);
        EXPECT_EQ(line.sizePolicy().horizontalPolicy(), c.horizontal);
        EXPECT_EQ(line.sizePolicy().verticalPolicy(), c.vertical);
        EXPECT_EQ(line.sizePolicy().controlType(), QSizePolicy::Line);
        EXPECT_EQ(line.widget()->frameShape(), c.shape);
        EXPECT_EQ(line.widget()->lineWidth(), thickness);
    }
}

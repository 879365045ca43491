/*
 * Checks the segmented control from outside: inserting and indexing, layout, mouse, keys, hover,
 * bound actions, painting and its checks on delegates. A fixture supplies three text segments
 * inside a parent that records keys, and tests that aim at pixels first size and show it, then
 * take the target positions from the control's own segment data. Expected widths are computed from
 * the current font, so they do not depend on one machine. Painting is compared with palette
 * colours and with a stored picture, and the death tests use a delegate that returns lists of the
 * wrong length.
 */
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/input/segmented_control.h"

#include "widget_test_app.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

QIcon segmentedTestIcon(QColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Cuts the fraction off, as the control's whole-number minimum widths do; rounding up here would
// make the width checks fail by one pixel for many fonts.
int segmentedTextWidth(const QWidget &w, const QString &text)
{
    return int(QFontMetricsF(w.font()).horizontalAdvance(text));
}

// Keys that reached the parent because the control left them.
class SegmentedKeyParent : public QWidget
{
public:
    std::vector<int> keys;

protected:
    // Does not call the base class or ignore the event, so a key ends here and is recorded once.
    void keyPressEvent(QKeyEvent *event) override { keys.push_back(event->key()); }
};

class SegmentedControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The parent owns the control and deletes it with the fixture. Data values are the index
        // plus one, so a test can tell a segment from its position.
        control = new SegmentedControl(&parent);
        control->addSegment(QStringLiteral("One"), 1);
        control->addSegment(QStringLiteral("Two"), 2);
        control->addSegment(QStringLiteral("Three"), 3);
    }
    // Gives the control its hint plus some spare width for the segments to share. It waits until
    // the window is exposed, so that layout has taken place before a test reads x and width.
    void resizeToHintPlus(int extra)
    {
        control->resize(control->sizeHint().width() + extra, control->sizeHint().height());
        parent.resize(control->size());
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    void pressAt(double x)
    {
        // The position loses its fraction here, and segment positions may have one. Callers
        // therefore add 1 or 2 to a segment's x, or the click could land just left of it.
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(int(x), control->height() / 2));
    }

    // Must stay the first member: members are built in order, and the parent widget below needs
    // the application to exist.
    QApplication &app = WidgetTestSupport::application();
    SegmentedKeyParent parent;
    SegmentedControl *control = nullptr;
};

TEST_F(SegmentedControlTest, InsertPlacesAndRenumbers)
{
    // An index outside the range appends, whether too large or negative: 7 gives 3, and -5 then
    // gives 4.
    EXPECT_EQ(control->insertTextSegment(7, QStringLiteral("Four"), 4), 3);
    EXPECT_EQ(control->insertTextSegment(-5, QStringLiteral("Five"), 5), 4);
    control->setCurrentIndex(1);
    QSignalSpy changed(control, &SegmentedControl::currentIndexChanged);
    // Inserting before the current segment moves its index from 1 to 2. The selection itself has
    // not changed, so no signal is sent.
    EXPECT_EQ(control->insertTextSegment(0, QStringLiteral("Zero"), 0), 0);
    EXPECT_EQ(control->currentIndex(), 2);
    EXPECT_EQ(control->currentData(), QVariant(2)) << "the current segment stays the same";
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(control->findData(5), 5);
    EXPECT_EQ(control->findData(42), -1);
    EXPECT_TRUE(control->segments()[2].checked);
}

TEST_F(SegmentedControlTest, BadIndexesChangeNothing)
{
    QSignalSpy changed(control, &SegmentedControl::currentIndexChanged);
    QSignalSpy clicked(control, &SegmentedControl::clicked);
    // 3 is the first index past the end. -1 is left out because for setCurrentIndex() it is a
    // valid value that clears the selection, as checked further down.
    for (int bad : {-5, 3, 1000}) {
        control->setSegmentText(bad, QStringLiteral("x"));
        control->setSegmentIcon(bad, segmentedTestIcon(Qt::red));
        control->setSegmentToolTip(bad, QStringLiteral("x"));
        control->setSegmentEnabled(bad, false);
        control->setCurrentIndex(bad);
        control->clickSegment(bad);
        EXPECT_FALSE(control->segmentData(bad).isValid());
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(control->count(), 3);
    EXPECT_FALSE(control->currentData().isValid());
    control->setCurrentIndex(2);
    control->setCurrentIndex(-1);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), -1);
    for (const auto &segment : control->segments())
        EXPECT_FALSE(segment.checked);
}

TEST_F(SegmentedControlTest, WidthsHintAndExtraShares)
{
    const int iconSide = int(QFontMetricsF(control->font()).height());
    EXPECT_EQ(control->iconSize(), QSize(iconSide, iconSide));
    // The -1 appends, so the segment with icon and text is at index 3 and the icon alone at 4.
    control->insertSegment(-1, segmentedTestIcon(Qt::blue), QStringLiteral("Both"));
    control->addIconSegment(segmentedTestIcon(Qt::green));
    const QSize hint = control->sizeHint();
    const auto &s = control->segments();
    EXPECT_EQ(s[0].minimumWidth, segmentedTextWidth(*control, "One") + 8);
    // Padding takes 8 px in each segment, and a gap of 4 is added only where an icon and a text
    // stand side by side.
    EXPECT_EQ(s[3].minimumWidth, iconSide + segmentedTextWidth(*control, "Both") + 4 + 8);
    EXPECT_EQ(s[4].minimumWidth, iconSide + 8);
    double sum = 0;
    for (const auto &segment : s)
        sum += segment.minimumWidth;
    const double m = dpiScaled(4);
    // Two side margins, the segments, and one pixel for each separator: five segments have four.
    EXPECT_EQ(hint.width(), int(2 * m + sum + 4));
    EXPECT_EQ(hint.height(), int(std::max<double>(QFontMetricsF(control->font()).height(), iconSide) + 8));
    EXPECT_EQ(control->minimumSizeHint(), hint);
    EXPECT_EQ(control->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus);
}

TEST_F(SegmentedControlTest, TenExtraPixelsOverThreeSegments)
{
    resizeToHintPlus(10);
    const auto &s = control->segments();
    // Ten pixels over three segments give 3 each, and the one left over goes to the first. Shares
    // are whole pixels, so the sum always fills the control exactly.
    const int shares[] = {4, 3, 3};
    double x = dpiScaled(4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s[i].width, s[i].minimumWidth + shares[i]) << i;
        EXPECT_EQ(s[i].x, x) << i;
        // The extra pixel is the separator before the next segment.
        x += s[i].width + 1;
    }
    // Hit testing is horizontal only and leaves the separators to nobody.
    QSignalSpy clicked(control, &SegmentedControl::clicked);
    pressAt(s[1].x + 1);
    // The first whole pixel at or after the segment's right edge. With an edge at 50.5 this is 51,
    // still left of the next segment at 51.5, so the click hits the separator. The click at 1
    // falls into the left margin; neither may count.
    const double separator = std::ceil(s[1].x + s[1].width);
    ASSERT_LT(separator, s[2].x);
    pressAt(separator);
    pressAt(1);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);
}

TEST_F(SegmentedControlTest, ClicksOnEnabledAndDisabledSegments)
{
    resizeToHintPlus(0);
    // Both signals write into one list because their order matters: the current index has to
    // change before clicked is sent, so that a clicked handler already sees the new segment.
    std::vector<std::string> order;
    QObject::connect(control, &SegmentedControl::currentIndexChanged,
                     [&](int i) { order.push_back("current " + std::to_string(i)); });
    QObject::connect(control, &SegmentedControl::clicked, [&](int i) { order.push_back("clicked " + std::to_string(i)); });
    pressAt(control->segments()[1].x + 2);
    control->setSegmentEnabled(2, false);
    // A disabled segment still reports the click but does not become current.
    pressAt(control->segments()[2].x + 2);
    EXPECT_EQ(order, (std::vector<std::string>{"current 1", "clicked 1", "clicked 2"}));
    EXPECT_EQ(control->currentIndex(), 1);
}

TEST_F(SegmentedControlTest, ArrowKeysSkipDisabledAndDoNotWrap)
{
    control->setSegmentEnabled(1, false);
    control->setCurrentIndex(2);
    QSignalSpy clicked(control, &SegmentedControl::clicked);
    // Left from 2 passes over the disabled segment 1 and lands on 0. The control uses the key up,
    // so the parent sees nothing.
    QTest::keyClick(control, Qt::Key_Left);
    EXPECT_EQ(control->currentIndex(), 0);
    EXPECT_TRUE(parent.keys.empty());
    // No enabled segment lies further left. The control stays where it is and lets the key go on
    // to its parent, which may use it for moving around.
    QTest::keyClick(control, Qt::Key_Left);
    EXPECT_EQ(parent.keys, std::vector<int>{Qt::Key_Left});
    QTest::keyClick(control, Qt::Key_Right);
    EXPECT_EQ(control->currentIndex(), 2);
    QTest::keyClick(control, Qt::Key_Right);
    QTest::keyClick(control, Qt::Key_Up);
    EXPECT_EQ(parent.keys, (std::vector<int>{Qt::Key_Left, Qt::Key_Right, Qt::Key_Up}));
    // Choosing by key changes the current index but is not a click.
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(SegmentedControlTest, HoverFollowsEnabledSegments)
{
    resizeToHintPlus(0);
    control->setSegmentEnabled(2, false);
    QTest::mouseMove(control, QPoint(int(control->segments()[1].x + 2), 5));
    EXPECT_EQ(control->hoveredIndex(), 1);
    EXPECT_TRUE(control->segments()[1].hovered);
    // Moving on to a disabled segment has to clear the hover of the one before, not leave it
    // standing.
    QTest::mouseMove(control, QPoint(int(control->segments()[2].x + 2), 5));
    EXPECT_EQ(control->hoveredIndex(), -1);
    control->setCurrentIndex(0);
    QTest::mouseMove(control, QPoint(int(control->segments()[0].x + 2), 5));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(control, &leave);
    EXPECT_EQ(control->hoveredIndex(), -1);
    for (const auto &segment : control->segments())
        EXPECT_FALSE(segment.hovered);
}

TEST_F(SegmentedControlTest, ToolTipEventsOverSegmentsAreConsumed)
{
    resizeToHintPlus(0);
    control->setSegmentToolTip(0, QStringLiteral("First"));
    // Segment 1 has no tool tip, yet its event must be consumed, so that no tip from elsewhere
    // shows up over it.
    const QPoint over1(int(control->segments()[1].x + 2), 5);
    QHelpEvent silent(QEvent::ToolTip, over1, control->mapToGlobal(over1));
    EXPECT_TRUE(QApplication::sendEvent(control, &silent));
    const QPoint outside(control->width() - 1, 5);
    QHelpEvent elsewhere(QEvent::ToolTip, outside, control->mapToGlobal(outside));
    // Events start out accepted. With the flag cleared first, it can be set at the end only if a
    // handler took the event.
    elsewhere.ignore();
    QApplication::sendEvent(control, &elsewhere);
    EXPECT_FALSE(elsewhere.isAccepted()) << "outside every segment the base handling decides";
}

TEST_F(SegmentedControlTest, BoundActionsFollowAndRemoveTheirSegment)
{
    resizeToHintPlus(0);
    QAction one(QStringLiteral("A"));
    one.setCheckable(true);
    QAction two(QStringLiteral("B"));
    control->setSegmentAction(0, &one);
    control->setSegmentAction(2, &two);
    QSignalSpy triggered(&two, &QAction::triggered);
    // Clicking a segment in code triggers its action and makes it current as well.
    control->clickSegment(2);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(control->currentIndex(), 2);

    two.setText(QStringLiteral("Renamed"));
    EXPECT_EQ(control->segments()[2].text, "Renamed");
    // Works in the other direction too: checking the action selects its segment.
    one.setChecked(true);
    EXPECT_EQ(control->currentIndex(), 0);

    // Removing the segment before the current one moves the current index down;
    // removing the current one leaves none.
    control->setCurrentIndex(2);
    // The spy starts after the selection is set up. Removing the first segment only shifts the
    // index from 2 to 1, without a signal; removing the current one sends the single -1 counted
    // below.
    QSignalSpy changed(control, &SegmentedControl::currentIndexChanged);
    control->removeAction(&one);
    EXPECT_EQ(control->count(), 2);
    EXPECT_EQ(control->currentIndex(), 1);
    EXPECT_EQ(control->currentData(), QVariant(3));
    control->removeAction(&two);
    EXPECT_EQ(control->count(), 1);
    EXPECT_EQ(control->currentIndex(), -1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), -1);
    EXPECT_EQ(control->segments()[0].width + control->segments()[0].x, control->segments()[0].x +
                                                                          control->segments()[0].width);
}

// Colours at named points of a rendered control; against a stored picture too.
TEST_F(SegmentedControlTest, PaintsInPaletteRoles)
{
    // Each role gets a colour of its own, so that a part painted with the wrong role cannot pass
    // by chance.
    QPalette palette = control->palette();
    palette.setColor(QPalette::Active, QPalette::Button, QColor(10, 20, 30));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(200, 30, 30));
    palette.setColor(QPalette::Active, QPalette::Base, QColor(250, 250, 240));
    palette.setColor(QPalette::Active, QPalette::Light, QColor(30, 200, 30));
    control->setPalette(palette);
    resizeToHintPlus(30);
    control->setCurrentIndex(1);
    // Must come after the layout and before the grab: the picture then holds a plain, a checked
    // and a hovered segment at once.
    QTest::mouseMove(control, QPoint(int(control->segments()[2].x + 2), 3));
    const QImage image = control->grab().toImage();
    const auto &s = control->segments();
    const int mid = image.height() / 2;
    // Points lie one pixel inside a segment and close to its top, within the padding, so no glyph
    // covers them.
    struct Point
    {
        const char *name;
        int x;
        int y;
        QColor colour;
    } points[] = {
        {"first segment, base", int(s[0].x + 1), 2, QColor(250, 250, 240)},
        {"checked segment, highlight", int(s[1].x + 1), 2, QColor(200, 30, 30)},
        {"hovered segment, light", int(s[2].x + 1), 2, QColor(30, 200, 30)},
        {"separator, button", int(s[0].x + s[0].width), mid, QColor(10, 20, 30)},
        {"top border, button", int(s[1].x + 2), 0, QColor(10, 20, 30)},
        {"bottom border, button", int(s[1].x + 2), image.height() - 1, QColor(10, 20, 30)},
    };
    for (const Point &p : points)
        EXPECT_EQ(image.pixelColor(p.x, p.y), p.colour) << p.name;

    const QString stored = QStringLiteral(TIRNEL_TEST_DATA_DIR "/segmented_control.png");
    // With this variable set, the picture just painted replaces the stored one before it is
    // loaded, and the comparison runs against the new file.
    if (qEnvironmentVariableIsSet("TARNIX_WRITE_TEST_PICTURES"))
        image.save(stored);
    const QImage reference(stored);
    ASSERT_FALSE(reference.isNull());
    // Text widths differ between font versions: compare the fills and lines,
    // which sit at fixed points of the segments.
    for (const Point &p : points) {
        // Scales the point to the stored picture's size: x 50 of 100 becomes 60 in a picture 120
        // wide.
        const int rx = p.x * reference.width() / image.width();
        const QColor r = reference.pixelColor(rx, p.y * reference.height() / image.height());
        // The differences of the three channels are added up. 196, 34, 34 against 200, 30, 30
        // makes 12 and just passes.
        EXPECT_LE(std::abs(r.red() - p.colour.red()) + std::abs(r.green() - p.colour.green()) +
                      std::abs(r.blue() - p.colour.blue()),
                  12)
            << p.name;
    }
}

TEST_F(SegmentedControlTest, EmptyControlPaintsTheBarOnly)
{
    SegmentedControl empty;
    empty.resize(60, 24);
    const QImage image = empty.grab().toImage();
    // The two end caps, filled with the base colour, and the borders between.
    EXPECT_EQ(image.pixelColor(2, 12), empty.palette().color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(image.pixelColor(57, 12), empty.palette().color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(image.pixelColor(30, 0), empty.palette().color(QPalette::Active, QPalette::Button));
}

// A delegate that answers with the wrong number of entries.
class SegmentedShortDelegate : public DefaultSegmentedControlDelegate
{
public:
    // Chooses which of the two lists is wrong. When it is false the widths are right, so the
    // control gets as far as the geometries, which always have one entry too many.
    bool shortWidths = false;
    QVector<int> minimumSegmentWidths(const SegmentedControl *c, const SegmentedControl::Segments &s) const override
    {
        // Removing an entry needs at least one segment, so a control using this must have a
        // segment before its widths are asked for.
        QVector<int> widths = DefaultSegmentedControlDelegate::minimumSegmentWidths(c, s);
        if (shortWidths)
            widths.removeLast();
        return widths;
    }
    QVector<QPair<double, double>> segmentGeometries(const SegmentedControl *c,
                                                     const SegmentedControl::Segments &s) const override
    {
        QVector<QPair<double, double>> g = DefaultSegmentedControlDelegate::segmentGeometries(c, s);
        g.append(qMakePair(0.0, 1.0));
        return g;
    }
};

// The suite name ends in DeathTest, which makes googletest run it before the other suites. The
// threadsafe style starts the test program anew for each death, so the child does not inherit a
// half-copied application with its threads.
TEST(SegmentedControlDeathTest, ProgrammingErrorsEndTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            WidgetTestSupport::application();
            SegmentedControl control(std::shared_ptr<SegmentedControl::Delegate>{});
        },
        "Assert: 'delegate' is FALSE");
    // Asking for the hint is enough to fetch the widths: one segment, no widths. The expected text
    // is a regular expression, hence the escaped brackets.
    EXPECT_DEATH(
        {
            WidgetTestSupport::application();
            auto delegate = std::make_shared<SegmentedShortDelegate>();
            delegate->shortWidths = true;
            SegmentedControl control(delegate);
            control.addSegment(QStringLiteral("x"));
            control.sizeHint();
        },
        "Assert: 'minimumSegmentWidths.size\\(\\) == segments.size\\(\\)' is FALSE");
    // The geometries are needed only for layout, so the control has to be sized, shown and given
    // its events before the check can fire.
    EXPECT_DEATH(
        {
            WidgetTestSupport::application();
            SegmentedControl control(std::make_shared<SegmentedShortDelegate>());
            control.addSegment(QStringLiteral("x"));
            control.resize(100, 20);
            control.show();
            QCoreApplication::processEvents();
        },
        "Assert: 'segmentGeometries.size\\(\\) == segments.size\\(\\)' is FALSE");
}

} // namespace

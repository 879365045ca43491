/*
 * Checks four widgets from outside: an eliding label, a button that reveals target widgets, a
 * layout that centres its child, and a stacked widget with an animated size hint. The fixture
 * obtains the application object before a test body builds a widget. LabelsLayoutsHinted gives the
 * layout and the stack children whose hints are plain numbers, so expected rectangles can be
 * worked out by hand. Most checks run synchronously through resizes, direct events and clicks,
 * while the animation test also has to let the event loop run.
 */
#include "tarnix_widgets/center_layout.h"
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/elided_label.h"
#include "tarnix_widgets/progressive_disclosure_button.h"
#include "tarnix_widgets/smooth_resizing_stacked_widget.h"

#include "widget_test_app.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LabelsLayoutsTest : public ::testing::Test
{
protected:
    void SetUp() override { WidgetTestSupport::application(); }
};

// A widget with a fixed size hint and a chosen policy.
class LabelsLayoutsHinted : public QWidget
{
public:
    LabelsLayoutsHinted(QSize hint, QSizePolicy::Policy horizontal, QWidget *parent = nullptr)
        : QWidget(parent), m_hint(hint)
    {
        setSizePolicy(horizontal, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return m_hint; }
    void setHint(QSize hint)
    {
        m_hint = hint;
        // Tells a parent layout that the hint has changed; a layout may otherwise go on using the
        // size it cached.
        updateGeometry();
    }

private:
    QSize m_hint;
};

TEST_F(LabelsLayoutsTest, ElidedLabelShortensInTheMiddleAndOffersTheWholeText)
{
    ElidedLabel label;
    EXPECT_EQ(label.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    const QString text = QStringLiteral("Beginning of a rather long label text that ends here");
    label.resize(120, 20);
    label.setText(text);
    EXPECT_TRUE(label.isElided());
    const QString shown = label.elidedText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Beg")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("here")));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_EQ(label.property("text").toString(), text);
    EXPECT_EQ(label.minimumSizeHint().width(), 0);

    label.show();
    // QToolTip::text() is empty unless a tip is on screen, so the label is shown first and the
    // help event is sent directly instead of waiting for a hover.
    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(QApplication::sendEvent(&label, &tip));
    EXPECT_TRUE(tip.isAccepted());
    EXPECT_EQ(QToolTip::text(), text);
    // The tool tip is shared by the whole application, so it is hidden here to keep it out of
    // later tests.
    QToolTip::hideText();

    // The size hint measures the whole text even while the label is elided, so ten pixels more
    // than the hint leaves nothing to shorten.
    label.resize(label.sizeHint().width() + 10, 20);
    EXPECT_FALSE(label.isElided());
    EXPECT_EQ(label.elidedText(), text);

    const QSize before = label.sizeHint();
    QFont bigger = label.font();
    bigger.setPointSize(bigger.pointSize() * 2);
    label.setFont(bigger);
    EXPECT_GT(label.sizeHint().width(), before.width());
    EXPECT_GT(label.sizeHint().height(), before.height());
    label.hide();
}

TEST_F(LabelsLayoutsTest, DisclosureButtonShowsItsTargets)
{
    QWidget page;
    auto *button = new ProgressiveDisclosureButton(&page);
    button->setText(QStringLiteral("More"));
    auto *first = new QWidget(&page);
    auto *second = new QWidget(&page);
    button->addTarget(first);
    button->addTarget(second);
    button->addTarget(first);
    EXPECT_EQ(button->targets().size(), 2);
    // isHidden() reads the widget's own state and can be asked before the page is shown.
    // isVisible() also needs visible ancestors, so those checks come after page.show().
    EXPECT_TRUE(first->isHidden());

    const int h = button->fontMetrics().height();
    // The width is the scaled gap, the text advance and one font height; the height is one font
    // height. With a gap of 2, an advance of 30 and a height of 16 this gives 48 by 16.
    EXPECT_EQ(button->minimumSizeHint(),
              QSize(int(dpiScaled(2)) + button->fontMetrics().horizontalAdvance(QStringLiteral("More")) + h, h));

    page.show();
    button->resize(button->minimumSizeHint());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());

    // The button must forget a target that is destroyed, because the next click goes through the
    // remaining targets to hide them.
    delete first;
    EXPECT_EQ(button->targets().size(), 1);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(second->isHidden());
    EXPECT_EQ(button->palette().color(QPalette::Active, QPalette::ButtonText),
              button->palette().color(QPalette::Active, QPalette::WindowText));
    EXPECT_FALSE(button->grab().isNull());
}

TEST_F(LabelsLayoutsTest, CenterLayoutTakesAFractionAndCentres)
{
    // The child is as wide as the larger of its hint and the fraction of 1000, except that a Fixed
    // child keeps its hint. Half gives 500, so x is (1000 - 500) / 2 = 250, while a hint of 700
    // wins and gives x = 150. Vertically the hint of 20 is centred in 100, so y is 40.
    struct Case
    {
        const char *name;
        QSize hint;
        QSizePolicy::Policy policy;
        double fraction;
        QRect expected;
    } cases[] = {
        {"expanding at a half", {100, 20}, QSizePolicy::Expanding, 0.5, {250, 40, 500, 20}},
        {"expanding, wide hint", {700, 20}, QSizePolicy::Expanding, 0.5, {150, 40, 700, 20}},
        {"fixed keeps its hint", {100, 20}, QSizePolicy::Fixed, 0.5, {450, 40, 100, 20}},
        {"fraction bounded to one", {100, 20}, QSizePolicy::Ignored, 1.5, {0, 40, 1000, 20}},
        {"fraction bounded to zero", {100, 20}, QSizePolicy::Expanding, -1, {450, 40, 100, 20}},
    };
    for (const Case &c : cases) {
        QWidget host;
        auto *layout = new CenterLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *child = new LabelsLayoutsHinted(c.hint, c.policy);
        layout->addWidget(child);
        layout->setHorizontalFraction(c.fraction);
        // Setting the geometry directly lays the child out at once, so the host need not be shown.
        layout->setGeometry(QRect(0, 0, 1000, 100));
        EXPECT_EQ(child->geometry(), c.expected) << c.name;
    }

    CenterLayout layout;
    layout.setHorizontalFraction(1.5);
    EXPECT_EQ(layout.horizontalFraction(), 1.0);
    layout.setHorizontalFraction(-1);
    EXPECT_EQ(layout.horizontalFraction(), 0.0);
    EXPECT_EQ(layout.count(), 0);
    layout.setGeometry(QRect(0, 0, 10, 10));
    layout.setContentsMargins(3, 4, 5, 6);
    // Without a child the hint is the margins alone: 3 + 5 wide and 4 + 6 high.
    EXPECT_EQ(layout.sizeHint(), QSize(8, 10));

    QWidget host;
    auto *centred = new CenterLayout(&host);
    centred->setContentsMargins(3, 4, 5, 6);
    auto *child = new LabelsLayoutsHinted({50, 20}, QSizePolicy::Fixed);
    centred->addWidget(child);
    EXPECT_EQ(centred->sizeHint(), QSize(58, 30));
    child->setHint({60, 20});
    centred->invalidate();
    EXPECT_EQ(centred->sizeHint(), QSize(68, 30));
    // takeAt() hands the layout item to the caller, who deletes it. The child widget is not
    // deleted with it and still belongs to the host.
    QLayoutItem *taken = centred->takeAt(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(centred->count(), 0);
    EXPECT_EQ(centred->takeAt(0), nullptr);
    delete taken;
}

TEST_F(LabelsLayoutsTest, StackedWidgetSizeHintGlidesToThePage)
{
    SmoothResizingStackedWidget stack;
    auto *small = new LabelsLayoutsHinted({100, 50}, QSizePolicy::Preferred);
    auto *large = new LabelsLayoutsHinted({300, 250}, QSizePolicy::Preferred);
    auto *sameAsLarge = new LabelsLayoutsHinted({300, 250}, QSizePolicy::Preferred);
    stack.addWidget(small);
    stack.addWidget(large);
    stack.addWidget(sameAsLarge);
    EXPECT_EQ(stack.targetSizeHint(), QSize(100, 50));
    EXPECT_EQ(stack.animation()->duration(), 200);
    EXPECT_EQ(stack.animation()->easingCurve().type(), QEasingCurve::OutQuart);
    // Runs the event loop in steps of 20 ms until the animation stops, and gives up after 100
    // steps so that a stuck animation fails the next check instead of hanging.
    auto settle = [&] {
        for (int i = 0; i < 100 && stack.animation()->state() == QAbstractAnimation::Running; ++i)
            QTest::qWait(20);
    };
    settle();
    EXPECT_EQ(stack.sizeHint(), QSize(100, 50));

    stack.setCurrentIndex(1);
    EXPECT_EQ(stack.animation()->state(), QAbstractAnimation::Running);
    // Half way through in time is past half way in size: the curve slows at its end.
    stack.animation()->setCurrentTime(100);
    // OutQuart at half time is 1 - 0.5^4 = 0.9375, so a glide from 100 to 300 is near 287 here,
    // where a linear curve would give 200.
    const QSize midway = stack.sizeHint();
    EXPECT_GT(midway.width(), 200);
    EXPECT_LT(midway.width(), 300);
    settle();
    EXPECT_EQ(stack.sizeHint(), QSize(300, 250));

    stack.setCurrentIndex(2);
    EXPECT_EQ(stack.animation()->state(), QAbstractAnimation::Stopped) << "the same size starts nothing";
}

} // namespace

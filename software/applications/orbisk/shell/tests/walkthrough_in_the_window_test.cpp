// Walkthroughs over the main window as a user meets them: started over an
// open painter, started twice, the window resized under a step, and the
// panel of its target closed while it is shown, and the shade around it.

#include "plan_in_the_window_steps.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/shell/widgets/walkthrough_overlay.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/walkthrough_tool_tip.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QScopeGuard>
#include <cstdlib>
#include <vector>

namespace editing_while_simulated {

namespace {

using ShellTest::shotPath;
using ShellTest::within;

const QUuid AddFixture(QStringLiteral("{77AA0E0D-5E1F-4DE5-89FA-1EE2DB263B10}"));
const QUuid Tour(QStringLiteral("{9D1F2A2D-F578-429B-8C94-90E72396DBF6}"));

class WalkthroughInTheWindow : public PlanInTheWindowSteps
{
protected:
    // The tour opens every panel; later tests lay out the window as it was.
    void SetUp() override
    {
        PlanInTheWindowSteps::SetUp();
        for (unsigned id : panels)
            if (QAction *shown = engine()->preferences()->action(id))
                panelsShown.push_back(shown->isChecked());
    }
    void TearDown() override
    {
        executor()->finish();
        settle();
        for (size_t i = 0; i < panelsShown.size(); ++i)
            engine()->preferences()->action(panels[i])->setChecked(panelsShown[i]);
        settle();
        PlanInTheWindowSteps::TearDown();
    }
    static constexpr unsigned panels[] = {LumekPreferences::BrowserVisible, LumekPreferences::PropertiesVisible,
                                          LumekPreferences::ToolsVisible};
    std::vector<bool> panelsShown;
    WalkthroughExecutor *executor() const { return engine()->walkthroughExecutor(); }
    WalkthroughOverlay *overlay() const { return gui()->walkthroughOverlay(); }
    void start(const QUuid &walkthrough)
    {
        QCoreApplication::postEvent(engine(), new StartWalkthroughEvent(walkthrough));
        settle();
    }
    // Where the hole must be: the target's rectangle in the overlay.
    QRect targetInOverlay() const
    {
        QWidget *target = executor()->target();
        if (!target)
            return QRect();
        return QRect(overlay()->mapFrom(gui(), target->mapTo(gui(), QPoint(0, 0))), target->size());
    }
};

} // namespace

TEST_F(WalkthroughInTheWindow, NoneStartsInAPainterAndStartedTwiceTheLastOneShows)
{
    // Every walkthrough starts from the plain selection mode.
    engine()->fixturePainter()->paintFromLibrary(dimmerKey, false);
    settle();
    ASSERT_TRUE(in("SingleFixturePainter"));
    for (const QUuid &walkthrough : {Tour, AddFixture}) {
        start(walkthrough);
        EXPECT_EQ(executor()->sequence(), nullptr);
        EXPECT_FALSE(engine()->walkthroughLibrary()->isAvailable(walkthrough));
    }
    machine()->postEvent(new ExitCurrentModeEvent);
    settle();
    ASSERT_TRUE(in("Select"));
    const auto leave = qScopeGuard([&] {
        executor()->finish();
        settle();
    });
    start(Tour);
    ASSERT_NE(executor()->sequence(), nullptr);
    EXPECT_EQ(overlay()->toolTip()->title(), QStringLiteral("Tour the UI"));
    start(AddFixture);
    ASSERT_NE(executor()->sequence(), nullptr);
    EXPECT_TRUE(overlay()->isVisible());
    EXPECT_EQ(overlay()->toolTip()->title(), QStringLiteral("Add a fixture"));
    EXPECT_FALSE(overlay()->toolTip()->isNavigable());
    ASSERT_NE(executor()->target(), nullptr);
    EXPECT_EQ(overlay()->highlightedRect(), targetInOverlay());
    gui()->grab().save(shotPath("orbisk_walkthrough_over_a_painter.png"));

    // Outside the hole the window is shaded with its own colour at 0.75;
    // the target in the hole is left as it is.
    const QImage shaded = gui()->grab().toImage();
    overlay()->hide();
    const QImage plain = gui()->grab().toImage();
    overlay()->show();
    const QColor shade = overlay()->palette().window().color();
    const auto blended = [&](QRgb under) {
        return QColor(qRound(0.25 * qRed(under) + 0.75 * shade.red()), qRound(0.25 * qGreen(under) + 0.75 * shade.green()),
                      qRound(0.25 * qBlue(under) + 0.75 * shade.blue()));
    };
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2;
    };
    const QRect hole = overlay()->highlightedRect();
    int outside = 0, inside = 0;
    for (int y = 0; y < plain.height(); y += 7)
        for (int x = 0; x < plain.width(); x += 7) {
            const QPoint at(x, y);
            if (overlay()->toolTipRect().contains(at) || qBlue(plain.pixel(at)) < 150)
                continue;
            if (hole.contains(at)) {
                EXPECT_EQ(shaded.pixel(at), plain.pixel(at)) << x << "," << y;
                ++inside;
            } else if (!hole.adjusted(-1, -1, 1, 1).contains(at)) {
                EXPECT_TRUE(near(QColor(shaded.pixel(at)), blended(plain.pixel(at)))) << x << "," << y;
                ++outside;
            }
        }
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
}

TEST_F(WalkthroughInTheWindow, TheHoleFollowsItsTargetAcrossResizesAndClosedPanels)
{
    start(AddFixture);
    ASSERT_TRUE(overlay()->isVisible());
    QWidget *target = executor()->target();
    ASSERT_NE(target, nullptr);
    // Later tests read texts elided to the window's width.
    const QSize before = gui()->size();
    const auto restore = qScopeGuard([&] {
        gui()->resize(before);
        settle();
    });
    const QSize sizes[] = {{1500, 900}, {900, 640}, {1800, 1000}};
    for (const QSize &size : sizes) {
        SCOPED_TRACE(size.width());
        gui()->resize(size);
        settle();
        EXPECT_EQ(overlay()->size(), gui()->size());
        EXPECT_EQ(overlay()->highlightedRect(), targetInOverlay());
        EXPECT_TRUE(overlay()->rect().contains(overlay()->toolTipRect()));
    }
    gui()->grab().save(shotPath("orbisk_walkthrough_after_resizes.png"));

    // A panel closed under its tour stop leaves no hole over what is there
    // instead, and gets it back when opened again.
    start(Tour);
    executor()->sequence()->stepForward();
    settle();
    ASSERT_EQ(executor()->sequence()->stepIndex(), 1);
    ASSERT_NE(executor()->target(), nullptr);
    EXPECT_EQ(overlay()->highlightedRect(), targetInOverlay());
    QAction *browserShown = engine()->preferences()->action(LumekPreferences::BrowserVisible);
    ASSERT_NE(browserShown, nullptr);
    browserShown->trigger();
    settle();
    ASSERT_FALSE(executor()->target()->isVisibleTo(gui()));
    EXPECT_TRUE(overlay()->highlightedRect().isNull()) << "browser closed";
    gui()->grab().save(shotPath("orbisk_walkthrough_hidden_target.png"));
    browserShown->trigger();
    settle();
    EXPECT_EQ(overlay()->highlightedRect(), targetInOverlay()) << "browser open again";
    EXPECT_FALSE(overlay()->highlightedRect().isNull());
}

// The tour's last stop is the home page; leaving it for a context ends the
// tour, and the tour can be taken again from the start.
TEST_F(WalkthroughInTheWindow, LeavingTheHomePageAtTheLastTourStopEndsTheTour)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        start(Tour);
        ASSERT_NE(executor()->sequence(), nullptr);
        for (int step = 0; step < 5; ++step)
            executor()->sequence()->stepForward();
        settle();
        ASSERT_NE(executor()->sequence(), nullptr);
        ASSERT_EQ(executor()->sequence()->stepIndex(), 5);
        EXPECT_EQ(overlay()->toolTip()->stepIndex(), quint64(5));
        EXPECT_TRUE(overlay()->isVisible());
        engine()->contextManager()->setContext(FixtureContext);
        settle();
        EXPECT_EQ(executor()->sequence(), nullptr);
        EXPECT_FALSE(overlay()->isVisible());
        engine()->contextManager()->setContext(NoContext);
        settle();
    }
}

} // namespace editing_while_simulated

/*
 * Tests the action that switches a state machine into and out of a mode, along with the named
 * state and the tool button. The fixture has two states: two event types lead from idle to mode
 * and one leads back. The action posts the on or off event when it is switched and follows the
 * state when something else moves the machine. Announcements and taken transitions go into one
 * log, so its content shows both the order and whether anything was posted in excess.
 */
#include "app_test_support.h"

#include "tarnix_core/tarnix_app/state_action.h"
#include "tarnix_core/tarnix_app/tarnix_state.h"
#include "tarnix_core/tarnix_app/tool_button_without_menu_arrow.h"

#include <QAbstractTransition>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QStateMachine>

#include <gtest/gtest.h>

namespace {

// Takes plain events of one type, and notes each one it took.
class StateActionTransition : public QAbstractTransition
{
public:
    // The source state becomes the parent and so owns the transition. The log belongs to the
    // fixture and has to outlive it.
    StateActionTransition(int type, std::vector<std::string> *log, QState *source)
        : QAbstractTransition(source), m_type(type), m_log(log)
    {
    }

protected:
    bool eventTest(QEvent *event) override { return int(event->type()) == m_type; }
    // Runs when the transition is taken, not when an event is merely tested, so the log holds real
    // state changes.
    void onTransition(QEvent *) override { m_log->push_back("transition " + std::to_string(m_type)); }

private:
    int m_type;
    std::vector<std::string> *m_log;
};

// The machine works through the event loop, so a state change is not visible right after an event
// is posted. This runs the loop for at most five seconds and asks once more at the end, so that a
// change in the last round still counts.
bool stateActionWaitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class StateActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both onType and otherType lead to mode. The first belongs to the action; the second lets
        // a test enter the mode behind the action's back.
        idle->addTransition(new StateActionTransition(onType, &log, idle));
        idle->addTransition(new StateActionTransition(otherType, &log, idle));
        mode->addTransition(new StateActionTransition(offType, &log, mode));
        // Transitions carry a target through setTargetState.
        const auto transitions = idle->transitions();
        for (QAbstractTransition *t : transitions)
            t->setTargetState(mode);
        mode->transitions().first()->setTargetState(idle);
        machine.setInitialState(idle);
        machine.start();
        // Starting is asynchronous, and a machine that is not running does not take posted events,
        // so the tests must not begin before idle is active.
        ASSERT_TRUE(stateActionWaitFor([this] { return machine.configuration().contains(idle); }));
        QObject::connect(&action, &StateAction::aboutToPostEvent, [this](QEvent::Type type) {
            log.push_back("about " + std::to_string(int(type)));
        });
    }

    // The order of the members matters: the application comes before all Qt objects, the machine
    // before the states it owns as their parent, and the action last because it is built on mode
    // and must be destroyed before it.
    QApplication &app = AppTestSupport::application();
    const int onType = QEvent::registerEventType();
    const int offType = QEvent::registerEventType();
    const int otherType = QEvent::registerEventType();
    std::vector<std::string> log;
    QStateMachine machine;
    TarnixState *idle = new TarnixState(QStringLiteral("Idle"), &machine);
    TarnixState *mode = new TarnixState(QStringLiteral("Mode"), &machine);
    StateAction action{mode};
};

TEST_F(StateActionTest, SwitchingPostsAnnouncedEvents)
{
    action.setEventTypes(onType, offType);
    EXPECT_TRUE(action.isCheckable());
    action.setChecked(true);
    ASSERT_TRUE(stateActionWaitFor([this] { return machine.configuration().contains(mode); }));
    action.setChecked(false);
    ASSERT_TRUE(stateActionWaitFor([this] { return machine.configuration().contains(idle); }));
    // One more round of the loop lets a surplus event arrive, which would then show up in the log.
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"about " + std::to_string(onType), "transition " + std::to_string(onType),
                                             "about " + std::to_string(offType),
                                             "transition " + std::to_string(offType)}));
    EXPECT_FALSE(action.isChecked());
}

// The mode is entered and left by events the action did not post. Its check mark must follow, yet
// the log may hold no "about" entry, since posting again from here would feed the change back to
// the machine.
TEST_F(StateActionTest, FollowingTheStatePostsNothing)
{
    action.setEventTypes(onType, offType);
    machine.postEvent(new QEvent(QEvent::Type(otherType)));
    ASSERT_TRUE(stateActionWaitFor([this] { return action.isChecked(); }));
    machine.postEvent(new QEvent(QEvent::Type(offType)));
    ASSERT_TRUE(stateActionWaitFor([this] { return !action.isChecked(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"transition " + std::to_string(otherType),
                                             "transition " + std::to_string(offType)}));
}

TEST_F(StateActionTest, WithoutOffEventTheActionIsPlain)
{
    // An off type of 0 means that there is no event for leaving, so the action is not checkable
    // and each trigger just posts the on event.
    action.setEventTypes(onType, 0);
    EXPECT_FALSE(action.isCheckable());
    action.trigger();
    ASSERT_TRUE(stateActionWaitFor([this] { return machine.configuration().contains(mode); }));
    // Made checkable by its owner, switching it off still posts nothing.
    action.setCheckable(true);
    // Drops the entries of the trigger above. What remains is one announcement: mode has no
    // transition for onType, so the event is posted but takes the machine nowhere.
    log.clear();
    action.setChecked(true);
    action.setChecked(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"about " + std::to_string(onType)}));
}

TEST(TarnixStateTest, NamesAndChildMode)
{
    QState root;
    // The states are children of root but live on the stack. Declared after it, they are destroyed
    // first and detach themselves, so root does not delete them.
    TarnixState plain(QStringLiteral("Select"), &root);
    TarnixState parallel(QStringLiteral("Edit"), QState::ParallelStates, &root);
    EXPECT_EQ(plain.objectName(), "Select");
    EXPECT_EQ(plain.parentState(), &root);
    EXPECT_EQ(parallel.objectName(), "Edit");
    EXPECT_EQ(parallel.childMode(), QState::ParallelStates);
}

TEST(ToolButtonWithoutMenuArrowTest, DrawnLikeAButtonWithoutMenu)
{
    AppTestSupport::application();
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    // Text, style and size are the same for all three buttons, so a difference between the images
    // can come only from the menu arrow.
    auto render = [](QToolButton &button) {
        button.setText(QStringLiteral("Tool"));
        button.setToolButtonStyle(Qt::ToolButtonTextOnly);
        button.resize(80, 30);
        return button.grab().toImage();
    };
    // The menu is declared before the buttons, since setMenu does not take ownership and the menu
    // has to outlive them.
    ToolButtonWithoutMenuArrow bare;
    bare.setMenu(&menu);
    bare.setPopupMode(QToolButton::InstantPopup);
    QToolButton plain;
    QToolButton withArrow;
    withArrow.setMenu(&menu);
    withArrow.setPopupMode(QToolButton::InstantPopup);
    const QImage bareImage = render(bare);
    EXPECT_EQ(bareImage, render(plain));
    // Shows that the current style does draw an arrow; without this the equality above would prove
    // nothing.
    EXPECT_NE(bareImage, render(withArrow));
    EXPECT_EQ(bare.menu(), &menu);
}

} // namespace

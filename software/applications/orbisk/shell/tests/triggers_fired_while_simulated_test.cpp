// Triggers fired while the project simulation plays: by a timeline scene
// (its start, its flags, its end, each round of a loop), by touch panel
// presses, by IO modules, and by triggers that enqueue one another.

#include "project_triggers_fixture.h"

#include "orbisk/appengine/simulation/simulated_station_comms_interface.h"
#include "orbisk/widgets/plan/states/lumek_states.h"

#include "lx_objects/programming/cue_macro.h"

#include <QHostAddress>
#include <QTest>
#include <QUdpSocket>

#include <functional>
#include <string>

namespace scheduled_days {

class TimelineTriggers : public ProjectTriggers
{
protected:
    static constexpr quint32 LoopAtEnd = 0x4;
    static constexpr quint16 FlagMacro = 2;
    static constexpr quint32 TheFlag = 1;
    static constexpr qint32 ShowLength = 6000;
    enum TimelineEventKind : qint32
    {
        TimelineEnd = 3,
        TimelineFlag = 4,
        TimelineRelease = 5,
    };
    static constexpr qint32 StartTimeline = 0, ReleaseTimeline = 1;

    // The hall's show of 60 s, every day at 18:00 for two minutes unless
    // only triggers play it: 25 % from
    // 0 s, 50 % from 15 s, 75 % from 35 s where it passes its flag, 100 %
    // from 55 s.
    void buildShow(quint32 optionFlags, bool scheduled = true)
    {
        show = addTimelineScene(hall, hallDimmer, QPointF(400, 400), optionFlags, ShowLength, showCues());
        timeline = ObjectId(Archive::getObject<Scene>(show, db)->contentId);
        Scheduling::Recurrence r;
        r.setDaily(1);
        if (scheduled)
            schedule(show, QDate(2026, 3, 2), {QTime(18, 0), {}, 120, r, {}});
        engine()->undoManager()->projectStack()->clear();
    }

    std::vector<CueSetup> showCues() const
    {
        return {{0, 25}, {1500, 50}, {3500, 75, {CueMacro(FlagMacro, TheFlag)}}, {5500, 100}};
    }
    void reopenShow()
    {
        reopen();
        programCues(timeline, hallDimmer, ShowLength, showCues());
    }

    // The show's start starts the foyer's Glow, its flag releases Glow, its
    // end starts Glow again; its release is only counted.
    void addShowTriggers()
    {
        addTrigger({1, TimelineStart, quint32(timeline), {startScene(contentOf(glow))}});
        const ObjectId flag = addTrigger({2, TimelineFlag, quint32(timeline), {releaseScene(contentOf(glow))}});
        editTrigger(flag, [](Trigger &t) { t.event.params[1] = TheFlag; });
        addTrigger({3, TimelineEnd, quint32(timeline), {startScene(contentOf(glow))}});
        addTrigger({4, TimelineRelease, quint32(timeline), {}});
    }

    struct Counts
    {
        int starts, flags, ends;
    };
    void expectCounts(const Counts &c, const std::string &step)
    {
        EXPECT_EQ(logged("Trigger 1 (Timeline Start): Matched"), c.starts) << step;
        EXPECT_EQ(logged("Trigger 2 (Flag): Matched"), c.flags) << step;
        EXPECT_EQ(logged("Trigger 3 (Timeline End): Matched"), c.ends) << step;
    }

    ObjectId show = 0, timeline = 0;
};

// Forward lands at 18:00:05, where the show starts; each Forward is 10 s
// of it.
TEST_F(TimelineTriggers, AShowFiresItsStartFlagAndEndTriggers)
{
    buildShow(0);
    addShowTriggers();
    reopenShow();
    setClock(QDate(2026, 3, 23), QTime(17, 59, 55));
    play();
    expectPlaying({hallOff, 0, foyerOff, 0}, "before the show");
    expectCounts({0, 0, 0}, "before the show");
    forward();
    expectPlaying({show, 25, foyerOff, 75}, "the show's start");
    expectCounts({1, 0, 0}, "the show's start");
    for (int i = 0; i < 4; ++i)
        forward();
    expectPlaying({show, 75, foyerOff, 0}, "past the flag at 35 s");
    expectCounts({1, 1, 0}, "past the flag");
    forward();
    expectPlaying({show, 75, foyerOff, 0}, "50 s");
    forward();
    forward();
    expectPlaying({show, 0, foyerOff, 75}, "past the end at 60 s");
    expectCounts({1, 1, 1}, "past the end");
}

// A looping show lets go at its end as any show does, then fires its end
// and starts again with each round, and passes its flag in every round.
TEST_F(TimelineTriggers, ALoopingShowFiresItsTriggersEveryRound)
{
    buildShow(LoopAtEnd);
    addShowTriggers();
    reopenShow();
    setClock(QDate(2026, 3, 23), QTime(17, 59, 55));
    play();
    for (int i = 0; i < 5; ++i)
        forward();
    expectPlaying({show, 75, foyerOff, 0}, "40 s into the first round");
    expectCounts({1, 1, 0}, "first round");
    for (int i = 0; i < 3; ++i)
        forward();
    expectPlaying({show, 25, foyerOff, 75}, "10 s into the second round");
    expectCounts({2, 1, 1}, "the second round's start");
    EXPECT_EQ(logged("Trigger 4 (Timeline Release): Matched"), 1) << "the first round's end";
    for (int i = 0; i < 3; ++i)
        forward();
    expectPlaying({show, 75, foyerOff, 0}, "40 s into the second round");
    expectCounts({2, 2, 1}, "the second round's flag");
}

// Pause holds the show before its flag: the flag's trigger waits, and
// fires once Play goes on past it.
TEST_F(TimelineTriggers, APausedShowFiresItsFlagWhenItGoesOn)
{
    buildShow(0);
    addShowTriggers();
    reopenShow();
    setClock(QDate(2026, 3, 23), QTime(17, 59, 55));
    play();
    for (int i = 0; i < 3; ++i)
        forward();
    expectPlaying({show, 50, foyerOff, 75}, "20 s");
    action(SimulatorActions::Pause)->trigger();
    QCoreApplication::processEvents();
    pass(20000);
    expectPlaying({show, 50, foyerOff, 75}, "held at 20 s");
    expectCounts({1, 0, 0}, "held");
    play();
    forward();
    forward();
    expectPlaying({show, 75, foyerOff, 0}, "on past the flag");
    expectCounts({1, 1, 0}, "on past the flag");
}

// A run ended right after Forward passes the flag, by Stop or by the mode's
// finish action (Escape): the frames that would have offered the flag to
// its trigger never come in that run, and the next run, at noon without the
// show, must not fire it late: Glow would flash on until that run's reset.
TEST_F(TimelineTriggers, AFlagPassedJustBeforeTheRunEndsNeverFiresInTheNextRun)
{
    buildShow(0);
    addTrigger({1, TimelineStart, quint32(timeline), {}});
    const ObjectId flag = addTrigger({2, TimelineFlag, quint32(timeline), {startScene(contentOf(glow))}});
    editTrigger(flag, [](Trigger &t) { t.event.params[1] = TheFlag; });
    reopenShow();
    const std::function<void()> endings[] = {
        [this] { stop(); },
        [this] {
            auto *mode = static_cast<ProjectSimulationState *>(
                engine()->stateMachine()->state(QStringLiteral("ProjectSimulationActive")));
            ASSERT_NE(mode, nullptr);
            mode->finishAction()->trigger();
            flushQueuedCalls(engine()->stateMachine());
            QCoreApplication::processEvents();
        },
    };
    for (const auto &end : endings) {
        const std::string how = &end == &endings[0] ? "Stop" : "the finish action";
        setClock(QDate(2026, 3, 23), QTime(17, 59, 55));
        play();
        for (int i = 0; i < 4; ++i)
            forward();
        expectPlaying({show, 50, foyerOff, 0}, "30 s into the show, ended by " + how);
        forward();
        end();
        ASSERT_EQ(simulation().stateMachine().state(), SimulatorState::Stopped) << how;
        // On a busy machine the flag may still have been offered before the end.
        const int flagsAtEnd = logged("Trigger 2 (Flag): Matched");
        // A person takes longer than a frame between the end and the next Play.
        QTest::qWait(300);
        setClock(QDate(2026, 3, 23), QTime(12, 0));
        play();
        expectPlaying({hallOff, 0, foyerOff, 0}, "the next run at noon, after " + how);
        EXPECT_EQ(logged("Trigger 2 (Flag): Matched"), flagsAtEnd) << "the flag of the run ended by " << how;
        stop();
    }
}

// Timeline actions: a start-up trigger starts the show's timeline itself,
// on the hall's dimmer beside the hall's Off scene; its flag trigger
// releases it, the release fires the release trigger, which starts Glow, and
// the released show never reaches its end.
TEST_F(TimelineTriggers, TriggersStartAndReleaseTheShowsTimeline)
{
    buildShow(0, false);
    addTrigger({1, Startup, 0, {{StartTimeline, {{0, quint32(timeline)}, {1, NoVariable}}}}});
    const ObjectId flag = addTrigger({2, TimelineFlag, quint32(timeline),
                                      {{ReleaseTimeline, {{0, quint32(timeline)}, {1, NoVariable}, {2, 0}}}}});
    editTrigger(flag, [](Trigger &t) { t.event.params[1] = TheFlag; });
    addTrigger({3, TimelineEnd, quint32(timeline), {releaseScene(contentOf(glow))}});
    addTrigger({4, TimelineRelease, quint32(timeline), {startScene(contentOf(glow))}});
    reopenShow();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectDimmers(25, 0, "the show's start");
    for (int i = 0; i < 3; ++i)
        forward();
    expectDimmers(50, 0, "30 s into the show");
    forward();
    expectDimmers(0, 75, "released at its flag");
    EXPECT_EQ(logged("ACTION Release Timeline Timeline 1"), 1);
    EXPECT_EQ(logged("Trigger 4 (Timeline Release): Matched"), 1);
    for (int i = 0; i < 3; ++i)
        forward();
    expectDimmers(0, 75, "past the show's length");
    EXPECT_EQ(logged("Trigger 3 (Timeline End): Matched"), 0) << "a released show has no end";
}

// A show whose end trigger starts it anew plays its whole length each
// round and begins again at its end, firing its start trigger each round.
TEST_F(TimelineTriggers, AShowStartedAgainByItsEndTrigger)
{
    buildShow(0, false);
    const ActionSetup startShow{StartTimeline, {{0, quint32(timeline)}, {1, NoVariable}}};
    addTrigger({1, Startup, 0, {startShow}});
    addTrigger({2, TimelineStart, quint32(timeline), {}});
    addTrigger({3, TimelineEnd, quint32(timeline), {startShow}});
    reopenShow();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectDimmers(25, 0, "the show's start");
    for (int i = 0; i < 4; ++i)
        forward();
    expectDimmers(75, 0, "40 s into the show");
    for (int i = 0; i < 3; ++i)
        forward();
    expectDimmers(25, 0, "10 s into the second round");
    EXPECT_EQ(logged("Trigger 3 (Timeline End): Matched"), 1);
    EXPECT_EQ(logged("Trigger 2 (Timeline Start): Matched"), 2) << joinedLog();
    for (int i = 0; i < 6; ++i)
        forward();
    expectDimmers(25, 0, "10 s into the third round");
    EXPECT_EQ(logged("Trigger 3 (Timeline End): Matched"), 2);
    EXPECT_EQ(logged("Trigger 2 (Timeline Start): Matched"), 3);
}

// A start-up trigger enqueues trigger 2, which enqueues trigger 3, which
// enqueues trigger 2 again, for ever: each frame takes a bounded share of
// the chain, every step is logged, and the simulation and other triggers
// go on. A trigger that enqueues itself is refused.
TEST_F(TimelineTriggers, ATriggerChainThatNeverEndsIsBoundedAndReported)
{
    const auto enqueue = [](quint32 number) {
        return ActionSetup{EnqueueTrigger, {{0, number}, {1, NoVariable}, {2, 0}}};
    };
    addTrigger({1, Startup, 0, {enqueue(2), enqueue(4), startScene(contentOf(welcome))}});
    // Of a scene that never starts: these run only when enqueued.
    addTrigger({2, SceneStart, quint32(contentOf(bright)), {enqueue(3)}});
    addTrigger({3, SceneStart, quint32(contentOf(bright)), {enqueue(2)}});
    addTrigger({4, SceneStart, quint32(contentOf(bright)), {startScene(contentOf(glow)), enqueue(4)}});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectLevels(50, 75, "the chain's run");
    EXPECT_EQ(logged("ACTION Enqueue Trigger: A trigger cannot inject itself"), 1);
    const int early = logged("ACTION Enqueue Trigger: 3:Trigger 3");
    EXPECT_GE(early, 1);
    forward();
    expectLevels(50, 75, "the simulation goes on");
    EXPECT_EQ(clock()->dateTime(), QDateTime(QDate(2026, 3, 23), QTime(12, 0, 10), Qt::UTC));
    EXPECT_GT(logged("ACTION Enqueue Trigger: 3:Trigger 3"), early) << "the chain is still reported";
    EXPECT_EQ(logged("ACTION Enqueue Trigger: A trigger cannot inject itself"), 1);
}

// Scene buttons pressed on a simulated touch panel play the scene in its
// space, and that fires the scene's triggers as any start does: Welcome's
// start starts Glow, Bright's start releases it. Bright takes the hall over
// from Welcome without releasing it, so Welcome's release trigger stays
// silent. Outside the project simulation a press does nothing.
TEST_F(ProjectTriggers, TouchPanelPressesFireSceneTriggers)
{
    addTrigger({1, SceneStart, quint32(contentOf(welcome)), {startScene(contentOf(glow))}});
    addTrigger({2, SceneStart, quint32(contentOf(bright)), {releaseScene(contentOf(glow))}});
    addTrigger({3, SceneRelease, quint32(contentOf(welcome)), {startScene(contentOf(glow))}});
    reopen();
    SimulatedStationCommsInterface panel(engine());
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    panel.activateScene(Touch::SceneId(welcome));
    expectPlaying({hallOff, 0, foyerOff, 0}, "pressed before Play");
    EXPECT_FALSE(loggedStart("Trigger ")) << "pressed before Play";
    play();
    panel.activateScene(Touch::SceneId(welcome));
    expectPlaying({welcome, 50, foyerOff, 75}, "Welcome pressed");
    pass(1000);
    EXPECT_NE(drawnIn(foyer, QStringLiteral("touch_press_foyer")), QColor(0, 0, 0)) << "the plan draws Glow";
    EXPECT_EQ(logged("Trigger 1 (Scene Started): Matched"), 1);
    panel.activateScene(Touch::SceneId(bright));
    expectPlaying({bright, 100, foyerOff, 0}, "Bright pressed");
    EXPECT_EQ(logged("Trigger 2 (Scene Started): Matched"), 1);
    EXPECT_FALSE(loggedStart("Trigger 3 ")) << "Welcome replaced, not released";
    panel.activateScene(Touch::SceneId(welcome));
    expectPlaying({welcome, 50, foyerOff, 75}, "Welcome pressed again");
    EXPECT_EQ(logged("Trigger 1 (Scene Started): Matched"), 2);
}

// An IO module that would listen on a UDP port and fire its trigger for
// each datagram: the running program gives modules no network sockets, so
// the port stays free, datagrams to it go nowhere and the trigger never
// fires, while the module's action still runs at start-up.
TEST_F(ProjectIoModuleTriggers, AModulesUdpSocketHoldsNoPortInTheProgram)
{
    quint16 port = 0;
    {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
        port = probe.localPort();
    }
    addModule(QStringLiteral("local fired = instance:trigger('fired')\n"
                             "local socket = iomodules.net.UdpSocket.new()\n"
                             "socket.ready_read_handler = function(s) fired:fire('datagram') end\n"
                             "instance:action('arm').handler = function()\n"
                             "  if not socket:bind(%1) then fired:fire('unbound') end\n"
                             "end\n")
                  .arg(port)
                  .toUtf8());
    // The unbound socket fires the trigger once, from the start-up action;
    // the project trigger that waits for it starts Glow.
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectLevels(0, 75, "the start-up action's bind refused");
    QUdpSocket holder;
    EXPECT_TRUE(holder.bind(QHostAddress(QHostAddress::AnyIPv4), port)) << "nothing holds the module's port";
    holder.close();
    QUdpSocket sender;
    for (int i = 0; i < 5; ++i) {
        sender.writeDatagram("open", QHostAddress(QHostAddress::LocalHost), port);
        pass(200);
    }
    QCoreApplication::processEvents();
    PlaybackAPI::sync();
    EXPECT_EQ(logged("Trigger 2 (IO Module): Matched"), 1) << "only the start-up action's firing";
}

} // namespace scheduled_days

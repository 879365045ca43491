// Trigger actions that change what plays over time while the project
// simulation runs: intensity masters on groups, and a timeline toggled,
// paused and resumed, each fired by the schedule's scene starts and
// releases or by presses on the touch panel.

#include "project_triggers_fixture.h"
#include "station_theme_support.h"

#include "orbisk/appengine/simulation/station_simulation_manager.h"
#include "orbisk/widgets/simulation/station_simulation_widget.h"

#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"

#include "touch_engine/appengine/app_engine.h"

#include <QQuickWidget>
#include <QTest>

#include <string>
#include <vector>

namespace scheduled_days {

class TriggerLevelActions : public ProjectTriggers
{
protected:
    static constexpr qint32 StartTimeline = 0, ToggleTimeline = 2, ReleaseAll = 3, PauseTimeline = 4,
                            ResumeTimeline = 5, SetTimelineRate = 8, SetTimelinePosition = 9,
                            MasterIntensity = 13;
    static constexpr quint32 ReleaseTimelines = 1;
    static constexpr quint32 GroupByNumber = 2, GroupById = 3;
    static constexpr quint32 HallGroupNumber = 5;

    // The hall's dimmer in a group of its own, number 5, beside the
    // model's own group that holds both dimmers.
    void build() override
    {
        ProjectTriggers::build();
        dim = addScene(foyer, foyerDimmer, 25, QPointF(250, 400));
        hallGroup = addGroupOf(hallDimmer, HallGroupNumber, QStringLiteral("Hall"));
        // The dimmer model's key, as addDimmerModel makes it.
        dimmers = UsageTracker::groupForKey(FixtureModelKey(9, 70, 0).word(), db);
        engine()->undoManager()->projectStack()->clear();
    }

    static ActionSetup master(quint32 targetKind, quint32 target, quint32 percent, quint32 fadeMs = 0,
                              quint32 delayMs = 0)
    {
        return levelAction(MasterIntensity, targetKind, target, percent, fadeMs, delayMs);
    }
    ActionSetup onTimeline(qint32 kind) const
    {
        return {kind, {{0, quint32(timeline)}, {1, NoVariable}, {2, 0}}};
    }

    // Ten minutes at 25 %, 50 % from 90 s, 75 % from 150 s, 100 % from
    // 240 s; started only by triggers.
    void buildShow()
    {
        show = addTimelineScene(hall, hallDimmer, QPointF(400, 400), 0, ShowLength, showCues());
        timeline = ObjectId(Archive::getObject<Scene>(show, db)->contentId);
        engine()->undoManager()->projectStack()->clear();
    }
    static std::vector<CueSetup> showCues() { return {{0, 25}, {9000, 50}, {15000, 75}, {24000, 100}}; }
    void reopenShow()
    {
        reopen();
        programCues(timeline, hallDimmer, ShowLength, showCues());
    }

    static constexpr qint32 ShowLength = 60000;
    ObjectId dim = 0, hallGroup = 0, dimmers = 0, show = 0, timeline = 0;
};

// Masters scale what plays in their groups and multiply where groups meet:
// the hall's own group halves Welcome when the schedule starts Glow; at
// Bright's start the model's group of both dimmers fades to 0 over a
// minute; at Bright's release it goes back to full after 20 s. A group
// number that no group has fails alone.
TEST_F(TriggerLevelActions, MastersScaleTheirGroupsOverTime)
{
    addTrigger({1, Startup, 0, {startScene(contentOf(welcome))}});
    addTrigger({2, SceneStart, quint32(contentOf(glow)),
                {master(GroupByNumber, 9, 10), master(GroupByNumber, HallGroupNumber, 50)}});
    addTrigger({3, SceneStart, quint32(contentOf(bright)), {master(GroupById, quint32(dimmers), 0, 60000)}});
    addTrigger({4, SceneRelease, quint32(contentOf(bright)), {master(GroupById, quint32(dimmers), 100, 0, 20000)}});
    schedule(glow, QDate(2026, 3, 23), {QTime(12, 1), {}, 3600, {}, {}});
    schedule(bright, QDate(2026, 3, 23), {QTime(12, 2), {}, 120, {}, {}});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectDimmers(50, 0, "Welcome from the start-up trigger");

    forwardTo(QTime(12, 1));
    expectDimmers(25, 75, "the hall's group at 50 % from Glow's start");
    EXPECT_EQ(logged("ACTION Master Intensity: Captured variable (9) does not correspond to a group number"), 1);
    EXPECT_EQ(logged("ACTION Master Intensity of Hall to 50% (0x7f)"), 1);
    EXPECT_EQ(PlaybackAPI::groupFaderPercent(1 | (quint32(hallGroup) << 16)), 50);

    // Bright (100 %) joins Welcome in the hall; both masters act on it.
    forwardTo(QTime(12, 2));
    expectDimmers(50, 75, "Bright's start, the fade just begun", 1);
    forwardTo(QTime(12, 2, 30));
    expectDimmers(25, 38, "half way down", 1);
    forwardTo(QTime(12, 3));
    expectDimmers(0, 0, "the model's group at 0");
    EXPECT_EQ(logged("ACTION Master Intensity of All Dimmer to 0% (0x00)"), 1);

    // Bright released at 12:04: the master holds 0 through its delay.
    forwardTo(QTime(12, 4, 10));
    expectDimmers(0, 0, "within the delay after Bright's release");
    forwardTo(QTime(12, 4, 30));
    expectDimmers(25, 75, "the model's group back at full");
    EXPECT_EQ(logged("ACTION Master Intensity of All Dimmer to 100% (0xff)"), 1);
    EXPECT_EQ(PlaybackAPI::groupFaderPercent(1 | (quint32(dimmers) << 16)), 100);
}

// A master set during a run goes with Stop: the next Play starts from an
// engine without masters. A fixture as the target names no group, so its
// master reaches nothing.
TEST_F(TriggerLevelActions, MastersEndWithTheRunAndFixtureTargetsReachNothing)
{
    const quint32 hallFixtureNumber = Archive::getObject<Fixture>(fixtureOf(hallDimmer), db)->userObjectId().number();
    addTrigger({1, Startup, 0, {startScene(contentOf(welcome)), master(0, hallFixtureNumber, 10)}});
    addTrigger({2, SceneStart, quint32(contentOf(glow)), {master(GroupByNumber, HallGroupNumber, 50)}});
    schedule(glow, QDate(2026, 3, 23), {QTime(12, 1), {}, 3600, {}, {}});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0, 55));
    play();
    expectDimmers(50, 0, "a fixture's master leaves Welcome as it is");
    forward();
    expectDimmers(25, 75, "the hall's group at 50 %");
    stop();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectDimmers(50, 0, "played again before Glow's start");
    EXPECT_EQ(PlaybackAPI::groupFaderPercent(1 | (quint32(hallGroup) << 16)), 100);
}

// The hall's dimmer taken out of its group while the group's master holds
// it at 50 %: group edits reach the engine only with the next load, and the
// master's return to full, which ends it, must leave no trace on the
// dimmer that is no longer a member: Welcome plays it as it is.
TEST_F(TriggerLevelActions, AFixtureTakenOutOfAMasteredGroup)
{
    addTrigger({1, Startup, 0, {startScene(contentOf(welcome)), master(GroupByNumber, HallGroupNumber, 50)}});
    addTrigger({2, SceneStart, quint32(contentOf(glow)), {master(GroupByNumber, HallGroupNumber, 100)}});
    schedule(glow, QDate(2026, 3, 23), {QTime(12, 1), {}, 3600, {}, {}});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0, 30));
    play();
    expectDimmers(25, 0, "the hall's group at 50 %");
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<Group>(hallGroup, db)->removeMember(
            FixOrGroupKey(Group::FixtureMember, quint16(fixtureOf(hallDimmer))).value);
        edit.commit();
        QCoreApplication::processEvents();
    }
    forward();
    forward();
    forward();
    expectDimmers(50, 75, "the group's master back at full");
    EXPECT_EQ(logged("ACTION Master Intensity of Hall to 100% (0xff)"), 1);
    EXPECT_EQ(PlaybackAPI::groupFaderPercent(1 | (quint32(hallGroup) << 16)), 100);
}

// The show started by a start-up toggle is held by Glow's start and goes
// on from where it stood at Glow's release; Dim's start toggles it off.
TEST_F(TriggerLevelActions, AShowToggledPausedAndResumed)
{
    buildShow();
    addTrigger({1, Startup, 0, {onTimeline(ToggleTimeline)}});
    addTrigger({2, SceneStart, quint32(contentOf(glow)), {onTimeline(PauseTimeline)}});
    addTrigger({3, SceneRelease, quint32(contentOf(glow)), {onTimeline(ResumeTimeline)}});
    addTrigger({4, SceneStart, quint32(contentOf(dim)), {onTimeline(ToggleTimeline)}});
    schedule(glow, QDate(2026, 3, 23), {QTime(12, 1), {}, 120, {}, {}});
    schedule(dim, QDate(2026, 3, 23), {QTime(12, 5), {}, 600, {}, {}});
    reopenShow();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectDimmers(25, 0, "the show toggled on");
    EXPECT_EQ(logged("ACTION Start Timeline Timeline 1"), 1);

    forwardTo(QTime(12, 1));
    expectDimmers(25, 75, "paused 60 s in");
    EXPECT_EQ(logged("ACTION Pause Timeline Timeline 1"), 1);
    forwardTo(QTime(12, 2, 50));
    expectDimmers(25, 75, "still held where it would be at 75 %");

    // Resumed at 12:03 from 60 s.
    forwardTo(QTime(12, 3, 40));
    expectDimmers(50, 0, "100 s into the show");
    EXPECT_EQ(logged("ACTION Resume Timeline Timeline 1"), 1);
    forwardTo(QTime(12, 4, 40));
    expectDimmers(75, 0, "160 s into the show");

    forwardTo(QTime(12, 5, 10));
    expectDimmers(0, 25, "toggled off at Dim's start");
    EXPECT_EQ(logged("ACTION Release Timeline Timeline 1"), 1);
    EXPECT_EQ(logged("ACTION Start Timeline Timeline 1"), 1);
}

// The show started a fifth of the way in (120 s, 50 %) by the start-up
// trigger, twice as fast from Glow's start at 12:01, and released with
// every other timeline at Dim's start at 12:05, which leaves the scenes
// playing. A position taken from the number of the scene that started, an
// unbound integer, is refused and changes nothing.
TEST_F(TriggerLevelActions, AShowPositionedSpedUpAndReleasedWithTheRest)
{
    buildShow();
    const auto value = [this](qint32 kind, quint32 fraction, quint32 variable = NoVariable) {
        return ActionSetup{kind, {{0, quint32(timeline)}, {1, NoVariable}, {2, fraction}, {3, variable}}};
    };
    addTrigger({1, Startup, 0, {onTimeline(StartTimeline), value(SetTimelinePosition, 13107)}});
    const ObjectId onGlow =
        addTrigger({2, SceneStart, quint32(contentOf(glow)), {value(SetTimelineRate, 2 * 65536)}});
    editTrigger(onGlow, [](Trigger &t) { t.exclusive = false; });
    addTrigger({3, SceneStart, quint32(contentOf(dim)), {{ReleaseAll, {{0, 0}, {1, ReleaseTimelines}}}}});
    addTrigger({4, SceneStart, 0xFFFFFFFF, {value(SetTimelinePosition, 0, 0)}});
    schedule(glow, QDate(2026, 3, 23), {QTime(12, 1), {}, 600, {}, {}});
    schedule(dim, QDate(2026, 3, 23), {QTime(12, 5), {}, 600, {}, {}});
    reopenShow();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectDimmers(50, 0, "started at 120 s");
    EXPECT_EQ(logged("ACTION Set Timeline Position: Timeline 1 to 20%"), 1) << joinedLog();

    forwardTo(QTime(12, 0, 50));
    expectDimmers(75, 0, "170 s into the show");
    forwardTo(QTime(12, 1, 40));
    expectDimmers(100, 75, "80 s at twice the rate from 180 s");
    EXPECT_EQ(logged("ACTION Set Timeline Rate: Timeline 1 to 200%"), 1);
    EXPECT_GE(
        logged("ACTION Set Timeline Position: Variable type unsuitable for setting position (Can't convert "
               "unbound integer to fraction)"),
        1)
        << joinedLog();

    forwardTo(QTime(12, 5, 10));
    expectDimmers(0, 25, "every timeline released at Dim's start");
    EXPECT_EQ(logged("ACTION Release All Timelines"), 1);
}

// A start-up script enqueues trigger 2 with odd values: a text with an
// ampersand, a percent sign and non-Latin letters, the reals 1.5, -0.5 and
// 0.0005. Its messages print them as the log shows them, and a master
// taken from -0.5 stops at 0; a variable beyond the list fails alone.
TEST_F(TriggerLevelActions, ValuesAScriptPassesReachTheActions)
{
    const ObjectId passes =
        addScript(1, QStringLiteral("enqueue_trigger(2, \"Grüße & 100% 東京\", 1.5, -0.5, 0.0005)"));
    addTrigger(
        {1, Startup, 0, {startScene(contentOf(welcome)), startScene(contentOf(glow)), runScript(passes)}});
    const auto message = [](quint32 variable, const QByteArray &utf8 = {},
                            std::vector<TriggerWildcard> points = {}) {
        return ActionSetup{LogMessage, {{0, variable}, {1, 2}}, utf8, std::move(points)};
    };
    std::vector<TriggerWildcard> each;
    for (quint16 at : {1, 5, 9, 13}) {
        TriggerWildcard point;
        point.kind = 3;
        point.position = at;
        point.length = 0xFFFF;
        point.variable = quint16(NoVariable);
        each.push_back(point);
    }
    ActionSetup fromVariable = master(GroupById, quint32(hallGroup), 255);
    fromVariable.params[4].second = 2;
    // Of a scene that never starts: it runs only when enqueued.
    addTrigger({2,
                SceneStart,
                quint32(contentOf(bright)),
                {message(0), message(NoVariable, "[#] [#] [#] [#]", each), message(9), fromVariable}});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectDimmers(0, 75, "the hall's master at 0");
    EXPECT_EQ(logged("Grüße & 100% 東京"), 1) << joinedLog();
    EXPECT_EQ(logged("[Grüße & 100% 東京] [1.5] [-0.5] [0.0]"), 1);
    EXPECT_EQ(logged("ACTION Log Message: Insufficient captured variables to set log message"), 1);
    EXPECT_EQ(logged("ACTION Master Intensity of Hall to 0% (0x00)"), 1);
}

// Buttons pressed on the hall's touch panel start their scenes, whose
// triggers set the hall's master and hold or restart the show.
TEST_F(TriggerLevelActions, PanelPressesReachMastersAndTheShow)
{
    ShellTest::StubStationTheme theme(ShellTest::StubStationTheme::sceneButtons());
    ASSERT_FALSE(theme.uuid().isNull());
    buildShow();
    addTrigger({1, SceneStart, quint32(contentOf(bright)),
                {master(GroupByNumber, HallGroupNumber, 40), onTimeline(PauseTimeline)}});
    addTrigger({2, SceneStart, quint32(contentOf(welcome)),
                {master(GroupByNumber, HallGroupNumber, 100), onTimeline(ToggleTimeline)}});
    ObjectId station = 0;
    {
        Archive::EditTransaction edit(db);
        auto *touch = new TouchStation;
        touch->location.spaceId = quint32(hall);
        touch->theme.first = theme.uuid();
        touch->model.screenSize = QSize(480, 400);
        station = addObject(Station::ARRAY_ID, touch);
        edit.commit();
    }
    reopenShow();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();

    StationSimulationManager &manager = *engine()->stationSimulationManager();
    manager.openStation(station);
    StationSimulationWidget *window = manager.window(station);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(within([&] { return window->appEngine()->isProjectLoaded(); }, 5000));
    Touch::SceneObjectModel &scenes = *window->sceneObjectModel();
    const auto centre = [&](ObjectId scene) {
        const auto &entries = scenes.scenes();
        for (size_t row = 0; row < entries.size(); ++row)
            if (entries[row].sceneId == quint32(scene))
                return QPoint(window->width() / 2, int(row) * 60 + 15);
        return QPoint(-1, -1);
    };
    const auto drawn = [&](ObjectId scene) {
        QCoreApplication::processEvents();
        return window->quickWidget()->grabFramebuffer().pixelColor(centre(scene)).name();
    };
    // Pressed once its button is up, as a person would.
    const auto press = [&](ObjectId scene) {
        ASSERT_GE(centre(scene).y(), 0) << "no button for scene " << scene;
        ASSERT_TRUE(within([&] { return drawn(scene) != QStringLiteral("#000000") && drawn(scene) != QStringLiteral("#101010"); }, 5000))
            << "button of scene " << scene << " not drawn";
        QTest::mouseClick(window->quickWidget(), Qt::LeftButton, Qt::NoModifier, centre(scene));
        QCoreApplication::processEvents();
    };

    // Welcome starts the show, whose levels, started after Welcome's, take
    // the hall's dimmer.
    press(welcome);
    expectPlaying({welcome, 25, foyerOff, 0}, "Welcome pressed");
    EXPECT_EQ(logged("ACTION Start Timeline Timeline 1"), 1);
    for (int i = 0; i < 15; ++i)
        forward();
    expectPlaying({welcome, 75, foyerOff, 0}, "the show at 150 s");

    // Bright at 40 %; the show held at 150 s.
    press(bright);
    expectPlaying({bright, 40, foyerOff, 0}, "Bright pressed");
    EXPECT_EQ(logged("ACTION Master Intensity of Hall to 40% (0x66)"), 1);
    EXPECT_EQ(logged("ACTION Pause Timeline Timeline 1"), 1);
    window->quickWidget()->grabFramebuffer().save(QDir::temp().filePath(QStringLiteral("panel_master_bright.png")));

    // Welcome again: the master back to full and the held show (75 %)
    // toggled off, so Welcome alone plays.
    press(welcome);
    expectPlaying({welcome, 50, foyerOff, 0}, "Welcome pressed again");
    EXPECT_EQ(logged("ACTION Release Timeline Timeline 1"), 1);
    for (int i = 0; i < 10; ++i)
        forward();
    expectPlaying({welcome, 50, foyerOff, 0}, "the show gone");
}

} // namespace scheduled_days

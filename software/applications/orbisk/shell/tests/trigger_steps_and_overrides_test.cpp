// Trigger actions that step a group's master up and down and that put and
// take away a level override, fired by the schedule's scene starts and
// releases while the project simulation runs.

#include "project_triggers_fixture.h"

#include <string>

namespace scheduled_days {

class TriggerStepsAndOverrides : public ProjectTriggers
{
protected:
    static constexpr qint32 Increase = 14, Decrease = 15, SetRgb = 16, ClearRgb = 17;
    static constexpr quint32 FixtureByNumber = 0, GroupByNumber = 2, ContentTarget = 4;
    static constexpr quint32 HallGroupNumber = 5, EmptyGroupNumber = 6;
    static constexpr quint32 IntensityBit = 8;

    void build() override
    {
        ProjectTriggers::build();
        dim = addScene(foyer, foyerDimmer, 25, QPointF(250, 400));
        hallGroup = addGroupOf(hallDimmer, HallGroupNumber, QStringLiteral("Hall"));
        {
            Archive::EditTransaction edit(db);
            VastelOperations::createGroup(0, EmptyGroupNumber);
            edit.commit();
        }
        hallNumber = Archive::getObject<Fixture>(fixtureOf(hallDimmer), db)->userObjectId().number();
        engine()->undoManager()->projectStack()->clear();
    }

    // The trigger's action has run: a fade it starts counts from here, not
    // from a later step of the clock.
    void awaitLogged(const std::string &line)
    {
        EXPECT_TRUE(within([&] { return logged(line) == 1; }, 3000)) << "not logged once: " << line;
    }

    quint32 hallMaster() const { return 1 | (quint32(hallGroup) << 16); }

    // Set RGB of the intensity alone, as a byte; the other components
    // left as they are.
    static ActionSetup setIntensity(quint32 targetKind, quint32 target, quint32 byte, quint32 fadeMs = 0)
    {
        return {SetRgb,
                {{1, NoVariable},
                 {2, targetKind},
                 {3, target},
                 {4, NoVariable},
                 {5, fadeMs},
                 {6, NoVariable},
                 {11, NoVariable},
                 {12, NoVariable},
                 {13, NoVariable},
                 {14, byte},
                 {15, NoVariable},
                 {17, NoVariable},
                 {18, IntensityBit}}};
    }
    static ActionSetup clearRgb(quint32 targetKind, quint32 target, quint32 fadeMs = 0)
    {
        return {ClearRgb, {{1, NoVariable}, {2, targetKind}, {3, target}, {4, NoVariable}, {5, fadeMs}, {6, NoVariable}}};
    }

    ObjectId dim = 0, hallGroup = 0;
    quint32 hallNumber = 0;
};

// Welcome (50 %) in the hall, whose group master is stepped:
// - raising a master that does not exist leaves it at full;
// - 25 % down from full: 0.75, the hall at 37.5 %;
// - 60 % down over a minute: 0.75 - 0.6 = 0.15 (9831 of 65536), half way
//   0.45, the hall at 22.5 % and then 7.5 %;
// - Bright (100 %) takes the hall; 30 % up: 0.15 + 0.3 = 0.45, so 45 %;
// - 80 % up goes past full and stops there: the master ends, and Welcome
//   plays as it is once Bright is released.
TEST_F(TriggerStepsAndOverrides, MasterStepsFadeAndStopAtFull)
{
    addTrigger({1, Startup, 0, {startScene(contentOf(welcome)), levelAction(Increase, GroupByNumber, HallGroupNumber, 20)}});
    addTrigger({2, SceneStart, quint32(contentOf(glow)), {levelAction(Decrease, GroupByNumber, HallGroupNumber, 25)}});
    addTrigger({3, SceneStart, quint32(contentOf(dim)),
                {levelAction(Decrease, GroupByNumber, HallGroupNumber, 60, 60000)}});
    addTrigger({4, SceneStart, quint32(contentOf(bright)), {levelAction(Increase, GroupByNumber, HallGroupNumber, 30)}});
    addTrigger({5, SceneRelease, quint32(contentOf(bright)),
                {levelAction(Increase, GroupByNumber, HallGroupNumber, 80)}});
    schedule(glow, QDate(2026, 3, 23), {QTime(12, 1), {}, 3600, {}, {}});
    schedule(dim, QDate(2026, 3, 23), {QTime(12, 2), {}, 3600, {}, {}});
    schedule(bright, QDate(2026, 3, 23), {QTime(12, 4), {}, 120, {}, {}});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectDimmers(50, 0, "Welcome; raising an absent master does nothing");
    EXPECT_EQ(logged("ACTION Increase Intensity of Hall by 20% (0x33)"), 1);
    EXPECT_EQ(PlaybackAPI::groupFaderPercent(hallMaster()), 100);

    forwardTo(QTime(12, 1));
    expectDimmers(38, 75, "25 % down from full", 1);
    EXPECT_EQ(logged("ACTION Decrease Intensity of Hall by 25% (0x3f)"), 1);
    EXPECT_EQ(PlaybackAPI::groupFaderPercent(hallMaster()), 75);

    forwardTo(QTime(12, 2, 30));
    expectDimmers(23, 25, "half way down the minute's fade", 1);
    forwardTo(QTime(12, 3, 10));
    expectDimmers(8, 25, "the fade done", 1);
    EXPECT_EQ(logged("ACTION Decrease Intensity of Hall by 60% (0x99)"), 1);
    EXPECT_EQ(PlaybackAPI::groupFaderPercent(hallMaster()), 15);

    forwardTo(QTime(12, 4));
    expectDimmers(45, 25, "Bright under a master 30 % up", 1);
    EXPECT_EQ(PlaybackAPI::groupFaderPercent(hallMaster()), 45);

    forwardTo(QTime(12, 6, 10));
    expectDimmers(50, 25, "past full: the master gone and Welcome as it is");
    EXPECT_EQ(logged("ACTION Increase Intensity of Hall by 80% (0xcc)"), 1);
    EXPECT_EQ(PlaybackAPI::groupFaderPercent(hallMaster()), 100);
}

// Lowering an absent master by all of it makes it 0; lowering 0 further
// stays at 0, and the next step up starts from there (10 %: the hall at
// 5 %). Stop and Play start again from full, so the start-up trigger's
// step gives 0 once more and not less.
TEST_F(TriggerStepsAndOverrides, MasterStepsStopAtZeroAndEndWithTheRun)
{
    addTrigger({1, Startup, 0, {startScene(contentOf(welcome)), levelAction(Decrease, GroupByNumber, HallGroupNumber, 100)}});
    addTrigger({2, SceneStart, quint32(contentOf(glow)),
                {levelAction(Decrease, GroupByNumber, HallGroupNumber, 10),
                 levelAction(Increase, GroupByNumber, HallGroupNumber, 10)}});
    schedule(glow, QDate(2026, 3, 23), {QTime(12, 1), {}, 3600, {}, {}});
    reopen();
    setClock(QDate(2026, 3, 23), QTime(12, 0, 50));
    play();
    expectDimmers(0, 0, "all of an absent master taken away");
    EXPECT_EQ(PlaybackAPI::groupFaderPercent(hallMaster()), 0);
    forward();
    expectDimmers(5, 75, "down from 0 stays at 0, then 10 % up", 1);
    EXPECT_EQ(PlaybackAPI::groupFaderPercent(hallMaster()), 10);

    stop();
    setClock(QDate(2026, 3, 23), QTime(12, 0, 50));
    play();
    expectDimmers(0, 0, "played again: one step down from full");
    forward();
    expectDimmers(5, 75, "and the same steps after it", 1);
}

// Set RGB's intensity overrides what plays: 64 of 255 is 16448 of 65536,
// so the hall plays 25 % over Welcome's 50 %; the fixture's own override
// to full fades in over 20 s (62.5 % half way), and Clear RGB on
// the group fades back over 20 s to Welcome (75 % half way). Stop and
// Play start without overrides. Targets with nothing here fail with their
// lines; a content target does nothing.
TEST_F(TriggerStepsAndOverrides, OverridesSetFadeAndClear)
{
    addTrigger({1, Startup, 0,
                {startScene(contentOf(welcome)), setIntensity(GroupByNumber, HallGroupNumber, 64),
                 setIntensity(GroupByNumber, EmptyGroupNumber, 64), setIntensity(ContentTarget, 0, 64)}});
    addTrigger({2, SceneStart, quint32(contentOf(glow)), {setIntensity(FixtureByNumber, hallNumber, 255, 20000)}});
    addTrigger({3, SceneStart, quint32(contentOf(dim)),
                {clearRgb(GroupByNumber, HallGroupNumber, 20000), clearRgb(GroupByNumber, EmptyGroupNumber),
                 clearRgb(FixtureByNumber, 99), clearRgb(ContentTarget, 0)}});
    schedule(glow, QDate(2026, 3, 23), {QTime(12, 1), {}, 3600, {}, {}});
    schedule(dim, QDate(2026, 3, 23), {QTime(12, 2), {}, 3600, {}, {}});
    reopen();
    const std::string hallName =
        Archive::getObject<Fixture>(fixtureOf(hallDimmer), db)->userObjectId().name().toStdString();
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    expectDimmers(25, 0, "the hall's group overridden to 64");
    EXPECT_EQ(logged("ACTION Set RGB set Hall to (64,-,-,-,-) in 0.00 seconds"), 1);
    EXPECT_EQ(logged("ACTION Set RGB: No fixtures locally for Group 6"), 1);
    EXPECT_FALSE(loggedStart("ACTION Set RGB set Group 6"));

    forwardTo(QTime(12, 1));
    awaitLogged("ACTION Set RGB set " + hallName + " to (255,-,-,-,-) in 20.00 seconds");
    forward();
    expectDimmers(63, 75, "half way to the fixture's full override", 2);
    forwardTo(QTime(12, 1, 30));
    expectDimmers(100, 75, "the fixture's override at full");

    forwardTo(QTime(12, 2));
    awaitLogged("ACTION Clear RGB cleared Hall in 20.00 seconds");
    EXPECT_EQ(logged("ACTION Clear RGB: No group contents locally for Group 6"), 1);
    EXPECT_EQ(logged("ACTION Clear RGB: Captured variable (99) does not correspond to a fixture number"), 1);
    forward();
    expectDimmers(75, 25, "half way back to Welcome", 2);
    forwardTo(QTime(12, 2, 30));
    expectDimmers(50, 25, "cleared: Welcome as it is");

    stop();
    setClock(QDate(2026, 3, 23), QTime(12, 0, 50));
    play();
    expectDimmers(25, 0, "played again: the start-up override only");
}

} // namespace scheduled_days

// A project whose schedule plays a timeline scene and switches the tags
// that choose tagged scenes, simulated in the running program: at each
// moment the dimmers must play what the schedule, the timeline's cue times
// and the tag rules give.

#include "scheduled_days_fixture.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/commands/schedule_commands.h"
#include "orbisk/models/simulation_proxy_models.h"

#include "lx_engine/programming/build_queue.h"

#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include <tuple>

namespace scheduled_days {

class ScheduledTimelinesAndTags : public ScheduledDays
{
public:
    static constexpr quint32 LoopAtEnd = 0x4, HoldAtEnd = 0x20;

protected:
    // The stage's timeline of 60 s: 25 % from 0 s, 50 % from 15 s, 75 % from
    // 35 s, 100 % from 55 s, every cue reached at once; then the empty cue
    // at its length that every built timeline ends with.
    static constexpr int CueLevels[4] = {25, 50, 75, 100};
    static constexpr qint32 CueTimes[4] = {0, 1500, 3500, 5500};
    static constexpr qint32 Length = 6000;

    void build() override {}

    // The show every day, by default at 18:00 for two minutes, or with the
    // tag "Open" that the schedule switches on then.
    enum Start
    {
        ByScene,
        ByTag
    };
    void buildStage(quint32 optionFlags, Start start = ByScene, const QTime &at = QTime(18, 0),
                    qint64 durationSecs = 120)
    {
        addHallAndFoyer();
        show = addTimelineScene(hall, QPointF(100, 400), optionFlags);
        Scheduling::Recurrence r;
        r.setDaily(1);
        if (start == ByScene) {
            schedule(show, QDate(2026, 3, 2), {at, {}, durationSecs, r, {}});
        } else {
            addOpeningTags();
            setTag(show, open);
            schedule(open, QDate(2026, 3, 2), {at, {}, durationSecs, r, {}}, Lumek::SchedulingEvent::TAG_ARRAY);
        }
        engine()->undoManager()->projectStack()->clear();
    }

    ObjectId addTimelineScene(ObjectId space, const QPointF &at, quint32 optionFlags)
    {
        std::vector<CueSetup> cues;
        for (size_t i = 0; i < 4; ++i)
            cues.push_back({CueTimes[i], CueLevels[i]});
        const ObjectId scene = ScheduledDays::addTimelineScene(space, hallDimmer, at, optionFlags, Length, cues);
        timeline = ObjectId(Archive::getObject<Scene>(scene, db)->contentId);
        return scene;
    }

    // The tag set "Opening" without a fade: "Closed", its default, and
    // "Open".
    void addOpeningTags()
    {
        Archive::EditTransaction edit(db);
        auto *set = new CustomTagSet;
        set->id = UserObjectId(80, QStringLiteral("Opening"));
        set->fadeTime = 0;
        openingSet = addObject(TagSet::ARRAY_ID, set);
        UsageTracker::addTagSet(*set, db);
        for (auto [number, name, tag] : {std::tuple{81, "Closed", &closed}, std::tuple{82, "Open", &open}}) {
            auto *t = new Tag;
            t->id = UserObjectId(quint32(number), QString::fromLatin1(name));
            *tag = addObject(Tag::ARRAY_ID, t);
            Archive::editObject<TagSet>(openingSet, db)->insertTag(qint32(*tag), -1);
            UsageTracker::addTag(*t, openingSet, db);
        }
        edit.commit();
        QCoreApplication::processEvents();
    }

    void setTag(ObjectId scene, ObjectId tag)
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<Scene>(scene, db)->setTag(qint32(tag), true);
        edit.commit();
        QCoreApplication::processEvents();
    }

    ObjectId addTaggedScene(ObjectId space, quint32 element, int percent, const QPointF &at, ObjectId tag)
    {
        const ObjectId scene = addScene(space, element, percent, at);
        setTag(scene, tag);
        return scene;
    }

    void forward()
    {
        action(SimulatorActions::Forward)->trigger();
        QCoreApplication::processEvents();
    }

    // The hall's level at a moment of the timeline, counted from when the
    // engine took the scheduled start.
    static int levelAt(qint32 hundredths)
    {
        int level = 0;
        for (size_t i = 0; i < 4; ++i)
            if (hundredths >= CueTimes[i])
                level = CueLevels[i];
        return level;
    }
    // Forward steps from the show's start, each checked against the cue
    // at its position. The engine's clock runs on in real time between the
    // steps: moments shortly before a cue or the end, or while the end's
    // release fades, are not checked.
    void forwardThroughShow(int steps, bool loops)
    {
        for (int step = 0; step <= steps; ++step) {
            forward();
            const qint32 position = step * 1000, inRound = loops ? position % Length : position;
            const qint32 sinceEnd = loops ? inRound : position - Length;
            bool settled = position < Length || sinceEnd >= 300;
            for (qint32 next : {CueTimes[0], CueTimes[1], CueTimes[2], CueTimes[3], Length})
                settled = settled && !(next > inRound && next - inRound < 300);
            if (settled)
                expectPlaying(hallOnly(show, levelAt(inRound)), std::to_string(position / 100) + " s into the show");
        }
    }

    ObjectId show = 0, timeline = 0;
    ObjectId openingSet = 0, closed = 0, open = 0;
};

constexpr int ScheduledTimelinesAndTags::CueLevels[4];
constexpr qint32 ScheduledTimelinesAndTags::CueTimes[4];

// The show starts when the clock passes 18:00 and the engine takes that
// minute; each Forward moves it on by ten seconds; at its length it lets
// go, the space keeping the show; at the occurrence's end the hall goes
// back to Off.
TEST_F(ScheduledTimelinesAndTags, ATimelineStartsOnItsScheduleAndRunsToItsEnd)
{
    buildStage(0);
    setClock(QDate(2026, 3, 23), QTime(17, 59, 55));
    play();
    expectPlaying(hallOnly(none, 0), "before the show");
    // Forward lands at 18:00:05: the engine gets that minute only now, and
    // the show counts from there.
    forwardThroughShow(5, false);
    // 60 s: at its length the show lets go with its default release of 2 s.
    forward();
    forward();
    expectPlaying(hallOnly(show, 0), "after the show's end");
    EXPECT_EQ(clock()->dateTime(), QDateTime(QDate(2026, 3, 23), QTime(18, 1, 15), Qt::UTC));
    // The occurrence ends at 18:02.
    setClock(QDate(2026, 3, 23), QTime(18, 1, 58));
    pass(3000);
    expectPlaying(hallOnly(none, 0), "after the occurrence");
}

// A looping show starts again at its end, the overshoot kept; jumps of the
// clock's editor within the occurrence hand nothing on, so the show plays
// on from where it stood.
TEST_F(ScheduledTimelinesAndTags, ALoopingTimelineStartsAgainAtItsEnd)
{
    buildStage(LoopAtEnd);
    setClock(QDate(2026, 3, 23), QTime(17, 59, 55));
    play();
    forwardThroughShow(8, true);
    // At 80 s after its start (20 s into the second round): 50 %. The
    // editor's jump back within the occurrence restarts nothing.
    setClock(QDate(2026, 3, 23), QTime(18, 0, 30));
    expectPlaying(hallOnly(show, 50), "after a jump back within the occurrence");
    forward();
    forward();
    expectPlaying(hallOnly(show, 75), "40 s into the second round");
}

// A jump of the editor into the middle of an occurrence starts the show
// there from its beginning; Pause stops it where it stands, Forward while
// paused moves it on at once, and Play goes on from there.
TEST_F(ScheduledTimelinesAndTags, PauseHoldsTheTimelineAndPlayGoesOn)
{
    buildStage(0);
    setClock(QDate(2026, 3, 23), QTime(17, 0));
    play();
    expectPlaying(hallOnly(none, 0), "17:00");
    setClock(QDate(2026, 3, 23), QTime(18, 1));
    expectPlaying(hallOnly(show, 25), "a jump into the occurrence starts the show");
    forward();
    expectPlaying(hallOnly(show, 25), "10 s into the show");
    action(SimulatorActions::Pause)->trigger();
    QCoreApplication::processEvents();
    // Six seconds of real time: a running show would be past 15 s.
    QElapsedTimer waited;
    waited.start();
    within([&] { return waited.elapsed() > 6000; }, 7000);
    expectPlaying(hallOnly(show, 25), "paused");
    // The engine's clock jumps while paused, and the show with it.
    forward();
    forward();
    expectPlaying(hallOnly(show, 50), "Forward while paused");
    action(SimulatorActions::Play)->trigger();
    QCoreApplication::processEvents();
    expectPlaying(hallOnly(show, 50), "30 s into the show after Play");
    forward();
    expectPlaying(hallOnly(show, 75), "40 s into the show");
}

// A new programme of the show while it plays on its schedule takes over
// at the show's position: the show goes on rather than start again.
TEST_F(ScheduledTimelinesAndTags, ANewProgrammeTakesOverAtTheShowsPosition)
{
    buildStage(0);
    setClock(QDate(2026, 3, 23), QTime(18, 0, 0));
    play();
    expectPlaying(hallOnly(show, 25), "the show at 18:00");
    forward();
    forward();
    expectPlaying(hallOnly(show, 50), "20 s into the show");
    {
        Archive::EditTransaction edit(db);
        auto cues = Archive::editObject<Cuelist>(timeline, db);
        ASSERT_TRUE(bool(cues));
        cues->cueAt(1).look = Look();
        cues->cueAt(1).look.setFadeTime(0);
        cues->cueAt(1).look.appendElement(ShellTest::level(hallDimmer, Intensity, 0xFFFF));
        edit.commit();
    }
    QCoreApplication::processEvents();
    expectPlaying(hallOnly(show, 100), "the new second cue at once");
    forward();
    forward();
    expectPlaying(hallOnly(show, 75), "40 s into the show");
}

// Held at its end, the show keeps its last cue until the occurrence ends.
TEST_F(ScheduledTimelinesAndTags, AHeldTimelineKeepsItsLastCue)
{
    buildStage(HoldAtEnd);
    setClock(QDate(2026, 3, 23), QTime(17, 59, 0));
    play();
    expectDrawn(hall, QColor(0, 0, 0), "before the show");
    setClock(QDate(2026, 3, 23), QTime(18, 0, 0));
    expectPlaying(hallOnly(show, 25), "the show at 18:00");
    expectDrawn(hall, QColor(135, 135, 135), "the show at 25 %");
    for (int i = 0; i < 6; ++i)
        forward();
    expectPlaying(hallOnly(show, 100), "60 s into a show of 60 s");
    expectDrawn(hall, QColor(255, 255, 255), "held at 100 %", QStringLiteral("scheduled_timeline_held"));
    expectDrawn(foyer, QColor(0, 0, 0), "the foyer");
    setClock(QDate(2026, 3, 23), QTime(18, 1, 58));
    pass(3000);
    expectPlaying(hallOnly(none, 0), "after the occurrence");
    expectDrawn(hall, QColor(0, 0, 0), "after the occurrence");
}

// Across midnight the new day's schedule finds the show still in force and
// lets it run on rather than start again: held at its end it keeps its
// last cue; the occurrence's end reaches the engine with the next minute,
// as every moment does.
TEST_F(ScheduledTimelinesAndTags, ATimelineRunsOnAcrossMidnight)
{
    buildStage(HoldAtEnd, ByScene, QTime(23, 59), 3 * 60);
    setClock(QDate(2026, 3, 23), QTime(23, 58, 55));
    play();
    expectPlaying(hallOnly(none, 0), "before the show");
    forwardThroughShow(6, false);
    ASSERT_EQ(clock()->dateTime(), QDateTime(QDate(2026, 3, 24), QTime(0, 0, 5), Qt::UTC));
    expectPlaying(hallOnly(show, 100), "held over midnight");
    setClock(QDate(2026, 3, 24), QTime(0, 1, 55));
    expectPlaying(hallOnly(show, 100), "the jump to 00:01:55 within the occurrence");
    forward();
    expectPlaying(hallOnly(none, 0), "00:02:05, after the occurrence");
}

// The show chosen by the scheduled tag starts when the tag does, runs on
// its cue times and goes when the default tag is back.
TEST_F(ScheduledTimelinesAndTags, ATimelineChosenByAScheduledTag)
{
    buildStage(0, ByTag);
    setClock(QDate(2026, 3, 23), QTime(17, 59, 55));
    play();
    expectPlaying(hallOnly(none, 0), "before the opening");
    forwardThroughShow(5, false);
    setClock(QDate(2026, 3, 23), QTime(18, 1, 58));
    pass(3000);
    expectPlaying(hallOnly(none, 0), "closed again");
}

// Tags switched by the schedule: "Open" from 09:00 to 17:00 over the
// default "Closed". The hall has a scene for each tag, the foyer one for
// "Open" only; a directly scheduled event scene in the hall from 12:00 to
// 13:00 and from 16:30 to 17:30.
class ScheduledTags : public ScheduledTimelinesAndTags
{
protected:
    void build() override
    {
        addHallAndFoyer();
        addOpeningTags();
        hallClosed = addTaggedScene(hall, hallDimmer, 25, QPointF(100, 400), closed);
        hallOpen = addTaggedScene(hall, hallDimmer, 75, QPointF(250, 400), open);
        foyerOpen = addTaggedScene(foyer, foyerDimmer, 50, QPointF(100, 400), open);
        event = addScene(hall, hallDimmer, 100, QPointF(400, 400));
        const QDate first(2026, 3, 2);
        Scheduling::Recurrence daily, once;
        daily.setDaily(1);
        opening = schedule(open, first, {QTime(9, 0), {}, 8 * 3600, daily, {}}, Lumek::SchedulingEvent::TAG_ARRAY);
        noon = schedule(event, QDate(2026, 3, 23), {QTime(12, 0), {}, 3600, once, {}});
        schedule(event, QDate(2026, 3, 23), {QTime(16, 30), {}, 3600, once, {}});
        engine()->undoManager()->projectStack()->clear();
    }

    void undo()
    {
        engine()->undoManager()->undoAction()->trigger();
        QCoreApplication::processEvents();
    }
    void redo()
    {
        engine()->undoManager()->redoAction()->trigger();
        QCoreApplication::processEvents();
    }

    ObjectId activeTag() const
    {
        const bitvector tags = PlaybackAPI::activeTags();
        for (ObjectId t : {closed, open})
            if (tags.testBit(quint32(t)))
                return t;
        return none;
    }

    // The tags the simulation panel's tag tree shows as active.
    std::vector<ObjectId> shownActiveTags() const
    {
        std::vector<ObjectId> shown;
        const TagSetSimulationProxyModel *tree = engine()->tagSetSimulationProxyModel();
        for (int set = 0; set < tree->rowCount(); ++set) {
            const QModelIndex parent = tree->index(set, 0);
            for (int row = 0; row < tree->rowCount(parent); ++row) {
                const QModelIndex tag = tree->index(row, 0, parent);
                if (tag.data(TagSetSimulationProxyModel::TagStateRole).toBool())
                    shown.push_back(ObjectId(tag.data(TagSetSimulationProxyModel::TagIdRole).toUInt()));
            }
        }
        return shown;
    }

    ObjectId hallClosed = 0, hallOpen = 0, foyerOpen = 0, event = 0;
    ObjectId opening = 0, noon = 0;
};

// The simulated day walked by the running clock at rate 60 and by jumps of
// the editor: the scheduled tag chooses each space's scene, a directly
// scheduled scene takes over and gives back, and a tag change during the
// scheduled scene takes the space back to the tag's scene.
TEST_F(ScheduledTags, TheScheduledTagsChooseEachSpacesScene)
{
    setClock(QDate(2026, 3, 23), QTime(8, 58));
    play();
    for (int i = 0; i < 3; ++i)
        clockWidget()->increaseAction()->trigger();
    ASSERT_EQ(clock()->rate(), 60u);
    const struct
    {
        const char *step;
        QTime jumpTo; // a jump in the editor to this time, then
        int64_t ms;   // real time passing at rate 60
        ObjectId tag;
        Playing playing;
    } steps[] = {
        {"closed before nine", {}, 0, closed, {hallClosed, 25, foyerOff, 0}},
        {"the opening at nine", {}, 3000, open, {hallOpen, 75, foyerOpen, 50}},
        {"the event at noon", QTime(11, 59), 2000, open, {event, 100, foyerOpen, 50}},
        {"the event's end gives the open scene back", QTime(12, 59), 2000, open, {hallOpen, 75, foyerOpen, 50}},
        {"the second event", QTime(16, 29), 2000, open, {event, 100, foyerOpen, 50}},
        {"closing during the event", QTime(16, 59), 2000, closed, {hallClosed, 25, foyerOff, 0}},
        {"the event's end changes nothing", QTime(17, 29), 2000, closed, {hallClosed, 25, foyerOff, 0}},
        {"back to the morning", QTime(10, 0), 0, open, {hallOpen, 75, foyerOpen, 50}},
    };
    for (const auto &step : steps) {
        if (step.jumpTo.isValid())
            setClock(QDate(2026, 3, 23), step.jumpTo);
        if (step.ms)
            pass(step.ms);
        expectPlaying(step.playing, step.step);
        EXPECT_EQ(activeTag(), step.tag) << step.step;
        EXPECT_TRUE(within([&] { return shownActiveTags() == std::vector<ObjectId>{step.tag}; })) << step.step;
        if (step.jumpTo == QTime(12, 59)) {
            EXPECT_TRUE(engine()->gui()->grab().save(QDir::tempPath() + QStringLiteral("/scheduled_tags_open.png")));
        }
    }
}

} // namespace scheduled_days

namespace scheduled_days {

// The schedule edited while it is simulated: what the edit leaves in force
// at the clock's moment plays at once, and undo and redo bring it back and
// take it away again.
TEST_F(ScheduledTags, ScheduleEditsWhileSimulatedTakeEffectAtOnce)
{
    setClock(QDate(2026, 3, 23), QTime(12, 30));
    play();
    const Playing noonShow{event, 100, foyerOpen, 50};
    expectPlaying(noonShow, "the event at 12:30");
    // The noon event now plays the hall's closed scene instead.
    ASSERT_TRUE(push(std::make_unique<SetEventDataObjectCommand>(noon, Scene::ARRAY_ID, hallClosed)));
    expectPlaying({hallClosed, 25, foyerOpen, 50}, "the event's scene changed");
    undo();
    expectPlaying(noonShow, "the change undone");
    ASSERT_TRUE(push(std::make_unique<RemoveScheduledEventCommand>(noon)));
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "the event removed");
    undo();
    expectPlaying(noonShow, "the event back");
    redo();
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "the event removed again");
    undo();
    expectPlaying(noonShow, "the event back again");
    // Without the opening the default tag is back: the foyer has no scene
    // for it, and the hall's one scene for it takes over from the event,
    // as any change of tags does; the opening's return gives the hall its
    // open scene, the event having been taken over.
    ASSERT_TRUE(push(std::make_unique<RemoveScheduledEventCommand>(opening)));
    expectPlaying({hallClosed, 25, foyerOff, 0}, "the opening removed");
    EXPECT_EQ(activeTag(), closed);
    undo();
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "the opening back");
    EXPECT_EQ(activeTag(), open);
}

// The schedule hands its tag on with the tag set's own fade: the spaces
// change scene at once and reach the new levels over the set's 10 s.
TEST_F(ScheduledTags, AScheduledTagFadesWithItsTagSet)
{
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<TagSet>(openingSet, db)->fadeTime = 1000;
        edit.commit();
    }
    QCoreApplication::processEvents();
    setClock(QDate(2026, 3, 23), QTime(8, 59, 55));
    play();
    expectPlaying({hallClosed, 25, foyerOff, 0}, "closed");
    forward();
    ASSERT_TRUE(within([&] { return ObjectId(PlaybackAPI::spaceState(hall).activeScene) == hallOpen; }));
    EXPECT_LT(percent(hallDimmer), 50) << "the hall fades up from 25 %";
    EXPECT_LT(percent(foyerDimmer), 25) << "the foyer fades up from 0";
    forward();
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "10 s after the opening");
}

// Stop ends the simulation with a reset of the engine; Play starts it
// again at the clock's moment, where the schedule's tag must choose the
// scenes as before, the tag of the last run included.
TEST_F(ScheduledTags, PlayAfterStopTakesTheScheduledTagAgain)
{
    const struct
    {
        const char *step;
        QTime time;
        ObjectId tag;
        Playing playing;
    } steps[] = {
        {"open at ten", QTime(10, 0), open, {hallOpen, 75, foyerOpen, 50}},
        {"open again at ten", QTime(10, 0), open, {hallOpen, 75, foyerOpen, 50}},
        {"closed at eight", QTime(8, 0), closed, {hallClosed, 25, foyerOff, 0}},
        {"open at eleven", QTime(11, 0), open, {hallOpen, 75, foyerOpen, 50}},
        {"the event at noon", QTime(12, 30), open, {event, 100, foyerOpen, 50}},
        {"the event at noon again", QTime(12, 30), open, {event, 100, foyerOpen, 50}},
    };
    for (const auto &step : steps) {
        setClock(QDate(2026, 3, 23), step.time);
        play();
        expectPlaying(step.playing, step.step);
        EXPECT_EQ(activeTag(), step.tag) << step.step;
        action(SimulatorActions::Stop)->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
}

// The show run again after Stop starts from its beginning.
TEST_F(ScheduledTimelinesAndTags, PlayAfterStopStartsTheShowAgain)
{
    buildStage(0);
    for (int run = 0; run < 2; ++run) {
        setClock(QDate(2026, 3, 23), QTime(18, 0, 30));
        play();
        expectPlaying(hallOnly(show, 25), "run " + std::to_string(run) + " starts the show");
        forward();
        expectPlaying(hallOnly(show, 25), "run " + std::to_string(run) + " 10 s on");
        action(SimulatorActions::Stop)->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
}

// At rate 10 one Forward moves the show on by 100 s: past its end it lets
// go, and a looping show stands 40 s into its second round.
class ScheduledTimelineAtRateTen : public ScheduledTimelinesAndTags,
                                   public ::testing::WithParamInterface<std::pair<quint32, int>>
{
};

TEST_P(ScheduledTimelineAtRateTen, ForwardMovesTheShowOnByTheRate)
{
    buildStage(GetParam().first);
    setClock(QDate(2026, 3, 23), QTime(18, 0, 0));
    play();
    expectPlaying(hallOnly(show, 25), "the show at 18:00");
    clockWidget()->increaseAction()->trigger();
    ASSERT_EQ(clock()->rate(), 10u);
    forward();
    EXPECT_EQ(clock()->dateTime(), QDateTime(QDate(2026, 3, 23), QTime(18, 1, 40), Qt::UTC));
    expectPlaying(hallOnly(show, GetParam().second), "100 s into a show of 60 s");
}

INSTANTIATE_TEST_SUITE_P(EndOrLoop, ScheduledTimelineAtRateTen,
                         ::testing::Values(std::pair<quint32, int>{0, 0},
                                           std::pair<quint32, int>{ScheduledTimelinesAndTags::LoopAtEnd, 75}));

} // namespace scheduled_days

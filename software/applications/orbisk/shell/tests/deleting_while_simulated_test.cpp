// Deleting and disabling what chooses or plays the spaces' scenes while the
// simulation runs the schedule: after each step, its undo and its redo the
// spaces play what the remaining project gives, the simulation's tag tree
// lists only what is left and enabled, and no error box shows.

#include "scheduled_tags_fixture.h"

#include "orbisk/appengine/simulation/scene_state_monitor.h"
#include "orbisk/commands/schedule_commands.h"
#include "orbisk/commands/tag_commands.h"

#include "lx_objects/space.h"

#include <functional>

namespace scheduled_days {

class DeletingWhileSimulated : public ScheduledTags
{
protected:
    // The tags the tag tree offers, whether active or not.
    std::vector<ObjectId> shownTags() const
    {
        std::vector<ObjectId> shown;
        const TagSetSimulationProxyModel *tree = engine()->tagSetSimulationProxyModel();
        for (int set = 0; set < tree->rowCount(); ++set) {
            const QModelIndex parent = tree->index(set, 0);
            for (int row = 0; row < tree->rowCount(parent); ++row)
                shown.push_back(
                    ObjectId(tree->index(row, 0, parent).data(TagSetSimulationProxyModel::TagIdRole).toUInt()));
        }
        std::sort(shown.begin(), shown.end());
        return shown;
    }

    void expectTags(ObjectId active, bool listed, const std::string &step)
    {
        EXPECT_TRUE(within([&] { return activeTag() == active; })) << step << ": tag " << int(activeTag());
        const std::vector<ObjectId> tags = listed ? std::vector<ObjectId>{closed, open} : std::vector<ObjectId>{};
        EXPECT_TRUE(within([&] { return shownTags() == tags; })) << step << ": the tag tree lists "
                                                                 << shownTags().size() << " tags";
        const std::vector<ObjectId> shownActive =
            listed && active != none ? std::vector<ObjectId>{active} : std::vector<ObjectId>{};
        EXPECT_TRUE(within([&] { return shownActiveTags() == shownActive; })) << step << ": shown active";
    }

    // The scenes that the scene list and the plan show as playing, the
    // project space's Off scene with them; a deleted scene has no item and
    // no state.
    std::vector<ObjectId> shownPlaying() const
    {
        std::vector<ObjectId> shown;
        for (ObjectId id = 0; id < 150; ++id) {
            const LumekPlanSceneItem *item = engine()->planScene()->sceneItem(id);
            if (engine()->sceneStateMonitor()->state(id) != 0 || (item && item->playState() != 0))
                shown.push_back(id);
        }
        return shown;
    }
    std::string describeShown(const std::vector<ObjectId> &scenes) const
    {
        std::string t;
        for (ObjectId id : scenes) {
            const LumekPlanSceneItem *item = engine()->planScene()->sceneItem(id);
            t += " " + std::to_string(int(id)) + " (state " +
                 std::to_string(int(engine()->sceneStateMonitor()->state(id))) + ", drawn " +
                 (item ? std::to_string(int(item->playState())) : std::string("without an item")) + ")";
        }
        return t;
    }
    void expectShown(std::vector<ObjectId> playing, const std::string &step)
    {
        playing.push_back(offSceneOf(0));
        std::sort(playing.begin(), playing.end());
        const auto same = [&] {
            if (shownPlaying() != playing)
                return false;
            for (ObjectId id : playing) {
                const LumekPlanSceneItem *item = engine()->planScene()->sceneItem(id);
                if (item && item->playState() != engine()->sceneStateMonitor()->state(id))
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(within(same)) << step << ": shown playing" << describeShown(shownPlaying()) << ", not"
                                  << describeShown(playing);
    }

    static bitvector bits(ObjectId id)
    {
        bitvector b(2000);
        b.setBit(quint32(id), true);
        return b;
    }
};

// The tag set deleted while its scheduled tag chooses the scenes: its tags
// leave the scenes and the tree, the opening's event goes with its tag, so
// nothing chooses a scene and each space is released to its Off scene.
// Undo brings the set, its tags and its event back and the schedule's tag
// chooses again.
TEST_F(DeletingWhileSimulated, ATagSetDeletedWhileItChoosesScenes)
{
    const struct
    {
        const char *step;
        QTime at;
        ObjectId tag;
        Playing playing;
    } moments[] = {
        {"while open", QTime(10, 0), open, {hallOpen, 75, foyerOpen, 50}},
        {"while closed", QTime(8, 0), closed, {hallClosed, 25, foyerOff, 0}},
    };
    for (const auto &m : moments) {
        SCOPED_TRACE(m.step);
        setClock(QDate(2026, 3, 23), m.at);
        if (simulation().stateMachine().state() == SimulatorState::Stopped)
            play();
        expectPlaying(m.playing, "before the delete");
        expectTags(m.tag, true, "before the delete");

        ASSERT_TRUE(push(std::make_unique<DeleteTagSetCommand>(engine(), bits(openingSet))));
        EXPECT_FALSE(Archive::getObject<TagSet>(openingSet, db).isValid());
        EXPECT_FALSE(Archive::getObject<Lumek::SchedulingEvent>(opening, db).isValid());
        const Playing released{hallOff, 0, foyerOff, 0};
        expectPlaying(released, "the tag set deleted");
        expectTags(none, false, "the tag set deleted");
        expectShown({hallOff, foyerOff}, "the tag set deleted");
        pass(3000);
        expectPlaying(released, "the tag set deleted, the clock running on");

        undo();
        ASSERT_TRUE(Archive::getObject<TagSet>(openingSet, db).isValid());
        expectPlaying(m.playing, "the deletion undone");
        expectTags(m.tag, true, "the deletion undone");
        expectShown({m.playing.hallScene, m.playing.foyerScene}, "the deletion undone");
        redo();
        expectPlaying(released, "the deletion redone");
        expectTags(none, false, "the deletion redone");
        undo();
        expectPlaying(m.playing, "the deletion undone again");
        expectTags(m.tag, true, "the deletion undone again");
    }
}

// The playing tagged scene deleted while its tag is active: nothing plays
// the hall any more, the foyer keeps its scene; undo gives the tag its
// scene back at once.
TEST_F(DeletingWhileSimulated, TheScenePlayedByTheActiveTagDeleted)
{
    setClock(QDate(2026, 3, 23), QTime(10, 0));
    play();
    const Playing opened{hallOpen, 75, foyerOpen, 50};
    expectPlaying(opened, "open");
    ASSERT_TRUE(push(std::make_unique<DeleteSceneCommand>(bits(hallOpen), engine())));
    EXPECT_FALSE(Archive::getObject<Scene>(hallOpen, db).isValid());
    expectPlaying({none, 0, foyerOpen, 50}, "the open scene deleted");
    expectTags(open, true, "the open scene deleted");
    expectShown({foyerOpen}, "the open scene deleted");
    EXPECT_EQ(engine()->planScene()->sceneItem(hallOpen), nullptr);
    undo();
    expectPlaying(opened, "the deletion undone");
    expectShown({hallOpen, foyerOpen}, "the deletion undone");
    drawnIn(hall, QStringLiteral("deleted_scene_undone_hall"));
    redo();
    expectPlaying({none, 0, foyerOpen, 50}, "the deletion redone");
    undo();
    expectPlaying(opened, "the deletion undone again");

    // The closing at 17:00 finds the other scene of the hall.
    setClock(QDate(2026, 3, 23), QTime(16, 59, 58));
    pass(3000);
    expectPlaying({hallClosed, 25, foyerOff, 0}, "closed");
}

// The tag set disabled while its scheduled tag chooses the scenes: its tags
// choose nothing and leave the tag tree, so each space is released to its
// Off scene and stays there while the schedule runs on; enabled again by
// undo, the tag still in force chooses the scenes again.
TEST_F(DeletingWhileSimulated, ATagSetDisabledWhileItChoosesScenes)
{
    setClock(QDate(2026, 3, 23), QTime(10, 0));
    play();
    const Playing opened{hallOpen, 75, foyerOpen, 50};
    const Playing released{hallOff, 0, foyerOff, 0};
    expectPlaying(opened, "open");
    ASSERT_TRUE(push(std::make_unique<SetTagSetEnabledCommand>(qint32(openingSet), false)));
    expectPlaying(released, "disabled");
    expectTags(open, false, "disabled");
    pass(3000);
    expectPlaying(released, "disabled, the clock running on");
    undo();
    expectPlaying(opened, "enabled again");
    expectTags(open, true, "enabled again");
    redo();
    expectPlaying(released, "disabled again");
    undo();
    expectPlaying(opened, "enabled once more");
}

// At noon the hall plays its scheduled event, the foyer what the tag
// chooses. Deleted: the event's scene, whose events go with it, so the hall
// goes back to the tag's scene; or a whole space, the other playing on.
// Undo brings back what was deleted, and what chose each space's scene
// chooses it again.
TEST_F(DeletingWhileSimulated, DeletingWhatTheSchedulePlays)
{
    setClock(QDate(2026, 3, 23), QTime(12, 30));
    play();
    const Playing noonShow{event, 100, foyerOpen, 50};
    expectPlaying(noonShow, "the event at 12:30");
    const struct
    {
        const char *step;
        std::function<std::unique_ptr<ArchiveCommand>()> command;
        Playing without;
        std::vector<ObjectId> shown;
    } rows[] = {
        {"the event's scene deleted",
         [&] { return std::make_unique<DeleteSceneCommand>(bits(event), engine()); },
         {hallOpen, 75, foyerOpen, 50},
         {hallOpen, foyerOpen}},
        {"the hall deleted",
         [&] { return std::make_unique<DeleteSpacesCommand>(bits(hall), engine()); },
         {none, 0, foyerOpen, 50},
         {foyerOpen}},
        {"the foyer deleted",
         [&] { return std::make_unique<DeleteSpacesCommand>(bits(foyer), engine()); },
         {event, 100, none, 0},
         {event}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.step);
        ASSERT_TRUE(push(row.command()));
        if (!Archive::getObject<Scene>(event, db).isValid()) {
            EXPECT_FALSE(Archive::getObject<Lumek::SchedulingEvent>(noon, db).isValid()) << "its scene's event";
        }
        expectPlaying(row.without, "deleted");
        expectShown(row.shown, "deleted");
        pass(3000);
        expectPlaying(row.without, "deleted, the clock running on");
        undo();
        expectPlaying(noonShow, "undone");
        expectShown({event, foyerOpen}, "undone");
        redo();
        expectPlaying(row.without, "redone");
        undo();
        expectPlaying(noonShow, "undone again");
    }
    expectTags(open, true, "after everything came back");
}

// The show deleted while its occurrence plays it: its timeline's playback
// goes and nothing plays the hall; undo brings the scene and its event
// back, and the occurrence in force starts the show from its beginning.
TEST_F(ScheduledTimelinesAndTags, TheShowDeletedWhileItsOccurrencePlaysIt)
{
    buildStage(0);
    setClock(QDate(2026, 3, 23), QTime(18, 0, 30));
    play();
    expectPlaying(hallOnly(show, 25), "the show's start");
    forward();
    forward();
    expectPlaying(hallOnly(show, 50), "20 s into the show");
    bitvector scenes(2000);
    scenes.setBit(quint32(show), true);
    ASSERT_TRUE(engine()->undoManager()->push(std::make_unique<DeleteSceneCommand>(scenes, engine())));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Archive::getObject<Cuelist>(timeline, db).isValid());
    expectPlaying({none, 0, foyerOff, 0}, "the show deleted");
    forward();
    expectPlaying({none, 0, foyerOff, 0}, "the show deleted, 10 s on");
    engine()->undoManager()->undoAction()->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Archive::getObject<Cuelist>(timeline, db).isValid());
    expectPlaying(hallOnly(show, 25), "the deletion undone");
    forward();
    forward();
    expectPlaying(hallOnly(show, 50), "20 s into the show again");
}

// Cues of the show deleted while it plays: the cue that stands at the
// show's position changes at once, the show runs on at its position to the
// cues that remain, and the cue list emptied leaves the hall dark.
TEST_F(ScheduledTimelinesAndTags, CuesOfThePlayingShowDeleted)
{
    buildStage(0);
    setClock(QDate(2026, 3, 23), QTime(18, 0, 0));
    play();
    forward();
    forward();
    expectPlaying(hallOnly(show, 50), "20 s into the show");
    const auto removeCues = [&](size_t from, size_t count) {
        Archive::EditTransaction edit(db);
        auto cues = Archive::editObject<Cuelist>(timeline, db);
        ASSERT_TRUE(bool(cues));
        for (size_t i = 0; i < count; ++i)
            cues->removeCue(from);
        edit.commit();
        QCoreApplication::processEvents();
    };
    // The 15 s cue: the first one stands at 20 s.
    removeCues(1, 1);
    expectPlaying(hallOnly(show, 25), "the playing cue deleted");
    forward();
    forward();
    expectPlaying(hallOnly(show, 75), "40 s into the show");
    // The 0 s and 35 s cues; the empty cue at the length stays.
    removeCues(0, 2);
    expectPlaying(hallOnly(show, 0), "the lit cues deleted");
    forward();
    expectPlaying(hallOnly(show, 0), "50 s into the show");
}

} // namespace scheduled_days

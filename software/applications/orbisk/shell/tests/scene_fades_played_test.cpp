// Scenes made, copied, renumbered and timed through the scene page's model
// as a programmer does, then played on the simulated clock: each level read
// part way through a fade is the one the fade time typed gives.

#include "scheduled_days_fixture.h"

#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/universe_commands.h"
#include "orbisk/property_models/scene_property_model.h"

#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/fixture.h"
#include "lx_objects/universe.h"

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace scheduled_days {

class SceneFadesPlayed : public ScheduledDays
{
protected:
    // The hall's Evening (100 %), on at once; nothing scheduled yet. The
    // hall's dimmer is patched at the start of a DMX universe.
    void build() override
    {
        addHallAndFoyer();
        evening = addScene(hall, hallDimmer, 100, QPointF(100, 400));
        UniverseKey key;
        key.kind = UniverseKey::Dmx;
        key.number = 2;
        auto command = std::make_unique<AddUniverseCommand>(engine(), QList<UniverseKey>{key});
        AddUniverseCommand *added = command.get();
        ASSERT_TRUE(push(std::move(command)));
        ASSERT_EQ(added->createdUniverses().size(), 1u);
        universe = added->createdUniverses().front();
        PatchRecordContainer records;
        records.patchFixture(fixtureOf(hallDimmer), 0, quint32(universe), 0);
        ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(records, PatchRecordContainer(), engine(), nullptr)));
        engine()->undoManager()->projectStack()->clear();
    }

    quint32 fixtureOf(quint32 element) const
    {
        for (ObjectId id = 0; id < 100; ++id) {
            const auto fixture = Archive::getObject<Fixture>(id, db);
            if (fixture && fixture->elementIds().contains(element))
                return quint32(id);
        }
        ADD_FAILURE() << "no fixture holds element " << element;
        return 0;
    }

    // The dimmer's 16-bit channel in the universe's output bytes: its high
    // byte as a percent.
    int wirePercent() const
    {
        uint8_t high = 0;
        return PlaybackAPI::universeChannelValue(quint32(universe), 0, high) ? (high * 100 + 127) / 255 : -1;
    }

    void choose(std::initializer_list<ObjectId> scenes)
    {
        bitvector chosen(150);
        for (ObjectId scene : scenes)
            chosen.setBit(scene, true);
        engine()->selectionManager()->select(Scene::ARRAY_ID, chosen, SelectionManager::Replace);
        QCoreApplication::processEvents();
    }

    // The fade time as the scene page hands it over, for the chosen scenes.
    bool setFade(std::initializer_list<ObjectId> scenes, qint64 ms)
    {
        choose(scenes);
        const bool ok = engine()->scenePropertyModel()->setValue(
            ScenePropertyModel::FadeTime, QVariant::fromValue(std::chrono::milliseconds(ms)));
        QCoreApplication::processEvents();
        return ok;
    }

    ObjectId copyOf(ObjectId source, ObjectId space, const QPointF &at)
    {
        auto command = std::make_unique<CopySceneCommand>(quint32(source), SpaceLocation{quint32(space), at}, engine());
        CopySceneCommand *copied = command.get();
        EXPECT_TRUE(push(std::move(command)));
        return ObjectId(copied->sceneId());
    }

    qint32 fadeOf(ObjectId scene) const
    {
        return Archive::getObject<StaticScene>(Archive::getObject<Scene>(scene, db)->contentId, db)->look.fadeTime();
    }

    // The hall's dimmer after each Forward from the time, one level a step.
    void expectSteps(const QTime &from, const std::vector<int> &levels, const std::string &what)
    {
        setClock(QDate(2026, 3, 23), from);
        play();
        for (size_t step = 0; step < levels.size(); ++step) {
            if (step > 0)
                action(SimulatorActions::Forward)->trigger();
            QCoreApplication::processEvents();
            PlaybackAPI::sync();
            // The fade runs on with the frames while the clock stands: read as
            // soon as the engine has taken the step, never after waiting on.
            within([&] { return percent(hallDimmer) >= levels[step] - 2; }, 3000);
            const int seen = percent(hallDimmer);
            const int sent = wirePercent();
            EXPECT_LE(std::abs(seen - levels[step]), 2)
                << what << " at " << clock()->dateTime().toString(Qt::ISODate).toStdString() << ": " << seen
                << " %, expected " << levels[step] << " %";
            // A frame may lie between what the engine holds and what it sent.
            EXPECT_LE(std::abs(sent - levels[step]), 3)
                << what << " at " << clock()->dateTime().toString(Qt::ISODate).toStdString() << ": " << sent
                << " % in the universe, expected " << levels[step] << " %";
        }
        action(SimulatorActions::Stop)->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }

    ObjectId universe = Archive::INVALID_OBJECT;

    static Scheduling::Recurrence everyDay()
    {
        Scheduling::Recurrence r;
        r.setDaily(1);
        return r;
    }
};

// Evening given 40 s rises by a quarter every ten seconds from 12:00; its
// copy, given 20 s, by half; the source keeps its own fade. Undo gives the
// copy back the fade it was copied with.
TEST_F(SceneFadesPlayed, TypedFadesOfASceneAndItsCopyPlayAsTyped)
{
    ASSERT_TRUE(setFade({evening}, 40000));
    EXPECT_EQ(fadeOf(evening), 4000);
    const ObjectId copy = copyOf(evening, hall, QPointF(300, 400));
    ASSERT_NE(copy, Archive::INVALID_OBJECT);
    EXPECT_EQ(fadeOf(copy), 4000) << "copied with its source's fade";
    ASSERT_TRUE(setFade({copy}, 20000));
    EXPECT_EQ(fadeOf(copy), 2000);
    EXPECT_EQ(fadeOf(evening), 4000);

    schedule(evening, QDate(2026, 3, 2), {QTime(12, 0), {}, 1800, everyDay(), {}});
    schedule(copy, QDate(2026, 3, 2), {QTime(13, 0), {}, 1800, everyDay(), {}});
    expectSteps(QTime(11, 59, 50), {0, 0, 25, 50, 75, 100, 100}, "Evening over 40 s");
    expectSteps(QTime(12, 59, 50), {0, 0, 50, 100, 100}, "its copy over 20 s");

    undo();
    EXPECT_EQ(fadeOf(copy), 4000);
    expectSteps(QTime(12, 59, 50), {0, 0, 25, 50, 75, 100}, "the copy's fade edit undone");

    // Both at once, typed to the millisecond: hundredths, cut down.
    ASSERT_TRUE(setFade({evening, copy}, 30005));
    EXPECT_EQ(fadeOf(evening), 3000);
    EXPECT_EQ(fadeOf(copy), 3000);
    expectSteps(QTime(11, 59, 50), {0, 0, 33, 67, 100}, "Evening over 30 s");
    expectSteps(QTime(12, 59, 50), {0, 0, 33, 67, 100}, "the copy over 30 s");
}

// A Dynamic scene, placed from the library, plays its template at full on
// the hall's dimmer; one fade typed over it and Evening together fades both
// in over the same time.
TEST_F(SceneFadesPlayed, OneFadeOverAStaticAndADynamicScene)
{
    auto command = std::make_unique<CreateSceneCommand>(Scene::Dynamic, SpaceLocation{quint32(hall), QPointF(300, 300)},
                                                        false, engine());
    CreateSceneCommand *made = command.get();
    ASSERT_TRUE(push(std::move(command)));
    const ObjectId moving = ObjectId(made->sceneId());
    ASSERT_TRUE(setFade({evening, moving}, 20000));
    EXPECT_EQ(fadeOf(evening), 2000);
    EXPECT_EQ(engine()->scenePropertyModel()->value(ScenePropertyModel::FadeTime).value<std::chrono::milliseconds>(),
              std::chrono::milliseconds(20000));
    EXPECT_TRUE(within([] { return TimelineBuilder::pendingCount() == 0; }, 10000));

    schedule(moving, QDate(2026, 3, 2), {QTime(12, 0), {}, 1800, everyDay(), {}});
    schedule(evening, QDate(2026, 3, 2), {QTime(13, 0), {}, 1800, everyDay(), {}});
    expectSteps(QTime(11, 59, 50), {0, 0, 50, 100, 100, 100}, "the Dynamic scene over 20 s");
    expectSteps(QTime(12, 59, 50), {0, 0, 50, 100}, "Evening over 20 s");
}

} // namespace scheduled_days

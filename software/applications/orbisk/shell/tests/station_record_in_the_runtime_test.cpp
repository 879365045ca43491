// The record the desktop builds for a station from the open project, loaded
// by the runtime's project manager: its models show that project's spaces,
// scenes and tag sets.
#include "station_panel_fixture.h"

#include "orbisk/appengine/simulation/station_project_data.h"

#include "touch_engine/appengine/project_manager.h"

#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"

#include <gtest/gtest.h>

// The project is written first, then turned into a record and loaded, so each expectation compares
// an id handed out by the open project with the same id read back through the runtime's models.
TEST_F(StationPages, TheStationsRecordFillsTheRuntimesModels)
{
    ObjectId hall = 0, stage = 0, lobby = 0, evening = 0, night = 0, mood = 0, station = 0;
    // The runtime lists spaces by their user numbers, one space a number.
    const auto numbered = [&](int number, const QString &name, quint32 parent) {
        auto *record = new Space;
        record->id = UserObjectId(number, name);
        // The parent goes in as a bare number. The hall passes 0xFFFFFFFF, which names no space,
        // and comes out below as the root with a null parentSpace().
        record->location.spaceId = parent;
        return add(Space::ARRAY_ID, record);
    };
    edit([&] {
        hall = numbered(1, QStringLiteral("Hall"), 0xFFFFFFFF);
        stage = numbered(2, QStringLiteral("Stage"), quint32(hall));
        lobby = numbered(3, QStringLiteral("Lobby"), quint32(hall));
        // The last tuple member points at the outer id variable, so the loop can hand each scene's
        // new id back to the checks further down.
        for (const auto &[where, number, name, made] :
             {std::make_tuple(stage, 3, QStringLiteral("Evening"), &evening),
              std::make_tuple(hall, 4, QStringLiteral("Night"), &night)}) {
            auto *record = new Scene;
            record->location.spaceId = quint32(where);
            record->id = UserObjectId(number, name);
            *made = add(Scene::ARRAY_ID, record);
        }
        mood = tagSet(QStringLiteral("Mood"), true, true, 0x00ff8800);
        auto *touch = new TouchStation;
        touch->location.spaceId = quint32(hall);
        station = add(Station::ARRAY_ID, touch);
    });
    std::unique_ptr<Touch::ProjectData> record = makeStationProjectData(quint32(station));
    ASSERT_TRUE(record);
    // The manager is given a pointer to the themes, so they are declared first and destroyed after
    // it.
    Touch::ThemeLibrary themes;
    Touch::ProjectManager manager(&themes);
    manager.load(std::move(record));

    // Held by reference through to the end, where the same model has to be empty once the manager
    // has unloaded.
    const Touch::SpaceObjectModel &spaces = *manager.spaceModel();
    ASSERT_EQ(spaces.rowCount(), 3);
    const Touch::Space *root = spaces.space(Touch::SpaceId(hall));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), QStringLiteral("Hall"));
    EXPECT_EQ(root->parentSpace(), nullptr);
    std::vector<int> children = root->childIds();
    // The order of the children is not part of what is checked, so both lists are sorted before
    // they are compared.
    std::sort(children.begin(), children.end());
    std::vector<int> expected{int(stage), int(lobby)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(children, expected);
    EXPECT_EQ(spaces.space(Touch::SpaceId(stage))->parentSpace(), root);
    EXPECT_EQ(manager.projectModel()->rootSpaceId(), int(hall));

    const Touch::SceneObjectModel &scenes = *manager.sceneModel();
    ASSERT_NE(scenes.scene(Touch::SceneId(evening)), nullptr);
    EXPECT_EQ(scenes.spaceIdOf(Touch::SceneId(evening)), int(stage));
    EXPECT_EQ(scenes.spaceIdOf(Touch::SceneId(night)), int(hall));
    EXPECT_EQ(scenes.scene(Touch::SceneId(evening))->number(), 3);
    // The hall's scenes follow those of the spaces below it.
    const std::vector<Touch::SceneEntry> &rows = scenes.scenes();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().spaceId, Touch::SpaceId(hall));

    const Touch::TagSetModel &sets = *manager.tagSetModel();
    EXPECT_EQ(sets.name(Touch::TagSetId(mood)), QStringLiteral("Mood"));
    // The tag set was stored with a zero top byte. QColor::fromRgb ignores that byte and gives an
    // opaque colour of red 255, green 136, blue 0, which is what the model must answer.
    EXPECT_EQ(sets.colour(Touch::TagSetId(mood)), QColor::fromRgb(0x00ff8800));
    ASSERT_NE(sets.tagSet(Touch::TagSetId(mood)), nullptr);
    EXPECT_GE(manager.tagModel()->rowCount(), 1);

    manager.unload();
    EXPECT_EQ(spaces.rowCount(), 0);
    EXPECT_EQ(scenes.rowCount(), 0);
}

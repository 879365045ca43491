/*
 * Exercises the station catalogue, the kind number derived from a model UUID, and the script level
 * that a loaded project puts in force. The catalogue is read by direct lookup and through its list
 * model, and both must agree on the rows. The script level and the multi-controller flag live
 * outside the database, so the level tests fill a project, load the values from it and reset them
 * afterwards; otherwise one project's level would carry over into the next test.
 */
#include "lx_engine/appengine/project_script_level.h"
#include "lx_engine/appengine/station_library.h"
#include "lx_engine/playback/playback_actions.h"
#include "lx_engine/tests/samplers_project.h"

#include "lx_objects/controller.h"
#include "lx_objects/project_properties.h"

namespace StationLibraryTests {


const QUuid FivePanel(QStringLiteral("62CDCAC9-4AB5-4735-9FCE-38C456163194"));

TEST(StationLibrary, BuiltInModelsByUuidAndIndex)
{
    const StationLibrary library;
    ASSERT_EQ(library.count(), 1);
    const StationModel *panel = library.find(FivePanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->screenSize, QSize(800, 480));
    EXPECT_EQ(panel->modelClass, 0);
    EXPECT_EQ(panel->name, "Touch 5");
    EXPECT_EQ(library.at(0), panel);
    EXPECT_EQ(library.find(QUuid()), nullptr);
    EXPECT_EQ(library.find(QUuid::createUuid()), nullptr);
    EXPECT_EQ(library.at(-1), nullptr);
    EXPECT_EQ(library.at(library.count()), nullptr);

    const StationLibraryModel &model = *library.model();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Touch 5");
    // Role 257 is Qt::UserRole + 1, through which a row hands out its UUID.
    EXPECT_EQ(model.data(model.index(0, 0), 257).toUuid(), FivePanel);
    EXPECT_FALSE(model.index(1, 0).isValid());
    EXPECT_FALSE(model.index(0, 1).isValid());
    // The list is flat: a valid parent index has no rows below it.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DecorationRole).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Name");
    // Section 0 has the same title in either orientation; a section past the single column, or the
    // tooltip role, gives an invalid QVariant.
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), "Name");
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST(StationLibrary, ARepeatedUuidIsInsertedOnce)
{
    const StationModel first{"First", FivePanel, 0, QSize(800, 480)};
    const StationModel again{"Again", FivePanel, 3, QSize(10, 10)};
    const StationModel other{"Other", QUuid::createUuid(), 1, QSize(1024, 600)};
    // The first entry with a UUID wins and a later one is dropped whole, so three entries leave
    // two rows and "Other" moves up from position 2 to row 1.
    const StationLibrary library({first, again, other});
    ASSERT_EQ(library.count(), 2);
    EXPECT_EQ(library.at(0)->name, "First");
    EXPECT_EQ(library.at(1)->name, "Other");
    EXPECT_EQ(library.find(FivePanel)->name, "First");
    EXPECT_EQ(library.model()->data(library.model()->index(1, 0)).toString(), "Other");
}

TEST(StationLibrary, KindOfEveryTouchPanelModel)
{
    // The null UUID and a random one both fall back to kind 255.
    struct Case
    {
        QUuid uuid;
        quint8 kind;
    } cases[] = {{FivePanel, 111},
                 {QUuid(QStringLiteral("800A3FA3-8032-4A85-BB1B-BEC259606A2F")), 112},
                 {QUuid(QStringLiteral("F841592A-8796-40E8-9B11-23E4B75294DA")), 113},
                 {QUuid(), 255},
                 {QUuid::createUuid(), 255}};
    for (const Case &c : cases)
        EXPECT_EQ(stationKindForModelUuid(c.uuid), c.kind) << c.uuid.toString().toStdString();
}

class ProjectScriptLevelTest : public SamplersProject::Project
{
protected:
    void TearDown() override
    {
        resetProjectScriptLevel();
        Project::TearDown();
    }
    // Everything is stored before the load, because loadProjectScriptLevel() takes the level and
    // the controllers from the database as it stands at that moment.
    void open(quint16 level, int controllers)
    {
        auto *properties = new ProjectProperties;
        properties->scriptApiLevel = level;
        add(0, properties, ProjectProperties::OBJECT_ID);
        for (int i = 0; i < controllers; ++i)
            add(Controller::ARRAY_ID, new Controller);
        loadProjectScriptLevel(db);
    }
};

TEST_F(ProjectScriptLevelTest, LevelAndMultiControllerFlagFollowTheProject)
{
    EXPECT_EQ(projectScriptLevel(), 7);
    EXPECT_FALSE(PlaybackActions::multiControllerProject());
    // The flag needs both conditions in these cases: {4, 3} stays false despite three controllers,
    // {5, 1} has too few, and {5, 2} sets it.
    struct Case
    {
        quint16 level;
        int controllers;
        bool several;
    } cases[] = {{4, 3, false}, {5, 1, false}, {5, 2, true}, {6, 0, false}};
    for (const Case &c : cases) {
        // Each case gets a new project, so controllers added by one are not counted in the next.
        TearDown();
        SetUp();
        open(c.level, c.controllers);
        EXPECT_EQ(projectScriptLevel(), c.level);
        EXPECT_EQ(PlaybackActions::multiControllerProject(), c.several) << c.level << " " << c.controllers;
        resetProjectScriptLevel();
        EXPECT_EQ(projectScriptLevel(), 7);
        EXPECT_FALSE(PlaybackActions::multiControllerProject());
    }
}

} // namespace StationLibraryTests

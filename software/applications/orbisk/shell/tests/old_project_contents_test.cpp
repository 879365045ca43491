// What a project of an older version or folder layout still holds once
// opened: its static scenes under their old array file name, the video
// output of its controllers.
#include "old_project_support.h"
#include "shell_test_support.h"
#include "simulation_test_support.h"
#include "unanswered_modals.h"

#include "app_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playfix_element.h"
#include "lx_gui/operations/fixture_creation.h"
#include "lx_objects/fixture.h"
#include "lx_objects/controller.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/universe.h"
#include "lx_gui/models/universe_model.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <QAbstractState>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using AppTestSupport::ModalScript;
using namespace OldFiles;

namespace {

// One test builds a project with the current program, renames an array file inside the saved
// archive and plays the scene from it in the simulation; the other opens hand-built controller
// streams and counts the video universes the open has added. Both go through the same application
// object, so the fixture stops the simulation and closes the project after each test. A database
// id is good for one open project only and is read anew after each open.
constexpr quint32 IntensityFunction = 0;

class OldProjectContents : public ::testing::Test
{
protected:
    ShellTest::UnansweredModals unanswered;
    void TearDown() override
    {
        // The simulation is stopped while the project is still there; after the close, simulate()
        // would find no project and do nothing.
        simulate(false);
        ShellTest::closeProjectUnsaved();
    }

    void simulate(bool on)
    {
        // TearDown also comes here when a test has closed its project already or failed before it
        // had one.
        if (app.project())
            ShellTest::simulateProject(app.engine()->stateMachine(), on);
    }

    // The saved project file with one array file renamed inside, repacked
    // by the system's tar behind the same header.
    void renameInside(const QString &path, const QString &from, const QString &to)
    {
        // A failed ASSERT in here returns from this method only, and the caller then opens the
        // file as it stands.
        const QByteArray saved = readFile(path);
        // The body is cut off right behind the header. The check for 1f8b, the two bytes every
        // gzip stream starts with, stops the work if the header has another length, before a wrong
        // cut is written back.
        const int headerSize = 29;
        ASSERT_TRUE(saved.startsWith("Wrel"));
        ASSERT_EQ(saved.mid(headerSize, 2), QByteArray::fromHex("1f8b")) << "a version 4 header";
        const QString stage = folder.path() + QStringLiteral("/stage");
        ASSERT_TRUE(QDir().mkpath(stage));
        writeFile(folder.path() + QStringLiteral("/body.tgz"), saved.mid(headerSize));
        // A failing tar is recorded but does not end the method. After a failed unpacking it is
        // the rename below that stops it.
        auto tar = [&](const QStringList &arguments) {
            const TestSupport::ProcessResult run = TestSupport::runTool(QStringLiteral("tar"), arguments);
            EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        };
        tar({QStringLiteral("-xzf"), folder.path() + QStringLiteral("/body.tgz"), QStringLiteral("-C"), stage});
        const QString db = stage + QStringLiteral("/archive.wrel/");
        // QFile::rename fails when the source is missing or the target exists, so this also proves
        // that the save wrote the array under its current name and not under the old one.
        ASSERT_TRUE(QFile::rename(db + from, db + to));
        // The unchanged archive goes first, so that a failed repack cannot pass for a renamed one.
        QFile::remove(folder.path() + QStringLiteral("/body.tgz"));
        // Changing into the stage folder keeps its path out of the entry names, which start with
        // archive.wrel as before.
        tar({QStringLiteral("--format=gnu"), QStringLiteral("-czf"), folder.path() + QStringLiteral("/body.tgz"),
             QStringLiteral("-C"), stage, QStringLiteral("archive.wrel")});
        // The 29 header bytes go back exactly as they were saved.
        writeFile(path, saved.left(headerSize) + readFile(folder.path() + QStringLiteral("/body.tgz")));
    }

    LumekApp &app = ShellTest::app();
    QTemporaryDir folder;
};

} // namespace

TEST_F(OldProjectContents, StaticScenesUnderTheirOldFileNamePlay)
{
    // A dimmer on the plan and a static scene that holds it at half.
    ASSERT_TRUE(app.newProject());
    uint32_t db = uint32_t(app.project()->dbId());
    auto *model = new FixtureModel;
    model->spec.name = QStringLiteral("Dimmer");
    model->spec.geometry = {{0, 0}};
    model->elements.append(ShellTest::modelElement(0, {IntensityFunction}));
    Archive::ObjectId modelId = Archive::INVALID_OBJECT;
    Archive::ObjectId sceneId = Archive::INVALID_OBJECT;
    quint32 element = 0;
    {
        // The order follows the ids: adding the model fills modelId, the fixture is made from
        // that, and the fixture's first element is what the scene's level points to.
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(model, 0, 0);
        Archive::addObject(34, modelId, handle, db);
        const auto fixture = VastelOperations::newFixture(modelId);
        VastelOperations::FixtureInstanceTemplate place;
        place.spaceId = 0;
        place.width = place.height = 40;
        VastelOperations::createFixtureInstance(fixture->objectId(), QPointF(200, 200), place);
        element = fixture->elementIds().at(0);
        auto *scene = new StaticScene;
        // 4 is the number the user sees. The lookup and the playback below go by sceneId, which
        // addObject fills.
        scene->id = UserObjectId(4, QStringLiteral("Half"));
        // On a 16-bit scale 0x8000 is 32768 of 65535, a hair above half, so the whole percent read
        // back at the end is 50.
        scene->look.appendElement(ShellTest::level(element, IntensityFunction, 0x8000));
        Archive::ObjectPtr<Archive::ObjectBase> sceneHandle(scene, 0, 0);
        Archive::addObject(StaticScene::ARRAY_ID, sceneId, sceneHandle, db);
        edit.commit();
    }
    const QString path = folder.path() + QStringLiteral("/palette.kmproj");
    {
        // A new project has no file yet, so the save asks for one and the script picks it.
        ModalScript script;
        script.pick(path);
        ASSERT_TRUE(app.saveProject());
    }
    ShellTest::closeProjectUnsaved();
    // The file is rewritten only after the project is closed.
    renameInside(path, QStringLiteral("static_scene.wrel"), QStringLiteral("palette.wrel"));

    // No script is needed here: the content is in the current format and only the array's file
    // name is old.
    ASSERT_TRUE(app.openProjectFile(path));
    // The id read at the start belonged to the project closed since.
    db = uint32_t(app.project()->dbId());
    const auto stored = Archive::getObject<StaticScene>(sceneId, db);
    ASSERT_TRUE(stored) << "the static scenes are found under their old name";
    EXPECT_EQ(stored->id.name(), "Half");

    simulate(true);
    ASSERT_TRUE(ShellTest::pressPlay(app.engine()));
    PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());
    ::PlanFeedback shown;
    // Playback advances on its own clock, so the state is polled until it fits. The whole percent
    // sits above the low 16 bits: 50 is 50 * 65536 = 3276800, and any fraction below 51 passes
    // too.
    EXPECT_TRUE(ShellTest::within([&] {
        PlaybackAPI::feedbackState(element, IntensityFunction, shown);
        return shown.value >> 16 == 50;
    })) << "the dimmer plays at " << (shown.value >> 16) << "%";
}

TEST_F(OldProjectContents, VideoControllersBefore272GetTheirVideoUniverse)
{
    struct Case
    {
        quint16 version;
        quint8 kind;
        bool layoutInUse;
        bool dvi; // a video universe numbered 1 after the open
    };
    // The first case has all that the video universe needs. Each of the others changes one thing,
    // the layout, the kind or the version, and must come out without it.
    const Case cases[] = {
        {271, 5, true, true},
        {271, 5, false, false},
        {271, 4, true, false},
        {272, 5, true, false},
    };
    for (const Case &c : cases) {
        // Version, kind and layout make one number: 271, 5 and true give 27151.
        SCOPED_TRACE(c.version * 100 + c.kind * 10 + c.layoutInUse);
        OldProject old;
        old.files[QStringLiteral("misc.wrel")] =
            arrayFile(c.version, {{0, ProjectProperties::TYPE_CODE, propertiesBody(c.version, OldProperties())}});
        old.files[QStringLiteral("controller.wrel")] =
            arrayFile(c.version, {{0, Controller::TYPE_CODE, videoControllerBody(c.version, c.kind, c.layoutInUse)}});
        // All cases write to this one path, which is why each closes its project at the end of the
        // loop.
        const QString path = folder.path() + QStringLiteral("/video.kmproj");
        writeFile(path, old.pack(folder.path()));
        {
            ModalScript script(2000);
            script.click(QStringLiteral("Ignore"));
            ASSERT_TRUE(app.openProjectFile(path));
        }
        const uint32_t db = uint32_t(app.project()->dbId());
        const auto controller = Archive::getObject<Controller>(0, db);
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->userObjectId().name(), "Lobby screen");
        int video = 0;
        for (auto it = Archive::objects<Universe>(db); it.next();) {
            // Whatever universe the open leaves must belong to controller 0, video or not.
            EXPECT_EQ((*it)->controllerId(), 0u);
            if ((*it)->key().kind == UniverseKey::Dvi) {
                ++video;
                EXPECT_EQ((*it)->key().number, 1u);
            }
        }
        // Counting, instead of looking for one, also catches a universe that was added twice.
        EXPECT_EQ(video, c.dvi ? 1 : 0);
        // The outputs list shows it under its controller.
        EXPECT_EQ(shownUnder(app.engine()->universeModel(), UniverseKey::Dvi, 0), video);
        ShellTest::closeProjectUnsaved();
    }
}

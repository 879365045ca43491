// What a new project starts with: the initialiser applied to a real object
// database with a real fixture library folder, and the program's own New,
// Save and Open round trip.
#include "canvas_image_files.h"
#include "shell_test_support.h"

#include "hardware/controller_actions/dali_controller.h"
#include "app_test_support.h"

#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/cloud/project_cloud_link.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_project_initialiser.h"

#include "lx_objects/controller.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/fixture_sampler.h"
#include "lx_objects/flavour_definitions.h"
#include "lx_objects/function.h"
#include "lx_objects/layout.h"
#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/programming_state.h"
#include "lx_objects/project_cloud_connection.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/project_provenance.h"
#include "lx_objects/scene.h"
#include "lx_objects/schedule_view_state.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/universe.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/edit_hooks.h"
#include "tarnix_core/util/warning_sink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace {

// The folders are made first because QFile::open creates a file but not the directories above it.
// ASSERT_TRUE returns from this helper alone, so after a failed open the calling test runs on with
// the failure already recorded. The bytes reach the disk when the local QFile is destroyed.
void newProjectWrite(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Each definition has two parameters: Intensity, which every model made here therefore shares, and
// one of the caller's choosing. That is what lets the tests check that two models end up with the
// same Intensity function and still differ in the second one.
QByteArray newProjectDefinition(const char *name, int manufacturer, int model, const char *parameter,
                                const char *extra = "")
{
    return QByteArray("fixture = ") + name + "\nmanuid = " + QByteArray::number(manufacturer) +
           "\nmodelid = " + QByteArray::number(model) + "\nclass = led\n" + extra +
           "patchgroup = fixture\nparameter = Intensity\ntype = htp8bit\nrange = 0, 255, %\nparameter = " +
           parameter + "\ntype = ltp8bit\nrange = 0, 255, %\n";
}

// A faithful stand-in for the preset builder: a set of the kind, no tags;
// the kinds that have no preset give none.
Archive::ObjectPtr<TagSet> newProjectTagSet(const FlavourDefinition *, uint32_t dbId, quint8 kind)
{
    // An empty handle is how the builder says that a kind has no preset. The wizard test uses it
    // for entry 5, which is TagSet::Plain.
    if (kind != TagSet::Custom)
        return Archive::ObjectPtr<TagSet>();
    // The builder runs once for each preset, up to eleven times in one test, so it asks for no
    // fixed id. With one, the second tag set would meet a taken place.
    Archive::ObjectPtr<Archive::ObjectBase> made(static_cast<Archive::ObjectBase *>(new CustomTagSet), 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(TagSet::ARRAY_ID, id, made, dbId);
    return Archive::ObjectPtr<TagSet>(made);
}

// Applies the initialiser to a bare archive database, without going through the program's New. The
// fixture library is written afresh into a temporary folder before each test, while the database
// is made by the test itself, mostly through applied(). The preferences are the running engine's
// and therefore shared with other tests.
class NewProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QString system = folder.path() + QStringLiteral("/system");
        // The numbers matter to the tests. 42 is the ordinary maker, 800 the one whose models the
        // initialiser skips, and 100 the manufacturer number a user's own fixture gets.
        newProjectWrite(system + "/fixtures/manufacturers.txt", "Maker = 42\nCustom = 100\nHidden = 800\n");
        // Pan is also one of a project's standard functions and Glow is not, so the two show a
        // shared and a newly added function. Zoom is used by the 800 model alone, which makes its
        // absence from the project proof that the model was skipped.
        newProjectWrite(system + "/fixtures/functions.txt", "Intensity = i\nPan = p\nGlow = b\nZoom = b\n");
        newProjectWrite(system + "/fixtures/maker/pan.txt", newProjectDefinition("Pan Spot", 42, 5, "Pan"));
        newProjectWrite(system + "/fixtures/maker/glow.txt", newProjectDefinition("Glow Wash", 42, 6, "Glow"));
        newProjectWrite(system + "/fixtures/maker/hidden.txt", newProjectDefinition("Hidden", 800, 1, "Zoom"));
        // A user's own fixture: a custom key outside the library's numbers.
        newProjectWrite(folder.path() + "/user/Aliases/group/custom.txt",
                        "fixture = My Glow\naliasid = fmk:42/6/0\nuuid = " + customUuid.toByteArray() + "\n");
        // The library is told three folders: system, user and downloads. Nothing is written to the
        // third, so all the models the tests rely on come from the first two.
        library = std::make_unique<FixtureLibrary>(system, folder.path() + QStringLiteral("/user"),
                                                   folder.path() + QStringLiteral("/downloads"));
        library->load(nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp or when a test stopped before making its
        // database. NoId marks that case, and there is nothing to delete then.
        if (db != Archive::NoId)
            Archive::deleteDatabase(db);
    }

    // A fresh database as the framework prepares it, the answers applied.
    void applied(const LumekProjectInitialiser &answers, const FlavourDefinition &edition, int fadePreference = 2000)
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        LumekPreferences &preferences = *ShellTest::app().engine()->preferences();
        // These preferences belong to the engine that all tests in the program share. The fade
        // time is therefore read first and put back after the commit, or a later test would start
        // from this test's value.
        const QVariant kept = preferences.value(LumekPreferences::DefaultFadeTime);
        preferences.setValue(LumekPreferences::DefaultFadeTime, fadePreference);
        // Taken before any work so that the check at the end can compare. The calls in between are
        // handed db explicitly and must not leave it behind as the current database.
        const uint32_t current = Archive::currentDatabaseId();
        {
            // The block ends the transaction before the checks read the database. Inside it the
            // order counts: the edition's and the general defaults and the cloud record come
            // first, because apply() fills in objects that are expected to exist, such as the
            // project properties and the standard functions.
            Archive::EditTransaction transaction(db);
            edition.projectDefaults(db);
            ensureProjectDefaults(db);
            ensureObject<ProjectCloudConnection>(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID,
                                                 db);
            LumekProjectInitialiser::apply(db, answers, &edition, *library, preferences, newProjectTagSet);
            transaction.commit();
        }
        preferences.setValue(LumekPreferences::DefaultFadeTime, kept);
        EXPECT_EQ(Archive::currentDatabaseId(), current) << "the current database is left as it was";
    }

    template <class T> Archive::ObjectPtr<T> at(Archive::ObjectId id) const
    {
        // The id is looked up in the test's own database, whichever one is current. An absent
        // object gives an empty handle, which is why callers assert the result before they read
        // through it.
        return Archive::getObject<T>(id, db);
    }
    template <class T> std::vector<Archive::ObjectPtr<T>> all() const
    {
        std::vector<Archive::ObjectPtr<T>> found;
        // The iterator stands before the first object until next() is called. The handles are
        // collected in its order, and the tests depend on that order when they speak of
        // universes[0] or models[2].
        for (Archive::ObjectIterator<T> it(Archive::objects<T>(db)); it.next();)
            found.push_back(Archive::ObjectPtr<T>(it.current()));
        return found;
    }

    // Declared first and so destroyed last: the library built over paths in this folder is gone
    // before the folder is removed.
    QTemporaryDir folder;
    const QUuid customUuid{QStringLiteral("{aaaaaaaa-0000-0000-0000-000000000001}")};
    std::unique_ptr<FixtureLibrary> library;
    uint32_t db = Archive::NoId;
};

TEST_F(NewProject, AnEmptyWizardStillGivesTheSpaceLayoutScenesAndController)
{
    const LumekProjectInitialiser answers;
    // The untouched answers are checked before they are applied, so that a changed default shows
    // up here and not as a puzzling space or layout further down.
    EXPECT_EQ(answers.canvasSettings.size, QSize(8000, 6000));
    EXPECT_EQ(answers.canvasSettings.canvasColour, 0u);
    EXPECT_TRUE(answers.canvasSettings.showGrid);
    EXPECT_EQ(answers.canvasSettings.gridColour, 0u);
    EXPECT_EQ(answers.canvasSettings.gridSpacing, 250u);
    EXPECT_EQ(answers.canvasSettings.gridSubdivisions, 4u);
    EXPECT_EQ(answers.controllerType, 0);
    EXPECT_FALSE(answers.cloudConnection);

    const HadrelFlavourDefinition withoutDali;
    applied(answers, withoutDali);

    const auto properties = at<ProjectProperties>(ProjectProperties::OBJECT_ID);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->resourceFlags, 38u);
    EXPECT_EQ(properties->networkPrimaryController, 0u);

    const auto space = at<Space>(0);
    ASSERT_TRUE(space);
    // Object ids count from 0 and the numbers shown to users from 1, so the first space has id 0
    // and number 1. The layout below follows the same rule.
    EXPECT_EQ(space->id.number(), 1u);
    // The outline is the canvas rectangle as four corners starting at the origin, here 8000 by
    // 6000 from the default canvas size.
    EXPECT_EQ(space->outline, (QVector<QPointF>{{0, 0}, {8000, 0}, {8000, 6000}, {0, 6000}}));
    EXPECT_TRUE(at<PixelMatrix>(space->pixelMatrixId));
    // The same id is used in two different arrays. Code that finds the sampler through the space's
    // pixelMatrixId depends on the two ids being equal.
    const auto sampler = at<FixtureSampler>(space->pixelMatrixId);
    ASSERT_TRUE(sampler) << "the sampler shares the pixel matrix's id";
    EXPECT_FALSE(sampler->resolution);
    EXPECT_FALSE(sampler->geometry);

    const auto layout = at<Layout>(0);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->id.number(), 1u);
    EXPECT_EQ(layout->spaceId, 0u);
    EXPECT_EQ(layout->canvas, answers.canvasSettings);

    const auto scenes = all<Scene>();
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]->type, Scene::Off);
    EXPECT_EQ(scenes[0]->location.spaceId, 0u);
    const auto staticScene = at<StaticScene>(scenes[0]->contentId);
    ASSERT_TRUE(staticScene);
    // applied() sets the preference to 2000 by default and the scene's look holds a tenth of it,
    // so 2000 / 10 gives 200.
    EXPECT_EQ(staticScene->look.fadeTime(), 200);

    const auto controller = at<Controller>(0);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->kind(), 7);
    EXPECT_EQ(controller->channelCapacity(), 0u);
    EXPECT_EQ(controller->secondWord(), 1u);
    // 0xFFFFFFFF stands for no linked universe. Id 0 could not serve for that, as it is a real
    // object id.
    EXPECT_EQ(controller->linkedUniverseId(), 0xFFFFFFFFu) << "no DALI interface without feature 5";
    const auto universes = all<Universe>();
    ASSERT_EQ(universes.size(), 2u);
    EXPECT_EQ(universes[0]->key().kind, UniverseKey::Dmx);
    EXPECT_EQ(universes[0]->key().number, 0u);
    EXPECT_EQ(universes[1]->key().number, 1u);
    EXPECT_TRUE(all<DaliInterface>().empty());
    EXPECT_TRUE(all<TagSet>().empty());
    EXPECT_TRUE(all<FixtureModel>().empty());
}

TEST_F(NewProject, TheWizardsAnswersReachTheirObjects)
{
    LumekProjectInitialiser answers;
    // The line break is deliberate. The space's name is expected to come out on one line, with a
    // space where the break was.
    answers.spaceName = QStringLiteral("Ground\nfloor");
    answers.canvasSettings.size = QSize(1000, 500);
    answers.controllerName = QStringLiteral("SN-1");
    answers.controllerType = 2048;
    // Two elements of one image file, and one whose file went away after it
    // was chosen: that one is left out, with a message.
    BackgroundElement picture;
    // An id made up by the caller. Further down the test expects the stored element to carry a
    // different one, given when the file became a resource of the project.
    picture.imageId = QUuid::createUuid();
    picture.name = CanvasImages::write(QDir(folder.path()), QStringLiteral("plan.png"), QSize(40, 30), Qt::gray);
    ASSERT_FALSE(picture.name.isEmpty());
    picture.clipRect = QRectF(0, 0, 10, 20);
    BackgroundElement vanished = picture;
    vanished.name = QDir(folder.path()).filePath(QStringLiteral("vanished.png"));
    // The lost file stands in the middle, so the test also sees that the gap closes: the first and
    // third elements end up at indexes 0 and 1.
    answers.backgroundElements = {picture, vanished, picture};
    std::vector<CapacityWarningText> warnings;
    const WarningTextSink previousSink =
        setWarningSink([&](const CapacityWarningText &w) { warnings.push_back(w); });
    // Twelve entries are two more than there are tag set colours, which makes the colours wrap
    // round. Entry 5 is of a kind the builder has no preset for.
    for (int i = 0; i < 12; ++i)
        answers.tagSetPresets[i] = i == 5 ? TagSet::Plain : TagSet::Custom;
    auto connection = std::make_shared<CloudConnection>();
    ASSERT_TRUE(connection->setOriginDomain("portal.test"));
    ASSERT_TRUE(connection->setApiHost(QStringLiteral("api.test")));
    connection->setSite(QStringLiteral("S1"), QStringLiteral("Site"));
    answers.cloudConnection = connection;

    // Two models sharing Intensity, one reference the library lacks, one
    // model of the skipped maker, one custom model that is renumbered.
    answers.fixtureModels = {{FixtureModelKey(42, 5, 0), {}}, {FixtureModelKey(42, 6, 0), {}},
                             {FixtureModelKey(42, 99, 0), {}}, {FixtureModelKey(800, 1, 0), {}}};
    // The custom model is found by its UUID because its key is not fixed in the definition file.
    // The asserts make sure it really lies outside the library's own numbers, or the renumbering
    // checked below would prove nothing.
    const FixtureModel *custom = library->findModelDataByUuid(customUuid);
    ASSERT_NE(custom, nullptr);
    ASSERT_EQ(custom->spec.key.manufacturerId(), 100);
    ASSERT_FALSE(custom->spec.key.isLibraryKey()) << custom->spec.key.toString().toStdString();
    // The key is left empty on purpose: this reference can be resolved by its UUID alone.
    answers.fixtureModels.push_back({FixtureModelKey(), customUuid});

    const TirnelFlavourDefinition withDali;
    applied(answers, withDali, 2009);
    // The sink refers to the local warnings vector, so the earlier one goes back in as soon as
    // apply() is done. The vector then holds exactly what the initialiser reported.
    setWarningSink(previousSink);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].informativeText.contains(QStringLiteral("vanished.png")))
        << warnings[0].informativeText.toStdString();

    const auto space = at<Space>(0);
    ASSERT_TRUE(space);
    EXPECT_EQ(space->id.name(), QStringLiteral("Ground floor"));
    // Corner 2 lies opposite the origin, so this one point checks both the width and the height of
    // the outline.
    EXPECT_EQ(space->outline.at(2), QPointF(1000, 500));
    const auto layout = at<Layout>(0);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->canvas.backgroundElements.size(), 2);
    // Index 1 is the third element given, now second because the lost one in between was dropped.
    const auto background = at<BackgroundElement>(layout->canvas.backgroundElements.at(1));
    ASSERT_TRUE(background);
    // The file is the project's resource now, one for both elements.
    EXPECT_FALSE(background->imageId.isNull());
    EXPECT_NE(background->imageId, picture.imageId);
    // Both elements name the same file, so both have to point at one resource. A second copy would
    // give them different ids and store the image twice.
    EXPECT_EQ(at<BackgroundElement>(layout->canvas.backgroundElements.at(0))->imageId, background->imageId);
    const auto resources = at<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID);
    ASSERT_TRUE(resources);
    EXPECT_FALSE(resources->filePath(background->imageId).isEmpty());
    EXPECT_EQ(background->clipRect, picture.clipRect);
    const auto staticScene = at<StaticScene>(all<Scene>().at(0)->contentId);
    ASSERT_TRUE(staticScene);
    EXPECT_EQ(staticScene->look.fadeTime(), 200) << "2009 / 10, the remainder dropped";

    // Functions: the standard ones by name, the rest from 32 on, one each.
    std::map<QString, Archive::ObjectId> functions;
    for (Archive::ObjectIterator<Function> it(Archive::objects(1, db)); it.next();) {
        // The name must not have been met before. Function names are the key by which models share
        // functions, so a doubled name would mean that two models each brought their own.
        EXPECT_EQ(functions.count(it->name()), 0u) << it->name().toStdString();
        functions[it->name()] = it->objectId();
    }
    EXPECT_EQ(functions.count(QStringLiteral("Zoom")), 0u) << "the skipped model brings no functions";
    // Asserted before the lookups below because operator[] on a map inserts a missing name with id
    // 0, which would hide the absence.
    ASSERT_EQ(functions.count(QStringLiteral("Glow")), 1u);
    EXPECT_EQ(functions[QStringLiteral("Glow")], 32u) << "the first function the project lacked";
    EXPECT_LT(functions[QStringLiteral("Pan")], 32u) << "a standard function is shared by name";
    const auto models = all<FixtureModel>();
    // Five references go in. 42/99/0 is unknown to the library and 800/1/0 belongs to the skipped
    // maker, which leaves 42/5/0, 42/6/0 and the custom model.
    ASSERT_EQ(models.size(), 3u) << "the missing and the skipped references add nothing";
    EXPECT_EQ(models[0]->spec.key, FixtureModelKey(42, 5, 0));
    EXPECT_EQ(models[1]->spec.key, FixtureModelKey(42, 6, 0));
    // The project gives the custom model a key of its own: it keeps manufacturer 100 and, as the
    // first such model here, gets number 0. The UUID checked below is what still ties it to the
    // library entry.
    EXPECT_EQ(models[2]->spec.key, FixtureModelKey(100, 0, 0));
    EXPECT_TRUE(models[0]->hasFunction(functions[QStringLiteral("Intensity")]));
    EXPECT_TRUE(models[1]->hasFunction(functions[QStringLiteral("Intensity")]));
    EXPECT_TRUE(models[0]->hasFunction(functions[QStringLiteral("Pan")]));
    EXPECT_TRUE(models[1]->hasFunction(functions[QStringLiteral("Glow")]));
    EXPECT_TRUE(models[2]->hasFunction(functions[QStringLiteral("Glow")]));
    EXPECT_EQ(models[2]->spec.uuid, customUuid);

    const auto controller = at<Controller>(0);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->nameFor(0), QStringLiteral("SN-1"));
    EXPECT_EQ(controller->channelCapacity(), 2048u);
    const auto dali = all<DaliInterface>();
    ASSERT_EQ(dali.size(), 1u);
    // The link is checked from both ends: the controller names the DALI interface's object id, and
    // the DALI universe just below carries that same id as its number.
    EXPECT_EQ(controller->linkedUniverseId(), dali[0]->objectId());
    const auto universes = all<Universe>();
    // The DALI universe plus the two DMX ones that every new project gets. It comes first in
    // iteration order, so the DMX universes move up to indexes 1 and 2.
    ASSERT_EQ(universes.size(), 3u);
    EXPECT_EQ(universes[0]->key().kind, UniverseKey::Dali);
    EXPECT_EQ(universes[0]->key().number, dali[0]->objectId());

    const auto properties = at<ProjectProperties>(ProjectProperties::OBJECT_ID);
    EXPECT_EQ(properties->cloudOriginDomain, QStringLiteral("portal.test"));
    EXPECT_EQ(properties->cloudApiHost, QStringLiteral("api.test"));
    EXPECT_EQ(properties->cloudSiteName, QStringLiteral("Site"));
    EXPECT_EQ(properties->cloudSiteId, QStringLiteral("S1"));
    const Archive::ObjectPtr<ProjectCloudConnection> record(
        Archive::getObject(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID, db));
    ASSERT_TRUE(record && record->connection);
    const auto *link = dynamic_cast<const CloudConnectionLink *>(record->connection.get());
    ASSERT_TRUE(link && link->connection());
    // This compares the shared pointers, so it asks whether the two are the same object. The next
    // line compares the contents. Together they show a copy that is equal but separate, so later
    // changes to the answers can't reach the project.
    EXPECT_NE(link->connection(), connection) << "the project holds its own copy";
    EXPECT_EQ(*link->connection(), *connection);
    EXPECT_EQ(link->siteId, QStringLiteral("S1"));

    // Entry 5 has no preset: it adds nothing but keeps its place.
    const auto tagSets = all<TagSet>();
    ASSERT_EQ(tagSets.size(), 11u);
    const auto view = Archive::ObjectPtr<ScheduleViewState>(Archive::getObject(35, ScheduleViewState::OBJECT_ID, db));
    ASSERT_TRUE(view);
    // Entry i gets number i + 1, whether or not a tag set comes of it. Entry 5 gives none, so 6 is
    // absent and the sets after it are not moved up.
    const std::vector<quint32> expectedNumbers{1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12};
    for (size_t i = 0; i < tagSets.size(); ++i) {
        const quint32 number = expectedNumbers[i];
        EXPECT_EQ(tagSets[i]->id.number(), number);
        // Colours go by the number and not by the position in the list. Number 7 takes colour
        // index 6 although it is the sixth set, and number 12 takes (12 - 1) % 10 = 1.
        EXPECT_EQ(tagSets[i]->colour, LumekProjectInitialiser::tagSetColours()[(number - 1) % 10]) << number;
        EXPECT_TRUE(view->isTagSetVisible(tagSets[i]->objectId()));
    }
    EXPECT_EQ(tagSets.back()->colour, 0xFFF58225u) << "the twelfth entry takes the second colour again";
}

TEST_F(NewProject, AnArchiveErrorLeavesTheDatabaseWithoutTheDefaults)
{
    // A controller already at place 0 makes the addition fail; the
    // abandoned transaction keeps none of the earlier additions.
    db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    const LumekProjectInitialiser answers;
    const TirnelFlavourDefinition edition;
    {
        // The blocking controller is committed in a transaction of its own, so that abandoning the
        // second one can't take it away too.
        Archive::EditTransaction setUp(db);
        ensureProjectDefaults(db);
        Archive::ObjectId id = 0;
        Archive::ObjectPtr<Archive::ObjectBase> taken(new Controller, 0, 0);
        Archive::addObject(Controller::ARRAY_ID, id, taken, db);
        setUp.commit();
    }
    {
        Archive::EditTransaction transaction(db);
        // apply() is expected to throw and leave the transaction to its caller. It does not roll
        // back by itself, which is why the caller abandons explicitly on the next line.
        EXPECT_ANY_THROW(LumekProjectInitialiser::apply(db, answers, &edition, *library,
                                                        *ShellTest::app().engine()->preferences()));
        transaction.abandon();
    }
    // In the tests above the same answers give a space 0 and universes, so finding neither shows
    // that the abandoned transaction left no half-made project behind.
    EXPECT_FALSE(at<Space>(0));
    EXPECT_TRUE(all<Universe>().empty());
}

TEST(NewProjectProgram, NewSaveAndOpenKeepTheDefaults)
{
    LumekApp &app = ShellTest::app();
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/new.kmproj");
    ASSERT_TRUE(app.newProject());
    // A project that was just made has not been written anywhere yet, so it has to count as
    // modified.
    EXPECT_TRUE(app.project()->isModified());
    ASSERT_TRUE(AppTestSupport::saveCloseAndReopen(app, path));
    // Read after the reopening, since the project may have been given another database than the
    // one it was made in. A value kept from before would be unsafe to use.
    const uint32_t db = uint32_t(app.project()->dbId());
    const auto space = Archive::getObject<Space>(0, db);
    ASSERT_TRUE(space);
    EXPECT_TRUE(Archive::getObject<FixtureSampler>(space->pixelMatrixId, db));
    const auto layout = Archive::getObject<Layout>(0, db);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->canvas.gridSpacing, 250u);
    const auto controller = Archive::getObject<Controller>(0, db);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->kind(), 7);
    int universes = 0;
    for (Archive::ObjectIterator<Universe> it(Archive::objects<Universe>(db)); it.next();)
        ++universes;
    // Edition 1 is the one with DALI. It has a third universe and an engine controller that
    // follows the project's linked interface; the other edition has two universes and the value
    // for none.
    const bool dali = ShellTest::app().flavour()->edition() == 1;
    EXPECT_EQ(universes, dali ? 3 : 2);
    EXPECT_EQ(ShellTest::app().engine()->daliController()->interfaceId(),
              dali ? controller->linkedUniverseId() : 0xFFFFFFFFu);
    // The mark is cleared so that closing has no unsaved changes to ask about, as no one is there
    // to answer.
    app.setProjectModified(false);
    EXPECT_TRUE(app.closeProject());
}

} // namespace

namespace {

// One committed edit of the open project.
template <class Edit> void newProjectCommit(uint32_t dbId, Edit &&edit)
{
    // The transaction is opened before the callable runs, so the adds and removes inside it need
    // none of their own and reach the engine's handlers together as one commit. The callable has
    // to work on the same database.
    Archive::EditTransaction transaction(dbId);
    edit();
    transaction.commit();
}

void newProjectRemove(Archive::ArrayId array, Archive::ObjectId object, uint32_t dbId)
{
    const Archive::ObjectPtr<Archive::ObjectBase> current = Archive::getLatestObject(array, object, dbId);
    // An object that is already gone is passed over, so a caller may remove a record without
    // checking whether it is there.
    if (current.isValid())
        Archive::removeObject(array, current, dbId);
}

void newProjectAdd(Archive::ArrayId array, Archive::ObjectId object, Archive::ObjectBase *made, uint32_t dbId)
{
    // Wraps the raw pointer in a handle at once. The object may be INVALID_OBJECT where the place
    // doesn't matter. A fixed place has to be free, as adding to a taken one throws.
    Archive::ObjectPtr<Archive::ObjectBase> handle(made, 0, 0);
    Archive::ObjectId id = object;
    Archive::addObject(array, id, handle, dbId);
}

} // namespace

TEST(NewProjectProgram, DamagedProjectDataRunsEveryStepWithoutNulls)
{
    LumekApp &app = ShellTest::app();
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/damaged.kmproj");
    ASSERT_TRUE(app.newProject());
    const uint32_t db = uint32_t(app.project()->dbId());
    // Routed records missing, then of another class, then missing again,
    // and a tag set without tags: the handlers meet each as its commit
    // delivers it.
    newProjectCommit(db, [&] {
        newProjectRemove(Controller::ARRAY_ID, 0, db);
        newProjectRemove(0, 13, db);
        newProjectRemove(35, ScheduleViewState::OBJECT_ID, db);
        newProjectAdd(TagSet::ARRAY_ID, Archive::INVALID_OBJECT, new CustomTagSet, db);
    });
    // The same three places, filled with objects of a class their readers don't expect, for
    // example a DaliInterface where controller 0 belongs. This needs a commit of its own: joined
    // with the one before, the handlers would not see the state in which the records are missing.
    newProjectCommit(db, [&] {
        newProjectAdd(Controller::ARRAY_ID, 0, new DaliInterface, db);
        newProjectAdd(0, 13, new ProjectProvenance, db);
        newProjectAdd(35, ScheduleViewState::OBJECT_ID, new ProjectProvenance, db);
    });
    // The object at controller 0 exists but is no Controller. The model has to test the class as
    // well as the presence, and shows an empty list in both cases.
    EXPECT_TRUE(app.engine()->directConnectAddressesModel()->addresses().empty());
    newProjectCommit(db, [&] {
        newProjectRemove(Controller::ARRAY_ID, 0, db);
        newProjectRemove(0, 13, db);
        newProjectRemove(35, ScheduleViewState::OBJECT_ID, db);
    });
    {
        // saveProject() blocks in its file dialog, so the script that picks the path has to be set
        // up before the call. finished() then confirms that the dialog really came up and was
        // answered.
        AppTestSupport::ModalScript script;
        script.pick(path);
        ASSERT_TRUE(app.saveProject());
        EXPECT_TRUE(script.finished());
    }
    ASSERT_TRUE(app.closeProject());

    QStringList log;
    EngineLog::install(&log);
    const bool opened = app.openProjectFile(path);
    // The log is a pointer to a local list. It is taken out before the assert below, because a
    // failing assert leaves the function and the engine would go on writing to a list that no
    // longer exists.
    EngineLog::install(nullptr);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(log.contains(QStringLiteral("LumekSelectionManager::selectProjectDefaults"))) << "the last open step ran";
    EXPECT_EQ(app.engine()->daliController()->interfaceId(), 0xFFFFFFFFu) << "no controller 0, no DALI universe";
    EXPECT_TRUE(app.engine()->directConnectAddressesModel()->addresses().empty());
    // Opening must not quietly make a new controller 0. The file is shown as it is, and the engine
    // has to work without one.
    EXPECT_FALSE(Archive::getObject(Controller::ARRAY_ID, 0, uint32_t(app.project()->dbId())).isValid());
    app.setProjectModified(false);
    EXPECT_TRUE(app.closeProject());
}

// A new project numbers every built-in effect template when it opens, so a
// dynamic scene, which starts from the default template, can be made at
// once; the numbers are the project's and come back unchanged from its file.
TEST(NewProjectProgram, EveryEffectTemplateIsNumberedSoADynamicSceneCanBeMade)
{
    LumekApp &app = ShellTest::app();
    QStringList editErrors;
    const auto previous = EditHooks::otherError();
    // Errors raised while editing arrive through this hook as text. Collecting them lets the test
    // tell a command that ran cleanly from one that returned true but complained.
    EditHooks::otherError() = [&](const QString &text) { editErrors << text; };
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/effects.kmproj");
    ASSERT_TRUE(app.newProject());
    uint32_t db = uint32_t(app.project()->dbId());
    PresetTemplates::LumekPresetLibrary *library = app.engine()->presetLibrary();
    std::map<QUuid, quint16> numbers;
    QStringList unnumbered;
    for (const auto &entry : library->entries()) {
        // 0xFFFF is the library's answer for a template without a number. The UUIDs are gathered
        // so that a failure says how many there are.
        numbers[entry.uuid] = library->indexOf(entry.uuid);
        if (numbers[entry.uuid] == 0xFFFF)
            unnumbered << entry.uuid.toString();
    }
    // The map is keyed by UUID, so 48 means 48 different templates. Two entries with one UUID
    // would make the count fall short.
    EXPECT_EQ(numbers.size(), 48u);
    EXPECT_TRUE(unnumbered.isEmpty()) << unnumbered.size() << " unnumbered";

    SpaceLocation where;
    where.spaceId = 0;
    where.position = QPointF(100, 100);
    auto command = std::make_unique<CreateSceneCommand>(quint8(Scene::Dynamic), where, false, app.engine());
    EXPECT_TRUE(app.engine()->undoManager()->push(std::move(command)));
    EXPECT_TRUE(editErrors.isEmpty()) << editErrors.join(QLatin1Char('\n')).toStdString();
    int dynamic = 0;
    // A new project already has its Off scene, so the scenes are counted by type and not in total.
    for (auto scenes = Archive::objects<Scene>(db); scenes.next();)
        dynamic += scenes->type == Scene::Dynamic ? 1 : 0;
    EXPECT_EQ(dynamic, 1);

    ASSERT_TRUE(AppTestSupport::saveCloseAndReopen(app, path));
    db = uint32_t(app.project()->dbId());
    // The library belongs to the engine and not to the project, so the pointer taken earlier still
    // serves after the reopening. What it answers now comes from the file that was loaded.
    for (const auto &[uuid, number] : numbers)
        EXPECT_EQ(library->indexOf(uuid), number) << uuid.toString().toStdString();
    const auto object = Archive::getObject(0, PresetTemplateState::OBJECT_ID, db);
    // The raw pointer stays valid through the handle in object, which has to live as long as state
    // is used. A record of another class gives null here and stops the test.
    const auto *state = dynamic_cast<const PresetTemplateState *>(object.get());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->orderNumbers.size(), numbers.size());
    EditHooks::otherError() = previous;
    app.setProjectModified(false);
    EXPECT_TRUE(app.closeProject());
}

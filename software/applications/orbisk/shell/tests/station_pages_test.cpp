// What a simulated touch station is handed of the project: its pages, its
// spaces, the tag sets it may offer and the schedule, built from the open
// project as the desktop loads it, also after a save and reopen.
#include "shell_test_support.h"
#include "simulation_test_support.h"
#include "station_panel_fixture.h"
#include "station_theme_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/simulation/simulated_station_comms_interface.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/appengine/simulation/station_project_data.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/appengine/simulation/station_simulation_manager.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/simulation/station_simulation_widget.h"

#include "lx_engine/appengine/touch_project_data.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_gui/operations/station_operations.h"

#include "touch_engine/appengine/app_engine.h"

#include "lx_objects/project_properties.h"
#include "tarnix_core/io/archive_project.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/util/scheduling_event.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/util/bitvector.h"

#include <QAbstractState>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
using Archive::ObjectId;
} // namespace

// With no page set of its own, a station still gets one page-settings record: a single SceneRecall
// page with options 0 for the space it stands in, no project pages, and an initial page of
// Invalid.
TEST_F(StationPages, AStationWithoutPagesShowsTheScenesOfItsSpace)
{
    ObjectId hall = 0, station = 0;
    edit([&] {
        hall = space(QStringLiteral("Hall"));
        auto *touch = new TouchStation;
        // This id ties the station to the space; the default page is filed under it, so the checks
        // look up the same hall id.
        touch->location.spaceId = hall;
        station = add(Station::ARRAY_ID, touch);
    });
    const auto data = makeStationProjectData(station);
    // The sizes are asserted, not just expected, because front() on an empty vector is undefined
    // and at() throws for an absent key.
    ASSERT_EQ(data->pageSettings.size(), 1u);
    const Touch::PageSettings &pages = data->pageSettings.front();
    ASSERT_EQ(pages.spacePages.size(), 1u);
    ASSERT_EQ(pages.spacePages.count(hall), 1u) << "the station's own space";
    ASSERT_EQ(pages.spacePages.at(hall).size(), 1u);
    EXPECT_EQ(pages.spacePages.at(hall).front().type, Touch::SceneRecall);
    EXPECT_EQ(pages.spacePages.at(hall).front().options, 0u);
    EXPECT_TRUE(pages.projectPages.empty());
    EXPECT_EQ(pages.initialPage, Touch::Invalid);
}

// Removing a space leaves its id in the station's location. The station data must then hold an
// empty space list and still carry the stale id, so whoever reads rootSpaceId or the page map has
// to cope with an id that has no entry in spaces.
TEST_F(StationPages, AStationWhoseSpaceWentSeesNoSpace)
{
    ObjectId gone = 0, kept = 0, station = 0;
    edit([&] {
        gone = space(QStringLiteral("Gone"));
        // This second space stays in the project so that an empty result differs from a fallback
        // to all the spaces there are.
        kept = space(QStringLiteral("Kept"));
        auto *touch = new TouchStation;
        touch->location.spaceId = gone;
        station = add(Station::ARRAY_ID, touch);
    });
    // The removal is an edit of its own, after the station is committed, so the station has
    // already been stored with an id that stops resolving here.
    edit([&] { Archive::removeObject(Space::ARRAY_ID, Archive::getObject(Space::ARRAY_ID, gone, db), db); });
    const auto data = makeStationProjectData(station);
    EXPECT_TRUE(data->spaces.empty()) << "not every space of the project";
    EXPECT_EQ(data->rootSpaceId, gone);
    ASSERT_EQ(data->pageSettings.size(), 1u);
    EXPECT_EQ(data->pageSettings.front().spacePages.count(gone), 1u) << "the default page still names it";
    EXPECT_FALSE(data->spaces.count(kept));
}

// Disabled sets are left out; a set the station may not override is
// unlisted, its tags still counted. The same holds when the tags change
// while the station's window is open.
TEST_F(StationPages, TagSetsOfferedAndUnlisted)
{
    ShellTest::StubStationTheme theme;
    ASSERT_FALSE(theme.uuid().isNull());
    ObjectId listed = 0, unlisted = 0, off = 0, station = 0;
    edit([&] {
        // After the name come enabled, manual overrides allowed, and colour. The first set is on
        // in both, the second lacks the override and so becomes unlisted, the third is disabled
        // and must not appear at all.
        listed = tagSet(QStringLiteral("Mood"), true, true, 0x00ff8800);
        unlisted = tagSet(QStringLiteral("Season"), true, false, 0x000044ff);
        off = tagSet(QStringLiteral("Off"), false, true, 0);
        auto *touch = new TouchStation;
        touch->theme.first = theme.uuid();
        station = add(Station::ARRAY_ID, touch);
    });
    // One check for three sources: freshly built data, the window after an edit, and the window
    // once loaded. An ASSERT in here leaves just the lambda, so the where text tells which of the
    // calls failed.
    const auto check = [&](const std::vector<Touch::TagSetData> &sets, const char *where) {
        std::vector<Touch::TagSetId> all;
        for (const Touch::TagSetData &set : sets)
            all.push_back(set.tagSetId);
        EXPECT_EQ(std::count(all.begin(), all.end(), Touch::TagSetId(off)), 0) << where;
        // Compared as a whole: the set without override must be the single unlisted one.
        EXPECT_EQ(setIds(sets, true), std::vector<Touch::TagSetId>{Touch::TagSetId(unlisted)}) << where;
        const std::vector<Touch::TagSetId> shown = setIds(sets, false);
        // Counted instead of compared as a whole, so other shown sets would not fail the check,
        // while a lost or doubled Mood set would.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), Touch::TagSetId(listed)), 1) << where;
        for (const Touch::TagSetData &set : sets) {
            if (set.tagSetId == Touch::TagSetId(listed)) {
                // The colour has to come over bit for bit, its top byte still 0.
                EXPECT_EQ(set.colour, QRgb(0x00ff8800)) << where;
                EXPECT_EQ(set.name, QStringLiteral("Mood")) << where;
                ASSERT_EQ(set.tags.size(), 1u) << where;
                // The tag's name is the set's name with " on" added, as the tagSet helper builds
                // it.
                EXPECT_EQ(set.tags.front().name, QStringLiteral("Mood on")) << where;
            }
            if (set.tagSetId == Touch::TagSetId(unlisted)) {
                EXPECT_EQ(set.tags.size(), 1u) << where << ": its tags stay";
            }
        }
    };
    check(makeStationProjectData(station)->tagSets, "loaded");

    StationSimulationManager &manager = *app().engine()->stationSimulationManager();
    manager.openStation(station);
    StationSimulationWidget *window = manager.window(station);
    ASSERT_NE(window, nullptr);
    // The edit touches the disabled set, so the refresh has to leave it out a second time; its new
    // colour is not checked anywhere.
    edit([&] { Archive::editObject<TagSet>(off, db)->colour = 0x123456; });
    // Pending updates are carried out here, so the next check can read the window's tag sets
    // without waiting.
    app().engine()->stationSimulationManager()->flushPending();
    check(window->appEngine()->tagSets(), "after a tag-set edit");

    // That edit came before the window's first load; the panel lists each
    // tag once all the same.
    ASSERT_TRUE(ShellTest::within([&] { return window->appEngine()->isProjectLoaded(); }, 5000));
    check(window->appEngine()->tagSets(), "loaded in the window");
    // The sum takes in the unlisted sets too, so the model needs rows for their tags as well. Had
    // the load added to the rows of the earlier refresh instead of replacing them, rowCount would
    // exceed the sum.
    size_t tags = 0;
    for (const Touch::TagSetData &set : window->appEngine()->tagSets())
        tags += set.tags.size();
    EXPECT_EQ(window->appEngine()->tagModel()->rowCount(), int(tags));
}

// Schedule, date format and the welcome page's image, as the runtime reads
// them; and nothing of the station's pages lost over a save and reopen.
TEST_F(StationPages, ScheduleFormatImagesAndPagesSurviveSaveAndReopen)
{
    // Holds both the picture and the saved project, and deletes them when the test body ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("welcome.png"));
    {
        // The sides differ, so a swapped width and height would show in the size check on the
        // served image.
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(picture));
    }
    ObjectId hall = 0, stage = 0, station = 0, scene = 0, daily = 0, once = 0;
    QUuid imageId;
    edit([&] {
        hall = space(QStringLiteral("Hall"));
        // The stage lies inside the hall, which is what the childSpaceIds check further down reads
        // back.
        stage = space(QStringLiteral("Stage"), quint32(hall));
        auto *record = new Scene;
        record->location.spaceId = stage;
        record->id = UserObjectId(3, QStringLiteral("Evening"));
        scene = add(Scene::ARRAY_ID, record);
        auto *repeating = new Lumek::SchedulingEvent;
        repeating->targetArray = Lumek::SchedulingEvent::SCENE_ARRAY;
        repeating->targetId = quint32(scene);
        // The daily recurrence is what makes this event come out as repeating; the next event
        // keeps its defaults and has to come out as not repeating.
        repeating->recurrence.setDaily(1);
        daily = add(Lumek::SchedulingEvent::ARRAY_ID, repeating);
        once = add(Lumek::SchedulingEvent::ARRAY_ID, new Lumek::SchedulingEvent);
        auto properties = Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db);
        properties->locale.twelveHourClock = true;
        properties->locale.dateFormat = QStringLiteral("yyyy-MM-dd");
        auto *touch = new TouchStation;
        touch->location.spaceId = hall;
        auto resources = Archive::editObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db);
        ASSERT_TRUE(resources);
        // Zone index 0 is the one read back by welcomeZoneImageId(0) and later expected as zone
        // A's picture. The call needs both the station and the project's resource manager, so the
        // manager is opened for editing in this same transaction.
        VastelOperations::setStationImage(0, *touch, *resources, picture);
        imageId = touch->welcomeZoneImageId(0);
        ASSERT_FALSE(imageId.isNull());
        PageSet pages;
        // Each page is a type and its options, in that order: {IntensityMaster, 3} has to come
        // back as type IntensityMaster with options 3, and the order within a space is kept.
        pages.spacePages[quint32(hall)] = {{Touch::IntensityMaster, 3}, {Touch::SceneRecall, 2}};
        pages.spacePages[quint32(stage)] = {{Touch::ColourOverride, 1}};
        pages.projectPages = {{Touch::Schedule, 0}, {Touch::Welcome, 0}};
        // A zone is a mode and its data. Zone A's data is a plain file name here, yet the runtime
        // data is expected to carry the served image's URL; zone B's text is expected unchanged.
        pages.welcome.zoneA = {3, QStringLiteral("welcome.png")};
        pages.welcome.zoneB = {1, QStringLiteral("Good evening")};
        // One default page feeds two results: its type becomes initialPage and its space becomes
        // initialSpaceId.
        pages.defaultPage.set(Touch::SceneRecall, quint32(hall));
        // With a page set present, its pages take the place of the single default SceneRecall
        // page, so the hall's own list has exactly the two entries above.
        touch->pageSets = {pages};
        touch->setPageNames({{quint8(Touch::Schedule), QStringLiteral("Opening hours")}});
        station = add(Station::ARRAY_ID, touch);
    });

    // The data is built afresh at each call, from whichever project is open by then. The ids
    // captured before saving are looked up after reopening too, so the check also relies on object
    // ids staying the same through the file.
    const auto expectShown = [&](const char *where) {
        const auto data = makeStationProjectData(station);
        ASSERT_EQ(data->eventDisplayEntries.size(), 2u) << where;
        // Entries come in the order the events were added: the daily one first, the default one
        // second.
        const Touch::EventDisplayEntry &first = data->eventDisplayEntries[0];
        EXPECT_EQ(first.eventId, Touch::EventId(daily)) << where;
        // The SCENE_ARRAY target set above has to come over as kind 1, with the scene's id beside
        // it.
        EXPECT_EQ(first.targetKind, 1) << where;
        EXPECT_EQ(first.targetId, qint32(scene)) << where;
        EXPECT_TRUE(first.repeats) << where;
        EXPECT_EQ(data->eventDisplayEntries[1].eventId, Touch::EventId(once)) << where;
        EXPECT_FALSE(data->eventDisplayEntries[1].repeats) << where;
        EXPECT_TRUE(data->dateTimeFormat.twelveHourClock) << where;
        EXPECT_EQ(data->dateTimeFormat.dateFormat, QStringLiteral("yyyy-MM-dd")) << where;

        ASSERT_EQ(data->pageSettings.size(), 1u) << where;
        const Touch::PageSettings &pages = data->pageSettings.front();
        ASSERT_EQ(pages.spacePages.size(), 2u) << where;
        const std::vector<Touch::PageTemplateEntry> &hallPages = pages.spacePages.at(hall);
        ASSERT_EQ(hallPages.size(), 2u) << where;
        EXPECT_EQ(hallPages[0].type, Touch::IntensityMaster) << where;
        EXPECT_EQ(hallPages[0].options, 3u) << where;
        EXPECT_EQ(hallPages[1].type, Touch::SceneRecall) << where;
        EXPECT_EQ(hallPages[1].options, 2u) << where;
        ASSERT_EQ(pages.spacePages.at(stage).size(), 1u) << where;
        EXPECT_EQ(pages.spacePages.at(stage).front().type, Touch::ColourOverride) << where;
        ASSERT_EQ(pages.projectPages.size(), 2u) << where;
        EXPECT_EQ(pages.projectPages[0].type, Touch::Schedule) << where;
        EXPECT_EQ(pages.projectPages[1].type, Touch::Welcome) << where;
        EXPECT_EQ(pages.initialSpaceId, int(hall)) << where;
        EXPECT_EQ(pages.initialPage, Touch::SceneRecall) << where;
        EXPECT_EQ(data->pageNames.at(quint8(Touch::Schedule)), QStringLiteral("Opening hours")) << where;

        // The URL names the image by its id without braces, while the bytes travel apart from it
        // in data->images under the same id. Both have to agree for a page to show the picture.
        const QString url = QStringLiteral("image://projectImages/") + imageId.toString(QUuid::WithoutBraces);
        EXPECT_EQ(pages.welcomePageZoneAMode, 3) << where;
        EXPECT_EQ(pages.welcomePageZoneAData.toString(), url) << where << ": the image zone shows the served image";
        EXPECT_EQ(pages.welcomePageZoneBData.toString(), QStringLiteral("Good evening")) << where;
        ASSERT_EQ(data->images.count(imageId), 1u) << where;
        QImage served;
        // The entry holds an encoded image file, not raw pixels, so it must decode on its own; the
        // 8 by 4 size then shows it is the right picture.
        EXPECT_TRUE(served.loadFromData(data->images.at(imageId))) << where;
        EXPECT_EQ(served.size(), QSize(8, 4)) << where;

        EXPECT_EQ(data->spaces.at(hall).childSpaceIds, std::set<Touch::SpaceId>{Touch::SpaceId(stage)}) << where;
        // The scene is looked up under the stage, where it was placed, and not under the enclosing
        // hall; at() throws if it were filed elsewhere.
        EXPECT_EQ(data->spaces.at(stage).scenes.at(scene).name, QStringLiteral("Evening")) << where;
    };
    expectShown("as built");

    const QString path = folder.filePath(QStringLiteral("pages.kmproj"));
    // An ASSERT failing inside the helper returns from the helper alone. The macro turns that into
    // an end of this test, so nothing below runs on a half-reopened project.
    ASSERT_NO_FATAL_FAILURE(saveAndReopen(path));
    expectShown("reopened");

    // Saved again from the reopened project: the image goes with it.
    app().setProjectModified(true);
    // This save writes to the file the project was opened from, with no dialog to answer, unlike
    // the save inside saveAndReopen.
    ASSERT_TRUE(app().saveProject());
    app().setProjectModified(false);
    ASSERT_TRUE(app().closeProject());
    ASSERT_TRUE(app().openProjectFile(path));
    // The reopened project has a database id of its own to read; the fixture's helpers work on
    // whatever db holds.
    db = uint32_t(app().project()->dbId());
    expectShown("saved again and reopened");
}

// The welcome picture is what the open panel shows, also once the project
// is saved and reopened; a picture file damaged or gone under the project
// shows nothing in its place, and the panel goes on.
TEST_F(StationPages, AnOpenPanelShowsTheWelcomePictureAndNothingForADamagedOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The name mixes Cyrillic, Chinese, a dash, spaces and an ampersand, so taking the picture
    // into the project has to handle more than ASCII paths. The image URL is built from the id and
    // never contains this name.
    const QString picture = folder.filePath(QStringLiteral("Начало – 欢迎 & welcome.png"));
    {
        QImage image(8, 4, QImage::Format_RGB32);
        // This colour is the #c83214 expected from the screen later. PNG keeps it exactly, so the
        // pixel can be compared for equality.
        image.fill(QColor(0xc8, 0x32, 0x14));
        ASSERT_TRUE(image.save(picture, "PNG"));
    }
    ObjectId station = 0;
    QUuid imageId;
    edit([&] {
        auto *touch = new TouchStation;
        touch->location.spaceId = space(QStringLiteral("Hall"));
        // The panel is 200 by 100, larger than the 80 by 40 picture, so background stays visible
        // around it.
        touch->model.screenSize = QSize(200, 100);
        auto resources = Archive::editObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db);
        ASSERT_TRUE(resources);
        VastelOperations::setStationImage(0, *touch, *resources, picture);
        imageId = touch->welcomeZoneImageId(0);
        station = add(Station::ARRAY_ID, touch);
    });
    ASSERT_FALSE(imageId.isNull());
    // The QML needs the image's id, so it can be written only after the station exists, and the
    // station gets its theme in a second edit. With cache off, the Image asks for the file again
    // on each reload; the URL stays the same, so a cached picture could otherwise hide the damage
    // done below. The 8 by 4 picture fills 80 by 40 without distortion.
    const QByteArray window = "import QtQuick 2.12\nRectangle { color: \"#101010\"\n"
                              "  Image { objectName: \"welcome\"; width: 80; height: 40; cache: false; source: \"" +
                              imageUrl(imageId).toUtf8() + "\" } }\n";
    ShellTest::StubStationTheme theme(window);
    ASSERT_FALSE(theme.uuid().isNull());
    edit([&] { Archive::editObject<TouchStation>(station, db)->theme.first = theme.uuid(); });

    StationSimulationManager &manager = *app().engine()->stationSimulationManager();
    StationSimulationWidget *panel = nullptr;
    // Used again after the project is reopened: the first window goes away with the project, so
    // panel has to be fetched anew and must not be used in between.
    const auto open = [&] {
        manager.openStation(station);
        panel = manager.window(station);
        return panel && ShellTest::within([&] { return panel->appEngine()->isProjectLoaded(); }, 5000);
    };
    ASSERT_TRUE(open());
    // The point (20, 20) lies inside the 80 by 40 picture. It gives the picture's colour when one
    // is drawn and the #101010 background when the Image has nothing to paint.
    const auto shown = [&] {
        QCoreApplication::processEvents();
        return panel->quickWidget()->grabFramebuffer().pixelColor(20, 20).name();
    };
    // Two failures are kept apart: (-1, -1) means there is no single theme item or no Image in it,
    // while (0, 0) is an Image that exists but has loaded nothing. Two themes left on top of each
    // other also give (-1, -1).
    const auto welcome = [&] {
        QQuickItem *container = panel->appEngine()->contentContainer();
        QQuickItem *shownTheme = container && container->childItems().size() == 1 ? container->childItems().front() : nullptr;
        QObject *image = shownTheme ? shownTheme->findChild<QObject *>(QStringLiteral("welcome")) : nullptr;
        return image ? image->property("sourceSize").toSize() : QSize(-1, -1);
    };
    // sourceSize is the size of the loaded file, 8 by 4, not the 80 by 40 it is drawn at.
    EXPECT_EQ(welcome(), QSize(8, 4));
    EXPECT_EQ(shown(), QStringLiteral("#c83214"));
    // Kept for looking at; no check reads it.
    panel->quickWidget()->grabFramebuffer().save(ShellTest::shotPath("orbisk_station_welcome_picture.png"));

    ASSERT_NO_FATAL_FAILURE(saveAndReopen(folder.filePath(QStringLiteral("welcome.kmproj"))));
    EXPECT_EQ(manager.window(station), nullptr) << "closed with the project";
    ASSERT_TRUE(open()) << "reopened";
    EXPECT_EQ(welcome(), QSize(8, 4)) << "reopened";
    EXPECT_EQ(shown(), QStringLiteral("#c83214")) << "reopened";

    // Each row replaces the stored file's whole content. The first passes its length, 16, because
    // its bytes include zeros, and a QByteArray built without a length would stop at the first of
    // them.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } damages[] = {
        {"cut short", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"not a picture", QByteArray("<html>welcome</html>")},
        {"empty", QByteArray()},
    };
    // Asked for after the reopen, so the path belongs to the project now open and not to the one
    // already closed.
    const QString stored = Archive::getObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db)
                               ->filePath(imageId);
    ASSERT_FALSE(stored.isEmpty());
    for (const auto &damage : damages) {
        {
            // The inner scope closes the file, and so writes it out, before the panel is made to
            // load it again.
            QFile file(stored);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << damage.what;
            ASSERT_EQ(file.write(damage.bytes), damage.bytes.size()) << damage.what;
        }
        const int reloads = panel->reloads();
        // The size is set to the value it already has. The edit is there to make the panel reload,
        // and so to fetch the damaged file; the station itself does not change.
        edit([&] { Archive::editObject<TouchStation>(station, db)->model.screenSize = QSize(200, 100); });
        manager.flushPending();
        // One edit must cause exactly one reload. Without this check the panel could still be
        // showing the state from before the damage.
        ASSERT_EQ(panel->reloads(), reloads + 1) << damage.what;
        ASSERT_TRUE(panel->appEngine()->isProjectLoaded()) << damage.what;
        // (0, 0) and not (-1, -1): the theme and its Image are still there, with nothing loaded.
        EXPECT_EQ(welcome(), QSize(0, 0)) << damage.what;
        EXPECT_EQ(shown(), QStringLiteral("#101010")) << damage.what;
    }

    // Differs from the "empty" row: there a file of no bytes could still be opened, here there is
    // no file at the path.
    ASSERT_TRUE(QFile::remove(stored));
    edit([&] { Archive::editObject<TouchStation>(station, db)->model.screenSize = QSize(200, 100); });
    manager.flushPending();
    EXPECT_TRUE(panel->appEngine()->isProjectLoaded()) << "gone";
    EXPECT_EQ(welcome(), QSize(0, 0)) << "gone";
}

// A station turned or given another screen while its panel is open: the
// window takes the new shape and the theme fills all of it.
TEST_F(StationPages, AnOpenPanelsThemeFillsTheStationsNewScreen)
{
    ShellTest::StubStationTheme theme;
    ASSERT_FALSE(theme.uuid().isNull());
    ObjectId station = 0;
    edit([&] {
        auto *touch = new TouchStation;
        touch->location.spaceId = space(QStringLiteral("Hall"));
        // The landscape flag keeps its default here, and the first size check expects the screen
        // unturned, 480 by 320.
        touch->model.screenSize = QSize(480, 320);
        touch->theme.first = theme.uuid();
        station = add(Station::ARRAY_ID, touch);
    });
    StationSimulationManager &manager = *app().engine()->stationSimulationManager();
    manager.openStation(station);
    StationSimulationWidget *panel = manager.window(station);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(ShellTest::within([&] { return panel->appEngine()->isProjectLoaded(); }, 5000));
    // Anything but exactly one item in the container gives (-1, -1), which matches no expected
    // size, so a lost theme or an old one left beside the new fails the comparison.
    const auto themeSize = [&] {
        QCoreApplication::processEvents();
        QQuickItem *container = panel->appEngine()->contentContainer();
        if (!container || container->childItems().size() != 1)
            return QSizeF(-1, -1);
        return container->childItems().front()->size();
    };
    EXPECT_EQ(themeSize(), QSizeF(480, 320));

    // A station that is not landscape shows its screen with the sides swapped, so 480 by 320
    // becomes 320 by 480. The rows run in order on the same open panel: the second changes the
    // screen while turned, the third only turns it back.
    const struct
    {
        const char *what;
        bool landscape;
        QSize screen;
        QSizeF shown;
    } changes[] = {
        {"turned", false, {480, 320}, {320, 480}},
        {"a larger screen", false, {800, 600}, {600, 800}},
        {"turned back", true, {800, 600}, {800, 600}},
    };
    for (const auto &change : changes) {
        edit([&] {
            auto record = Archive::editObject<TouchStation>(station, db);
            record->landscape = change.landscape;
            record->model.screenSize = change.screen;
        });
        manager.flushPending();
        ASSERT_TRUE(panel->appEngine()->isProjectLoaded()) << change.what;
        // The window and the theme are checked apart, since the window could take the new shape
        // while the theme keeps its old size.
        EXPECT_EQ(QSizeF(panel->size()), change.shown) << change.what;
        EXPECT_EQ(themeSize(), change.shown) << change.what;
    }
}

// Each control of the panel reaches the playback, and the playback's answer
// comes back to the panel as the value it shows.
TEST_F(StationPanelOnThePlayback, ControlsComeBackAsTheLevelsInForce)
{
    StationSimulationManager &manager = *engine()->stationSimulationManager();
    manager.openStation(station);
    // Stands in for the panel's controls: its setters send what a control would, and its signals
    // carry back what the panel is to show.
    SimulatedStationCommsInterface *link = manager.comms(station);
    ASSERT_NE(link, nullptr);
    // The spies are attached before play, so changes that come with the start are recorded too.
    QSignalSpy scenes(link, &Touch::AbstractCommsInterface::sceneStateChanged);
    QSignalSpy masters(link, &Touch::AbstractCommsInterface::spaceIntensityMasterChanged);
    QSignalSpy intensities(link, &Touch::AbstractCommsInterface::spaceIntensityOverrideChanged);
    QSignalSpy colours(link, &Touch::AbstractCommsInterface::spaceColourOverrideChanged);
    QSignalSpy temperatures(link, &Touch::AbstractCommsInterface::spaceColourTemperatureOverrideChanged);
    play();

    link->activateScene(Touch::SceneId(evening));
    EXPECT_TRUE(ShellTest::within([&] {
        return !scenes.isEmpty() && scenes.last().at(0).toUInt() == quint32(evening) &&
               scenes.last().at(1).value<Touch::SceneState>() == Touch::SceneState::Active;
    })) << "the pressed scene shows as playing";

    // The values come back in steps of 1/65535. 0.5 × 65535 is 32767.5 and comes back as 32768;
    // 0.25 × 65535 is 16383.75 and comes back as 16384. The tolerance of 1e-4 is wider than one
    // step, about 0.000015. Neighbouring rows differ, so the signal left from one row cannot
    // satisfy the next.
    const struct
    {
        double master;
        double shown;
    } masterRows[] = {{0.5, 32768 / 65535.0}, {1.0, 1.0}, {0.0, 0.0}, {0.25, 16384 / 65535.0}};
    for (const auto &row : masterRows) {
        link->setSpaceIntensityMaster(Touch::SpaceId(hall), row.master);
        EXPECT_TRUE(ShellTest::within([&] {
            return lastIs(masters, hall, [&](const QVariant &v) { return std::abs(v.toDouble() - row.shown) < 1e-4; });
        })) << "master " << row.master << " shows " << (masters.isEmpty() ? -1 : masters.last().at(1).toDouble());
    }

    link->setSpaceIntensityOverride(Touch::SpaceId(hall), 0.75);
    EXPECT_TRUE(ShellTest::within(
        [&] { return lastIs(intensities, hall, [](const QVariant &v) { return std::abs(v.toDouble() - 0.75) < 1e-4; }); }))
        << "intensity override";
    // Compared as 8-bit RGB, so alpha and the way the QColor stores itself do not count.
    link->setSpaceColourOverride(Touch::SpaceId(hall), QColor(255, 0, 0));
    EXPECT_TRUE(ShellTest::within([&] {
        return lastIs(colours, hall, [](const QVariant &v) { return v.value<QColor>().rgb() == qRgb(255, 0, 0); });
    })) << "colour override";
    // The temperature goes out and comes back on the same scale, as a plain number and not as a
    // colour.
    link->setSpaceColourTemperatureOverride(Touch::SpaceId(hall), 0.25);
    EXPECT_TRUE(ShellTest::within(
        [&] { return lastIs(temperatures, hall, [](const QVariant &v) { return std::abs(v.toDouble() - 0.25) < 1e-4; }); }))
        << "colour temperature override";
}

// A scene button whose scene the designer deleted: the panel's list loses
// it, pressing it changes nothing, and undoing the delete brings it back.
TEST_F(StationPanelOnThePlayback, ASceneDeletedUnderItsButton)
{
    StationSimulationManager &manager = *engine()->stationSimulationManager();
    manager.openStation(station);
    StationSimulationWidget *window = manager.window(station);
    SimulatedStationCommsInterface *link = manager.comms(station);
    ASSERT_NE(window, nullptr);
    // Reads the window's list afresh at each call, so it can be asked before the delete, after it
    // and after the undo.
    const auto listed = [&](ObjectId scene) {
        for (const Touch::SceneEntry &entry : window->sceneObjectModel()->scenes())
            if (entry.sceneId == quint32(scene))
                return true;
        return false;
    };
    // Without this, the later check that the scene is gone could pass for a list that never had
    // it.
    ASSERT_TRUE(listed(evening));
    play();
    QSignalSpy scenes(link, &Touch::AbstractCommsInterface::sceneStateChanged);

    // The scenes to delete are given as bits indexed by scene id, so the vector has to reach one
    // past the highest: id 7 needs length 8.
    ASSERT_TRUE(push(std::make_unique<DeleteSceneCommand>(bitvector(quint32(evening) + 1, quint32(evening)), engine())));
    EXPECT_FALSE(listed(evening));
    link->activateScene(Touch::SceneId(evening));
    // Something that must not happen cannot be waited for, so a fixed number of engine frames
    // passes before the recorded signals are read.
    ShellTest::engineFrames(7);
    // Signals for other scenes, or for this one with another state, are allowed; only an Active
    // state for the deleted scene fails.
    for (const QList<QVariant> &arguments : scenes)
        EXPECT_FALSE(arguments.at(0).toUInt() == quint32(evening) &&
                     arguments.at(1).value<Touch::SceneState>() == Touch::SceneState::Active)
            << "a deleted scene does not play";
    EXPECT_TRUE(simulating());

    // The delete is the last command pushed, so a single undo takes back just that.
    engine()->undoManager()->group()->undo();
    // The fixture's push runs the event loop itself; undo is called directly here, so queued
    // updates are let through by hand.
    QCoreApplication::processEvents();
    EXPECT_TRUE(listed(evening)) << "undone";
    // The same id is used as before the delete, so the undo has to bring the scene back under it.
    // The loop above found no Active signal for this scene, so the one awaited next can come only
    // from after that check.
    link->activateScene(Touch::SceneId(evening));
    EXPECT_TRUE(ShellTest::within([&] {
        return !scenes.isEmpty() && scenes.last().at(0).toUInt() == quint32(evening) &&
               scenes.last().at(1).value<Touch::SceneState>() == Touch::SceneState::Active;
    })) << "the restored scene plays again";
}

// A panel opened while a scene plays shows it playing once its page is up;
// pressing another scene's button plays that one, and the first goes out
// on the panel too.
TEST_F(StationPanelOnThePlayback, APanelShowsWhatPlaysAndPlaysWhatIsPressed)
{
    ShellTest::StubStationTheme theme(ShellTest::StubStationTheme::sceneButtons());
    ASSERT_FALSE(theme.uuid().isNull());
    edit([&] {
        auto touch = Archive::editObject<TouchStation>(station, db);
        touch->theme.first = theme.uuid();
        touch->model.screenSize = QSize(480, 320);
    });
    // The second scene stands in the same hall as the first. A space reports one active scene, so
    // starting this one must put the other out.
    auto late = std::make_unique<CreateSceneCommand>(Scene::Static, SpaceLocation{quint32(hall), QPointF(400, 300)},
                                                     false, engine());
    CreateSceneCommand *madeLate = late.get();
    ASSERT_TRUE(push(std::move(late)));
    const ObjectId night = ObjectId(madeLate->sceneId());
    play();
    // Started in playback directly and before any panel is open, so the panel cannot learn of it
    // from a press of its own.
    PlaybackAPI::startScene(quint32(evening), 0, PlaybackAPI::currentTime());
    // The panel must open onto a scene that already plays, so the test waits until playback
    // reports it.
    ASSERT_TRUE(ShellTest::within([&] { return PlaybackAPI::spaceState(quint32(hall)).activeScene == qint32(evening); }));

    StationSimulationManager &manager = *engine()->stationSimulationManager();
    manager.openStation(station);
    StationSimulationWidget *window = manager.window(station);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ShellTest::within([&] { return window->appEngine()->isProjectLoaded(); }, 5000));
    Touch::SceneObjectModel &scenes = *window->sceneObjectModel();
    ASSERT_NE(scenes.scene(evening), nullptr);
    ASSERT_NE(scenes.scene(night), nullptr);
    EXPECT_TRUE(ShellTest::within([&] { return scenes.scene(evening)->state() == Touch::SceneState::Active; }))
        << "shown playing without a change after the page came up";
    // Shows that the night scene's later Active state comes from the click and was not there from
    // the start.
    EXPECT_EQ(scenes.scene(night)->state(), Touch::SceneState::Inactive);

    // Each scene's button by its row; the colour of its middle.
    const auto rowOf = [&](ObjectId scene) {
        const auto &entries = scenes.scenes();
        for (size_t row = 0; row < entries.size(); ++row)
            if (entries[row].sceneId == quint32(scene))
                return int(row);
        return -1;
    };
    // Buttons follow the model's rows, 60 pixels apart, and 15 pixels down falls inside one: row 0
    // gives y = 15, row 2 gives y = 135. An unknown scene has row -1 and a point above the window,
    // which is why the row is asserted before the first click.
    const auto centre = [&](ObjectId scene) { return QPoint(window->width() / 2, rowOf(scene) * 60 + 15); };
    const auto shown = [&](ObjectId scene) {
        QCoreApplication::processEvents();
        return window->quickWidget()->grabFramebuffer().pixelColor(centre(scene)).name();
    };
    const QString lit = QStringLiteral("#3cb371"), dark = QStringLiteral("#404040");
    ASSERT_GE(rowOf(night), 0);
    // Drawing may lag behind the model's state, so the colour is polled while the loop runs; once
    // this button is lit, the other is read just once.
    EXPECT_TRUE(ShellTest::within([&] { return shown(evening) == lit; })) << shown(evening).toStdString();
    EXPECT_EQ(shown(night), dark);
    window->quickWidget()->grabFramebuffer().save(QDir::temp().filePath(QStringLiteral("station_scene_buttons_a.png")));

    // The click goes to the same point the colour was read from, so it takes the whole way through
    // the theme's button instead of calling the comms interface.
    QTest::mouseClick(window->quickWidget(), Qt::LeftButton, Qt::NoModifier, centre(night));
    EXPECT_TRUE(ShellTest::within([&] { return PlaybackAPI::spaceState(quint32(hall)).activeScene == qint32(night); }))
        << "the pressed scene plays";
    // Playback, the panel's model and the drawn buttons are awaited one after another; a failure
    // then shows how far the change got.
    EXPECT_TRUE(ShellTest::within([&] {
        return scenes.scene(night)->state() == Touch::SceneState::Active &&
               scenes.scene(evening)->state() == Touch::SceneState::Inactive;
    })) << "night " << int(scenes.scene(night)->state()) << ", evening " << int(scenes.scene(evening)->state());
    EXPECT_TRUE(ShellTest::within([&] { return shown(night) == lit && shown(evening) == dark; }))
        << shown(night).toStdString() << " " << shown(evening).toStdString();
    window->quickWidget()->grabFramebuffer().save(QDir::temp().filePath(QStringLiteral("station_scene_buttons_b.png")));
}

// A panel opened while a tag is active shows it so; its other tag's button
// makes that one the active tag, in playback and on the panel; a tag
// switched elsewhere shows there too.
TEST_F(StationPanelOnThePlayback, APanelsTagsFollowTheActiveTags)
{
    ShellTest::StubStationTheme theme;
    ASSERT_FALSE(theme.uuid().isNull());
    ObjectId day = 0, night = 0;
    edit([&] {
        Archive::editObject<TouchStation>(station, db)->theme.first = theme.uuid();
        auto *first = new Tag;
        first->id = UserObjectId(1, QStringLiteral("Day"));
        day = add(Tag::ARRAY_ID, first);
        auto *second = new Tag;
        second->id = UserObjectId(2, QStringLiteral("Night"));
        night = add(Tag::ARRAY_ID, second);
        auto *set = new CustomTagSet;
        set->id = UserObjectId(1, QStringLiteral("Time of day"));
        // Both tags belong to one set, and the checks expect that activating either one ends the
        // other.
        set->tagIds = {quint32(day), quint32(night)};
        add(TagSet::ARRAY_ID, set);
    });
    // Asks playback itself and not the panel; the tag has to be in the list exactly once.
    const auto activeInPlayback = [](ObjectId tag) {
        std::vector<uint32_t> active;
        PlaybackAPI::activeTags(active);
        return std::count(active.begin(), active.end(), uint32_t(tag)) == 1;
    };
    // Activated before the panel opens, so the panel has to pick up the present state instead of
    // waiting for a change.
    PlaybackAPI::activateTag(quint32(day), PlaybackAPI::currentTime());
    ASSERT_TRUE(ShellTest::within([&] { return activeInPlayback(day); }));

    StationSimulationManager &manager = *engine()->stationSimulationManager();
    manager.openStation(station);
    StationSimulationWidget *window = manager.window(station);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ShellTest::within([&] { return window->appEngine()->isProjectLoaded(); }, 5000));
    Touch::TagModel &tags = *window->appEngine()->tagModel();
    ASSERT_NE(tags.tag(night), nullptr);
    EXPECT_TRUE(tags.isTagActive(day)) << "shown active once the page is up";
    EXPECT_FALSE(tags.isTagActive(night));

    // Goes through the panel's own tag object, as the origin of the change; the two waits then
    // follow it into playback and back to the panel.
    tags.tag(night)->activate();
    EXPECT_TRUE(ShellTest::within([&] { return activeInPlayback(night) && !activeInPlayback(day); }))
        << "the pressed tag is active in playback";
    EXPECT_TRUE(ShellTest::within([&] { return tags.isTagActive(night) && !tags.isTagActive(day); }))
        << "and on the panel";

    // Switched back from elsewhere, as the schedule does: the panel follows.
    PlaybackAPI::activateTag(quint32(day), PlaybackAPI::currentTime());
    EXPECT_TRUE(ShellTest::within([&] { return tags.isTagActive(day) && !tags.isTagActive(night); }))
        << "switched elsewhere";
}

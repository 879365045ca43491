/*
 * Loads hand-built project records into a project manager and checks what its models, lookups,
 * image cache and active skin answer after a load, an unload, a tag reload and damaged input. Most
 * manager tests start from one small tree of spaces whose ids and user numbers are deliberately
 * out of step, so that an order by id cannot pass for an order by number. Later tests take single
 * models without a manager, check the messages of failed assertions, and let a second thread ask
 * for pictures while projects come and go.
 */
#include "touch_engine/appengine/project_loader.h"
#include "touch_engine/appengine/project_manager.h"
#include "touch_engine/models/project_image_provider.h"

#include "test_support.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QSignalSpy>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

Touch::SpaceData spaceRecord(int number, const QString &name, std::set<Touch::SpaceId> children = {},
                       std::map<Touch::SceneId, Touch::SceneData> scenes = {})
{
    Touch::SpaceData data;
    data.userNumber = number;
    data.name = name;
    // The number becomes the blue part of an opaque colour, so each space can be told by its
    // colour: user number 30 gives 0xff00001e, which the event colour check relies on.
    data.colour = 0xff000000 | quint32(number);
    data.childSpaceIds = std::move(children);
    data.scenes = std::move(scenes);
    return data;
}

QByteArray pictureBytes(const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Root 1 with children 2 (child 4) and 3; 5 is named but absent.
std::unique_ptr<Touch::ProjectData> tree()
{
    auto data = std::make_unique<Touch::ProjectData>();
    data->rootSpaceId = 1;
    // The map keys are space ids and the first argument is the user number. Spaces 2 and 3 carry
    // 30 and 20, so id order is 2, 3 while number order is 3, 2. Child 5 has no record of its own.
    data->spaces[1] = spaceRecord(10, "Root", {2, 3, 5}, {{100, {0, "Root off"}}, {101, {1, "Root on"}}});
    data->spaces[2] = spaceRecord(30, "East", {4}, {{200, {1, "East on"}}});
    // The scenes are written out of order, but the map sorts them by id, so 300 comes before 301
    // in the expected rows.
    data->spaces[3] = spaceRecord(20, "West", {}, {{301, {1, "West b"}}, {300, {0, "West a"}}});
    data->spaces[4] = spaceRecord(40, "Corner", {}, {{400, {2, "Corner on"}}});
    Touch::PageSettings pages;
    pages.spacePages[2] = {{Touch::IntensityMaster, 1}};
    pages.projectPages = {{Touch::Tags, 0}, {Touch::Schedule, 0}};
    pages.initialSpaceId = 2;
    pages.initialPage = Touch::SceneRecall;
    data->pageSettings = {pages};
    Touch::TagSetData day;
    day.tagSetId = 8;
    day.name = "Day";
    day.colour = 0xff112233;
    day.tags = {{80, "Morning"}, {81, "Evening"}};
    // This set tests the split between sets and tags: an unlisted set gets no row of its own, yet
    // its tag 90 is loaded and can be activated.
    Touch::TagSetData hidden;
    hidden.tagSetId = 9;
    hidden.unlisted = true;
    hidden.tags = {{90, "Hidden"}};
    data->tagSets = {day, hidden};
    data->defaultSkinId = 2;
    // Tag 81 brings skin 6 while it is active; the other tags have no skin and leave the default,
    // 2, in place.
    data->taggedSkins = {{81, 6}};
    // Each entry holds an event id, a kind (1 for a scene, 2 for a tag), an object id and the
    // repeat flag. The third repeats event id 1 and must lose to the first, and the fourth has
    // kind 0 and is dropped, which leaves two events.
    data->eventDisplayEntries = {{1, 1, 200, true}, {2, 2, 81, false}, {1, 2, 80, false}, {3, 0, 5, false}};
    data->accessCode = "0042";
    data->accessCodeEnabled = true;
    data->dateTimeFormat = {true, "yyyy-MM-dd"};
    return data;
}

class Manager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TouchTest::gui();
        Touch::registerCommsTypes();
    }
    // Declaration order matters here: the manager is given the address of the theme library, and
    // the testers watch the manager's models. Members are built from the top down and destroyed
    // from the bottom up, so each outlives what points to it.
    Touch::ThemeLibrary themes;
    Touch::ProjectManager manager{&themes};
    // The testers are attached before anything is loaded, so they check the row signals of each
    // insertion and removal a test causes. In fatal mode an inconsistent model ends the process
    // instead of just logging.
    QAbstractItemModelTester spaceTester{manager.spaceModel().get(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester sceneTester{manager.sceneModel().get(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester tagTester{manager.tagModel().get(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester setTester{manager.tagSetModel().get(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

std::vector<Touch::SceneId> sceneRows(const Touch::SceneObjectModel &scenes)
{
    std::vector<Touch::SceneId> ids;
    for (const Touch::SceneEntry &entry : scenes.scenes())
        ids.push_back(entry.sceneId);
    return ids;
}

} // namespace

// Children before parents, depth first and by id; scenes follow the walk;
// an absent space is skipped with its subtree.
TEST_F(Manager, LoadFillsEveryModelInItsOrder)
{
    QStringList added;
    // The rows are sorted by user number, so the finished model no longer shows in which order
    // spaces arrived. Noting the name at each insertion is what reveals the walk.
    QObject::connect(manager.spaceModel().get(), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex &, int first, int) {
                         added << manager.spaceModel()->spaceAt(first)->name();
                     });
    manager.load(tree());
    // From root 1 the walk goes to 2, then to its child 4, which has none and is added first. Then
    // follow 2 itself, 3, and finally 1; 5 is passed over.
    EXPECT_EQ(added, (QStringList{"Corner", "East", "West", "Root"}));
    const Touch::SpaceObjectModel &spaces = *manager.spaceModel();
    ASSERT_EQ(spaces.rowCount(), 4);
    EXPECT_EQ(spaces.index(0).data(259).toString(), "Root") << "rows by user number";
    EXPECT_EQ(spaces.space(1)->childIds(), (std::vector<int>{3, 2})) << "West (20) before East (30)";
    EXPECT_EQ(spaces.space(1)->descendantIds(), (std::vector<int>{3, 2, 4}));
    EXPECT_TRUE(spaces.space(2)->hasPageTemplate(Touch::IntensityMaster));
    EXPECT_TRUE(spaces.space(1)->pageTemplates().empty());
    // Scenes follow the walk's order of spaces, 4, 2, 3, 1, and within a space go by scene id.
    EXPECT_EQ(sceneRows(*manager.sceneModel()), (std::vector<Touch::SceneId>{400, 200, 300, 301, 100, 101}));

    EXPECT_EQ(manager.tagSetModel()->rowCount(), 1) << "the unlisted set is no row";
    EXPECT_EQ(manager.tagModel()->rowCount(), 3) << "its tags are";
    // Activating tag 90 also prepares the skin check further down: it has no skin of its own, so
    // the default must still hold there.
    manager.tagModel()->onTagActivated(90);
    EXPECT_TRUE(manager.tagModel()->isTagActive(90));

    const Touch::ProjectModel &project = *manager.projectModel();
    EXPECT_EQ(project.rootSpaceId(), 1);
    EXPECT_TRUE(project.tagsAvailable());
    EXPECT_FALSE(project.welcomeAvailable());
    EXPECT_EQ(project.initialProjectPage(), Touch::Spaces);
    EXPECT_EQ(project.initialSpacePage(), Touch::SceneRecall);
    EXPECT_TRUE(project.accessCodeRequired());
    EXPECT_TRUE(manager.dateTimeFormat().twelveHourClock);
    EXPECT_EQ(manager.dateTimeFormat().dateFormat, "yyyy-MM-dd");

    // Event targets through the lookup: the first entry of an id wins.
    Touch::EventDisplayDataCache &events = *manager.eventDisplayDataCache();
    EXPECT_EQ(events.size(), 2u) << "kind 0 is ignored";
    const Touch::EventDisplayData first = events.displayData(1);
    EXPECT_EQ(first.name, "East on");
    // A scene has no colour in these records, so the event takes that of the scene's space: East
    // has user number 30, which is 0x1e.
    EXPECT_EQ(first.colour, QColor::fromRgb(0xff00001e));
    EXPECT_TRUE(first.repeats);
    EXPECT_EQ(events.names(1), std::make_pair(QString("East on"), QString("East")));
    const Touch::EventTarget tag = events.target(2);
    EXPECT_EQ(tag.kind, 2);
    EXPECT_EQ(tag.objectId, 81u);
    EXPECT_EQ(tag.parentId, 8u);
    EXPECT_EQ(events.names(2), std::make_pair(QString("Evening"), QString("Day")));
    EXPECT_EQ(events.displayData(2).colour, QColor::fromRgb(0xff112233));

    EXPECT_EQ(manager.activeSkin()->activeSkin(), 2);
    manager.tagModel()->onTagActivated(81);
    EXPECT_EQ(manager.activeSkin()->activeSkin(), 6);

    // Every lookup behind the one object.
    const Touch::ObjectPropertyLookup &lookup = *manager.propertyLookup();
    EXPECT_EQ(lookup.scenes().spaceIdOf(300), 3);
    EXPECT_EQ(lookup.scenes().name(300), "West a");
    EXPECT_EQ(lookup.spaces().name(4), "Corner");
    // The highest id counts loaded spaces, so the absent 5 does not raise it. Likewise the highest
    // tag set id below is 8, since the unlisted set 9 is not held by that model.
    EXPECT_EQ(lookup.spaces().highestId(), 4);
    EXPECT_EQ(lookup.tags().name(80), "Morning");
    EXPECT_EQ(lookup.tagSets().name(8), "Day");
    EXPECT_EQ(lookup.tagSets().highestId(), 8);
}

TEST_F(Manager, UnloadEmptiesEveryModel)
{
    auto data = tree();
    const QUuid image = QUuid::createUuid();
    data->images[image] = pictureBytes(QSize(4, 4), "PNG");
    manager.load(std::move(data));
    manager.tagModel()->onTagActivated(81);
    ASSERT_EQ(manager.imageCache()->size(), 1u);
    // The spy starts after tag 81 has switched the skin to 6, so it sees the unload alone. One
    // signal is expected: the skin must go straight from 6 to 255 without stopping at the default
    // 2 when the tag goes away.
    QSignalSpy skin(manager.activeSkin(), &Touch::ActiveSkin::activeSkinChanged);

    manager.unload();
    EXPECT_EQ(manager.spaceModel()->rowCount(), 0);
    EXPECT_EQ(manager.sceneModel()->rowCount(), 0);
    EXPECT_EQ(manager.tagModel()->rowCount(), 0);
    EXPECT_EQ(manager.tagSetModel()->rowCount(), 0);
    EXPECT_EQ(manager.activeTagLookup()->activeTag(8), nullptr);
    EXPECT_EQ(manager.imageCache()->size(), 0u);
    EXPECT_EQ(manager.eventDisplayDataCache()->size(), 0u);
    EXPECT_EQ(manager.projectModel()->rootSpaceId(), -1);
    EXPECT_FALSE(manager.projectModel()->accessCodeRequired());
    EXPECT_EQ(manager.activeSkin()->activeSkin(), 255);
    EXPECT_EQ(skin.count(), 1);
    EXPECT_TRUE(manager.dateTimeFormat().twelveHourClock) << "the format keeps its last value";

    // Absent ids from every lookup once the project is gone.
    const Touch::ObjectPropertyLookup &lookup = *manager.propertyLookup();
    EXPECT_EQ(lookup.scenes().spaceIdOf(300), -1);
    EXPECT_TRUE(lookup.scenes().name(300).isEmpty());
    EXPECT_TRUE(lookup.spaces().name(1).isEmpty());
    EXPECT_FALSE(lookup.spaces().colour(1).isValid());
    EXPECT_EQ(lookup.spaces().highestId(), -1);
    EXPECT_EQ(lookup.tags().tagSetIdOf(80), -1);
    EXPECT_FALSE(lookup.tagSets().colour(8).isValid());
    EXPECT_EQ(lookup.tagSets().highestId(), -1);
    const Touch::EventTarget gone = manager.eventDisplayDataCache()->target(1);
    EXPECT_EQ(gone.kind, 0);
    // The ids in a target are unsigned, so "none" is the 32-bit form of -1, 0xFFFFFFFF, while the
    // lookups above answer with a plain -1.
    EXPECT_EQ(gone.objectId, 0xFFFFFFFFu);
    EXPECT_EQ(gone.parentId, 0xFFFFFFFFu);
    EXPECT_TRUE(manager.eventDisplayDataCache()->displayData(1).name.isEmpty());
    EXPECT_FALSE(manager.eventDisplayDataCache()->displayData(1).colour.isValid());

    // The same manager loads again.
    manager.load(tree());
    EXPECT_EQ(manager.spaceModel()->rowCount(), 4);
}

TEST_F(Manager, ReloadedTagSetsReplaceTheTags)
{
    manager.load(tree());
    manager.tagModel()->onTagActivated(80);
    Touch::TagSetData other;
    other.tagSetId = 11;
    other.name = "Other";
    other.tags = {{110, "Only"}};
    // Replacing the sets also drops their tags and what was active: set 8 had tag 80 active and
    // must have no active tag afterwards, although spaces are left alone.
    manager.reloadTagSets({other});
    EXPECT_EQ(manager.tagSetModel()->rowCount(), 1);
    EXPECT_EQ(manager.tagSetModel()->name(11), "Other");
    EXPECT_EQ(manager.tagModel()->rowCount(), 1);
    EXPECT_EQ(manager.activeTagLookup()->activeTag(8), nullptr);
    EXPECT_EQ(manager.spaceModel()->rowCount(), 4) << "the rest stays";
}

// A damaged record: spaces among their own descendants, a child under two
// parents, a root that is not there, no page settings.
TEST_F(Manager, LoopingAndMissingSpacesEndTheWalk)
{
    auto looping = std::make_unique<Touch::ProjectData>();
    looping->rootSpaceId = 1;
    // From 1 the walk skips 1 itself and enters 2; from 2 it skips 1 and enters 3; both children
    // of 3 have been met already. So 3 stays under 2 and 2 under 1. No space names 4 as a child,
    // so it is not reached.
    looping->spaces[1] = spaceRecord(1, "One", {1, 2});
    looping->spaces[2] = spaceRecord(2, "Two", {1, 3});
    looping->spaces[3] = spaceRecord(3, "Three", {2, 3});
    looping->spaces[4] = spaceRecord(4, "Four", {3});
    manager.load(std::move(looping));
    // This reference is used across the unloads and loads below, so it also relies on the manager
    // emptying and refilling one model object rather than replacing it.
    const Touch::SpaceObjectModel &spaces = *manager.spaceModel();
    ASSERT_EQ(spaces.rowCount(), 3) << "each space once; 4 is not below the root";
    EXPECT_EQ(spaces.space(3)->parentSpace(), spaces.space(2));
    EXPECT_EQ(spaces.space(2)->parentSpace(), spaces.space(1));
    EXPECT_EQ(spaces.space(1)->parentSpace(), nullptr);
    EXPECT_EQ(spaces.space(1)->descendantIds(), (std::vector<int>{2, 3}));
    manager.unload();

    auto shared = std::make_unique<Touch::ProjectData>();
    shared->rootSpaceId = 1;
    // Children are visited by id, so 2 claims space 4 before 3 is reached. Space 3 then ends up
    // with no children although its record names one.
    shared->spaces[1] = spaceRecord(1, "Root", {2, 3});
    shared->spaces[2] = spaceRecord(2, "A", {4});
    shared->spaces[3] = spaceRecord(3, "B", {4});
    shared->spaces[4] = spaceRecord(4, "Both");
    manager.load(std::move(shared));
    EXPECT_EQ(spaces.rowCount(), 4);
    EXPECT_EQ(spaces.space(4)->parentSpace(), spaces.space(2)) << "the first parent keeps it";
    EXPECT_TRUE(spaces.space(3)->childIds().empty());
    manager.unload();

    auto rootless = tree();
    // Without a root there is nothing to walk, so spaces and scenes stay empty. Tags do not hang
    // on the walk, and all three of them load.
    rootless->rootSpaceId = 77;
    rootless->pageSettings.clear();
    manager.load(std::move(rootless));
    EXPECT_EQ(spaces.rowCount(), 0);
    EXPECT_EQ(manager.sceneModel()->rowCount(), 0);
    EXPECT_EQ(manager.tagModel()->rowCount(), 3);
    EXPECT_EQ(manager.projectModel()->initialPage(), Touch::Invalid) << "no page settings: the defaults";
    EXPECT_TRUE(manager.projectModel()->projectPages().empty());
}

// Real PNG and JPEG bytes decode; junk becomes a null image.
TEST_F(Manager, ImagesDecodeAndJunkIsNull)
{
    auto data = tree();
    const QUuid png = QUuid::createUuid(), jpeg = QUuid::createUuid(), junk = QUuid::createUuid();
    // The junk entry still counts towards the size of the cache: its id is known, but its image is
    // null.
    data->images = {{png, pictureBytes(QSize(6, 3), "PNG")}, {jpeg, pictureBytes(QSize(5, 7), "JPEG")}, {junk, "not a picture"}};
    manager.load(std::move(data));
    EXPECT_EQ(manager.imageCache()->image(png).size(), QSize(6, 3));
    EXPECT_EQ(manager.imageCache()->image(jpeg).size(), QSize(5, 7));
    EXPECT_TRUE(manager.imageCache()->image(junk).isNull());
    EXPECT_EQ(manager.imageCache()->size(), 3u);
}

TEST(ProjectModel, DerivedValues)
{
    // A code is required when it is enabled, not empty and made of digits alone. The last two rows
    // catch looser checks: number parsing may skip a leading blank, and a pattern that ends in $
    // also matches before a final newline.
    const struct
    {
        const char *code;
        bool enabled;
        bool required;
    } codes[] = {{"0042", true, true}, {"12a", true, false}, {"", true, false}, {"1234", false, false},
                 {" 12", true, false}, {"12\n", true, false}};
    for (const auto &row : codes) {
        Touch::ProjectData data;
        data.accessCode = row.code;
        data.accessCodeEnabled = row.enabled;
        Touch::ProjectModel model;
        model.load(data);
        EXPECT_EQ(model.accessCodeRequired(), row.required) << row.code << " " << row.enabled;
    }

    Touch::ProjectData data;
    // An empty name is treated differently per page: for the schedule it is a choice and stays
    // empty, for tags it falls back to the default title.
    data.pageNames = {{Touch::Schedule, ""}, {Touch::Tags, ""}, {Touch::Spaces, "Rooms"}};
    Touch::PageSettings pages;
    pages.initialSpaceId = 4;
    pages.initialPage = Touch::Invalid;
    pages.projectPages = {{Touch::Welcome, 0}};
    data.pageSettings = {pages};
    Touch::ProjectModel model(Touch::Portrait, Touch::GraphicsQuality::Low);
    model.load(data);
    EXPECT_TRUE(model.schedulePageName().isEmpty()) << "an empty schedule title is kept";
    EXPECT_EQ(model.tagsPageName(), "Tags");
    EXPECT_EQ(model.spacesPageName(), "Rooms");
    EXPECT_EQ(model.initialProjectPage(), 255) << "page 255 makes the initial space invalid";
    EXPECT_EQ(model.initialSpacePage(), 255);
    EXPECT_TRUE(model.welcomeAvailable());
    EXPECT_FALSE(model.scheduleAvailable());
    // A reset brings back the default titles and drops the pages, but orientation and graphics
    // quality came from the constructor and not from project data, so they must survive it.
    model.reset();
    EXPECT_EQ(model.schedulePageName(), "Schedule");
    EXPECT_EQ(model.spacesPageName(), "Spaces");
    EXPECT_EQ(model.orientation(), Touch::Portrait);
    EXPECT_EQ(model.graphicsQuality(), Touch::GraphicsQuality::Low);
    EXPECT_FALSE(model.welcomeAvailable());
}

// A tag set recoloured after the load shows its new colour without a reload.
TEST(EventDisplayData, AnswersAtTheTimeOfTheQuestion)
{
    TouchTest::gui();
    auto sets = std::make_shared<Touch::TagSetModel>();
    auto tags = std::make_shared<Touch::TagModel>();
    // The lookup shares ownership of the very models this test edits, so changes made to them
    // below reach the cache without any call on it.
    auto lookup = std::make_shared<Touch::ObjectPropertyLookup>(std::make_shared<Touch::SceneObjectModel>(),
                                                                std::make_shared<Touch::SpaceObjectModel>(), tags, sets);
    Touch::EventDisplayDataCache cache(lookup);
    // The entries go in before any tag or set exists, so the cache has to keep ids and resolve
    // them when asked. Of the four, those with a negative event id or object id are refused, which
    // leaves two.
    cache.addEntry({5, 2, 70, false});
    cache.addEntry({-1, 2, 70, false});
    cache.addEntry({6, 2, -1, false});
    cache.addEntry({7, 1, 1, true});
    EXPECT_EQ(cache.size(), 2u);
    Touch::TagSetData set;
    set.tagSetId = 4;
    set.colour = 0xffff0000;
    sets->addTagSet(set);
    tags->addTag(4, {70, "Tag"});
    EXPECT_EQ(cache.displayData(5).colour, QColor(Qt::red));
    // Only the set is replaced; tag 70 stays in its model and still names set 4, so the new colour
    // is found through the same tag.
    sets->clear();
    set.colour = 0xff00ff00;
    sets->addTagSet(set);
    EXPECT_EQ(cache.displayData(5).colour, QColor(Qt::green));
    const Touch::EventDisplayData scene = cache.displayData(7);
    EXPECT_TRUE(scene.name.isEmpty()) << "a scene the lookup does not hold";
    // The repeat flag is part of the entry itself and so is answered even when the name, colour
    // and parent cannot be looked up.
    EXPECT_TRUE(scene.repeats);
    EXPECT_EQ(cache.target(7).parentId, 0xFFFFFFFFu);
    cache.clear();
    EXPECT_TRUE(cache.displayData(5).name.isEmpty());
    EXPECT_FALSE(cache.displayData(5).colour.isValid());
}

TEST(TouchRuntimeDeathTest, BrokenInvariantsAbort)
{
    // In this style the test binary is started again for each death check instead of carrying on
    // from a bare fork, which matters when threads may already exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Touch::EventDisplayDataCache(nullptr), "Assert: 'propertyLookup' is FALSE");
    EXPECT_DEATH(
        {
            Touch::ProjectManager manager(nullptr);
            manager.load(nullptr);
        },
        "Assert: 'data' is FALSE");
    EXPECT_DEATH(Touch::ProjectLoader(nullptr), "Assert: 'projectData' is FALSE");
}

// The QML engine asks for pictures on its own thread; loads and unloads on
// this one must not race it (run under ThreadSanitizer by tests/tsan/run.sh).
TEST(ProjectImageThreads, TheProviderIsAskedWhileTheProjectUnloads)
{
    TouchTest::gui();
    Touch::ThemeLibrary themes;
    Touch::ProjectManager manager(&themes);
    Touch::ProjectImageProvider provider(manager.imageCache());
    const QUuid id = QUuid::createUuid();
    const QByteArray png = pictureBytes(QSize(40, 20), "PNG");
    std::atomic<bool> stop{false};
    std::atomic<int> served{0};
    std::thread asker([&] {
        while (!stop) {
            QSize size;
            const QImage image = provider.requestImage(id.toString(QUuid::WithoutBraces), &size, QSize(20, 20));
            // A null image is a valid answer, since the question may fall between an unload and
            // the next load. Otherwise the picture must be whole: 40x20 fitted into 20x20 gives
            // 20x10, with 40x20 still reported.
            if (!image.isNull() && (image.size() != QSize(20, 10) || size != QSize(40, 20)))
                std::abort();
            // Null answers are counted as well, so this shows that the provider was asked, not
            // that a picture was delivered.
            ++served;
        }
    });
    // On a loaded machine the asker may start late: the rounds go on until
    // it has been served a few times while they run.
    for (int round = 0; round < 200 || (served.load() < 20 && round < 5000000); ++round) {
        // Loading takes ownership of the record, so each round needs a new one; the encoded bytes
        // are shared between rounds. There are at least 200 rounds, more while fewer than 20
        // questions were answered, and 5000000 at most.
        auto data = std::make_unique<Touch::ProjectData>();
        data->images[id] = png;
        manager.load(std::move(data));
        manager.unload();
    }
    // The flag must be set before the join, or the join would wait forever. The join must come
    // before the end of the test, because the thread uses local variables by reference.
    stop = true;
    asker.join();
    EXPECT_GT(served.load(), 0);
    EXPECT_EQ(manager.imageCache()->size(), 0u);
}

/*
 * Tests AppEngine from the outside: scenes, tags and pictures go in through its models and
 * projects, and the results are read back as QML or playback would see them. RecordingComms plays
 * the part of playback: it lists the calls it receives as text, and the tests emit its signals to
 * send answers back. The fixture builds a new engine for each test, and project() supplies a
 * minimal project that can be loaded. Several tests also load a project that must fail, to check
 * that nothing of it stays behind.
 */
#include "touch_engine/appengine/app_engine.h"

#include "test_support.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickImageProvider>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The theme compiled into these tests.
const QUuid stubTheme(QStringLiteral("0c7a4f2e-58d1-4b6e-9a3f-6e2d1b7c9a10"));

using TouchTest::gui;
using TouchTest::RecordingComms;

// Holds an AppEngine with the objects it is given. Members are destroyed in reverse order, so the
// engine goes first, before the container, host and QML engine it holds pointers to.
class TouchAppEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Touch::registerCommsTypes();
        engine = std::make_unique<Touch::AppEngine>(&qml, nullptr, &host);
        engine->setContentContainer(&container);
        // Scenes 7 and 9 exist in every test before any project is loaded; the scene test refers
        // to them by id.
        engine->sceneObjectModel()->resetScenes({{7, {3, QStringLiteral("Evening")}, 2}, {9, {0, QStringLiteral("Off")}, 2}});
    }
    std::unique_ptr<Touch::ProjectData> project() const
    {
        // Names just the theme. Tests add tags or pictures, or change the theme to make the load
        // fail, and then move the data into the engine.
        auto data = std::make_unique<Touch::ProjectData>();
        data->themeUuid = stubTheme;
        return data;
    }
    // Before the QML engine, which needs it.
    QGuiApplication &app = gui();
    QQmlEngine qml;
    QObject host;
    QQuickItem container;
    std::unique_ptr<Touch::AppEngine> engine;
};

} // namespace

// A scene button reaches playback, and playback's answer is the state the
// button shows; a replaced or removed link hears nothing more.
TEST_F(TouchAppEngine, ScenesReachTheCommsAndFollowTheirStates)
{
    auto first = std::make_shared<RecordingComms>();
    engine->setCommsInterfaces(first, nullptr);
    Touch::Scene *evening = engine->sceneObjectModel()->scene(7);
    ASSERT_NE(evening, nullptr);
    EXPECT_EQ(evening->state(), Touch::SceneState::Inactive);
    EXPECT_EQ(evening->name(), QStringLiteral("Evening"));
    // Watches from before the first activation, so the count below covers both reports for scene
    // 7.
    QSignalSpy shown(evening, &Touch::Scene::stateChanged);

    evening->activate();
    EXPECT_EQ(first->calls, QStringList{"activateScene 7"});
    emit first->sceneStateChanged(7, Touch::SceneState::Active);
    EXPECT_EQ(evening->state(), Touch::SceneState::Active);
    EXPECT_EQ(evening->property("state").toInt(), 1) << "what QML reads";
    emit first->sceneStateChanged(7, Touch::SceneState::Active);
    EXPECT_EQ(shown.count(), 1) << "an unchanged state is no change";
    emit first->sceneStateChanged(40, Touch::SceneState::Overridden);
    EXPECT_EQ(engine->sceneObjectModel()->scene(9)->state(), Touch::SceneState::Inactive) << "an unknown scene";

    // The list refreshed for a renamed scene keeps what plays.
    engine->sceneObjectModel()->resetScenes({{7, {3, QStringLiteral("Late evening")}, 2}, {11, {4, QStringLiteral("Night")}, 2}});
    // Looked up again because the reset may have replaced the object; the earlier pointer is not
    // used after it.
    evening = engine->sceneObjectModel()->scene(7);
    ASSERT_NE(evening, nullptr);
    // The state is carried over by id: 7 was playing and stays Active under its new name, while 11
    // is new and starts Inactive.
    EXPECT_EQ(evening->state(), Touch::SceneState::Active);
    EXPECT_EQ(engine->sceneObjectModel()->scene(11)->state(), Touch::SceneState::Inactive);
    const QModelIndex row = engine->sceneObjectModel()->index(0);
    EXPECT_EQ(row.data(Touch::SceneObjectModel::SceneRole).value<QObject *>(), evening);

    auto second = std::make_shared<RecordingComms>();
    engine->setCommsInterfaces(second, nullptr);
    evening->activate();
    EXPECT_EQ(first->calls, QStringList{"activateScene 7"}) << "the old link hears nothing";
    EXPECT_EQ(second->calls, QStringList{"activateScene 7"});
    // The test still holds the first link, so it can emit after being replaced; the scene keeping
    // its state shows that the engine has disconnected from it.
    emit first->sceneStateChanged(7, Touch::SceneState::Inactive);
    EXPECT_EQ(evening->state(), Touch::SceneState::Active) << "nor is it heard";

    engine->setCommsInterfaces(nullptr, nullptr);
    // With no link at all, activating must do no harm and must not reach the link that was
    // removed.
    evening->activate();
    EXPECT_EQ(second->calls, QStringList{"activateScene 7"});
}

// A loaded project asks once for what is active now; a failed load asks
// nothing.
TEST_F(TouchAppEngine, ALoadedProjectAsksForWhatIsActive)
{
    auto link = std::make_shared<RecordingComms>();
    engine->setCommsInterfaces(link, nullptr);
    auto missing = project();
    // A freshly made id matches no theme, so the load fails.
    missing->themeUuid = QUuid::createUuid();
    EXPECT_FALSE(engine->loadProject(std::move(missing)));
    EXPECT_TRUE(link->calls.isEmpty());

    ASSERT_TRUE(engine->loadProject(project()));
    EXPECT_EQ(link->calls, QStringList{"requestActiveTags"});
    EXPECT_EQ(container.childItems().size(), 1) << "the theme's window";
    engine->unloadProject();
    ASSERT_TRUE(engine->loadProject(project()));
    // The list keeps growing, so two entries mean one request per load, with the unload adding
    // none.
    EXPECT_EQ(link->calls, (QStringList{"requestActiveTags", "requestActiveTags"}));
}

// A tag button reaches playback; the tag playback reports active becomes
// its set's one active tag, also in a set the station does not list; the
// tags go with the project and come again with new tag sets.
TEST_F(TouchAppEngine, TagsReachTheCommsAndOneIsActivePerSet)
{
    auto link = std::make_shared<RecordingComms>();
    engine->setCommsInterfaces(link, nullptr);
    auto data = project();
    Touch::TagSetData day;
    day.tagSetId = 3;
    day.tags = {{20, QStringLiteral("Day")}, {21, QStringLiteral("Night")}};
    Touch::TagSetData season;
    season.tagSetId = 4;
    season.unlisted = true;
    season.tags = {{30, QStringLiteral("Winter")}};
    // Copies the sets, which is why day can be used again for the update further down.
    data->tagSets = {day, season};
    ASSERT_TRUE(engine->loadProject(std::move(data)));
    // The reference is kept through the update and the unload below, which change the contents of
    // this same model.
    Touch::TagModel &tags = *engine->tagModel();
    ASSERT_EQ(tags.rowCount(), 3) << "the unlisted set's tags too";
    ASSERT_NE(tags.tag(21), nullptr);
    // Rows follow the sets and the tags within them: row 1 is tag 21, the second tag of set 3.
    EXPECT_EQ(tags.index(1).data(Touch::TagModel::TagSetRole).toUInt(), 3u);
    EXPECT_EQ(tags.roleNames().value(Touch::TagModel::TagRole), QByteArray("tag"));

    // Drops the request made by the load, leaving just what the button sends.
    link->calls.clear();
    tags.tag(21)->activate();
    EXPECT_EQ(link->calls, QStringList{"activateTag 21"});
    EXPECT_FALSE(tags.isTagActive(21)) << "only once playback says so";

    QSignalSpy sets(engine->activeTags(), &Touch::ActiveTagLookup::activeTagForTagSetChanged);
    emit link->tagActivated(20);
    emit link->tagActivated(30);
    EXPECT_TRUE(tags.isTagActive(20));
    EXPECT_TRUE(tags.isTagActive(30));
    // Created after tag 20 became active, so the single change it counts is the tag going off.
    QSignalSpy dayOff(tags.tag(20), &Touch::Tag::activeChanged);
    emit link->tagActivated(21);
    EXPECT_FALSE(tags.isTagActive(20)) << "one tag per set";
    EXPECT_TRUE(tags.isTagActive(21));
    EXPECT_TRUE(tags.isTagActive(30)) << "another set keeps its own";
    EXPECT_EQ(dayOff.count(), 1);
    emit link->tagActivated(21);
    emit link->tagActivated(99);
    // Tags 20, 30 and 21 each changed their set's active tag, which makes three; the second 21 and
    // the unknown 99 add nothing.
    EXPECT_EQ(sets.count(), 3) << "no change for the active tag again, nor for an unknown one";
    EXPECT_EQ(engine->activeTags()->activeTag(3), tags.tag(21));
    EXPECT_EQ(tags.tag(21)->property("active").toBool(), true) << "what QML reads";

    engine->updateTagSets({day});
    EXPECT_EQ(tags.rowCount(), 2);
    // New tag sets clear what was active, even for a tag that is in both the old and the new set,
    // until playback reports it again.
    EXPECT_FALSE(tags.isTagActive(21)) << "announced again by the host";
    EXPECT_EQ(engine->activeTags()->activeTag(3), nullptr);
    // The link stayed connected through the update, so its report reaches the new tags.
    emit link->tagActivated(21);
    EXPECT_TRUE(tags.isTagActive(21));

    engine->unloadProject();
    EXPECT_EQ(tags.rowCount(), 0);
    EXPECT_EQ(engine->activeTags()->activeTag(3), nullptr);
    engine->setCommsInterfaces(nullptr, nullptr);
}

// Tag sets that changed before the first load (the window opens a moment
// before it loads) are the project's tags once, not twice.
TEST_F(TouchAppEngine, TagsChangedBeforeTheFirstLoadAreListedOnce)
{
    Touch::TagSetData day;
    day.tagSetId = 3;
    day.tags = {{20, QStringLiteral("Day")}, {21, QStringLiteral("Night")}};
    engine->updateTagSets({day});
    auto data = project();
    data->tagSets = {day};
    ASSERT_TRUE(engine->loadProject(std::move(data)));
    // Two rows, not four: the load replaces the tags set earlier instead of adding to them.
    EXPECT_EQ(engine->tagModel()->rowCount(), 2);

    engine->unloadProject();
    // Puts tags in while no project is loaded, so the zero below shows that a failed load clears
    // these too, besides not adding its own.
    engine->updateTagSets({day});
    auto unshown = project();
    unshown->themeUuid = QUuid();
    unshown->tagSets = {day};
    EXPECT_FALSE(engine->loadProject(std::move(unshown)));
    EXPECT_EQ(engine->tagModel()->rowCount(), 0) << "a project that failed to load leaves no tags";
}

// The project's pictures reach a theme's Image by their URL while the project
// is shown, and not before or after it.
TEST_F(TouchAppEngine, ThemesShowTheProjectsPicturesWhileItIsLoaded)
{
    // Width and height differ and neither is zero, so the size read back tells a decoded picture
    // from a failed one.
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    const QUuid welcome = QUuid::createUuid();
    const QUuid damaged = QUuid::createUuid();
    auto data = project();
    // The second picture is the first half of the PNG's bytes: a known id whose data does not
    // decode.
    data->images = {{welcome, png}, {damaged, png.left(png.size() / 2)}};

    QQmlComponent component(&qml);
    // Loading synchronously means the size can be read straight after the source is set. Without
    // caching, asking for the same URL again goes back to the engine's pictures instead of showing
    // an earlier result.
    component.setData("import QtQuick 2.0\nImage { asynchronous: false; cache: false }", QUrl());
    std::unique_ptr<QObject> image(component.create());
    ASSERT_TRUE(image) << component.errorString().toStdString();
    const auto show = [&](const QUuid &id) {
        // Cleared first because setting an Image to the URL it already has is no change and would
        // not load again.
        image->setProperty("source", QUrl());
        image->setProperty("source", QUrl(QStringLiteral("image://projectImages/") + id.toString(QUuid::WithoutBraces)));
        return image->property("sourceSize").toSize();
    };
    EXPECT_EQ(show(welcome), QSize(0, 0)) << "no project yet";

    ASSERT_TRUE(engine->loadProject(std::move(data)));
    EXPECT_EQ(show(welcome), QSize(64, 32));
    EXPECT_EQ(show(damaged), QSize(0, 0));
    // The damaged picture counts as well: it is kept with the project and just fails to show.
    EXPECT_EQ(engine->images().size(), 2u);

    engine->unloadProject();
    // The same id that gave 64 by 32 a moment ago now finds nothing.
    EXPECT_EQ(show(welcome), QSize(0, 0));
    auto unshown = project();
    unshown->themeUuid = QUuid::createUuid();
    unshown->images = {{welcome, png}};
    EXPECT_FALSE(engine->loadProject(std::move(unshown)));
    EXPECT_EQ(engine->images().size(), 0u) << "a project that failed to load leaves no pictures";
}

// Touch panels as a building's users meet them while the project plays:
// several panels on one space, scenes started from elsewhere, and
// the designer moving a station or renaming a scene under an open panel.
#include "real_x_drag.h"
#include "station_panel_fixture.h"
#include "station_theme_support.h"

#include "orbisk/appengine/simulation/scene_state_monitor.h"
#include "orbisk/appengine/simulation/simulated_station_comms_interface.h"
#include "orbisk/appengine/simulation/station_project_data.h"
#include "orbisk/commands/station_commands.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"
#include "orbisk/widgets/simulation/station_simulation_widget.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_objects/display_names.h"
#include "lx_objects/page_set.h"

#include "touch_engine/appengine/app_engine.h"

#include "tarnix_core/util/bitvector.h"

#include <QDir>
#include <QQuickWidget>
#include <QTest>

#include <climits>
#include <functional>
#include <set>

namespace {

// Set-up goes two ways here: scenes, spaces and library stations are pushed as commands, while
// touchStation and showSceneButtons edit the records directly. Checks read three separate sources,
// the playback, the panel's scene model and the drawn pixels, so a mismatch shows which link
// broke.
class StationPanelsInPlay : public StationPanelOnThePlayback
{
protected:
    // The scene buttons' colours, lit while their scene plays.
    static QString lit() { return QStringLiteral("#3cb371"); }
    // Both colours are compared as text with QColor::name(), which gives lower-case #rrggbb, so an
    // upper-case constant would not match.
    static QString dark() { return QStringLiteral("#404040"); }

    ObjectId createScene(ObjectId space, const QPointF &at)
    {
        // The raw pointer is taken before the move empties the unique_ptr, and the id is read
        // through it once the push has run. A failed push is reported with EXPECT because ASSERT
        // needs a function that returns void, so the caller still gets an id back.
        auto scene = std::make_unique<CreateSceneCommand>(Scene::Static, SpaceLocation{quint32(space), at}, false,
                                                          engine());
        CreateSceneCommand *made = scene.get();
        EXPECT_TRUE(push(std::move(scene)));
        return ObjectId(made->sceneId());
    }
    ObjectId createSpace(ObjectId parent, const QPointF &at)
    {
        // The outline repeats its first corner to close a 300 by 200 rectangle. A parent of 0 puts
        // the space at the top level, and callers compare the returned id with -1 to catch a space
        // that was not made.
        auto space = std::make_unique<CreateSpaceCommand>(
            parent, at, QPolygonF({{0, 0}, {300, 0}, {300, 200}, {0, 200}, {0, 0}}), engine());
        CreateSpaceCommand *made = space.get();
        EXPECT_TRUE(push(std::move(space)));
        return ObjectId(made->spaceId());
    }
    ObjectId touchStation(ObjectId space)
    {
        // Written as a record in an edit, not pushed as a command, so it adds no step of its own
        // through push. The id is set inside the lambda and stays 0 if the lambda does not run.
        ObjectId made = 0;
        edit([&] {
            auto *touch = new TouchStation;
            touch->location.spaceId = quint32(space);
            made = add(Station::ARRAY_ID, touch);
        });
        return made;
    }
    // A touch station placed as the designer does, from the library.
    ObjectId placeStation(ObjectId space)
    {
        auto place = std::make_unique<CreateStationCommand>(builtInStationModels().front().modelId,
                                                            SpaceLocation{quint32(space), QPointF(150, 150)}, engine());
        CreateStationCommand *made = place.get();
        EXPECT_TRUE(push(std::move(place)));
        return ObjectId(made->stationId());
    }
    void showSceneButtons(ObjectId touch, const QUuid &theme)
    {
        // Theme and screen size belong to the station record, so the callers set them before the
        // panel is opened. A test that wants another size must overwrite it after this call.
        edit([&] {
            auto record = Archive::editObject<TouchStation>(touch, db);
            record->theme.first = theme;
            record->model.screenSize = QSize(480, 320);
        });
    }
    StationSimulationWidget *open(ObjectId touch)
    {
        // Null stands for two failures, no window from the manager or a project not loaded within
        // 5 seconds. Waiting for the load matters because callers use the scene model straight
        // afterwards.
        StationSimulationManager &manager = *engine()->stationSimulationManager();
        manager.openStation(touch);
        StationSimulationWidget *window = manager.window(touch);
        if (window && !ShellTest::within([&] { return window->appEngine()->isProjectLoaded(); }, 5000))
            return nullptr;
        return window;
    }
    // The station's panel open on the playing project, with Evening pressed
    // on it and shown playing; null when it did not get there.
    StationSimulationWidget *openWithEveningPlaying(const QUuid &theme)
    {
        // The theme goes on the station before the panel opens. The scene is then started through
        // the model and not by a click, so this also works with a theme whose button positions
        // centre() does not know.
        showSceneButtons(station, theme);
        play();
        StationSimulationWidget *window = open(station);
        if (!window)
            return nullptr;
        window->sceneObjectModel()->scene(evening)->activate();
        return ShellTest::within([&] { return state(*window, evening) == Touch::SceneState::Active; }) ? window
                                                                                                      : nullptr;
    }
    // The scenes a panel offers.
    static std::set<ObjectId> offered(StationSimulationWidget &window)
    {
        // A set drops order and duplicates, so comparing two of these checks which scenes are
        // offered and not how they are listed.
        std::set<ObjectId> ids;
        for (const Touch::SceneEntry &entry : window.sceneObjectModel()->scenes())
            ids.insert(ObjectId(entry.sceneId));
        return ids;
    }
    // The scenes of the project that lie in these spaces.
    std::set<ObjectId> scenesIn(const std::set<ObjectId> &spaces) const
    {
        // A scene counts only when its own space is listed; nesting is not followed. To get what a
        // panel in the hall offers, the caller must name the inner space as well, as in {hall,
        // stage}.
        std::set<ObjectId> ids;
        for (auto it = Archive::objects<Scene>(db); it.next();)
            if (spaces.count(ObjectId(it.current()->location.spaceId)))
                ids.insert(it.current()->objectId());
        return ids;
    }
    // The middle of a scene's button on a panel of scene buttons.
    static QPoint centre(StationSimulationWidget &window, ObjectId scene)
    {
        // The row in the model's scene order gives the height: rows are 60 pixels apart and the
        // point lies 15 below the row's top, so row 0 gives y = 15 and row 2 gives 2 * 60 + 15 =
        // 135. This fits the sceneButtons theme's layout and no other theme's.
        const auto &entries = window.sceneObjectModel()->scenes();
        for (size_t row = 0; row < entries.size(); ++row)
            if (entries[row].sceneId == quint32(scene))
                return QPoint(window.width() / 2, int(row) * 60 + 15);
        // A scene that is not offered gets a point outside the picture. Reading a pixel there
        // yields an invalid colour named #000000, which is neither lit() nor dark(), so a missing
        // button cannot pass for an unlit one.
        return QPoint(-1, -1);
    }
    static QString shown(StationSimulationWidget &window, ObjectId scene)
    {
        // Pending events run first so that changes already queued reach the picture about to be
        // grabbed. The logical point serves directly as a pixel position, which assumes a device
        // pixel ratio of 1.
        QCoreApplication::processEvents();
        return window.quickWidget()->grabFramebuffer().pixelColor(centre(window, scene)).name();
    }
    static Touch::SceneState state(StationSimulationWidget &window, ObjectId scene)
    {
        // A scene the panel does not offer reads as Disabled, so a check for Active or Inactive
        // fails cleanly when the scene has gone, without following a null pointer.
        const Touch::Scene *found = window.sceneObjectModel()->scene(scene);
        return found ? found->state() : Touch::SceneState::Disabled;
    }
    // Asks the playback itself, independently of what a panel believes, so tests can tell a press
    // that did not arrive from a button that did not update.
    ObjectId playingInHall() const { return ObjectId(PlaybackAPI::spaceState(quint32(hall)).activeScene); }
};

} // namespace

namespace {

constexpr const char *RealPanelMarker = "TIRNEL_STATION_TAP_CHILD";

} // namespace

// On a real X server, as a person taps it: the station's window on the
// playing project shows the theme's scene buttons, and a pointer click on
// one starts its scene, which the button then shows; a picture before and
// after.
TEST_F(StationPanelsInPlay, OnARealServerATapStartsTheScene)
{
    // The body goes on only in the run for which this returns true; the other run ends here. The
    // screen asked for is 1280 by 1024 at 24 bits, which leaves room for the 480 by 320 panel.
    if (!RealXDrag::runsInChild(RealPanelMarker, QStringLiteral("1280x1024x24")))
        return;
    ShellTest::StubStationTheme theme(ShellTest::StubStationTheme::sceneButtons());
    ASSERT_FALSE(theme.uuid().isNull());
    const ObjectId night = createScene(hall, QPointF(400, 300));
    showSceneButtons(station, theme.uuid());
    play();
    StationSimulationWidget *window = open(station);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(RealXDrag::showAt(window, QPoint(0, 0)));
    // Waiting for the dark button shows that the theme has drawn the row before the pointer goes
    // there, and that the scene is not lit beforehand, so the lit colour later must come from the
    // tap.
    ASSERT_TRUE(ShellTest::within([&] { return shown(*window, night) == dark(); }))
        << shown(*window, night).toStdString();
    const QString shots = QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots");
    QDir().mkpath(shots);
    EXPECT_TRUE(window->grab().save(shots + QStringLiteral("/x_station_before_tap.png")));
    {
        // The click comes from the X pointer and not from a synthesised Qt event. The inner block
        // ends the pointer run before the results are checked.
        RealXDrag::PointerRun pointer(RealXDrag::clickSteps(window->quickWidget(), centre(*window, night)));
        EXPECT_TRUE(pointer.finish());
    }
    EXPECT_TRUE(ShellTest::within([&] { return playingInHall() == night; })) << "the tap reaches the playback";
    EXPECT_TRUE(ShellTest::within([&] { return shown(*window, night) == lit(); }))
        << shown(*window, night).toStdString();
    // The other button must stay dark, which rules out a panel that lights up as a whole. No wait
    // is needed, as the lit button was already awaited.
    EXPECT_EQ(shown(*window, evening), dark());
    EXPECT_TRUE(window->grab().save(shots + QStringLiteral("/x_station_after_tap.png")));
}

// Two panels on one space and the schedule's own start: whoever starts a
// scene, the space plays that one and every panel lights its button alone.
TEST_F(StationPanelsInPlay, EveryPanelLightsTheOneScenePlayingWhoeverStartsIt)
{
    ShellTest::StubStationTheme theme(ShellTest::StubStationTheme::sceneButtons());
    ASSERT_FALSE(theme.uuid().isNull());
    const ObjectId night = createScene(hall, QPointF(400, 300));
    const ObjectId other = touchStation(hall);
    showSceneButtons(station, theme.uuid());
    showSceneButtons(other, theme.uuid());
    play();
    StationSimulationWidget *first = open(station);
    StationSimulationWidget *second = open(other);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // The scenes alternate night, evening, night, so a step that does nothing leaves the previous
    // scene playing and fails. The lambdas work out the button's position when they run, not when
    // the table is built.
    const struct
    {
        const char *how;
        std::function<void()> start;
        ObjectId plays;
    } steps[] = {
        {"pressed on the first panel",
         [&] { QTest::mouseClick(first->quickWidget(), Qt::LeftButton, Qt::NoModifier, centre(*first, night)); },
         night},
        {"started by the schedule",
         [&] { PlaybackAPI::startScene(quint32(evening), INT_MAX, PlaybackAPI::currentTime()); }, evening},
        {"pressed on the second panel",
         [&] { QTest::mouseClick(second->quickWidget(), Qt::LeftButton, Qt::NoModifier, centre(*second, night)); },
         night},
    };
    for (const auto &step : steps) {
        step.start();
        EXPECT_TRUE(ShellTest::within([&] { return playingInHall() == step.plays; })) << step.how;
        // With two scenes in play, the one expected to be out is simply the other: when night
        // plays, evening must be dark.
        const ObjectId out = step.plays == night ? evening : night;
        for (StationSimulationWidget *panel : {first, second}) {
            // The model's state is checked before the pixels, so a failure tells a state that did
            // not arrive from a button that was not redrawn.
            EXPECT_TRUE(ShellTest::within([&] {
                return state(*panel, step.plays) == Touch::SceneState::Active &&
                       state(*panel, out) == Touch::SceneState::Inactive;
            })) << step.how;
            EXPECT_TRUE(ShellTest::within([&] { return shown(*panel, step.plays) == lit() && shown(*panel, out) == dark(); }))
                << step.how << ": " << shown(*panel, step.plays).toStdString() << " "
                << shown(*panel, out).toStdString();
        }
    }
    second->quickWidget()->grabFramebuffer().save(QDir::temp().filePath(QStringLiteral("station_two_panels.png")));

    // One panel's master reaches the other as the level in force.
    QSignalSpy masters(engine()->stationSimulationManager()->comms(other),
                       &Touch::AbstractCommsInterface::spaceIntensityMasterChanged);
    // The level travels in 16 bits: 0.25 * 65535 = 16383.75 rounds to 16384, which comes back as
    // about 0.2500038. That is some 0.0000038 away from 0.25, more than the tolerance, so the
    // check expects the rounded level and not the number that was sent. The spy has to exist
    // before this call or the signal could be missed.
    engine()->stationSimulationManager()->comms(station)->setSpaceIntensityMaster(Touch::SpaceId(hall), 0.25);
    EXPECT_TRUE(ShellTest::within([&] {
        return lastIs(masters, hall, [](const QVariant &v) { return std::abs(v.toDouble() - 16384 / 65535.0) < 1e-6; });
    }));
}

// The designer moves an open panel's station to another space: the panel
// offers that space's scenes, and pressing one plays it there; undo and
// redo of the move follow on the panel.
TEST_F(StationPanelsInPlay, AMovedStationOffersTheScenesOfItsNewSpace)
{
    // The stage lies inside the hall and the foyer stands apart at the top level, so the move
    // takes the station out of both the old space and the space nested in it.
    const ObjectId stage = createSpace(hall, QPointF(50, 50));
    const ObjectId foyer = createSpace(0, QPointF(1000, 100));
    // The id type may be unsigned, so it is cast back to qint32 to recognise the -1 of a failed
    // creation.
    ASSERT_NE(qint32(stage), -1);
    ASSERT_NE(qint32(foyer), -1);
    createScene(stage, QPointF(100, 100));
    const ObjectId lobby = createScene(foyer, QPointF(100, 100));
    ShellTest::StubStationTheme theme;
    ASSERT_FALSE(theme.uuid().isNull());
    showSceneButtons(station, theme.uuid());
    // The pages cover the three cases of a move: the station's own space, a space within it, and
    // project pages that belong to no space. The first page is one of the hall's, so it depends on
    // the old space too.
    edit([&] {
        PageSet pages;
        pages.spacePages[quint32(hall)] = {{Touch::IntensityMaster, 1}, {Touch::SceneRecall, 0}};
        pages.spacePages[quint32(stage)] = {{Touch::ColourOverride, 2}};
        pages.projectPages = {{Touch::Tags, 0}, {Touch::Welcome, 0}};
        pages.defaultPage.set(Touch::IntensityMaster, quint32(hall));
        Archive::editObject<TouchStation>(station, db)->pageSets = {pages};
    });
    // The pages a reload hands the panel: per space, and the first page.
    const auto pagesShown = [&] {
        // The project data is built afresh on each call, so this follows the present records. It
        // is flattened to (space, type) pairs, with -1 as the space of project pages and the first
        // page as the last pair.
        const Touch::PageSettings pages = makeStationProjectData(station)->pageSettings.at(0);
        std::vector<std::pair<int, int>> shown;
        for (const auto &[space, entries] : pages.spacePages)
            for (const Touch::PageTemplateEntry &entry : entries)
                shown.emplace_back(int(space), int(entry.type));
        for (const Touch::PageTemplateEntry &entry : pages.projectPages)
            shown.emplace_back(-1, int(entry.type));
        shown.emplace_back(pages.initialSpaceId, int(pages.initialPage));
        return shown;
    };
    // The hall's intensity page appears twice on purpose, once as a page and once at the end as
    // the first page.
    const std::vector<std::pair<int, int>> designed = {{int(hall), Touch::IntensityMaster},
                                                       {int(hall), Touch::SceneRecall},
                                                       {int(stage), Touch::ColourOverride},
                                                       {-1, Touch::Tags},
                                                       {-1, Touch::Welcome},
                                                       {int(hall), Touch::IntensityMaster}};
    // Outside the old space its pages go, the first page with them.
    const std::vector<std::pair<int, int>> inTheFoyer = {{-1, Touch::Tags}, {-1, Touch::Welcome}, {-1, Touch::Invalid}};
    ASSERT_EQ(pagesShown(), designed);
    play();
    StationSimulationWidget *window = open(station);
    ASSERT_NE(window, nullptr);
    const std::set<ObjectId> inHall = scenesIn({hall, stage}), inFoyer = scenesIn({foyer});
    // Makes sure the foyer's set is not empty; otherwise a panel that had lost its scenes would
    // match it after the move.
    ASSERT_EQ(inFoyer.count(lobby), 1u);
    EXPECT_EQ(offered(*window), inHall) << "its space and the space within it";

    // The command takes stations as a bitvector just long enough to hold this id: station 7 would
    // need 8 bits, numbered 0 to 7.
    ASSERT_TRUE(push(std::make_unique<SetStationSpaceLocationCommand>(bitvector(station + 1, quint32(station)), foyer,
                                                                      engine())));
    EXPECT_EQ(offered(*window), inFoyer) << "moved";
    EXPECT_EQ(pagesShown(), inTheFoyer) << "moved";
    ASSERT_NE(window->sceneObjectModel()->scene(lobby), nullptr);
    window->sceneObjectModel()->scene(lobby)->activate();
    EXPECT_TRUE(ShellTest::within([&] { return PlaybackAPI::spaceState(quint32(foyer)).activeScene == qint32(lobby); }))
        << "the new space's scene plays";

    // One undo takes back the move itself, since starting the lobby scene in between is playback
    // and leaves nothing on the undo stack.
    engine()->undoManager()->group()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(offered(*window), inHall) << "undone";
    EXPECT_EQ(pagesShown(), designed) << "undone";
    engine()->undoManager()->group()->redo();
    QCoreApplication::processEvents();
    EXPECT_EQ(offered(*window), inFoyer) << "redone";
    EXPECT_EQ(pagesShown(), inTheFoyer) << "redone";
    // Undo and redo change the project and not the playback, so the lobby scene is still running,
    // and the panel has to show that again after losing and regaining the scene.
    EXPECT_TRUE(ShellTest::within([&] { return state(*window, lobby) == Touch::SceneState::Active; }))
        << "still shown playing";
}

// A scene renamed while it plays keeps its lit button under the new name.
TEST_F(StationPanelsInPlay, ARenamedPlayingSceneStaysLit)
{
    ShellTest::StubStationTheme theme(ShellTest::StubStationTheme::sceneButtons());
    ASSERT_FALSE(theme.uuid().isNull());
    StationSimulationWidget *window = openWithEveningPlaying(theme.uuid());
    ASSERT_NE(window, nullptr);

    // The row is searched for by scene id, which the model gives under role 257, that is
    // Qt::UserRole + 1. If no row matches, the index stays invalid and the test stops before the
    // rename.
    SceneModel &scenes = *engine()->sceneModel();
    QModelIndex row;
    for (int r = 0; r < scenes.rowCount(); ++r)
        if (scenes.data(scenes.index(r, 0), 257).toUInt() == quint32(evening))
            row = scenes.index(r, 0);
    ASSERT_TRUE(row.isValid());
    ASSERT_TRUE(scenes.setData(row, QStringLiteral("Late evening"), Qt::EditRole));
    QCoreApplication::processEvents();
    ASSERT_NE(window->sceneObjectModel()->scene(evening), nullptr);
    // The panel is held to the program's own display name, which may hold more than the typed
    // text; the next check therefore looks for the new name within it.
    EXPECT_EQ(window->sceneObjectModel()->scene(evening)->name(), DisplayNames::sceneName(qint32(evening)));
    EXPECT_TRUE(window->sceneObjectModel()->scene(evening)->name().contains(QStringLiteral("Late evening")));
    EXPECT_EQ(state(*window, evening), Touch::SceneState::Active);
    EXPECT_TRUE(ShellTest::within([&] { return shown(*window, evening) == lit(); })) << shown(*window, evening).toStdString();
    window->quickWidget()->grabFramebuffer().save(QDir::temp().filePath(QStringLiteral("station_renamed_scene.png")));
    EXPECT_EQ(playingInHall(), evening);
}

// The designer deletes a space that an open panel offers pages and scenes
// of: they leave the panel, the first page with them, and undo brings all
// of it back. The station inside the space goes, and its window with it.
TEST_F(StationPanelsInPlay, ASpaceDeletedUnderAnOpenPanel)
{
    ShellTest::StubStationTheme theme;
    ASSERT_FALSE(theme.uuid().isNull());
    // One station belongs to the project as a whole, space 0, and outlives the deletion; the other
    // sits in the hall and must go with it.
    const ObjectId whole = placeStation(0), inside = placeStation(hall);
    ASSERT_NE(qint32(whole), -1);
    ASSERT_NE(qint32(inside), -1);
    showSceneButtons(whole, theme.uuid());
    edit([&] {
        PageSet pages;
        pages.spacePages[0] = {{Touch::IntensityMaster, 0}};
        pages.spacePages[quint32(hall)] = {{Touch::SceneRecall, 1}};
        pages.defaultPage.set(Touch::SceneRecall, quint32(hall));
        Archive::editObject<TouchStation>(whole, db)->pageSets = {pages};
    });
    play();
    StationSimulationWidget *window = open(whole);
    ASSERT_NE(window, nullptr);
    // Opened through the manager and not with open(), because this station needs only a window
    // that can disappear, not a loaded panel.
    engine()->stationSimulationManager()->openStation(inside);
    ASSERT_NE(engine()->stationSimulationManager()->window(inside), nullptr);
    const auto spacePages = [&] {
        const Touch::PageSettings pages = makeStationProjectData(whole)->pageSettings.at(0);
        std::set<ObjectId> spaces;
        for (const auto &entry : pages.spacePages)
            spaces.insert(ObjectId(entry.first));
        return std::make_pair(spaces, pages.initialSpaceId);
    };
    const std::set<ObjectId> before = offered(*window);
    ASSERT_EQ(before.count(evening), 1u);
    ASSERT_EQ(spacePages(), std::make_pair(std::set<ObjectId>{0, hall}, int(hall)));

    // As with stations, the spaces to delete are given as a bitvector one longer than the highest
    // id.
    ASSERT_TRUE(push(std::make_unique<DeleteSpacesCommand>(bitvector(hall + 1, quint32(hall)), engine())));
    // Processing events in a test that runs no event loop of its own can leave deleteLater()
    // objects alive. Sending the deferred deletes explicitly makes sure a window closed that way
    // is really gone before it is looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(offered(*window), scenesIn({0})) << "the hall's scenes went";
    EXPECT_EQ(offered(*window).count(evening), 0u);
    // With its space gone the first page falls back to -1, no space, and does not move to the
    // remaining page of space 0.
    EXPECT_EQ(spacePages(), std::make_pair(std::set<ObjectId>{0}, -1));
    EXPECT_FALSE(Archive::getObject<Station>(inside, db)) << "its station went";
    EXPECT_EQ(engine()->stationSimulationManager()->window(inside), nullptr) << "its station went";
    EXPECT_EQ(engine()->stationSimulationManager()->windowCount(), 1);

    engine()->undoManager()->group()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(offered(*window), before) << "undone";
    EXPECT_EQ(spacePages(), std::make_pair(std::set<ObjectId>{0, hall}, int(hall))) << "undone";
    // A listed scene could still be a dead entry, so it is started once to show that the restored
    // one reaches the playback.
    window->sceneObjectModel()->scene(evening)->activate();
    EXPECT_TRUE(ShellTest::within([&] { return playingInHall() == evening; })) << "its scene plays again";
}

// A space's own override marks its scene modified, an override of the
// space above marks the inner space's scene overridden: so the panel and
// the plan show them as the overrides come, and a panel opened afterwards
// shows the same.
TEST_F(StationPanelsInPlay, OverriddenScenesShowAlikeLiveAndOnAPanelOpenedLater)
{
    ShellTest::StubStationTheme theme;
    ASSERT_FALSE(theme.uuid().isNull());
    const ObjectId stage = createSpace(hall, QPointF(50, 50));
    const ObjectId song = createScene(stage, QPointF(100, 100));
    // Made now but opened only after the overrides, so it cannot have seen them arrive and must
    // take the states from what is in force.
    const ObjectId later = touchStation(hall);
    showSceneButtons(station, theme.uuid());
    showSceneButtons(later, theme.uuid());
    play();
    PlaybackAPI::startScene(quint32(evening), 0, PlaybackAPI::currentTime());
    ASSERT_TRUE(ShellTest::within([&] { return playingInHall() == evening; }));
    PlaybackAPI::startScene(quint32(song), 0, PlaybackAPI::currentTime());
    ASSERT_TRUE(ShellTest::within([&] { return PlaybackAPI::spaceState(quint32(stage)).activeScene == qint32(song); }));
    StationSimulationWidget *first = open(station);
    ASSERT_NE(first, nullptr);
    SimulatedStationCommsInterface *link = engine()->stationSimulationManager()->comms(station);

    // The stage first, by its own override; then the hall's override takes
    // the stage over too.
    ASSERT_TRUE(ShellTest::within([&] { return state(*first, song) == Touch::SceneState::Active; }))
        << int(state(*first, song)) << " " << PlaybackAPI::spaceState(quint32(stage)).overriddenByParent;
    // The order matters: the stage's own override has to show as Modified first, so that the
    // hall's override is then seen turning the same scene from Modified into Overridden.
    link->setSpaceColourOverride(Touch::SpaceId(stage), QColor(0, 0, 255));
    EXPECT_TRUE(ShellTest::within([&] { return state(*first, song) == Touch::SceneState::Modified; }))
        << "its own override: " << int(state(*first, song));
    link->setSpaceIntensityOverride(Touch::SpaceId(hall), 0.5);
    const struct
    {
        ObjectId scene;
        Touch::SceneState shown;
    } expected[] = {{evening, Touch::SceneState::Modified}, {song, Touch::SceneState::Overridden}};
    for (const auto &row : expected) {
        EXPECT_TRUE(ShellTest::within([&] { return state(*first, row.scene) == row.shown; }))
            << "live, scene " << row.scene << ": " << int(state(*first, row.scene));
        // The plan's monitor reports the same numeric values as the panel's states, so the two
        // compare directly after a cast. It is read without a wait, since the panel has already
        // been awaited.
        EXPECT_EQ(engine()->sceneStateMonitor()->state(quint32(row.scene)), quint8(row.shown))
            << "on the plan, scene " << row.scene;
    }

    StationSimulationWidget *second = open(later);
    ASSERT_NE(second, nullptr);
    for (const auto &row : expected)
        EXPECT_TRUE(ShellTest::within([&] { return state(*second, row.scene) == row.shown; }))
            << "opened later, scene " << row.scene << ": " << int(state(*second, row.scene));
}

// Stop and Play again under an open panel: its scenes go dark with the
// stop, the master it set goes with the reset, and the panel still plays
// a scene pressed afterwards.
TEST_F(StationPanelsInPlay, StoppedAndPlayedAgainUnderAnOpenPanel)
{
    ShellTest::StubStationTheme theme;
    ASSERT_FALSE(theme.uuid().isNull());
    StationSimulationWidget *window = openWithEveningPlaying(theme.uuid());
    ASSERT_NE(window, nullptr);
    SimulatedStationCommsInterface *link = engine()->stationSimulationManager()->comms(station);
    // The spy sits on this link from before the stop until after the second play, so the link has
    // to last through both.
    QSignalSpy masters(link, &Touch::AbstractCommsInterface::spaceIntensityMasterChanged);
    link->setSpaceIntensityMaster(Touch::SpaceId(hall), 0.25);
    ASSERT_TRUE(ShellTest::within([&] {
        return lastIs(masters, hall, [](const QVariant &v) { return std::abs(v.toDouble() - 16384 / 65535.0) < 1e-6; });
    }));

    stop();
    ASSERT_FALSE(simulating());
    // Inactive and not Disabled: the scene is still offered after the stop, it just no longer
    // plays.
    EXPECT_EQ(state(*window, evening), Touch::SceneState::Inactive);
    play();
    // The spy is not cleared, so its last entry stays at about 0.25 until the reset announces the
    // full level. A restart that reset the master silently would fail here.
    EXPECT_TRUE(ShellTest::within([&] {
        return lastIs(masters, hall, [](const QVariant &v) { return v.toDouble() == 1.0; });
    })) << "the master in force is full again: " << (masters.isEmpty() ? -1 : masters.last().at(1).toDouble());
    window->sceneObjectModel()->scene(evening)->activate();
    EXPECT_TRUE(ShellTest::within([&] { return state(*window, evening) == Touch::SceneState::Active; }));
}

// The designer opens a scene in the scene editor while a panel is open: the
// project simulation steps aside, so the panel shows nothing playing and
// takes no presses; closing the editor brings the project simulation back,
// and the panel with it.
TEST_F(StationPanelsInPlay, AnOpenPanelStepsAsideForTheSceneEditor)
{
    ShellTest::StubStationTheme theme;
    ASSERT_FALSE(theme.uuid().isNull());
    const ObjectId night = createScene(hall, QPointF(400, 300));
    StationSimulationWidget *window = openWithEveningPlaying(theme.uuid());
    ASSERT_NE(window, nullptr);

    engine()->sceneEditor()->editScene(night);
    // The state machine's changes are queued, so they are flushed, and the events they raise
    // processed, before anything is checked. The same is needed after the editor closes.
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_EQ(engine()->sceneEditor()->currentScene(), night);
    EXPECT_FALSE(simulating());
    EXPECT_EQ(state(*window, evening), Touch::SceneState::Inactive) << "the project simulation stepped aside";
    EXPECT_FALSE(engine()->stationSimulationManager()->comms(station)->simulationRunning()) << "presses do nothing";

    engine()->sceneEditor()->cancelAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_TRUE(simulating()) << "the project simulation comes back playing";
    // Which scene the hall resumes is left open; the panel must agree with the playback. Both are
    // read again on each try, because either may still be changing.
    EXPECT_TRUE(ShellTest::within([&] {
        const ObjectId playing = playingInHall();
        return state(*window, playing) == Touch::SceneState::Active;
    })) << "the panel shows what the hall plays: " << playingInHall();
    window->sceneObjectModel()->scene(evening)->activate();
    EXPECT_TRUE(ShellTest::within([&] { return playingInHall() == evening && state(*window, evening) == Touch::SceneState::Active; }));
}

// The theme that ships with the program on a simulated station: its
// scene button for Evening, tapped, starts Evening in the playing project,
// and the button then shows it playing.
TEST_F(StationPanelsInPlay, TheShippedThemesSceneButtonStartsTheScene)
{
    const QUuid shipped(QStringLiteral("{15c3de82-1b57-4330-b511-e2a870ac9c07}"));
    ASSERT_TRUE(engine()->themeLibrary()->contains(shipped));
    showSceneButtons(station, shipped);
    // Must follow showSceneButtons, which sets 480 by 320. The window is later resized to this
    // same 1024 by 600.
    edit([&] { Archive::editObject<TouchStation>(station, db)->model.screenSize = QSize(1024, 600); });
    play();
    StationSimulationWidget *window = open(station);
    ASSERT_NE(window, nullptr);
    window->resize(1024, 600);
    window->show();
    QQuickItem *container = window->appEngine()->contentContainer();
    ASSERT_TRUE(container && container->childItems().size() == 1);
    const QString name = window->sceneObjectModel()->scene(evening)->name();
    // Searches the item tree depth first and returns the first match, or null. The inner function
    // is a std::function so that it can call itself by name.
    const auto button = [&]() -> QQuickItem * {
        const std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
            for (QQuickItem *child : item->childItems()) {
                // Items without a scene property give a null pointer here, which the condition
                // below tests before asking for the name. Hidden buttons are passed over, since a
                // click could not reach them.
                QObject *scene = child->property("scene").value<QObject *>();
                if (child->objectName() == QLatin1String("sceneButton") && child->isVisible() && scene &&
                    scene->property("name").toString() == name)
                    return child;
                if (QQuickItem *found = find(child))
                    return found;
            }
            return nullptr;
        };
        return find(container);
    };
    QQuickItem *evenings = button();
    ASSERT_NE(evenings, nullptr) << "the hall's scenes are on the first page";
    // Evening must not be playing yet, or the check after the tap would pass without it.
    ASSERT_NE(playingInHall(), evening);
    const QPoint at = evenings->mapToScene(QPointF(evenings->width() / 2, evenings->height() / 2)).toPoint();
    QTest::mouseClick(window->quickWidget(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(ShellTest::within([&] { return playingInHall() == evening; })) << "the tap reaches the playback";
    EXPECT_TRUE(ShellTest::within([&] { return state(*window, evening) == Touch::SceneState::Active; }));
    // The sample is taken 4 pixels in and 40 down from the button's own top-left corner, mapped to
    // the picture. The wait for Active comes first, so the colour is read once the state has
    // arrived.
    const QColor shown = window->quickWidget()->grabFramebuffer().pixelColor(evenings->mapToScene(QPointF(4, 40)).toPoint());
    EXPECT_EQ(shown.name(), QStringLiteral("#0080ff")) << "lit as playing";
    window->quickWidget()->grabFramebuffer().save(ShellTest::shotPath("touch_theme_simulated_station.png"));
}

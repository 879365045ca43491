// What the plan draws while the project is simulated, against the levels the
// running playback engine holds for each fixture's functions.

#include "shell_test_support.h"
#include "simulation_test_support.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/plan/lumek_plan_items.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"
#include "orbisk/widgets/scene_editor/time_cursor.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/operations/library_function_table.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/timeline_length_command.h"

#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_gui/widgets/create_timeline_elements_command.h"

#include "lx_engine/programming/build_queue.h"

#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/operations/fixture_model_operations.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/playfix_element.h"

#include "lx_objects/fixture.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <QAbstractState>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using ShellTest::level;
using ShellTest::modelElement;
using ShellTest::text;
using ShellTest::wide;
using ShellTest::within;

using Archive::ObjectId;

// Function numbers as the looks and the engine's feedback use them. Cyan, Magenta and Yellow must
// stay consecutive, since the pixel looks below count up from Cyan.
enum Kind : quint32
{
    Intensity = 0,
    Cyan = 1,
    Magenta = 2,
    Yellow = 3,
    Temperature = 4,
    Strobe = 7,
    Pan = 8,
};


// A shutter as fixture libraries give it: named open below half, a strobe
// above.
void giveShutter(FixtureModelElement &element)
{
    // The two ranges meet without a gap, 0 to 0x7FFF and 0x8000 to 0xFFFF, so each level has one
    // name: the tests find "open" at level 0 and "strobe" at 0xFFFF.
    Parameter &strobe = element.parameters[Strobe];
    strobe.ranges.clear();
    ParamRange open;
    open.low = 0;
    open.high = 0x7FFF;
    open.name = QStringLiteral("open");
    open.flags = ParamRange::SingleValue;
    ParamRange flashing;
    flashing.low = 0x8000;
    flashing.high = 0xFFFF;
    flashing.name = QStringLiteral("strobe");
    flashing.flags = ParamRange::Proportional;
    strobe.ranges = {open, flashing};
}

// The engine takes a committed edit in one of its next frames; a timeline
// started before it holds the timeline's playback finds nothing to start, as
// the engine's commands do, and one started before it has taken the cues'
// build starts without them and, empty, ends at once. The tests press Play
// faster than a person can.
bool engineHoldsTimeline(Archive::ObjectId timeline)
{
    PlaybackEngine &engine = PlaybackEngine::instance();
    // Both conditions are needed: the playback may already exist while a change flag still
    // announces an edit, such as the cues' build, that the engine has yet to take.
    return engine.cuelistPlayback(quint32(timeline)) != nullptr && engine.changeFlags() == 0;
}


// Gives each test a new project. The helpers commit models, fixtures and looks straight to the
// archive; engineValue reads what the engine plays and the drawn functions paint the plan into an
// image, so a test can hold the one against the other. The engine runs on its own clock, which is
// why the tests wait with within() before they compare.
class PlanSimulatedLook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        // The archive helpers below all work on this database, so none of them may be called
        // before the project exists.
        db = uint32_t(app.project()->dbId());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The simulation is ended before the project goes, also for a test that stopped at a
        // failed ASSERT while playing.
        simulate(false);
        if (app.project() && app.project()->dbId() >= 0) {
            // With the modified mark cleared the close has no unsaved changes to ask about.
            app.setProjectModified(false);
            EXPECT_TRUE(app.closeProject());
        }
        QCoreApplication::processEvents();
    }

    void simulate(bool on) { ShellTest::simulateProject(engine()->stateMachine(), on); }

    ObjectId addModel(qint32 modelClass, const QVector<FixtureModelElement> &elements, const QString &name)
    {
        auto *model = new FixtureModel;
        model->spec.name = name;
        model->spec.modelClass = modelClass;
        model->spec.geometry.clear();
        for (int i = 0; i < elements.size(); ++i) {
            // Elements lie side by side in a row: 0, 65536 and 131072 for the three of a bar. A
            // step of 65536 comes out as one fixture width on the plan, which pixelCentre relies
            // on.
            model->spec.geometry.append({i * 65536, 0});
            model->elements.append(elements[i]);
            // The index is set here because a caller may pass the same element several times, as
            // the bar does with its pixel; otherwise all copies would carry one index.
            model->elements.back().index = quint16(i);
        }
        // Goes into addObject as invalid and comes back as the new object's id.
        ObjectId id = Archive::INVALID_OBJECT;
        Archive::ObjectPtr<Archive::ObjectBase> handle(model, 0, 0);
        Archive::EditTransaction edit(db);
        Archive::addObject(34, id, handle, db);
        edit.commit();
        return id;
    }

    // The two ids of a fixture: the plan draws the instance, the engine plays the elements. The
    // elements come in the model's order, so elements[1] of the bar is its second pixel.
    struct Placed
    {
        ObjectId instance = Archive::INVALID_OBJECT;
        QVector<quint32> elements;
    };

    // Placed on the plan as the fixture commands place a new fixture.
    Placed place(ObjectId model, const QPointF &at, int size = 40, qint32 space = 0)
    {
        // Fixture and instance are made in one transaction, so neither the plan nor the engine is
        // handed a fixture without its place.
        Archive::EditTransaction edit(db);
        const auto fixture = VastelOperations::newFixture(model);
        VastelOperations::FixtureInstanceTemplate instanceTemplate;
        instanceTemplate.spaceId = space;
        instanceTemplate.width = size;
        instanceTemplate.height = size;
        Placed placed;
        placed.instance = VastelOperations::createFixtureInstance(fixture->objectId(), at, instanceTemplate);
        placed.elements = fixture->elementIds();
        edit.commit();
        // Gives the plan the chance to take up the commit, as callers go on to draw the instance
        // and need its item.
        QCoreApplication::processEvents();
        return placed;
    }

    // Makes the content only, without a Scene that places it on the plan. The returned id can be
    // started directly through the playback API or serve as a Scene's contentId.
    ObjectId addStaticScene(const Look &look)
    {
        auto *scene = new StaticScene;
        scene->look = look;
        ObjectId id = Archive::INVALID_OBJECT;
        Archive::ObjectPtr<Archive::ObjectBase> handle(scene, 0, 0);
        Archive::EditTransaction edit(db);
        Archive::addObject(StaticScene::ARRAY_ID, id, handle, db);
        edit.commit();
        QCoreApplication::processEvents();
        return id;
    }

    // The engine's value of one function of an element, 16.16 percent.
    static ::PlanFeedback engineValue(quint32 element, quint32 kind)
    {
        ::PlanFeedback record;
        // In 16.16 percent 0x640000 is exactly 100 and 0x190000 is 25; a shift right by 16 leaves
        // whole percent. The record also names the range the level falls in, which the shutter
        // checks use.
        PlaybackAPI::feedbackState(element, kind, record);
        return record;
    }

    // The plan as drawn around the item, one pixel per plan unit.
    QImage render(ObjectId instance, QRectF *area = nullptr)
    {
        // Without an item the test is marked as failed and a null image returned; the callers turn
        // that into an invalid colour instead of reading pixels.
        LumekPlanFixtureItem *item = engine()->planScene()->fixtureItem(instance);
        EXPECT_TRUE(item);
        if (!item)
            return QImage();
        const QRectF source = item->sceneBoundingRect().adjusted(-4, -4, 4, 4);
        if (area)
            *area = source;
        QImage image(source.size().toSize(), QImage::Format_ARGB32);
        // Magenta marks whatever the scene leaves unpainted, a colour that none of the expected
        // looks has.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        // Target and source have the same size, so nothing is scaled and a plan point maps to a
        // pixel by subtraction alone.
        engine()->planScene()->render(&painter, QRectF(QPointF(), source.size()), source);
        painter.end();
        return image;
    }

    QColor drawnAt(ObjectId instance, const QPointF &scenePoint)
    {
        QRectF area;
        const QImage image = render(instance, &area);
        if (image.isNull())
            return QColor();
        // Moves the plan point into the image: with an area starting at x 16, plan x 40 is pixel
        // column 24.
        return image.pixelColor((scenePoint - area.topLeft()).toPoint());
    }

    QColor drawnCentre(ObjectId instance)
    {
        // The centre is taken from the item on each call, so it follows the item wherever the plan
        // has put it. For a bar of three this is the middle pixel.
        LumekPlanFixtureItem *item = engine()->planScene()->fixtureItem(instance);
        return item ? drawnAt(instance, item->sceneBoundingRect().center()) : QColor();
    }

    // Saves a picture for a person to look at; no check depends on it. TIRNEL_SHOTS_DIR chooses
    // the folder, otherwise it is the temporary one.
    void keepShot(const QString &name, const std::vector<ObjectId> &instances)
    {
        const QString folder = qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath());
        QGraphicsScene *scene = engine()->planScene();
        QRectF source;
        // Uniting starts from a null rectangle, which yields the first item's own bounds;
        // instances without an item are passed over.
        for (ObjectId id : instances)
            if (LumekPlanFixtureItem *item = engine()->planScene()->fixtureItem(id))
                source = source.united(item->sceneBoundingRect());
        source.adjust(-10, -10, 10, 10);
        // Drawn at twice the plan's size, unlike render(), where a pixel has to stay a plan unit.
        QImage image((source.size() * 2).toSize(), QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        scene->render(&painter, QRectF(QPointF(), source.size() * 2), source);
        painter.end();
        image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // A timeline scene on the root space made by the scene command: its id
    // and its timeline's.
    std::pair<ObjectId, ObjectId> newTimelineScene()
    {
        auto create = std::make_unique<CreateSceneCommand>(quint8(Scene::TimelineScene),
                                                           SpaceLocation{0, QPointF(300, 300)}, false, engine());
        // push() takes the command over, so a plain pointer is kept to ask it for the scene's id
        // afterwards. It is read only when the push succeeded and the command therefore lives on
        // in the history.
        CreateSceneCommand *created = create.get();
        if (!engine()->undoManager()->push(std::move(create)))
            return {Archive::INVALID_OBJECT, Archive::INVALID_OBJECT};
        const ObjectId sceneId = ObjectId(created->sceneId());
        // The scene's content is its timeline, the id that cues, playback and length command all
        // go by.
        return {sceneId, ObjectId(Archive::getObject<Scene>(sceneId, db)->contentId)};
    }

    // Full white on the root space from 1 s to 4 s, by the timeline element
    // command; true once its cues are built.
    bool addWhiteCue(ObjectId timeline, qint32 fade, qint32 release)
    {
        PresetTemplates::LumekPresetLibrary *library = engine()->presetLibrary();
        const quint16 singleColour =
            library->indexOf(QUuid(QStringLiteral("{136F71D0-A483-4705-AF41-3803608DECF8}")));
        // indexOf answers 0xFFFF for a template the library does not have; the caller's ASSERT
        // then ends the test before a cue is made from nothing.
        if (singleColour == 0xFFFF)
            return false;
        TimelineElementDescription cue;
        if (!library->createTemplate(singleColour)->apply(cue.content.parameters))
            return false;
        cue.content.targets.insert(FixOrGroupKey(22, 0));
        // Times are milliseconds. The fade lies inside the element and the release after it: with
        // 1000 for both, the level rises from 1000 to 2000, holds to 4000 and is gone at 5000.
        cue.start = 1000;
        cue.end = 4000;
        cue.fade = fade;
        cue.release = release;
        // The push only orders the cues' build, which runs later. Returning before the builder is
        // idle would let a test open or play a timeline that still lacks them.
        return engine()->undoManager()->push(std::make_unique<CreateTimelineElementsCommand>(timeline, cue)) &&
               within([] { return TimelineBuilder::pendingCount() == 0; });
    }

    // Opens the scene in the scene editor; true once the engine holds its
    // timeline's playback, so that Play finds what to start.
    bool openInSceneEditor(ObjectId sceneId, ObjectId timeline)
    {
        SceneEditor *editor = engine()->sceneEditor();
        editor->editScene(sceneId);
        // The editor is entered through the state machine, whose queued calls have to run before
        // currentScene() can be compared.
        flushQueuedCalls(engine()->stateMachine());
        return editor->currentScene() == sceneId && within([&] { return engineHoldsTimeline(timeline); });
    }

    LumekAppEngine *engine() const { return app.engine(); }

    LumekApp &app = ShellTest::app();
    // Stays 0 until SetUp has made the project.
    uint32_t db = 0;
};

} // namespace

// Goes through four looks of one plan: editing, a bright scene, a dimmer one, and editing again
// after Stop. The models cover a plain dimmer, colour mixing with and without intensity, colour
// temperature, a moving head with a shutter and a bar of pixels.
TEST_F(PlanSimulatedLook, FixturesShowTheEngineLevelsWhileSimulatedAndTheEditLookAfter)
{
    const ObjectId dimmerModel = addModel(0, {modelElement(0, {Intensity})}, QStringLiteral("Dimmer"));
    const ObjectId rgbModel =
        addModel(0, {modelElement(FixtureModelElement::ColourMixing, {Cyan, Magenta, Yellow})}, QStringLiteral("RGB"));
    const ObjectId irgbModel = addModel(
        0, {modelElement(FixtureModelElement::ColourMixing, {Intensity, Cyan, Magenta, Yellow})}, QStringLiteral("IRGB"));
    const ObjectId tunableModel = addModel(0, {modelElement(0, {Intensity, Temperature})}, QStringLiteral("Tunable"));
    FixtureModelElement head = modelElement(0, {Intensity, Strobe, Pan});
    // The model copies the element, so the shutter has to be in place before addModel.
    giveShutter(head);
    const ObjectId moverModel = addModel(5, {head}, QStringLiteral("Mover"));
    const FixtureModelElement pixel = modelElement(FixtureModelElement::ColourMixing, {Cyan, Magenta, Yellow});
    const ObjectId barModel = addModel(0, {pixel, pixel, pixel}, QStringLiteral("Bar"));

    const Placed dimmer = place(dimmerModel, QPointF(40, 40));
    const Placed dimmerOff = place(dimmerModel, QPointF(100, 40));
    const Placed rgb = place(rgbModel, QPointF(160, 40));
    const Placed irgb = place(irgbModel, QPointF(220, 40));
    const Placed tunable = place(tunableModel, QPointF(280, 40));
    const Placed mover = place(moverModel, QPointF(340, 40));
    const Placed bar = place(barModel, QPointF(100, 140), 30);
    // Fatal, as the look and the rows below index all three pixels.
    ASSERT_EQ(bar.elements.size(), 3);
    const std::vector<ObjectId> all{dimmer.instance, dimmerOff.instance, rgb.instance, irgb.instance,
                                    tunable.instance, mover.instance, bar.instance};

    // Levels are 16 bit: 0xFFFF is full, 0x8000 half and 0x4000 a quarter. The colours are
    // subtractive, so full cyan takes the red away and a colour is set by leaving its opposite at
    // 0.
    const auto lookOf = [&](quint16 dimmerLevel, quint16 moverStrobe) {
        Look look;
        look.appendElement(level(dimmer.elements[0], Intensity, dimmerLevel));
        look.appendElement(level(dimmerOff.elements[0], Intensity, 0));
        // Red: no cyan, full magenta and yellow.
        look.appendElement(level(rgb.elements[0], Cyan, 0));
        look.appendElement(level(rgb.elements[0], Magenta, 0xFFFF));
        look.appendElement(level(rgb.elements[0], Yellow, 0xFFFF));
        look.appendElement(level(irgb.elements[0], Intensity, 0x8000));
        look.appendElement(level(irgb.elements[0], Cyan, 0xFFFF));
        look.appendElement(level(irgb.elements[0], Magenta, 0));
        look.appendElement(level(irgb.elements[0], Yellow, 0xFFFF));
        look.appendElement(level(tunable.elements[0], Intensity, 0xFFFF));
        look.appendElement(level(tunable.elements[0], Temperature, 0));
        look.appendElement(level(mover.elements[0], Intensity, 0xFFFF));
        look.appendElement(level(mover.elements[0], Strobe, moverStrobe));
        // Each pixel lacks one filter, the one of its own number: row 0 without cyan is red, row 1
        // without magenta green, row 2 without yellow blue.
        const quint16 cmy[3][3] = {{0, 0xFFFF, 0xFFFF}, {0xFFFF, 0, 0xFFFF}, {0xFFFF, 0xFFFF, 0}};
        for (int p = 0; p < 3; ++p)
            for (int c = 0; c < 3; ++c)
                look.appendElement(level(bar.elements[p], Cyan + quint32(c), cmy[p][c]));
        return look;
    };
    // The two scenes differ in nothing but the first dimmer, at full and at a quarter. After the
    // change from one to the other the remaining fixtures must look as before.
    const ObjectId bright = addStaticScene(lookOf(0xFFFF, 0));
    const ObjectId dim = addStaticScene(lookOf(0x4000, 0));

    keepShot(QStringLiteral("plan_simulated_look_edit"), all);
    // Kept from before the simulation as the reference for the look after Stop, so no edit colour
    // has to be written into the test.
    std::map<ObjectId, QColor> editLook;
    for (ObjectId id : all)
        editLook[id] = drawnCentre(id);

    // The simulation's own Play.
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    ASSERT_TRUE(engine()->stateMachine()->state(QStringLiteral("ProjectSimulationActive"))->active());
    PlaybackAPI::startScenePlayback(bright, PlaybackAPI::currentTime());
    // Waiting for the exact full value means the scene has arrived in the engine; the plan may
    // still be a repaint behind, which the wait after the rows allows for.
    ASSERT_TRUE(within([&] { return engineValue(dimmer.elements[0], Intensity).value == 0x640000; }))
        << engineValue(dimmer.elements[0], Intensity).value;
    LumekPlanFixtureItem *barItem = engine()->planScene()->fixtureItem(bar.instance);
    ASSERT_TRUE(barItem);
    const QRectF barRect = barItem->sceneBoundingRect();
    // Pixels are 30 wide and begin one unit inside the item's bounds, so their centres are 16, 46
    // and 76 from its left edge.
    const auto pixelCentre = [&](int p) { return QPointF(barRect.left() + 1 + 30 * p + 15, barRect.center().y()); };

    // What the engine plays (percent of each function) and what the plan
    // draws for it: intensity through the display gamma, colours from the
    // mix, the colour temperature's warm end, each pixel its own colour.
    struct Row
    {
        // The drawn colour is a function and not a value, since it has to be painted anew each
        // time while waiting for the plan to catch up.
        const char *name;
        quint32 element;
        std::vector<std::pair<quint32, int>> played;
        std::function<QColor()> drawn;
        QColor expected;
    };
    // The id is captured by value: the returned function outlives this lambda's parameter and a
    // reference to it would dangle. The fixture is reached through this.
    const auto centre = [&](ObjectId id) { return [&, id] { return drawnCentre(id); }; };
    const std::vector<Row> rows = {
        {"dimmer", dimmer.elements[0], {{Intensity, 100}}, centre(dimmer.instance), QColor(255, 255, 255)},
        {"dimmer at 0", dimmerOff.elements[0], {{Intensity, 0}}, centre(dimmerOff.instance), QColor(0, 0, 0)},
        {"rgb", rgb.elements[0], {{Cyan, 0}, {Magenta, 100}, {Yellow, 100}}, centre(rgb.instance), QColor(255, 0, 0)},
        {"rgb with intensity", irgb.elements[0], {{Intensity, 50}, {Cyan, 100}, {Magenta, 0}, {Yellow, 100}},
         centre(irgb.instance), QColor(0, 186, 0)},
        {"colour temperature", tunable.elements[0], {{Intensity, 100}, {Temperature, 0}}, centre(tunable.instance),
         QColor(255, 128, 0)},
        {"moving head", mover.elements[0], {{Intensity, 100}}, centre(mover.instance), QColor(255, 255, 255)},
        {"pixel 1", bar.elements[0], {{Cyan, 0}, {Magenta, 100}, {Yellow, 100}},
         [&] { return drawnAt(bar.instance, pixelCentre(0)); }, QColor(255, 0, 0)},
        {"pixel 2", bar.elements[1], {{Cyan, 100}, {Magenta, 0}, {Yellow, 100}},
         [&] { return drawnAt(bar.instance, pixelCentre(1)); }, QColor(0, 255, 0)},
        {"pixel 3", bar.elements[2], {{Cyan, 100}, {Magenta, 100}, {Yellow, 0}},
         [&] { return drawnAt(bar.instance, pixelCentre(2)); }, QColor(0, 0, 255)},
    };
    // The results are not used. This only gives the drawing time to arrive; the checks below then
    // report each row that is still wrong by its name.
    for (const Row &row : rows)
        within([&] { return text(row.drawn()) == text(row.expected); });
    keepShot(QStringLiteral("plan_simulated_look_playing"), all);
    for (const Row &row : rows) {
        // The fraction is dropped because 0x8000 of 0xFFFF is slightly more than half, about
        // 50.0008 percent, and must count as 50.
        for (const auto &[kind, percent] : row.played)
            EXPECT_EQ(engineValue(row.element, kind).value >> 16, percent) << row.name << " function " << kind;
        EXPECT_EQ(text(row.drawn()), text(row.expected)) << row.name;
    }
    // The head's strobe level is 0, in the lower half of its shutter, so the light stays steady
    // and the row above can expect plain white.
    EXPECT_EQ(engineValue(mover.elements[0], Strobe).name, QStringLiteral("open"));

    // The drawing follows the engine to the next scene's levels.
    PlaybackAPI::startScenePlayback(dim, PlaybackAPI::currentTime());
    ASSERT_TRUE(within([&] { return engineValue(dimmer.elements[0], Intensity).value >> 16 == 25; }))
        << engineValue(dimmer.elements[0], Intensity).value;
    // The greys fit 255 * level^(1 / 2.2) with the fraction dropped: a quarter gives 135.8 and so
    // 135, a half 186.1 and so 186, the green of the fixture with intensity above.
    EXPECT_TRUE(within([&] { return text(drawnCentre(dimmer.instance)) == text(QColor(135, 135, 135)); }))
        << text(drawnCentre(dimmer.instance));
    EXPECT_EQ(text(drawnCentre(rgb.instance)), text(QColor(255, 0, 0)));
    keepShot(QStringLiteral("plan_simulated_look_dim"), all);

    // Stop: back to the edit look.
    engine()->simulationController()->actions().action(SimulatorActions::Stop)->trigger();
    // Stop is carried out by the state machine's queued calls; the state and the colours below are
    // those after they have run.
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    EXPECT_FALSE(engine()->stateMachine()->state(QStringLiteral("ProjectSimulationActive"))->active());
    keepShot(QStringLiteral("plan_simulated_look_stopped"), all);
    for (ObjectId id : all)
        EXPECT_EQ(text(drawnCentre(id)), text(editLook[id])) << id;
}

// Runs with the light theme to show that simulated levels have the same colours there, and places
// two of its three fixtures when the simulation is already on.
TEST_F(PlanSimulatedLook, FixturesPlacedWhileSimulatingStrobesAndTheLightTheme)
{
    LumekPreferences *preferences = engine()->preferences();
    // The preference belongs to the engine and not to the project, so closing the project would
    // not bring the old theme back; it is put back at the end.
    const QVariant theme = preferences->value(LumekPreferences::Theme);
    preferences->setValue(LumekPreferences::Theme, QStringLiteral("light"));
    QCoreApplication::processEvents();

    const ObjectId dimmerModel = addModel(0, {modelElement(0, {Intensity})}, QStringLiteral("Dimmer"));
    FixtureModelElement head = modelElement(0, {Intensity, Strobe, Pan});
    giveShutter(head);
    const ObjectId moverModel = addModel(5, {head}, QStringLiteral("Mover"));
    const Placed first = place(dimmerModel, QPointF(40, 40));
    // From here on each new fixture has to reach a running engine and a plan that already draws
    // levels; the first dimmer was there before and serves as comparison.
    simulate(true);
    const Placed later = place(dimmerModel, QPointF(100, 40));
    const Placed mover = place(moverModel, QPointF(160, 40));
    Look look;
    look.appendElement(level(first.elements[0], Intensity, 0x8000));
    look.appendElement(level(later.elements[0], Intensity, 0xFFFF));
    look.appendElement(level(mover.elements[0], Intensity, 0xFFFF));
    look.appendElement(level(mover.elements[0], Strobe, 0xFFFF));
    const ObjectId scene = addStaticScene(look);
    PlaybackAPI::startScenePlayback(scene, PlaybackAPI::currentTime());
    // The late dimmer is the one to wait for: its full level proves that the engine has taken a
    // fixture added while it runs.
    ASSERT_TRUE(within([&] { return engineValue(later.elements[0], Intensity).value == 0x640000; }));
    EXPECT_TRUE(within([&] { return text(drawnCentre(later.instance)) == text(QColor(255, 255, 255)); }))
        << "a fixture placed during the simulation: " << text(drawnCentre(later.instance));
    // Half intensity, the same 186 as in the test before with the theme left alone.
    EXPECT_EQ(text(drawnCentre(first.instance)), text(QColor(186, 186, 186)));
    keepShot(QStringLiteral("plan_simulated_look_light"), {first.instance, later.instance, mover.instance});

    // A strobe at full: one lit tick in three, black between.
    ASSERT_EQ(engineValue(mover.elements[0], Strobe).name, QStringLiteral("strobe"));
    int lit = 0, dark = 0, other = 0;
    // Thirty looks at least 22 ms apart watch the head for 660 ms or more, with events handled in
    // between so that the plan can repaint.
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(22));
        const QColor drawn = drawnCentre(mover.instance);
        (drawn == QColor(Qt::white) ? lit : drawn == QColor(Qt::black) ? dark : other)++;
    }
    // The shutter is either open or shut; a grey would mean that the strobe had been drawn as a
    // level.
    EXPECT_EQ(other, 0);
    EXPECT_GT(lit, 0);
    // One lit tick in three makes about 10 of the 30 looks white and 20 black. The looks are not
    // in step with the ticks, so only the order of the two counts is checked.
    EXPECT_GT(dark, lit);
    simulate(false);
    preferences->setValue(LumekPreferences::Theme, theme);
}

// While the scene editor has a scene open, the plan shows the live levels on
// the fixtures of the scene's space only, and the edit look once it is left.
TEST_F(PlanSimulatedLook, TheSceneEditorShowsTheOpenScenesLevelsOnItsFixtures)
{
    const ObjectId rgbModel =
        addModel(0, {modelElement(FixtureModelElement::ColourMixing, {Cyan, Magenta, Yellow})}, QStringLiteral("RGB"));
    auto *hall = new Space;
    hall->id = UserObjectId(2, QStringLiteral("Hall"));
    hall->location.spaceId = 0;
    hall->outline = {QPointF(200, 0), QPointF(400, 0), QPointF(400, 200), QPointF(200, 200)};
    ObjectId hallId = Archive::INVALID_OBJECT;
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(hall, 0, 0);
        Archive::EditTransaction edit(db);
        Archive::addObject(Space::ARRAY_ID, hallId, handle, db);
        // Registers the space with the usage tracker inside the same transaction that adds it, so
        // both become visible with one commit.
        UsageTracker::addSpace(*Archive::getLatestObject<Space>(hallId, db), db);
        edit.commit();
    }
    // Two fixtures of one model, told apart by the space they belong to: the hall for the first,
    // the root space 0 for the second.
    const Placed inHall = place(rgbModel, QPointF(260, 60), 40, qint32(hallId));
    const Placed outside = place(rgbModel, QPointF(60, 60), 40, 0);

    // The look holds levels for both fixtures. That the outside one is left alone must therefore
    // come from the editor keeping to the scene's space and not from a missing level.
    Look look;
    // Blue: full cyan and magenta, no yellow.
    for (const Placed &placed : {inHall, outside}) {
        look.appendElement(level(placed.elements[0], Cyan, 0xFFFF));
        look.appendElement(level(placed.elements[0], Magenta, 0xFFFF));
        look.appendElement(level(placed.elements[0], Yellow, 0));
    }
    const ObjectId content = addStaticScene(look);
    auto *scene = new Scene;
    scene->type = Scene::Static;
    scene->contentId = content;
    // The space the editor goes by; the content made above knows nothing of spaces.
    scene->location.spaceId = qint32(hallId);
    ObjectId sceneId = Archive::INVALID_OBJECT;
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(scene, 0, 0);
        Archive::EditTransaction edit(db);
        Archive::addObject(Scene::ARRAY_ID, sceneId, handle, db);
        edit.commit();
        QCoreApplication::processEvents();
    }
    const QColor editLook = drawnCentre(inHall.instance);
    // Same model, same edit look: the fixtures start out alike, so a later difference is the
    // editor's doing.
    ASSERT_EQ(text(drawnCentre(outside.instance)), text(editLook));

    SceneEditor *editor = engine()->sceneEditor();
    // No Play is pressed in this test. Opening a static scene in the editor is enough for the
    // engine to play its look.
    editor->editScene(sceneId);
    flushQueuedCalls(engine()->stateMachine());
    ASSERT_EQ(editor->currentScene(), sceneId);
    ASSERT_TRUE(within([&] { return engineValue(inHall.elements[0], Cyan).value == 0x640000; }))
        << engineValue(inHall.elements[0], Cyan).value;
    // Unused result again: this waits for the repaint so that the picture and the checks after it
    // see the same state.
    within([&] { return text(drawnCentre(inHall.instance)) == text(QColor(0, 0, 255)); });
    keepShot(QStringLiteral("plan_scene_editor_look"), {inHall.instance, outside.instance});
    EXPECT_EQ(text(drawnCentre(inHall.instance)), text(QColor(0, 0, 255))) << "the scene's fixture shows its level";
    EXPECT_FALSE(engine()->planScene()->fixtureItem(outside.instance)->isHighlighted())
        << "a fixture outside the scene's space";
    EXPECT_EQ(engine()->planScene()->selectableKinds(), uint32_t(LumekPlanScene::Spaces |
                                                                 LumekPlanScene::Fixtures))
        << "a static scene's fixtures and spaces are picked on the plan";

    editor->cancelAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->currentScene(), Archive::INVALID_OBJECT);
    // Leaving the editor undoes all it did to the plan: the highlight, the limited choice of what
    // can be picked and the live colours are checked one after the other.
    EXPECT_FALSE(engine()->planScene()->fixtureItem(inHall.instance)->isHighlighted());
    EXPECT_EQ(engine()->planScene()->selectableKinds(), uint32_t(LumekPlanScene::AllKinds));
    EXPECT_EQ(text(drawnCentre(inHall.instance)), text(editLook)) << "the edit look after the editor";
}

// A timeline scene made with the commands the scene editor pushes, played
// with the editor's simulation controls: the cue fades in and out on its
// times, the scrubber gives each time's level, Pause holds it and Stop
// releases it.
TEST_F(PlanSimulatedLook, ATimelineScenesCuePlaysOnItsTimesInTheSceneEditor)
{
    const ObjectId dimmerModel = addModel(0, {modelElement(0, {Intensity})}, QStringLiteral("Dimmer"));
    const Placed dimmer = place(dimmerModel, QPointF(40, 40));
    const std::pair<ObjectId, ObjectId> made = newTimelineScene();
    const ObjectId sceneId = made.first;
    const ObjectId timeline = made.second;
    ASSERT_NE(timeline, Archive::INVALID_OBJECT);
    // A second to fade in and one to fade out.
    ASSERT_TRUE(addWhiteCue(timeline, 1000, 1000));

    SceneEditor *editor = engine()->sceneEditor();
    ASSERT_TRUE(openInSceneEditor(sceneId, timeline));
    SimulatorActions &controls = engine()->simulationController()->actions();
    ASSERT_TRUE(controls.action(SimulatorActions::Play)->isEnabled()) << "the timeline waits for Play";
    controls.action(SimulatorActions::Play)->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    // Divided as a floating number, so the parts of a percent in a fade are kept.
    const auto percent = [&] { return engineValue(dimmer.elements[0], Intensity).value / 65536.0; };
    const auto position = [&] { return PlaybackAPI::timelinePosition(quint32(timeline)); };
    // The element starts at 1 s and fades in for another, so full level cannot come before the
    // position reaches about 2000.
    ASSERT_TRUE(within([&] { return percent() > 99.5; })) << percent() << " at " << position() << " cues "
                                                          << Archive::getObject<Cuelist>(timeline, db)->cues().size();

    // Dragging the time cursor: the simulation holds and follows the cursor,
    // back into a hold or before the cue, forward into the fade-in.
    TimeCursor *cursor = engine()->timeCursor();
    // Switched on before a time is set, so that playback stands still at the cursor and the
    // position can be compared exactly.
    cursor->setScrubbing(true);
    // The order matters: from the hold at 3000 back to 500 the level has to fall to 0 again, then
    // it climbs through the fade. At 1250 a quarter of the fade from 1000 to 2000 is done, hence
    // 25.
    const struct
    {
        qint64 at;
        double percent;
    } times[] = {{3000, 100}, {500, 0}, {1250, 25}, {1500, 50}, {1750, 75}, {2000, 100}, {3800, 100}};
    for (const auto &t : times) {
        cursor->setTime(std::chrono::milliseconds(t.at));
        EXPECT_TRUE(within([&] { return position() == t.at; })) << t.at << ": at " << position();
        // Frames for the level to follow.
        ShellTest::engineFrames(3);
        EXPECT_NEAR(percent(), t.percent, 1.0) << "scrubbed to " << t.at;
    }
    // Playback goes on from the last time, 3800, so the fade-out that begins at 4000 is still
    // ahead of it.
    cursor->setScrubbing(false);
    QCoreApplication::processEvents();

    // Past the cue's end it fades out; Pause holds the level and the position.
    ASSERT_TRUE(within([&] { const qint64 p = position(); return p >= 4200 && p < 4900; })) << position();
    controls.action(SimulatorActions::Pause)->trigger();
    QCoreApplication::processEvents();
    // A few frames for the pause to reach the engine; a value read at once could still be moving.
    ShellTest::engineFrames(3);
    const double held = percent();
    const qint64 heldAt = position();
    // The release runs from 4000 to 5000, so the wait above leaves the level between 80 percent at
    // 4200 and 10 at 4900. The limits are a little wider for the frames played until the pause
    // takes hold.
    EXPECT_GT(held, 5.0);
    EXPECT_LT(held, 85.0);
    ShellTest::engineFrames(7);
    // Exact comparison is right here, as a paused engine repeats the very same whole number.
    EXPECT_EQ(percent(), held);
    EXPECT_EQ(position(), heldAt);
    controls.action(SimulatorActions::Play)->trigger();
    QCoreApplication::processEvents();
    // More than 100 ms past the held position shows that time runs again and that Play did not
    // begin anew at 0.
    EXPECT_TRUE(within([&] { return position() > heldAt + 100; })) << "resumes where it stopped";

    controls.action(SimulatorActions::Stop)->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(within([&] { return percent() == 0; })) << "Stop releases the cue: " << percent();

    // The editor is left before TearDown, so the project is not closed with a scene still open in
    // it.
    editor->cancelAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
}

// A timeline scene plays over its whole length, not to its last element, and
// loops there; setting the length moves the loop, and undo moves it back.
TEST_F(PlanSimulatedLook, ATimelineSceneLoopsAtItsLength)
{
    const ObjectId dimmerModel = addModel(0, {modelElement(0, {Intensity})}, QStringLiteral("Dimmer"));
    const Placed dimmer = place(dimmerModel, QPointF(40, 40));
    const std::pair<ObjectId, ObjectId> made = newTimelineScene();
    const ObjectId sceneId = made.first;
    const ObjectId timeline = made.second;
    ASSERT_NE(timeline, Archive::INVALID_OBJECT);
    // Cue times are hundredths of a second while the playback position is in milliseconds: 6000
    // here is a loop point of 60000 there. Without a cue the answer is -1, which matches none of
    // the expected times.
    const auto lastCue = [&] {
        const auto cues = Archive::getObject<Cuelist>(timeline, db);
        return cues && !cues->cues().empty() ? cues->cues().back().time : -1;
    };
    ASSERT_TRUE(within([] { return TimelineBuilder::pendingCount() == 0; }));
    EXPECT_EQ(lastCue(), 6000) << "a new timeline scene ends at its length";

    // No fade and no release, so the level is full from 1000 to 4000 and 0 elsewhere, without
    // slopes that would blur the checks.
    ASSERT_TRUE(addWhiteCue(timeline, 0, 0));
    EXPECT_EQ(lastCue(), 6000) << "the element's cues come before the end cue";

    SceneEditor *editor = engine()->sceneEditor();
    ASSERT_TRUE(openInSceneEditor(sceneId, timeline));
    SimulatorActions &controls = engine()->simulationController()->actions();
    controls.action(SimulatorActions::Play)->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    const auto percent = [&] { return engineValue(dimmer.elements[0], Intensity).value / 65536.0; };
    const auto position = [&] { return PlaybackAPI::timelinePosition(quint32(timeline)); };
    ASSERT_TRUE(within([&] { return percent() > 99.5; }))
        << "plays from the start: " << percent() << " at " << position() << ", last cue " << lastCue();
    TimeCursor *cursor = engine()->timeCursor();

    // Held on a time, the position stays there and the level settles.
    const auto holdAt = [&](qint64 at) {
        cursor->setScrubbing(true);
        cursor->setTime(std::chrono::milliseconds(at));
        // The position is asked twice, on arrival and six frames later, to tell a cursor that
        // holds from a playback that merely passes by. The simulation is left holding; loopsAt
        // lets it go.
        const bool reached = within([&] { return position() == at; });
        ShellTest::engineFrames(6);
        EXPECT_TRUE(reached && position() == at) << "held at " << at << ", at " << position();
    };
    // Let go shortly before a loop point: the position passes it and starts
    // the next pass, in which the element plays again from 1 s.
    const auto loopsAt = [&](qint64 end) {
        // For a length of 60000 this holds at 59700, long after the element's end at 4000, so the
        // level is 0 when playback is let go.
        holdAt(end - 300);
        cursor->setScrubbing(false);
        QCoreApplication::processEvents();
        // Released 300 ms before the end, the position can only fall below 900 by starting over.
        // The limit lies before the element's start at 1000, which leaves at least 100 ms for the
        // next line to find the level still at 0.
        EXPECT_TRUE(within([&] { return position() < 900; })) << "loops at " << end << ": at " << position();
        EXPECT_EQ(percent(), 0.0) << "before the element on the next pass";
        EXPECT_TRUE(within([&] { return percent() > 99.5; })) << "the element plays again: " << percent();
    };

    // Before the element, in it, shortly after it and far out in the empty rest. That the position
    // can be held at 30000 and 59500 shows the timeline does not end with its last element.
    const struct
    {
        qint64 at;
        double percent;
    } times[] = {{500, 0}, {2500, 100}, {4500, 0}, {30000, 0}, {59500, 0}};
    for (const auto &t : times) {
        holdAt(t.at);
        EXPECT_NEAR(percent(), t.percent, 1.0) << "held at " << t.at;
    }
    loopsAt(60000);

    QUndoGroup *undo = engine()->undoManager()->group();
    ASSERT_TRUE(engine()->undoManager()->push(std::make_unique<SetTimelineLengthCommand>(timeline, 8000)));
    // The new length counts once the cues are rebuilt, with the end cue at 800 for 8000 ms;
    // releasing the cursor earlier could still meet the old loop point.
    ASSERT_TRUE(within([&] { return TimelineBuilder::pendingCount() == 0 && lastCue() == 800; })) << lastCue();
    loopsAt(8000);

    // Makes sure that the next undo takes back the length and not the element pushed before it.
    ASSERT_EQ(undo->undoText(), QStringLiteral("Set Timeline Length"));
    undo->undo();
    ASSERT_TRUE(within([&] { return TimelineBuilder::pendingCount() == 0 && lastCue() == 6000; })) << lastCue();
    // 20000 lies beyond the shortened length of 8000, so it can be held only when the full length
    // is back.
    holdAt(20000);
    EXPECT_EQ(percent(), 0.0);
    loopsAt(60000);

    controls.action(SimulatorActions::Stop)->trigger();
    QCoreApplication::processEvents();
    editor->cancelAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
}

namespace {

// The definition files of tests/data/library read by a library of their own
// and brought into the project as the library command brings them.
class LibraryModelsLit : public PlanSimulatedLook
{
protected:
    // Found from this source file's own path, so the test does not depend on the folder it is
    // started in as long as that path is absolute.
    static QString libraryFolder()
    {
        return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/data/library");
    }

    ObjectId bringIn(FixtureLibrary &library, quint16 model)
    {
        // A model the library lacks fails the test here and yields an invalid id, on which the
        // calling test stops.
        const FixtureModel *data = library.findModelData(FixtureModelKey(801, model, 0));
        EXPECT_TRUE(data) << "model " << model;
        if (!data)
            return Archive::INVALID_OBJECT;
        Archive::EditTransaction edit(db);
        // The function table is built from the same library the model was found in, a library of
        // the test and not the application's.
        const ObjectId id = VastelOperations::addFixtureModel(LumekOperations::LibraryFunctionTable(&library), *data);
        edit.commit();
        QCoreApplication::processEvents();
        return id;
    }
};

} // namespace

// Fixtures of definition files as a designer brings them in: a playing
// scene lights them on the plan in their colours, and stopping darkens them
// back to the edit look.
TEST_F(LibraryModelsLit, APlayingSceneLightsLibraryFixturesOnThePlan)
{
    // Stands in for the library's two other folders, so that its entries come from the test data
    // alone. Declared before the library, it is removed after it.
    QTemporaryDir empty;
    FixtureLibrary library(libraryFolder(), empty.path(), empty.path());
    MultipleAnnotatedMessageHandler messages;
    library.load(&messages);
    // Each message from loading counts as a failure, so a definition file that is read with
    // complaints does not pass unnoticed.
    for (const AnnotatedMessage &message : messages.messages())
        ADD_FAILURE() << message.text.toStdString();
    // A wrong or empty folder ends the test here, with the path in the output, before models are
    // looked up.
    ASSERT_GT(library.entryCount(), 0) << libraryFolder().toStdString();
    const ObjectId dimmerModel = bringIn(library, 1);
    const ObjectId rgbModel = bringIn(library, 2);
    ASSERT_NE(dimmerModel, Archive::INVALID_OBJECT);
    ASSERT_NE(rgbModel, Archive::INVALID_OBJECT);
    const Placed dimmer = place(dimmerModel, QPointF(40, 40));
    const Placed rgb = place(rgbModel, QPointF(100, 40));
    const std::vector<ObjectId> all{dimmer.instance, rgb.instance};
    // Each fixture has its own reference, as two different models need not look alike while
    // editing.
    const QColor dimmerEdit = drawnCentre(dimmer.instance);
    const QColor rgbEdit = drawnCentre(rgb.instance);

    // Levels in the channels' own 8-bit steps: red is the red channel full,
    // green and blue off.
    Look look;
    look.appendElement(level(dimmer.elements[0], Intensity, 255));
    look.appendElement(level(rgb.elements[0], Intensity, 255));
    // The opposite of the looks above: in this library model the function numbered Cyan drives the
    // red channel, so 255 there with the other two at 0 gives red, where full cyan in a mixing
    // head would remove it.
    look.appendElement(level(rgb.elements[0], Cyan, 255));
    look.appendElement(level(rgb.elements[0], Magenta, 0));
    look.appendElement(level(rgb.elements[0], Yellow, 0));
    const ObjectId scene = addStaticScene(look);

    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    PlaybackAPI::startScenePlayback(scene, PlaybackAPI::currentTime());
    // The level was given as 255, yet the engine must report a full 100 percent, so it scales by
    // the channel's own range. Not fatal, so the second fixture is checked and the picture saved
    // even if this one fails.
    EXPECT_TRUE(within([&] { return engineValue(dimmer.elements[0], Intensity).value == 0x640000; }))
        << "dimmer " << engineValue(dimmer.elements[0], Intensity).value;
    EXPECT_TRUE(within([&] { return engineValue(rgb.elements[0], Intensity).value == 0x640000; }))
        << "rgb " << engineValue(rgb.elements[0], Intensity).value;
    // Waits for the slower of the two steps, the repaint; whether it came is decided by the colour
    // checks after the picture.
    within([&] { return text(drawnCentre(rgb.instance)) == text(QColor(255, 0, 0)); });
    keepShot(QStringLiteral("plan_library_models_playing"), all);
    EXPECT_EQ(text(drawnCentre(dimmer.instance)), text(QColor(255, 255, 255)));
    EXPECT_EQ(text(drawnCentre(rgb.instance)), text(QColor(255, 0, 0)));

    engine()->simulationController()->actions().action(SimulatorActions::Stop)->trigger();
    // The machine's queued calls and the plan's events are run before drawing, otherwise the last
    // simulated colours could be compared with the edit look.
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    keepShot(QStringLiteral("plan_library_models_stopped"), all);
    EXPECT_EQ(text(drawnCentre(dimmer.instance)), text(dimmerEdit));
    EXPECT_EQ(text(drawnCentre(rgb.instance)), text(rgbEdit));
}

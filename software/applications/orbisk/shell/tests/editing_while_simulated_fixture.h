/*
 * Builds a small lighting project through commands, plays it in the simulation and compares what
 * the engine feeds back, what the universe's bytes hold and what the plan draws. SetUp() opens the
 * project and runs build(), which stores the ids that the helpers share, empties the undo stack
 * and keeps a picture of the unplayed plan. A test then edits and plays, checks levels and colours
 * with expectPlaying(), and stops through helpers that compare the plan with a picture taken
 * before playing. TearDown() stops the simulation before it closes the project, and lets go of the
 * live editor last.
 */
#pragma once

// A project of two spaces with dimmers, colour fixtures and scenes of
// every kind, edited while the simulation plays it, and what the tests read
// back from the engine and the plan.

#include "engine_edit_steps.h"
#include "shell_test_support.h"
#include "simulation_test_support.h"
#include "unanswered_modals.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/commands/fixture_commands.h"
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/fixture_placement_commands.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/commands/universe_commands.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/plan/lumek_plan_items.h"
#include "orbisk/widgets/plan/fixture_order_editor.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/editor/editor.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playfix_element.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/object_iterator.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/set_property_command.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include <QAbstractState>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>

namespace editing_while_simulated {

using ShellTest::level;
using ShellTest::text;
using ShellTest::wide;
using ShellTest::within;

using Archive::ObjectId;

// These numbers key the model's parameters, the levels in a look and the feedback queries alike,
// so a level stored under one of them is read back under the same one.
constexpr quint32 Intensity = 0, Cyan = 1, Magenta = 2, Yellow = 3;

// The three ids of one fixture on the plan: commands and the patch use the fixture, plan items are
// found by the instance, and levels belong to the element.
struct Placed
{
    quint32 fixture = 0;
    quint32 instance = 0;
    quint32 element = 0;
};

class EditingWhileSimulated : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        db = Archive::currentDatabaseId();
        QCoreApplication::processEvents();
        // An engine of an earlier test takes the process's live editor with it.
        if (!Editor::instance())
            liveEditor =
                Editor::create(engine()->selectionManager(), [](quint32 element) { return element; });
        // A failed ASSERT inside build() returns from build() only, so it stays the last step
        // here. GoogleTest then skips the test body, which would otherwise use ids that were not
        // set.
        build();
    }
    void TearDown() override
    {
        // TearDown() also runs after a SetUp() that failed, so there may be no open project to
        // stop and close.
        if (app.project() && app.project()->dbId() >= 0) {
            stop();
            // Clearing the mark lets the project close without unsaved changes in the way.
            app.setProjectModified(false);
            EXPECT_TRUE(app.closeProject());
        }
        // Events still queued by the closing are delivered while the live editor exists.
        QCoreApplication::processEvents();
        liveEditor.reset();
    }

    // One element of the functions in order, each a 16-bit channel.
    static FixtureModelElement element(quint16 flags, const std::vector<quint32> &functions)
    {
        // Each function takes two bytes in list order. Cyan, Magenta and Yellow land at offsets 0,
        // 2 and 4, and the offset left after the loop, 6, becomes the size of the single patch
        // point.
        FixtureModelElement made;
        made.flags = flags;
        quint16 offset = 0;
        // Intensity takes the highest level, colour the latest, as fixture
        // libraries give them.
        for (quint32 f : functions) {
            made.parameters.insert(f, wide(offset, f == Intensity ? Parameter::Htp16 : Parameter::Ltp16));
            offset += 2;
        }
        made.patchPoints.append(PatchPointData{0, offset});
        return made;
    }

    FixtureModelKey addModel(quint16 number, const QString &name, bool colour)
    {
        // A colour model has no Intensity function, so its fixtures are checked by their three
        // colour levels, while a dimmer has Intensity alone.
        return colour ? addModel(number, name, {element(FixtureModelElement::ColourMixing, {Cyan, Magenta, Yellow})})
                      : addModel(number, name, {element(0, {Intensity})});
    }

    FixtureModelKey addModel(quint16 number, const QString &name, const std::vector<FixtureModelElement> &elements)
    {
        FixtureModel model;
        // The number is the only part of the key that varies, so every model a test adds needs its
        // own; build() uses 60 and 61.
        model.spec.key = FixtureModelKey(9, number, 0);
        model.spec.name = name;
        model.spec.elementWidth = 40;
        model.spec.elementHeight = 40;
        // The default geometry is dropped so that there is exactly one position for each element,
        // in the same order as the elements and their indexes.
        model.spec.geometry.clear();
        for (size_t i = 0; i < elements.size(); ++i) {
            model.spec.geometry.append({qint32(i) * 65536, 0});
            model.elements.append(elements[i]);
            model.elements.back().index = quint16(i);
        }
        ShellTest::addProjectFixtureModel(model, db);
        return model.spec.key;
    }

    std::vector<Placed> addFixtures(FixtureModelKey key, ObjectId space, const std::vector<QPoint> &at)
    {
        auto command = std::make_unique<CreateFixtureCommand>(key, quint32(space), at, engine());
        // push() takes the ownership, so this pointer is kept to read the created ids afterwards.
        // It relies on the command staying alive after the push.
        CreateFixtureCommand *created = command.get();
        EXPECT_TRUE(push(std::move(command)));
        std::vector<Placed> placed;
        const auto fixtures = created->createdFixtures();
        const auto instances = created->createdInstances();
        // The two lists are read in parallel: entry i of both describes the same fixture.
        for (size_t i = 0; i < fixtures.size(); ++i)
            placed.push_back({fixtures[i], instances[i], elementOf(fixtures[i])});
        return placed;
    }

    // Gives the first element only, which is enough for the one-element models of build(). A
    // fixture that is gone or has no elements gives 0.
    quint32 elementOf(quint32 fixture) const
    {
        const auto f = Archive::getObject<Fixture>(fixture, db);
        return f && !f->elementIds().isEmpty() ? f->elementIds().front() : 0;
    }

    ObjectId addSpace(const QPointF &at)
    {
        const ObjectId space = drawSpace(at);
        // EXPECT records the failure but still returns the id, so build() checks it again with
        // ASSERT before using it.
        EXPECT_NE(space, Archive::INVALID_OBJECT);
        return space;
    }

    // The wing around the hall: the hall at (100, 100) lies at (50, 50)
    // inside it, the foyer stays outside.
    ObjectId drawWing()
    {
        // The outline runs from (50, 50) to (1350, 750), so it ends 50 short of the foyer at x =
        // 1400. Its first point is repeated to close the polygon.
        auto command = std::make_unique<CreateSpaceCommand>(
            0, QPointF(50, 50), QPolygonF({{0, 0}, {1300, 0}, {1300, 700}, {0, 700}, {0, 0}}), engine());
        CreateSpaceCommand *made = command.get();
        EXPECT_TRUE(push(std::move(command)));
        return ObjectId(made->spaceId());
    }

    ObjectId addScene(quint8 kind, ObjectId space, const QPointF &at)
    {
        const ObjectId scene = placeScene(kind, space, at);
        EXPECT_NE(scene, Archive::INVALID_OBJECT);
        return scene;
    }

    // A scene's levels are in a separate content object, so this id, not the scene's own, is the
    // one to open as a StaticScene. A scene that has been deleted gives INVALID_OBJECT.
    ObjectId contentOf(ObjectId scene) const
    {
        const auto s = Archive::getObject<Scene>(scene, db);
        return s ? ObjectId(s->contentId) : Archive::INVALID_OBJECT;
    }

    // Two spaces, dimmers and colour fixtures in each, one DMX universe,
    // scenes of the three kinds and a static scene per space with levels.
    void build()
    {
        // The models come first because fixtures are created from their keys, and the spaces next
        // because fixtures and scenes are placed in them.
        dimmerKey = addModel(60, QStringLiteral("Dimmer"), false);
        colourKey = addModel(61, QStringLiteral("Colour"), true);
        hall = addSpace(QPointF(100, 100));
        foyer = addSpace(QPointF(1400, 100));
        ASSERT_GE(hall, 0);
        ASSERT_GE(foyer, 0);
        const auto hallDimmers = addFixtures(dimmerKey, hall, {{100, 100}, {200, 100}});
        const auto hallColour = addFixtures(colourKey, hall, {{300, 100}});
        const auto foyerDimmer = addFixtures(dimmerKey, foyer, {{100, 100}});
        const auto foyerColour = addFixtures(colourKey, foyer, {{200, 100}});
        ASSERT_EQ(hallDimmers.size(), 2u);
        ASSERT_EQ(hallColour.size(), 1u);
        ASSERT_EQ(foyerDimmer.size(), 1u);
        ASSERT_EQ(foyerColour.size(), 1u);
        dimmerA = hallDimmers[0];
        dimmerB = hallDimmers[1];
        colourA = hallColour[0];
        dimmerF = foyerDimmer[0];
        colourF = foyerColour[0];

        UniverseKey key;
        key.kind = UniverseKey::Dmx;
        key.number = 2;
        auto command = std::make_unique<AddUniverseCommand>(engine(), QList<UniverseKey>{key});
        AddUniverseCommand *universes = command.get();
        ASSERT_TRUE(push(std::move(command)));
        ASSERT_EQ(universes->createdUniverses().size(), 1u);
        universe = universes->createdUniverses().front();
        PatchRecordContainer records;
        quint32 address = 0;
        // Addresses follow the order of all(), 6 bytes for a colour fixture and 2 for a dimmer:
        // dimmerA 0, dimmerB 2, colourA 4, dimmerF 10 and colourF 12, so bytes 0 to 17 are in use.
        // Changing that order or a model's size moves the addresses in startOf.
        for (const Placed &p : all()) {
            records.patchFixture(p.fixture, 0, quint32(universe), address);
            startOf[p.fixture] = address;
            address += p.fixture == colourA.fixture || p.fixture == colourF.fixture ? 6 : 2;
        }
        ASSERT_TRUE(
            push(std::make_unique<PatchFixturesCommand>(records, PatchRecordContainer(), engine(), nullptr)));

        hallScene = addScene(Scene::Static, hall, QPointF(250, 420));
        foyerScene = addScene(Scene::Static, foyer, QPointF(250, 420));
        dynamicScene = addScene(Scene::Dynamic, hall, QPointF(600, 420));
        timelineScene = addScene(Scene::TimelineScene, hall, QPointF(950, 420));
        ASSERT_GE(hallScene, 0);
        ASSERT_GE(foyerScene, 0);
        ASSERT_GE(dynamicScene, 0);
        ASSERT_GE(timelineScene, 0);

        // The levels as the scene editor stores them.
        Look hallLook;
        hallLook.appendElement(level(dimmerA.element, Intensity, 0xFFFF));
        // 0x8000 is just over half of 0xFFFF, so it reads back as 50 whole percent. 0x7FFF would
        // be just under half and could read back as 49.
        hallLook.appendElement(level(dimmerB.element, Intensity, 0x8000));
        hallLook.appendElement(level(colourA.element, Cyan, 0));
        hallLook.appendElement(level(colourA.element, Magenta, 0xFFFF));
        hallLook.appendElement(level(colourA.element, Yellow, 0xFFFF));
        Look foyerLook;
        foyerLook.appendElement(level(dimmerF.element, Intensity, 0xFFFF));
        foyerLook.appendElement(level(colourF.element, Cyan, 0xFFFF));
        foyerLook.appendElement(level(colourF.element, Magenta, 0xFFFF));
        foyerLook.appendElement(level(colourF.element, Yellow, 0));
        {
            // The looks are written straight to the project instead of through commands. The block
            // closes the transaction before events are processed below.
            Archive::EditTransaction edit(db);
            Archive::editObject<StaticScene>(contentOf(hallScene), db)->look = hallLook;
            Archive::editObject<StaticScene>(contentOf(foyerScene), db)->look = foyerLook;
            edit.commit();
        }
        QCoreApplication::processEvents();
        // From here the undo stack counts the test's own edits only.
        engine()->undoManager()->projectStack()->clear();
        // Taken last, when all of the setup is on the plan and nothing has played yet;
        // stopAndPlayAgain() compares with it.
        editLook = plan();
    }

    // The order is also the patch order, see build().
    std::vector<Placed> all() const { return {dimmerA, dimmerB, colourA, dimmerF, colourF}; }

    // The Off scene that every space gets.
    ObjectId offSceneOf(ObjectId space) const
    {
        // Scans all scenes of the project and takes the first match, so a space without an Off
        // scene gives INVALID_OBJECT.
        for (auto scenes = Archive::objects<Scene>(db); scenes.next();)
            if (scenes.current()->type == Scene::Off && scenes.current()->location.spaceId == space)
                return scenes.current()->objectId();
        return Archive::INVALID_OBJECT;
    }

    LumekGui *gui() const { return engine()->gui(); }
    // The main window shown and active, as a user has it: focus moves, and
    // so a field's editing ends, only in the active window.
    void showTheWindow()
    {
        gui()->resize(1400, 900);
        gui()->show();
        ASSERT_TRUE(ShellTest::activate(gui())) << windowsInTheWay();
    }
    // What could keep the window from becoming active, for the failure.
    static std::string windowsInTheWay()
    {
        const auto name = [](const QWidget *w) {
            return w ? std::string(w->metaObject()->className()) + " \"" + w->windowTitle().toStdString() + "\""
                     : std::string("none");
        };
        std::string text = "modal: " + name(QApplication::activeModalWidget()) +
                           "; popup: " + name(QApplication::activePopupWidget()) +
                           "; active: " + name(QApplication::activeWindow()) + "; shown:";
        // Hidden top-level widgets are left out, as they cannot take the activation.
        for (const QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                text += " " + name(w);
        return text;
    }
    // The window as a picture in the build's screenshot folder.
    void keep(const char *name) const
    {
        const QString shots = QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots");
        // Saving an image does not create missing folders, and mkpath() also succeeds when the
        // folder is already there.
        QDir().mkpath(shots);
        EXPECT_TRUE(gui()->grab().save(shots + QLatin1Char('/') + QLatin1String(name)));
    }

    // The tool bar button that shows the action, null when none does.
    QToolButton *toolButtonOf(QAction *action) const
    {
        // widgetForAction() gives null for a bar without the action, and the cast passes over
        // actions shown by another kind of widget, so the search goes on to the next bar.
        for (QToolBar *bar : gui()->findChildren<QToolBar *>())
            if (auto *found = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
                return found;
        return nullptr;
    }
    // The fixtures selected together, as a click and Ctrl+clicks select them.
    void selectFixtures(std::initializer_list<Placed> fixtures)
    {
        bitvector ids(2000);
        for (const Placed &p : fixtures)
            ids.setBit(p.fixture, false);
        engine()->selectionManager()->selectFixtures(ids, 5);
        QCoreApplication::processEvents();
    }
    // The fixture page's "Edit fixture order..." over the hall, as a user
    // starts the mode.
    void enterOrderMode()
    {
        engine()->selectionManager()->selectFixture(dimmerA.fixture, 5);
        engine()->selectionManager()->setActiveSpace(hall);
        QCoreApplication::processEvents();
        QAction *edit = engine()->fixturePropertyModel()->action(FixturePropertyModel::EditFixtureOrderAction);
        // Triggering a disabled action does nothing, so this check reports the cause here instead
        // of a mode that never starts.
        ASSERT_TRUE(edit && edit->isEnabled());
        edit->trigger();
        // The mode change goes through calls queued on the state machine, so they are run before
        // the editor is asked whether it is active.
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        ASSERT_TRUE(engine()->fixtureOrderEditor()->isActive());
    }

    // Whether the hall's static scene holds levels of the fixture.
    bool inHallLook(const Placed &p) const
    {
        // A look refers to elements, not fixtures, so the question is put with the element's bit.
        bitvector element(2000);
        element.setBit(p.element, true);
        return Archive::getObject<StaticScene>(contentOf(hallScene), db)->look.referencesElements(element);
    }

    // The simulation's Play, then the scenes activated as the plan's scene
    // menu does it, without a fade so each step's levels come at once.
    void play(std::initializer_list<ObjectId> scenes)
    {
        ASSERT_TRUE(ShellTest::pressPlay(engine()));
        ASSERT_TRUE(simulating());
        // An empty list leaves the simulation running with no scene started by this helper.
        for (ObjectId scene : scenes)
            PlaybackAPI::startScene(scene, 0, PlaybackAPI::currentTime());
    }
    void stop() { ShellTest::stopSimulation(engine()); }
    bool simulating() const { return ShellTest::simulating(engine()); }

    static int percent(quint32 element, quint32 function)
    {
        ::PlanFeedback record;
        PlaybackAPI::feedbackState(element, function, record);
        // The upper 16 bits hold the whole percent and the lower 16 its fraction, which is cut
        // off: 50 << 16 gives 50, and so does any value below 51 << 16.
        return int(record.value >> 16);
    }

    // What a fixture plays, by function, and what the plan draws for it.
    struct Expect
    {
        Placed placed;
        std::vector<std::pair<quint32, int>> levels;
        // An invalid colour means that the drawing is not checked, only the levels.
        QColor drawn;
    };
    static Expect dimmer(const Placed &p, int at)
    {
        // Intensity through the display gamma, as the plan draws it.
        static const std::map<int, QColor> grey = {
            {100, QColor(255, 255, 255)}, {50, QColor(186, 186, 186)}, {0, QColor(0, 0, 0)}};
        // Half intensity is drawn as 255 × 0.5^(1/2.2), about 186, not 128. Any level other than
        // 100, 50 or 0 has no entry, so dimmer(p, 25) checks the level and leaves the drawing
        // unchecked.
        return {p, {{Intensity, at}}, grey.count(at) ? grey.at(at) : QColor()};
    }
    static Expect red(const Placed &p)
    {
        // Mixing is subtractive: full magenta and yellow take away green and blue, and without
        // cyan the red stays.
        return {p, {{Cyan, 0}, {Magenta, 100}, {Yellow, 100}}, QColor(255, 0, 0)};
    }
    static Expect blue(const Placed &p)
    {
        // Full cyan and magenta take away red and green, which leaves blue.
        return {p, {{Cyan, 100}, {Magenta, 100}, {Yellow, 0}}, QColor(0, 0, 255)};
    }
    static Expect dark(const Placed &p, bool colour)
    {
        // Three colour levels at 0 filter nothing out, which is not the same as black, so no drawn
        // colour is expected for them.
        if (colour)
            return {p, {{Cyan, 0}, {Magenta, 0}, {Yellow, 0}}, QColor()};
        return dimmer(p, 0);
    }

    // What the hall's and the foyer's static scenes play together.
    std::vector<Expect> bothScenesPlaying() const
    {
        // These values mirror the looks stored by build(), for example 0x8000 on dimmerB as 50; a
        // change there needs the same change here.
        return {dimmer(dimmerA, 100), dimmer(dimmerB, 50), red(colourA), dimmer(dimmerF, 100), blue(colourF)};
    }

    // Stops at the first difference and describes it in why, which must not be null. On success
    // why keeps its former text, so it has a meaning only after false.
    bool holds(const std::vector<Expect> &expected, std::string *why) const
    {
        for (const Expect &e : expected) {
            for (const auto &[function, value] : e.levels) {
                // Levels are compared before the drawing, so a wrong level is reported as such and
                // not as the wrong colour that follows from it.
                const int played = percent(e.placed.element, function);
                if (played != value) {
                    *why = "fixture " + std::to_string(e.placed.fixture) + " function " +
                           std::to_string(function) + " plays " + std::to_string(played) + ", not " +
                           std::to_string(value);
                    return false;
                }
            }
            if (e.drawn.isValid()) {
                const QColor drawn = drawnCentre(e.placed.instance);
                if (drawn != e.drawn) {
                    *why = "fixture " + std::to_string(e.placed.fixture) + " drawn " + text(drawn) +
                           ", not " + text(e.drawn);
                    return false;
                }
            }
        }
        return true;
    }

    // While the scene editor holds a scene its own simulator plays, not
    // the project's.
    void expectPlaying(const std::vector<Expect> &expected, const std::string &step,
                       bool projectSimulation = true)
    {
        std::string why;
        within([&] { return holds(expected, &why); });
        // The state is checked once more after the wait, so the failure text tells what is wrong
        // at this moment.
        EXPECT_TRUE(holds(expected, &why)) << step << ": " << why;
        EXPECT_EQ(simulating(), projectSimulation) << step;
    }

    // The patch's bytes of the universe as the engine holds them.
    static int channel(ObjectId universe, int c)
    {
        uint8_t v = 0;
        // -1 cannot be a byte's value, so a channel that could not be read differs from one that
        // holds 0.
        return PlaybackAPI::universeChannelValue(quint32(universe), c, v) ? v : -1;
    }

    // The first 24 bytes of the universe, as the engine holds them.
    std::vector<int> wire() const
    {
        std::vector<int> bytes;
        // After build() the fixtures fill bytes 0 to 17, so the last six show whether anything
        // spills over behind them.
        for (int c = 0; c < 24; ++c)
            bytes.push_back(channel(universe, c));
        return bytes;
    }

    ObjectId parentOf(ObjectId space) const
    {
        const auto s = Archive::getObject<Space>(space, db);
        return s ? ObjectId(s->location.spaceId) : Archive::INVALID_OBJECT;
    }

    // Where the plan draws the fixture; (-1, -1) when it has no item.
    QPointF planPos(const Placed &p) const
    {
        LumekPlanFixtureItem *item = engine()->planScene()->fixtureItem(p.instance);
        // Scene coordinates do not depend on the item's parent, so positions can be compared
        // before and after a space is put inside another.
        return item ? item->scenePos() : QPointF(-1, -1);
    }

    QColor drawnCentre(quint32 instance) const
    {
        LumekPlanFixtureItem *item = engine()->planScene()->fixtureItem(instance);
        // A fixture without an item gives an invalid colour, which differs from every valid one,
        // so holds() reports it instead of passing.
        if (!item)
            return QColor();
        const QRectF source = item->sceneBoundingRect();
        QImage image(1, 1, QImage::Format_ARGB32);
        // A new QImage has undefined pixels. Magenta is none of the colours that the Expect
        // helpers ask for, so a spot where nothing is drawn cannot pass for a match.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        const QPointF centre = source.center();
        // Just one scene unit, starting at the item's centre, is rendered into the single pixel,
        // so nothing is scaled or averaged with its surroundings.
        engine()->planScene()->render(&painter, QRectF(0, 0, 1, 1), QRectF(centre, QSizeF(1, 1)));
        painter.end();
        return image.pixelColor(0, 0);
    }

    // The whole plan as drawn, without a selection.
    QImage plan() const
    {
        QCoreApplication::processEvents();
        // Selection marks would be part of the picture, so the selection is really cleared,
        // although the method is const. A test that needs it afterwards has to select again.
        engine()->planScene()->clearSelection();
        // The area starts at (0, 0) and is rendered at one pixel per unit, so a scene position is
        // also the pixel position. stopAndPlayAgain() relies on this.
        const QRectF source(0, 0, 2700, 800);
        QImage image(source.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        engine()->planScene()->render(&painter, QRectF(QPointF(), source.size()), source);
        painter.end();
        return image;
    }

    // Stop: the simulation ends and the plan is the edit look again.
    void expectStoppedToEditLook(const std::string &step, const QImage &look)
    {
        stop();
        EXPECT_FALSE(simulating()) << step;
        const QImage now = plan();
        // The whole pictures are compared, so this suits steps that leave the plan itself
        // unchanged; look has to come from plan() before playing.
        if (now != look) {
            // Both pictures are kept for comparing by eye. The names are fixed, so a later failure
            // in the same folder replaces them.
            const QString folder = qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath());
            now.save(folder + QStringLiteral("/editing_while_simulated_after.png"));
            look.save(folder + QStringLiteral("/editing_while_simulated_before.png"));
            ADD_FAILURE() << step << ": the plan after Stop is not the edit look";
        }
    }

    // Stop in the middle of the edits: every fixture and space still on the
    // plan is drawn as before the simulation; then it plays again.
    void stopAndPlayAgain(const std::string &step, std::initializer_list<ObjectId> scenes)
    {
        stop();
        EXPECT_FALSE(simulating()) << step;
        const QImage now = plan();
        // Compares one pixel at the same place in both pictures, since edits may have changed the
        // rest of the plan. It holds for items that still stand where build() put them.
        const auto same = [&](const QPointF &at) {
            return now.pixelColor(at.toPoint()) == editLook.pixelColor(at.toPoint());
        };
        // Fixtures deleted by the edits have no item any more and are passed over.
        for (const Placed &p : all()) {
            if (LumekPlanFixtureItem *item = engine()->planScene()->fixtureItem(p.instance)) {
                EXPECT_TRUE(same(item->sceneBoundingRect().center())) << step << ": fixture " << p.fixture;
            }
        }
        for (ObjectId space : {hall, foyer}) {
            if (LumekPlanSpaceItem *item = engine()->planScene()->spaceItem(space)) {
                // The point (30, 250) from the corner lies between the row of fixtures at y = 100
                // and the scenes at y = 420, so it samples the space's own surface.
                EXPECT_TRUE(same(item->sceneBoundingRect().topLeft() + QPointF(30, 250)))
                    << step << ": space " << space;
            }
        }
        play(scenes);
    }

    // An error box that shows while a step runs fails the test.
    ShellTest::UnansweredModals modals;
    // Stays null when another live editor already exists, so TearDown() destroys only an editor
    // that this test created.
    std::unique_ptr<Editor> liveEditor;
    uint32_t db = 0;
    FixtureModelKey dimmerKey, colourKey;
    ObjectId hall = Archive::INVALID_OBJECT, foyer = Archive::INVALID_OBJECT;
    ObjectId universe = Archive::INVALID_OBJECT;
    Placed dimmerA, dimmerB, colourA, dimmerF, colourF;
    // The first byte of each fixture in the universe, by fixture id, as build() patched it; later
    // edits do not update it.
    std::map<quint32, quint32> startOf;
    ObjectId hallScene = Archive::INVALID_OBJECT, foyerScene = Archive::INVALID_OBJECT;
    ObjectId dynamicScene = Archive::INVALID_OBJECT, timelineScene = Archive::INVALID_OBJECT;
    QImage editLook;
};

// Builds the id set that selection and look queries take, outside the class so that tests can also
// use it for elements. An empty list gives a set with no bit set.
inline bitvector bitsOf(std::initializer_list<quint32> ids)
{
    bitvector bits(2000);
    for (quint32 id : ids)
        bits.setBit(id, true);
    return bits;
}

} // namespace editing_while_simulated

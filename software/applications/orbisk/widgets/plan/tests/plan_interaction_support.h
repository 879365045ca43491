/*
 * Gives the plan tests one ready fixture, PlanProject, that they derive from and drive. SetUp
 * commits the objects to the database, opens the mode machine, makes the managers and editors on
 * it, joins them in the plan's services and at last builds the plan and its view. Input then
 * enters either through the mouse helpers, which turn plan points into viewport events, or through
 * post(), which changes the mode. What the plan asks of the application comes back through
 * callbacks that just record it, for the tests to read. The parts hold raw pointers to one
 * another, so the order of building and of freeing matters.
 */
#pragma once

// A small project on a real plan scene in a real view: a project space with
// two spaces side by side, three fixture instances, two scenes and a station,
// the application's selection manager, the mode machine opened on it, and
// mouse events sent to the view's viewport as the window system sends them.

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/widgets/plan/fixture_order_editor.h"
#include "orbisk/widgets/plan/fixture_sampler_editor.h"
#include "orbisk/widgets/plan/item_under_mouse.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/space_transform_cache.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/tests/command_round_trip.h"

#include "lx_objects/fixture.h"
#include "lx_objects/layout.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"

#include "tarnix_core/archive/typed_access.h"

#include <QGraphicsView>
#include <QMouseEvent>

#include <memory>

namespace PlanInteractionSupport {

using Archive::ObjectId;

// A derived fixture calls this SetUp before its own work and this TearDown after it, and can
// override adjustServices to add tools before the plan is made.
class PlanProject : public OperationsTestSupport::CommandDatabase
{
protected:
    void SetUp() override
    {
        // Comes first because the view made further down cannot exist without a QApplication.
        OperationsTestSupport::widgetApplication();
        CommandDatabase::SetUp();
        committed([&] {
            // The layout is object 0. Its canvas is the scene rectangle of 2000 by 1000 that the
            // tests count on, and it is set just when no layout is there yet.
            if (!Archive::getObject<Layout>(0, db)) {
                const auto layout = Archive::addNewObject<Layout>(db);
                layout->canvas.size = QSize(2000, 1000);
            }
        });
        model = addModel(1, 3);
        // The invalid id as parent makes this the outermost space. It is smaller than the canvas,
        // which leaves a strip on the right and at the bottom that no space covers.
        root = space(0xFFFFFFFFu, QRectF(0, 0, 1800, 900), 0xFF808080u);
        left = space(root, QRectF(0, 0, 850, 850), 0xFFA00000u);
        // Starts at x 900 while the left space ends at 850, so between them lies a gap of 50 that
        // belongs to the project space alone.
        right = space(root, QRectF(900, 0, 850, 850), 0xFF00A000u);
        f1 = fixture();
        f2 = fixture();
        f3 = fixture();
        i1 = instance(f1, left, QPointF(200, 200));
        i2 = instance(f2, left, QPointF(600, 200));
        i3 = instance(f3, right, QPointF(300, 200));
        s1 = scene(left, QPointF(200, 600), Scene::Static);
        s2 = scene(left, QPointF(600, 600), Scene::Dynamic);
        // Positions are relative to the space: (300, 600) in the right space is (1200, 600) on the
        // plan.
        station = addStationAt(right, QPointF(300, 600));
        // User numbers in another order than the ids: f2 1, f3 2, f1 3.
        committed([&] {
            for (const auto &number : {std::make_pair(f1, 3u), std::make_pair(f2, 1u), std::make_pair(f3, 2u)}) {
                auto made = Archive::editObject<Fixture>(number.first, db);
                made->setUserObjectId(UserObjectId(number.second, QStringLiteral("Fixture")));
            }
        });
        buildIndex();

        machine = std::make_unique<LumekStateMachine>(nullptr);
        // start() merely schedules the start. The first flush lets the machine enter its initial
        // state, the second lets it act on the opened project; the managers made next get a
        // machine that is already in its working mode.
        machine->start();
        flushQueuedCalls(machine.get());
        postOpenProject(machine.get());
        flushQueuedCalls(machine.get());
        contexts = std::make_unique<LumekContextManager>(machine.get());
        selection = std::make_unique<LumekSelectionManager>(machine.get(), contexts.get());
        transforms = std::make_unique<SpaceTransformCache>(db);
        FixtureOrderEditorServices orderServices;
        // The services take callbacks where the object may change or come later; they read the
        // member when called, not now.
        orderServices.selection = [this] { return selection.get(); };
        orderServices.undo = [this] { return undo.get(); };
        orderServices.machine = machine.get();
        orderServices.state = qobject_cast<CommittableState *>(machine->editFixtureOrder());
        orderServices.transforms = transforms.get();
        // The plan is made after this editor, so until then the step falls back to 1.0.
        orderServices.snapStep = [this] { return plan ? plan->snapStep() : 1.0; };
        orderServices.dbId = db;
        orderEditor = std::make_unique<FixtureOrderEditor>(orderServices);
        FixtureSamplerEditorServices samplerServices;
        samplerServices.selection = [this] { return selection.get(); };
        samplerServices.undo = [this] { return undo.get(); };
        samplerServices.machine = machine.get();
        samplerServices.spaceState = qobject_cast<CommittableState *>(machine->editSpaceFixtureSampler());
        samplerServices.sceneState = qobject_cast<CommittableState *>(machine->editSceneFixtureSampler());
        samplerServices.selectState = machine->select();
        samplerServices.sceneEditor = &sceneEditor;
        samplerServices.transforms = transforms.get();
        // Keeps the last sampler asked for, so that a test can read it.
        samplerServices.showSampler = [this](qint32 sampler) { shownSampler = sampler; };
        samplerEditor = std::make_unique<FixtureSamplerEditor>(samplerServices);
        // The editor may be absent, in which case the plan gets no renderer.
        services.samplerRenderer = [this] { return samplerEditor ? samplerEditor->renderer() : nullptr; };

        services.transforms = transforms.get();
        services.dbId = db;
        services.stateMachine = machine.get();
        services.selection.selection = selection.get();
        services.selection.contexts = contexts.get();
        services.selection.sceneEditor = &sceneEditor;
        services.selection.fixtureOrderEditor = orderEditor.get();
        services.selection.fixtureOrderActive = [this] { return machine->editFixtureOrder()->active(); };
        services.itemUnderMouse = &underMouse;
        // Records the move instead of carrying it out. The ids arrive by reference, so Offset
        // stores a copy that outlives the call.
        services.pushOffset = [this](uint32_t arrayId, const bitvector &ids, const QPointF &offset) {
            offsets.push_back({arrayId, ids, offset});
        };
        services.removeFromCanvas = [this] { ++removals; };
        services.lengthUnit = [this] { return unit; };
        // The last chance to change the services, since the plan is made from them on the next
        // line.
        adjustServices(services);
        plan = std::make_unique<LumekPlanScene>(services);
        plan->rebuild();
        // findChildren also goes down into nested states, so the plan is connected to every state
        // of the machine and not just to the top ones.
        const QList<QAbstractState *> states = machine->findChildren<QAbstractState *>();
        plan->connectStates(std::vector<QAbstractState *>(states.begin(), states.end()));
        // Connected after the rebuild, so that the first selection a test makes finds its items in
        // place.
        QObject::connect(selection.get(), &SelectionManager::selectionChanged, plan.get(),
                         &LumekPlanScene::onSelectionChanged);
        // Every press its own click: no double clicks unless asked for.
        plan->setTickSource([this] { return tick += 10000; });

        // A QGraphicsView does not own its scene; both are held here, and TearDown drops the view
        // first.
        view = std::make_unique<QGraphicsView>(plan.get());
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Hover moves reach the plan as in the plan view.
        view->viewport()->setMouseTracking(true);
        // With no frame and no scroll bars, 1000 by 500 at a scale of 0.5 shows exactly the 2000
        // by 1000 canvas. Plan (1200, 300) is then viewport pixel (600, 150), and no point of the
        // canvas has to be scrolled to.
        view->resize(1000, 500);
        view->setTransform(QTransform::fromScale(0.5, 0.5));
        view->show();
        view->centerOn(plan->sceneRect().center());
        // Lets the pending show and resize events run before a test sends input.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Runs against the order of SetUp: whatever holds a pointer goes before what it points to.
        // The view goes before the plan, the plan before the editors, and those before the
        // managers, the machine and the transforms. The database is closed by the base at the end.
        view.reset();
        plan.reset();
        samplerEditor.reset();
        orderEditor.reset();
        selection.reset();
        contexts.reset();
        machine.reset();
        transforms.reset();
        CommandDatabase::TearDown();
    }

    // Fixtures add the tools they need before the plan is made.
    virtual void adjustServices(LumekPlanServices &) {}

    // Adds a rectangular space and returns its id. The rectangle is given in the parent's
    // coordinates.
    ObjectId space(ObjectId parent, const QRectF &rect, uint32_t colour)
    {
        auto *made = new Space;
        made->location.spaceId = parent;
        made->location.position = rect.topLeft();
        made->colour = colour;
        // The outline is in the space's own coordinates and so begins at (0, 0); the offset is
        // held by the location alone. For the right space that is position (900, 0) and corners
        // from (0, 0) to (850, 850).
        const QRectF local(QPointF(), rect.size());
        made->outline = {local.topLeft(), local.topRight(), local.bottomRight(), local.bottomLeft()};
        ObjectId id = 0;
        committed([&] { id = addObject(Space::ARRAY_ID, made); });
        return id;
    }
    ObjectId fixture()
    {
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] { id = VastelOperations::newFixture(model)->objectId(); });
        return id;
    }
    // Returns the id of the instance, not of the fixture. Hovering reports the latter, so the
    // tests keep both.
    ObjectId instance(ObjectId fixtureId, ObjectId spaceId, const QPointF &at)
    {
        VastelOperations::FixtureInstanceTemplate shape;
        shape.spaceId = qint32(spaceId);
        shape.width = shape.height = 40;
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] { id = VastelOperations::createFixtureInstance(fixtureId, at, shape); });
        return id;
    }
    ObjectId scene(ObjectId spaceId, const QPointF &at, quint8 type)
    {
        auto *made = new Scene;
        made->type = type;
        made->location.spaceId = spaceId;
        made->location.position = at;
        ObjectId id = 0;
        committed([&] { id = addObject(Scene::ARRAY_ID, made); });
        return id;
    }
    ObjectId addStationAt(ObjectId spaceId, const QPointF &at)
    {
        auto *made = new Station;
        made->location.spaceId = spaceId;
        made->location.position = at;
        ObjectId id = 0;
        committed([&] { id = addObject(Station::ARRAY_ID, made); });
        return id;
    }

    // Plan points of the objects.
    QPointF instanceAt(ObjectId id) const { return plan->fixtureItem(id)->sceneBoundingRect().center(); }
    // Uses the middle of the item as drawn and not the stored position, so that a click surely
    // lands within its bounds. The plan must already have an item for the id.
    QPointF sceneAt(ObjectId id) const { return plan->sceneItem(id)->sceneBoundingRect().center(); }
    QPointF stationAt(ObjectId id) const { return plan->stationItem(id)->sceneBoundingRect().center(); }
    // Inside the canvas, outside every space.
    QPointF emptyCanvas() const { return QPointF(1900, 950); }

    // The point is in plan coordinates. button is the one that caused the event, buttons are those
    // held after it.
    void mouse(QEvent::Type type, const QPointF &scenePoint, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *viewport = view->viewport();
        // mapFromScene gives whole pixels, and at this scale a pixel is two plan units: x 301
        // lands on pixel 151 and is read back as 302. Even coordinates come through unchanged.
        const QPointF local = view->mapFromScene(scenePoint);
        QMouseEvent event(type, local, local, viewport->mapToGlobal(local.toPoint()), button, buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    }
    void press(const QPointF &p, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, p, b, b, m);
    }
    // The left button counts as held by default, which makes this a drag; pass Qt::NoButton to
    // hover.
    void move(const QPointF &p, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButtons held = Qt::LeftButton)
    {
        mouse(QEvent::MouseMove, p, Qt::NoButton, held, m);
    }
    void release(const QPointF &p, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        // No button is held any more once it is released, so buttons is empty here while press
        // names its button twice.
        mouse(QEvent::MouseButtonRelease, p, b, Qt::NoButton, m);
    }
    void click(const QPointF &p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(p, m);
        release(p, m);
    }
    // The machine takes ownership of the event. The flush makes it act before this returns, so
    // callers can check the new state at once.
    void post(QEvent::Type type)
    {
        machine->postEvent(new QEvent(type));
        flushQueuedCalls(machine.get());
    }
    // The position of a set bit is the object id, so bits 2 and 5 give {2, 5}, in rising order
    // whatever the order of selection.
    std::vector<ObjectId> selected(Archive::ArrayId arrayId) const
    {
        std::vector<ObjectId> ids;
        const bitvector &bits = selection->selection(arrayId);
        for (auto bit = bits.find_first(); bit != bitvector::npos; bit = bits.find_next(bit))
            ids.push_back(ObjectId(bit));
        return ids;
    }

    // One call of pushOffset as the plan made it.
    struct Offset
    {
        uint32_t arrayId;
        bitvector ids;
        QPointF offset;
    };

    ObjectId model = 0, root = 0, left = 0, right = 0, f1 = 0, f2 = 0, f3 = 0, i1 = 0, i2 = 0, i3 = 0, s1 = 0,
             s2 = 0, station = 0;
    // Advanced by the tick source at each reading; tests that install their own source go on from
    // the same count.
    uint64_t tick = 0;
    SceneEditor sceneEditor;
    ItemUnderMouse underMouse;
    // Made with the fixture and not in SetUp, so the undo callbacks have it from the start and
    // TearDown need not reset it.
    std::unique_ptr<LumekUndoManager> undo = std::make_unique<LumekUndoManager>();
    std::unique_ptr<LumekStateMachine> machine;
    std::unique_ptr<LumekContextManager> contexts;
    std::unique_ptr<LumekSelectionManager> selection;
    std::unique_ptr<SpaceTransformCache> transforms;
    std::unique_ptr<FixtureOrderEditor> orderEditor;
    std::unique_ptr<FixtureSamplerEditor> samplerEditor;
    // Stays -1 until the sampler editor asks for a sampler to be shown.
    qint32 shownSampler = -1;
    LumekPlanServices services;
    std::unique_ptr<LumekPlanScene> plan;
    std::unique_ptr<QGraphicsView> view;
    std::vector<Offset> offsets;
    int removals = 0;
    // Handed out by the lengthUnit callback; tests set it directly.
    int unit = 0;
};

} // namespace PlanInteractionSupport
